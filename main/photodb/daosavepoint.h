#pragma once
// CDaoSavepoint: the changes made on a pooled database after construction are kept by Release
// and dropped by the destructor (a savepoint inside the pool's work-long transaction, which goes
// on either way). Operations that change rows and files together take one, so that a failed file
// step takes the rows back too. Without a database (null) it does nothing. No exception leaves
// it. UI thread only.
#include "daorecordsetex.h"

#include <memory>

namespace db {
class Savepoint;
}

class CDaoSavepoint {
public:
    explicit CDaoSavepoint(CDaoDatabase* database);
    ~CDaoSavepoint();  // rolls back unless released
    CDaoSavepoint(const CDaoSavepoint&) = delete;
    CDaoSavepoint& operator=(const CDaoSavepoint&) = delete;

    // False when the savepoint could not be taken (the changes are then not undoable).
    bool IsActive() const { return m_savepoint != nullptr; }
    // 0 kept; 1 the engine refused (the changes stay in the transaction).
    int Release();
    // Drops the changes now. 0; 1 refused.
    int Rollback();

private:
    std::unique_ptr<db::Savepoint> m_savepoint;
};
