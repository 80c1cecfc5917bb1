#include "workdatabaseread.h"

#include "database.h"

#include <QFileInfo>

CWorkDatabaseRead::CWorkDatabaseRead(const QString& folder, const QString& fileName)
{
    if (folder.isEmpty()) return;
    const QString path = folder.endsWith(QLatin1Char('/')) ? folder + fileName : folder + QLatin1Char('/') + fileName;
    CDaoDatabasePool* pool = GetApplicationDatabasePool();
    if (!QFileInfo(path).isFile()) return;
    if (pool && pool->HoldsDatabase(path)) {
        m_database = pool->GetDatabase(path);
        return;
    }
    auto own = std::make_unique<CDaoDatabase>();
    try {
        own->open(path, db::Database::ReadOnly);
        m_own = std::move(own);
        m_database = m_own.get();
        return;
    } catch (const std::exception&) {
    }
    // One that does not open for reading alone (a journal left to roll back) goes through the
    // pool, which puts it right.
    if (pool) m_database = pool->GetDatabase(path);
}

CWorkDatabaseRead::~CWorkDatabaseRead() = default;
