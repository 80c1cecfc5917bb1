#pragma once
// A database of the open work that the delivery only reads: the pool's when it holds the file
// already (with the session's unsaved rows), else a read-only connection of its own, so that a
// delivery takes no safety copy of the file and does not rewrite it (the pool compacts a file it
// opens). UI thread.
#include "daodatabasepool.h"

#include <memory>

class CWorkDatabaseRead {
public:
    CWorkDatabaseRead(const QString& folder, const QString& fileName);
    ~CWorkDatabaseRead();
    CWorkDatabaseRead(const CWorkDatabaseRead&) = delete;
    CWorkDatabaseRead& operator=(const CWorkDatabaseRead&) = delete;
    // Null when the file is not there or does not open.
    CDaoDatabase* get() const { return m_database; }

private:
    std::unique_ptr<CDaoDatabase> m_own;
    CDaoDatabase* m_database = nullptr;
};
