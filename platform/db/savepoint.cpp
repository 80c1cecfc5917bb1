/*
 * Issues savepoint statements on the database's shared connection; the first release or rollback
 * sets m_done, which turns later calls and the destructor into no-ops.
 */
#include "savepoint.h"

#include "connection.h"
#include "database.h"
#include "dberror.h"

namespace db {

namespace {
// Counted over all Savepoint objects, so nested ones get different names (rz_sp1, then rz_sp2).
int g_savepointSerial = 0;
}

Savepoint::Savepoint(Database& database) : m_conn(database.sharedConnection())
{
    if (!m_conn) throw DbError(ErrInvalidArgument, QStringLiteral("The database is not open."));
    m_name = QStringLiteral("rz_sp%1").arg(++g_savepointSerial);
    m_conn->beginSavepoint(m_name);
}

Savepoint::~Savepoint()
{
    if (m_done) return;
    try {
        rollback();
    } catch (...) {
        // A failed rollback leaves the savepoint's changes inside the enclosing transaction.
    }
}

void Savepoint::release()
{
    if (m_done) return;
    m_done = true;
    m_conn->releaseSavepoint(m_name);
}

void Savepoint::rollback()
{
    if (m_done) return;
    m_done = true;
    m_conn->rollbackToSavepoint(m_name);
}

}  // namespace db
