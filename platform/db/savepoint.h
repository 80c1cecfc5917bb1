#pragma once
// A savepoint on the connection of a database: the changes made on that connection after it
// began are kept by release() and dropped by rollback() or by the destructor, also inside an
// open workspace transaction (which then goes on with the changes made before the savepoint).
// Savepoints nest. Recordsets that read rows changed by a rollback must be opened again.
// Throws DbError (not from the destructor). Used on one thread.
#include <QString>
#include <memory>

namespace db {

class Database;
namespace detail {
class Connection;
}

class Savepoint {
public:
    explicit Savepoint(Database& database);
    ~Savepoint();  // rolls back unless released
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    void release();
    void rollback();
    bool isActive() const { return !m_done; }

private:
    std::shared_ptr<detail::Connection> m_conn;
    QString m_name;
    bool m_done = false;
};

}  // namespace db
