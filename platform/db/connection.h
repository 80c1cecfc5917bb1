#pragma once
// One SQLite connection of the engine: a database opened on its own (the file is "main"), or a
// workspace whose databases are attached to an empty anchor file (so that a commit over several
// files goes through SQLite's super-journal and is all-or-nothing). Internal to the engine.
// Used on one thread.
#include "tabledef.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db::detail {

struct ColumnInfo {
    QString name;
    FieldType type = FieldType::Memo;
    int size = 0;
    bool notNull = false;
    bool autoIncrement = false;
    QString defaultSql;
};

struct TableSchema {
    QString schema;
    QString name;
    QList<ColumnInfo> columns;
    QHash<QString, int> columnByKey;  // NameKey -> column
    QList<IndexInfo> indexes;
    QStringList sqliteIndexNames;     // parallel to indexes
    int columnIndex(const QString& name) const;
};

// Resets a statement when the scope ends, so a cached statement is never left running between
// calls.
class StmtUse {
public:
    explicit StmtUse(sqlite3_stmt* s) : m_s(s) {}
    ~StmtUse();
    StmtUse(const StmtUse&) = delete;
    StmtUse& operator=(const StmtUse&) = delete;
    sqlite3_stmt* get() const { return m_s; }

private:
    sqlite3_stmt* m_s;
};

enum OpenFlag { OpenShared = 0, OpenExclusive = 1, OpenReadOnly = 2 };

class Connection {
public:
    // Statements kept prepared per connection; past it the least recently used quarter goes.
    static constexpr qsizetype kStatementCacheSize = 400;
    // A database file on its own connection. Throws DbError (3024, 3343, 3049, 3045, 3051).
    static std::shared_ptr<Connection> openFile(const QString& path, int flags);
    // A workspace connection over a new empty anchor file at anchorPath (deleted on close). The
    // connection holds a lock of its own on the anchor while it lives (anchorInUse tells it).
    static std::shared_ptr<Connection> openAnchor(const QString& anchorPath);
    // Whether a live connection, of any process on any computer that shares the folder, holds the
    // anchor at anchorPath: a process that died (killed, or killed and not yet reaped) holds none.
    static bool anchorInUse(const QString& anchorPath);
    ~Connection();

    sqlite3* handle() const { return m_db; }
    // True while any connection of this process has the file (canonical path) open. Compaction
    // replaces the file by renaming, which an open connection would not follow.
    static bool isOpenInProcess(const QString& path);
    bool isWorkspace() const { return m_workspace; }

    // Workspace: attaches a file and returns its schema name. The same file (canonical path)
    // attached twice shares one schema. Works inside an open transaction (see .cpp).
    QString attach(const QString& path, int flags);
    // Drops one use of the schema; the file is detached when unused, at once or, inside a
    // transaction, when it ends.
    void release(const QString& schema);
    int attachmentCount() const { return int(m_attachments.size()); }
    QString schemaPath(const QString& schema) const;

    // Statements.
    sqlite3_stmt* prepare(const QString& sql);                      // cached, throws
    // Jet SQL run on one schema: names resolved (width and case), tables qualified by schema,
    // then translated once and cached. extraNames are names outside the schema (recordset columns).
    QString translate(const QString& jet, const QString& schema, const QStringList& extraNames = {});
    // Steps once; true for a row, false when done; throws DbError on failure. Write statements
    // run inside a workspace transaction are logged (for attaching mid-transaction).
    bool step(sqlite3_stmt* stmt, const QVariantList& boundStorage = {}, const QString* sql = nullptr);
    int execute(const QString& sql, const QVariantList& storage);    // SQLite SQL, returns changes
    void execRaw(const QString& sql);                                 // no cache, no params, throws

    // Transactions (one per connection).
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }
    // Whether step logs the write statements it runs (and so needs their bound values).
    bool logsWrites() const { return m_workspace && m_inTransaction; }
    // Runs fn inside a savepoint: all of it or none of it, inside or outside a transaction.
    void atomically(const std::function<void()>& fn);
    // A named savepoint that outlives one call (db::Savepoint): begin, then exactly one of
    // release (keep the changes) or rollbackTo (drop them). Savepoints nest by name.
    void beginSavepoint(const QString& name);
    void releaseSavepoint(const QString& name);
    void rollbackToSavepoint(const QString& name);
    // Transactions SQLite gave up by itself after a failed statement (a full disk, an I/O error
    // in the journal): each time the changes since the last commit went, and a new transaction
    // began, so that later changes stay unsaved until the next commit. Savepoints open then went
    // too: their release throws, their rollback does nothing.
    int givenUpTransactions() const { return m_givenUpTransactions; }

    // Schema knowledge, refreshed after DDL. The generation counts the changes, so that callers
    // holding plans made from the schema know when to make them again.
    void schemaChanged();
    qint64 schemaGeneration() const { return m_schemaGeneration; }
    std::shared_ptr<const TableSchema> table(const QString& schema, const QString& name);  // null when none
    QStringList tableNames(const QString& schema);

    // What a reader learnt of a query (its columns, the statement it runs), kept by the reader's
    // own key for this schema generation: programs open the same query for one row after
    // another, and learning it again cost more than reading the row.
    std::shared_ptr<const void> plan(const QString& key) const;
    void keepPlan(const QString& key, std::shared_ptr<const void> plan);

private:
    Connection() = default;
    void configure();
    void attachNow(const QString& schema, const QString& path, int flags);
    void checkOpened(const QString& schema, const QString& path, int flags);
    void detachPending();
    // The schema's file read into memory, its indexes made again there (readThroughMendedImage).
    void takeMendedImage(const QString& schema, const QString& path);
    struct SchemaNames {
        QHash<QString, QString> tables;   // NameKey -> actual
        QHash<QString, QString> columns;  // NameKey -> actual
        QHash<QString, QString> exactTables;  // lower-case ASCII fold -> actual
    };
    const SchemaNames& names(const QString& schema);
    QString resolve(const QString& jet, const QString& schema, const QStringList& extraNames);
    void clearStatements();
    static void noteOpen(const QString& canonical, int delta);

    struct Attachment {
        QString schema, path, canonical;
        int flags = 0;
        int uses = 0;
        bool pendingDetach = false;
    };
    struct LoggedWrite {
        QString sql;
        QVariantList params;
    };

    sqlite3* m_db = nullptr;
    bool m_workspace = false;
    QString m_anchorPath;
    int m_anchorLock = -1;  // the descriptor holding the anchor's lock
    int m_nextSchema = 1;
    std::vector<Attachment> m_attachments;
    // Each statement with the schema generation it was made in: SQLite makes a statement again
    // only at its next step, so until then its columns are those of the old schema.
    struct CachedStatement {
        sqlite3_stmt* stmt = nullptr;
        qint64 generation = 0;
        quint64 lastUse = 0;
    };
    QHash<QString, CachedStatement> m_statements;
    quint64 m_useTick = 0;
    void evictStatements();
    QHash<QString, QHash<QString, QString>> m_translated;  // schema -> jet -> sql
    // The last statement asked for, compared by identity first: bulk work repeats one text.
    QString m_lastJet, m_lastSchema, m_lastSql;
    QString m_lastPrepared;
    sqlite3_stmt* m_lastStmt = nullptr;
    QHash<QString, SchemaNames> m_names;
    qint64 m_schemaGeneration = 0;
    QHash<QString, std::shared_ptr<TableSchema>> m_tables;  // schema + '\x1f' + NameKey
    static constexpr qsizetype kPlanCacheSize = 400;
    QHash<QString, std::shared_ptr<const void>> m_plans;   // dropped with each schema change
    bool m_inTransaction = false;
    std::vector<LoggedWrite> m_writeLog;
    // Open savepoints, outermost first, each with the write log's size at its begin: opening a
    // file inside a transaction rolls back and replays, and must open them again where they were.
    std::vector<std::pair<QString, size_t>> m_savepoints;
    void popSavepoint(const QString& name);
    bool hasSavepoint(const QString& name) const;
    void beginAgainIfGivenUp();
    int m_givenUpTransactions = 0;
    void reopenSavepoints(size_t fromIndex, size_t upToMark, size_t* next);
};

}  // namespace db::detail
