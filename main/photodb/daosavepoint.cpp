#include "daosavepoint.h"

#include "daoresult.h"
#include "database.h"
#include "dberror.h"
#include "savepoint.h"

CDaoSavepoint::CDaoSavepoint(CDaoDatabase* database)
{
    if (!database) return;
    try {
        m_savepoint = std::make_unique<db::Savepoint>(*database);
    } catch (const db::DbError&) {
        m_savepoint.reset();
    }
}

CDaoSavepoint::~CDaoSavepoint() = default;

int CDaoSavepoint::Release()
{
    if (!m_savepoint) return DAO_OK;
    try {
        m_savepoint->release();
    } catch (const db::DbError&) {
        m_savepoint.reset();
        return DAO_FAILED;
    }
    m_savepoint.reset();
    return DAO_OK;
}

int CDaoSavepoint::Rollback()
{
    if (!m_savepoint) return DAO_OK;
    try {
        m_savepoint->rollback();
    } catch (const db::DbError&) {
        m_savepoint.reset();
        return DAO_FAILED;
    }
    m_savepoint.reset();
    return DAO_OK;
}
