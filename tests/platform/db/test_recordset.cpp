// Recordsets: moving, Seek on the current index, finding by a Jet filter, and changing rows.
#include "connection.h"
#include "dbtestutil.h"
#include "savepoint.h"
#include "workspace.h"

#include <sqlite3.h>

using namespace dbtest;
using db::Database;
using db::FieldType;
using db::RecordsetType;

namespace {

// Table P: PhotoID (primary), Folder (Long), Name (Text), Shot (Date); index FolderName on
// (Folder, Name). Rows: (1,10,"b"), (2,10,"a"), (3,20,"c"), (4,20,"C2"), (5,30,"d").
void makePhotos(Database& d)
{
    db::TableDef t(QStringLiteral("P"));
    t.appendField({QStringLiteral("PhotoID"), FieldType::Long});
    t.appendField({QStringLiteral("Folder"), FieldType::Long});
    t.appendField({QStringLiteral("Name"), FieldType::Text, 20});
    t.appendField({QStringLiteral("Shot"), FieldType::Date});
    t.appendIndex({QStringLiteral("PrimaryKey"), {QStringLiteral("PhotoID")}, true, true});
    t.appendIndex({QStringLiteral("FolderName"), {QStringLiteral("Folder"), QStringLiteral("Name")}, false, false});
    d.createTable(t);
    const QVariantList rows[] = {{1, 10, QStringLiteral("b")}, {2, 10, QStringLiteral("a")}, {3, 20, QStringLiteral("c")},
                                 {4, 20, QStringLiteral("C2")}, {5, 30, QStringLiteral("d")}};
    for (const QVariantList& r : rows) d.execute(QStringLiteral("INSERT INTO P (PhotoID, Folder, Name) VALUES (?, ?, ?)"), r);
}

class RecordsetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Database::create(path(QStringLiteral("p.mdb")));
        d.open(path(QStringLiteral("p.mdb")));
        makePhotos(d);
    }
    int current(db::Recordset& rs) { return rs.value(QStringLiteral("PhotoID")).toInt(); }
    Database d;
};

}  // namespace

TEST_F(RecordsetTest, MovesLikeDao)
{
    // Each step: an operation, then the PhotoID that is current (0 for none) or the error number.
    struct Step {
        const char* op;
        int arg;
        int expected;
        bool bof, eof;
    };
    const Step steps[] = {
        {"first", 0, 1, false, false},   {"prev", 0, 0, true, false},    {"prev", 0, -db::ErrNoCurrentRecord, true, false},
        {"next", 0, 1, false, false},    {"move", 3, 4, false, false},   {"next", 0, 5, false, false},
        {"next", 0, 0, false, true},     {"next", 0, -db::ErrNoCurrentRecord, false, true},
        {"last", 0, 5, false, false},    {"move", -2, 3, false, false},  {"move", 0, 3, false, false},
        {"move", 10, 0, false, true},    {"first", 0, 1, false, false},  {"move", -5, 0, true, false},
    };
    auto rs = d.openRecordset(QStringLiteral("SELECT * FROM P ORDER BY PhotoID"));
    EXPECT_EQ(rs->recordCount(), 5);
    int i = 0;
    for (const Step& s : steps) {
        const std::string op = s.op;
        const int err = errorOf([&] {
            if (op == "first") rs->moveFirst();
            else if (op == "last") rs->moveLast();
            else if (op == "next") rs->moveNext();
            else if (op == "prev") rs->movePrevious();
            else rs->move(s.arg);
        });
        if (s.expected < 0) {
            EXPECT_EQ(err, -s.expected) << "step " << i;
        } else {
            EXPECT_EQ(err, 0) << "step " << i;
            EXPECT_EQ(rs->absolutePosition() < 0 ? 0 : current(*rs), s.expected) << "step " << i;
        }
        EXPECT_EQ(rs->isBOF(), s.bof) << "step " << i;
        EXPECT_EQ(rs->isEOF(), s.eof) << "step " << i;
        ++i;
    }
    auto empty = d.openRecordset(QStringLiteral("SELECT * FROM P WHERE PhotoID > ?"), RecordsetType::Snapshot, 0, {100});
    EXPECT_TRUE(empty->isBOF() && empty->isEOF());
    EXPECT_EQ(empty->recordCount(), 0);
    EXPECT_EQ(errorOf([&] { empty->moveFirst(); }), db::ErrNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { empty->value(QStringLiteral("PhotoID")); }), db::ErrNoCurrentRecord);
}

TEST_F(RecordsetTest, SeeksOnTheCurrentIndex)
{
    auto rs = d.openRecordset(QStringLiteral("P"), RecordsetType::Table);
    EXPECT_EQ(errorOf([&] { rs->seek(QStringLiteral("="), {1}); }), db::ErrNoCurrentIndex);
    EXPECT_EQ(errorOf([&] { rs->setIndex(QStringLiteral("NoSuchIndex")); }), db::ErrNotAnIndex);
    rs->setIndex(QStringLiteral("folderName"));
    // Index order: (10,a)=2, (10,b)=1, (20,c)=3, (20,C2)=4, (30,d)=5
    EXPECT_EQ(current(*rs), 2);
    struct Case {
        const char* op;
        QVariantList keys;
        int expected;  // PhotoID, 0 = no match
    };
    const Case cases[] = {
        {"=", {10}, 2},
        {"=", {20, QStringLiteral("C2")}, 4},
        {"=", {20, QStringLiteral("c2")}, 4},  // text keys compare without case, as in Jet
        {"=", {20, QStringLiteral("x")}, 0},
        {">=", {15}, 3},
        {">=", {20, QStringLiteral("c1")}, 4},
        {">", {20}, 5},
        {"<", {20}, 1},
        {"<=", {20, QStringLiteral("c")}, 3},
        {">=", {31}, 0},
        {"=", {QStringLiteral("30")}, 5},
    };
    for (const Case& c : cases) {
        rs->moveFirst();
        const bool found = rs->seek(QString::fromLatin1(c.op), c.keys);
        EXPECT_EQ(found, c.expected != 0) << c.op << " " << c.keys.first().toString().toStdString();
        EXPECT_EQ(rs->noMatch(), c.expected == 0);
        if (found) EXPECT_EQ(current(*rs), c.expected) << c.op;
    }
    EXPECT_EQ(errorOf([&] { rs->seek(QStringLiteral("=="), {1}); }), db::ErrInvalidArgument);
    EXPECT_EQ(errorOf([&] { rs->seek(QStringLiteral("="), {1, 2, 3}); }), db::ErrInvalidArgument);
    auto dyn = d.openRecordset(QStringLiteral("P"));
    EXPECT_EQ(errorOf([&] { dyn->seek(QStringLiteral("="), {1}); }), db::ErrNotUpdatable);
    // A row added through a table recordset takes its place in index order.
    rs->addNew();
    rs->setValue(QStringLiteral("PhotoID"), 6);
    rs->setValue(QStringLiteral("Folder"), 20);
    rs->setValue(QStringLiteral("Name"), QStringLiteral("b"));
    rs->update();
    ASSERT_TRUE(rs->seek(QStringLiteral("="), {20}));
    EXPECT_EQ(current(*rs), 6);
    rs->moveNext();
    EXPECT_EQ(current(*rs), 3);
}

TEST_F(RecordsetTest, FindsByJetFilter)
{
    auto rs = d.openRecordset(QStringLiteral("SELECT * FROM P ORDER BY PhotoID"), RecordsetType::Snapshot);
    struct Case {
        const char* method;
        const char* criteria;
        int expected;  // PhotoID after the call, 0 = no match (position unchanged)
    };
    const Case cases[] = {
        {"first", "[Folder]=20", 3},
        {"next", "[Folder]=20", 4},
        {"next", "[Folder]=20", 0},
        {"last", "Folder = 10", 2},
        {"previous", "Folder = 10", 1},
        {"first", "[name]='C2'", 4},
        {"first", "[NAME] = 'c2'", 4},
        {"first", "PhotoID > 2 AND Folder <> 20", 5},
        {"first", "Shot Is Null AND Name Like 'D*'", 5},
        {"first", "[PhotoID]=99", 0},
    };
    int at = 0;
    for (const Case& c : cases) {
        const std::string m = c.method;
        const QString crit = QString::fromUtf8(c.criteria);
        const bool found = m == "first" ? rs->findFirst(crit)
                           : m == "next" ? rs->findNext(crit)
                           : m == "last" ? rs->findLast(crit)
                                         : rs->findPrevious(crit);
        EXPECT_EQ(found, c.expected != 0) << c.method << " " << c.criteria;
        EXPECT_EQ(rs->noMatch(), !found);
        if (found) at = c.expected;
        EXPECT_EQ(current(*rs), at) << c.method << " " << c.criteria;
    }
}

// Searches with their values written in make a new text each time: they must not push out the
// statements that bulk work asks for again and again (they were all finalized at once when the
// cache filled, a statement held by its caller among them).
TEST_F(RecordsetTest, OneOffSearchesLeaveTheStatementsInUseKept)
{
    db::detail::Connection* c = d.connection();
    const QString keptSql = QStringLiteral("SELECT ?1 + 0 AS Kept");
    sqlite3_stmt* kept = c->prepare(keptSql);
    sqlite3_bind_int(kept, 1, 7);
    auto rs = d.openRecordset(QStringLiteral("SELECT * FROM P ORDER BY PhotoID"), RecordsetType::Snapshot);
    for (int i = 0; i < 3 * int(db::detail::Connection::kStatementCacheSize); ++i) {
        ASSERT_FALSE(rs->findFirst(QStringLiteral("PhotoID = %1").arg(100 + i)));
        if (i % 50 == 0) ASSERT_EQ(c->prepare(keptSql), kept) << i;
    }
    // Still the statement made first, with its value bound.
    char* expanded = sqlite3_expanded_sql(kept);
    EXPECT_STREQ(expanded, "SELECT 7 + 0 AS Kept");
    sqlite3_free(expanded);
    int statements = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(c->handle(), nullptr); s; s = sqlite3_next_stmt(c->handle(), s)) ++statements;
    EXPECT_LE(statements, int(db::detail::Connection::kStatementCacheSize) + 1);
    EXPECT_TRUE(rs->findFirst(QStringLiteral("PhotoID = 4")));
    EXPECT_EQ(current(*rs), 4);
}

TEST_F(RecordsetTest, ChangesRowsThroughADynaset)
{
    auto rs = d.openRecordset(QStringLiteral("SELECT PhotoID, Name, Folder * 2 AS Twice FROM P WHERE Folder >= ? ORDER BY PhotoID"),
                              RecordsetType::Dynaset, db::OptConsistent, {20});
    ASSERT_TRUE(rs->isUpdatable());
    EXPECT_EQ(rs->recordCount(), 3);
    // New row: stored at once, appears at the end; the current row stays.
    rs->addNew();
    rs->setValue(QStringLiteral("PhotoID"), 9);
    EXPECT_EQ(rs->value(QStringLiteral("PhotoID")).toInt(), 9);
    rs->update();
    EXPECT_EQ(rs->recordCount(), 4);
    EXPECT_EQ(current(*rs), 3);
    rs->moveLast();
    EXPECT_EQ(current(*rs), 9);
    EXPECT_TRUE(rs->value(QStringLiteral("Name")).isNull());
    EXPECT_EQ(errorOf([&] { rs->edit(); rs->setValue(QStringLiteral("Twice"), 1); }), db::ErrFieldNotUpdatable);
    rs->cancelUpdate();
    // Edit and update write through.
    rs->moveFirst();
    rs->edit();
    rs->setValue(QStringLiteral("Name"), QStringLiteral("edited"));
    rs->update();
    EXPECT_EQ(rs->value(QStringLiteral("Name")).toString(), QStringLiteral("edited"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT Name FROM P WHERE PhotoID = 3")).toString(), QStringLiteral("edited"));
    // A duplicate key is refused and the row keeps its values.
    rs->edit();
    rs->setValue(QStringLiteral("PhotoID"), 5);
    EXPECT_EQ(errorOf([&] { rs->update(); }), db::ErrDuplicateKey);
    EXPECT_EQ(rs->editMode(), db::EditMode::InProgress);  // as in DAO: fix the value or cancel
    rs->cancelUpdate();
    EXPECT_EQ(current(*rs), 3);
    // Cancelled edits change nothing.
    rs->edit();
    rs->setValue(QStringLiteral("Name"), QStringLiteral("cancelled"));
    rs->cancelUpdate();
    EXPECT_EQ(rs->value(QStringLiteral("Name")).toString(), QStringLiteral("edited"));
    EXPECT_EQ(errorOf([&] { rs->update(); }), db::ErrUpdateWithoutEdit);
    EXPECT_EQ(errorOf([&] { rs->setValue(QStringLiteral("Name"), 1); }), db::ErrUpdateWithoutEdit);
    // Deleting the last row leaves the position after the last row once moved on.
    rs->moveLast();
    rs->deleteCurrent();
    EXPECT_EQ(errorOf([&] { rs->value(QStringLiteral("PhotoID")); }), db::ErrDeletedRecord);
    rs->moveNext();
    EXPECT_TRUE(rs->isEOF());
    EXPECT_EQ(rs->recordCount(), 3);
    // Deleting in the middle: the next row follows.
    rs->moveFirst();
    rs->deleteCurrent();
    rs->moveNext();
    EXPECT_EQ(current(*rs), 4);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM P")).toInt(), 4);
    // Values written through an edit read back as the file holds them.
    auto all = d.openRecordset(QStringLiteral("SELECT * FROM P ORDER BY PhotoID"));
    all->edit();
    all->setValue(QStringLiteral("Shot"), QStringLiteral("2024/5/6 7:08"));
    all->setValue(QStringLiteral("Folder"), QStringLiteral("40"));
    all->setValue(QStringLiteral("Name"), 12);
    all->update();
    QVariantList written;
    for (int i = 0; i < all->fieldCount(); ++i) written << all->value(i);
    all->requery();
    for (int i = 0; i < all->fieldCount(); ++i) EXPECT_EQ(all->value(i), written[i]) << all->fieldName(i).toStdString();
    EXPECT_EQ(written[3].toDateTime(), QDateTime(QDate(2024, 5, 6), QTime(7, 8)));
}

TEST_F(RecordsetTest, ReadOnlyKindsRefuseChanges)
{
    const std::pair<QString, RecordsetType> readOnly[] = {
        {QStringLiteral("SELECT * FROM P"), RecordsetType::Snapshot},
        {QStringLiteral("SELECT Folder, count(*) AS N FROM P GROUP BY Folder"), RecordsetType::Dynaset},
        {QStringLiteral("SELECT a.PhotoID FROM P AS a, P AS b WHERE a.PhotoID = b.PhotoID"), RecordsetType::Dynaset},
    };
    for (const auto& [sql, type] : readOnly) {
        auto rs = d.openRecordset(sql, type);
        EXPECT_FALSE(rs->isUpdatable()) << sql.toStdString();
        EXPECT_EQ(errorOf([&] { rs->addNew(); }), db::ErrReadOnly) << sql.toStdString();
    }
    auto grouped = d.openRecordset(QStringLiteral("SELECT Folder, count(*) AS N FROM P GROUP BY Folder ORDER BY Folder"), RecordsetType::Snapshot);
    EXPECT_EQ(grouped->recordCount(), 3);
    EXPECT_EQ(grouped->value(QStringLiteral("n")).toInt(), 2);
    // A recordset outliving its database refuses to work.
    auto rs = d.openRecordset(QStringLiteral("P"));
    d.close();
    EXPECT_EQ(errorOf([&] { rs->moveFirst(); }), db::ErrObjectClosed);
    EXPECT_FALSE(rs->isOpen());
}

TEST(RecordsetInWorkspace, ChangesStayInTheTransaction)
{
    makeKvFile(path(QStringLiteral("a.db")), 3, QStringLiteral("old"));
    {
        db::Workspace ws;
        auto a = ws.openDatabase(path(QStringLiteral("a.db")));
        ws.begin();
        auto rs = a->openRecordset(QStringLiteral("SELECT * FROM T ORDER BY k"));
        rs->addNew();
        rs->setValue(QStringLiteral("k"), 4);
        rs->update();
        rs->moveFirst();
        rs->edit();
        rs->setValue(QStringLiteral("v"), QStringLiteral("changed"));
        rs->update();
        ws.rollback();
    }
    EXPECT_EQ(readV(path(QStringLiteral("a.db")), 1).toString(), QStringLiteral("old1"));
    EXPECT_TRUE(readV(path(QStringLiteral("a.db")), 4).isNull());
}

namespace {

// Every field of the recordset's current row.
QVariantList rowOf(db::Recordset& rs)
{
    QVariantList out;
    for (int i = 0; i < rs.fieldCount(); ++i) out << rs.value(i);
    return out;
}

// SQL run on a connection of its own, as another program would: schema this engine does not make.
void runRaw(const QString& file, const char* sql)
{
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &h), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(h);
}

// The row with the given rowid as a recordset opened afresh reads it from the file.
QVariantList fileRow(Database& d, const QString& table, qint64 id)
{
    auto rs = d.openRecordset(QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(table), RecordsetType::Snapshot, 0, {id});
    return rs->recordCount() == 1 ? rowOf(*rs) : QVariantList();
}

}  // namespace

// A row written through a recordset shows what the file holds: defaults and the automatic key of
// a new row, values the column's declared type changes, and what a trigger changes.
TEST(RecordsetWrites, ShowWhatTheFileHolds)
{
    struct Case {
        const char* name;
        const char* extraSql;  // run after the table is made; empty for none
        std::vector<std::pair<const char*, QVariant>> set;  // fields set on the new row
        std::vector<std::pair<const char*, QVariant>> edit; // then on an edit of it
    };
    const Case cases[] = {
        {"defaults and key", "", {{"name", QStringLiteral("a")}}, {{"n", 5}}},
        {"all fields", "", {{"name", QStringLiteral("b")}, {"n", 2}, {"flag", false}, {"odd", QStringLiteral("x")}},
         {{"name", QStringLiteral("c")}, {"flag", true}}},
        // "odd" is declared with a type of no DAO kind: SQLite takes "1.50" for the number 1.5.
        {"declared type converts", "", {{"odd", QStringLiteral("1.50")}}, {{"odd", QStringLiteral("2.50")}}},
        {"trigger changes the row", "CREATE TRIGGER t_up AFTER UPDATE ON T BEGIN UPDATE T SET n = n + 100 WHERE id = new.id; END",
         {{"name", QStringLiteral("d")}}, {{"name", QStringLiteral("e")}}},
        {"trigger on insert", "CREATE TRIGGER t_in AFTER INSERT ON T BEGIN UPDATE T SET name = 'by trigger' WHERE id = new.id; END",
         {{"n", 1}}, {}},
    };
    int fileNo = 0;
    for (const Case& c : cases) {
        const QString file = path(QStringLiteral("w%1.mdb").arg(++fileNo));
        Database::create(file);
        runRaw(file, "CREATE TABLE T (id INTEGER PRIMARY KEY AUTOINCREMENT, name VARCHAR(20) DEFAULT 'none', "
                     "n INTEGER DEFAULT 7, flag BOOLEAN DEFAULT -1, odd FOO, stamp DATETIME); CREATE INDEX ix_id ON T(id)");
        if (*c.extraSql) runRaw(file, c.extraSql);
        Database d;
        d.open(file);
        for (const char* source : {"T", "SELECT * FROM T ORDER BY id"}) {
            const bool table = std::string(source) == "T";
            // A table recordset in index order holds the rows it writes; a dynaset reads them again.
            auto rs = d.openRecordset(QString::fromLatin1(source), table ? RecordsetType::Table : RecordsetType::Dynaset);
            if (table) rs->setIndex(QStringLiteral("ix_id"));
            for (int round = 0; round < 2; ++round) {  // the second row reuses the statements
                rs->addNew();
                for (const auto& [field, v] : c.set) rs->setValue(QString::fromLatin1(field), v);
                rs->update();
                rs->moveLast();
                const qint64 id = rs->value(QStringLiteral("id")).toLongLong();
                ASSERT_GT(id, 0) << c.name;
                EXPECT_EQ(rowOf(*rs), fileRow(d, QStringLiteral("T"), id)) << c.name << " new row, " << source;
                if (c.edit.empty()) continue;
                rs->edit();
                for (const auto& [field, v] : c.edit) rs->setValue(QString::fromLatin1(field), v);
                rs->update();
                EXPECT_EQ(rowOf(*rs), fileRow(d, QStringLiteral("T"), id)) << c.name << " edited row, " << source;
            }
        }
    }
}

// What a write reads back follows the schema: a trigger made by another program after the
// recordset wrote its first row, and a field added in a savepoint that is rolled back.
namespace {
// A file with table T (a name and an indexed n), another program's trigger that names new rows,
// and rows added through a table recordset in the order of n (the name the row then shows).
QString makeNamedRowsFile(const char* name)
{
    const QString file = path(QString::fromLatin1(name));
    Database::create(file);
    runRaw(file, "CREATE TABLE T (id INTEGER PRIMARY KEY AUTOINCREMENT, name VARCHAR(20), n INTEGER); CREATE INDEX ix_n ON T(n)");
    return file;
}
void addNamingTrigger(const QString& file)
{
    runRaw(file, "CREATE TRIGGER t_in AFTER INSERT ON T BEGIN UPDATE T SET name = 'by trigger' WHERE id = new.id; END");
}
std::unique_ptr<db::Recordset> openInOrderOfN(Database& d)
{
    auto rs = d.openRecordset(QStringLiteral("T"), RecordsetType::Table);
    rs->setIndex(QStringLiteral("ix_n"));
    return rs;
}
QString addRowOf(db::Recordset& rs, int n)
{
    rs.addNew();
    rs.setValue(QStringLiteral("n"), n);
    rs.update();
    rs.moveLast();
    return rs.value(QStringLiteral("name")).toString();
}
}  // namespace

TEST(RecordsetWrites, FollowSchemaChanges)
{
    const QString file = makeNamedRowsFile("s.mdb");
    Database d;
    d.open(file);
    auto rs = openInOrderOfN(d);
    auto addRow = [&](int n) { return addRowOf(*rs, n); };
    EXPECT_EQ(addRow(1), QString());
    addNamingTrigger(file);
    EXPECT_EQ(addRow(2), QStringLiteral("by trigger"));
    EXPECT_EQ(addRow(3), QStringLiteral("by trigger"));
    d.beginTransaction();
    {
        db::Savepoint sp(d);
        d.addField(QStringLiteral("T"), {QStringLiteral("extra"), FieldType::Long, 0, db::AttrUpdatable, QStringLiteral("5")});
        EXPECT_EQ(addRow(4), QStringLiteral("by trigger"));
        sp.rollback();
    }
    EXPECT_EQ(addRow(5), QStringLiteral("by trigger"));
    d.commitTransaction();
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM T WHERE name = 'by trigger'")).toInt(), 3);
    EXPECT_EQ(rowOf(*rs), fileRow(d, QStringLiteral("T"), rs->value(QStringLiteral("id")).toLongLong()));
}

// Recordsets opened one after another on the same query share what the first learnt for writing:
// a trigger another program made since reaches the rows of the ones opened after it.
TEST(RecordsetWrites, LaterRecordsetsOfAQueryFollowAChangeBehindTheConnection)
{
    const QString file = makeNamedRowsFile("shared.mdb");
    Database d;
    d.open(file);
    auto first = openInOrderOfN(d);
    EXPECT_EQ(addRowOf(*first, 1), QString());
    EXPECT_EQ(addRowOf(*openInOrderOfN(d), 2), QString());  // planned by the first
    addNamingTrigger(file);
    EXPECT_EQ(addRowOf(*openInOrderOfN(d), 3), QStringLiteral("by trigger"));
    EXPECT_EQ(addRowOf(*openInOrderOfN(d), 4), QStringLiteral("by trigger"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM T WHERE name = 'by trigger'")).toInt(), 2);
}

// Two recordsets on one table: an edit writes only the fields it set, and an edit of a row the
// other one deleted is refused.
TEST_F(RecordsetTest, EditAfterAnotherRecordsetChangedTheTable)
{
    auto first = d.openRecordset(QStringLiteral("SELECT * FROM P ORDER BY PhotoID"));
    auto second = d.openRecordset(QStringLiteral("SELECT * FROM P ORDER BY PhotoID"));
    second->edit();
    second->setValue(QStringLiteral("Folder"), 99);
    second->update();
    first->edit();
    first->setValue(QStringLiteral("Name"), QStringLiteral("first"));
    first->update();
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT Folder FROM P WHERE PhotoID = 1")).toInt(), 99);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT Name FROM P WHERE PhotoID = 1")).toString(), QStringLiteral("first"));

    second->moveNext();
    second->deleteCurrent();
    first->moveNext();
    first->edit();
    first->setValue(QStringLiteral("Name"), QStringLiteral("gone"));
    EXPECT_EQ(errorOf([&] { first->update(); }), db::ErrDeletedRecord);
    EXPECT_EQ(first->editMode(), db::EditMode::None);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM P WHERE Name = 'gone'")).toInt(), 0);

    // A row the first one added, deleted elsewhere before it was read: not found, and reading it
    // says it is deleted.
    first->addNew();
    first->setValue(QStringLiteral("PhotoID"), 9);
    first->update();
    d.execute(QStringLiteral("DELETE FROM P WHERE PhotoID = 9"));
    EXPECT_FALSE(first->findFirst(QStringLiteral("[PhotoID] >= 9")));
    first->moveLast();
    EXPECT_EQ(errorOf([&] { first->value(QStringLiteral("Name")); }), db::ErrDeletedRecord);
    EXPECT_TRUE(first->findFirst(QStringLiteral("[PhotoID] = 5")));
}

namespace {

// PhotoIDs in the recordset's order; the current row stays where it was.
std::vector<int> idsOf(db::Recordset& rs)
{
    const int at = rs.absolutePosition();
    std::vector<int> out;
    for (rs.moveFirst(); !rs.isEOF(); rs.moveNext()) out.push_back(rs.value(QStringLiteral("PhotoID")).toInt());
    if (at >= 0) {
        rs.moveFirst();
        rs.move(at);
    }
    return out;
}

}  // namespace

// Rows deleted and added while moving through a recordset: the recordset keeps the file's rows
// in its order, and deleting moves on to the row that followed.
TEST(RecordsetRows, DeletesAndAddsWhileMoving)
{
    Database::create(path(QStringLiteral("m.mdb")));
    Database d;
    d.open(path(QStringLiteral("m.mdb")));
    db::TableDef t(QStringLiteral("Q"));
    t.appendField({QStringLiteral("PhotoID"), FieldType::Long});
    t.appendField({QStringLiteral("Folder"), FieldType::Long});
    t.appendField({QStringLiteral("Name"), FieldType::Text, 20});
    t.appendIndex({QStringLiteral("PrimaryKey"), {QStringLiteral("PhotoID")}, true, true});
    t.appendIndex({QStringLiteral("FolderName"), {QStringLiteral("Folder"), QStringLiteral("-Name")}, false, false});
    d.createTable(t);
    // More rows than the recordset keeps in one block of values, so that rows of several blocks
    // are dropped, reused and moved.
    for (int id = 1; id <= 150; ++id)
        d.execute(QStringLiteral("INSERT INTO Q (PhotoID, Folder, Name) VALUES (?, ?, ?)"), {id, id % 4, QStringLiteral("n%1").arg(id, 2, 10, QLatin1Char('0'))});

    const std::pair<const char*, RecordsetType> kinds[] = {{"Q", RecordsetType::Table}, {"SELECT * FROM Q ORDER BY PhotoID", RecordsetType::Dynaset}};
    int nextId = 1000;
    for (const auto& k : kinds) {
        // Named copies, not structured bindings: the lambda below captures them.
        const char* const source = k.first;
        const RecordsetType type = k.second;
        const QString src = QString::fromLatin1(source);
        auto open = [&] {
            auto rs = d.openRecordset(src, type);
            if (type == RecordsetType::Table) rs->setIndex(QStringLiteral("FolderName"));
            return rs;
        };
        const std::string kind = source;
        auto rs = open();
        // Every third row, walking forward.
        std::vector<int> expected;
        int i = 0, deleted = 0;
        for (int id : idsOf(*rs))
            if (i++ % 3 != 0) expected.push_back(id);
        i = 0;
        for (rs->moveFirst(); !rs->isEOF(); rs->moveNext(), ++i) {
            if (i % 3 != 0) continue;
            const int id = rs->value(QStringLiteral("PhotoID")).toInt();
            rs->deleteCurrent();
            ++deleted;
            EXPECT_EQ(errorOf([&] { rs->value(0); }), db::ErrDeletedRecord);
            EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM Q WHERE PhotoID = ?"), {id}).toInt(), 0);
        }
        EXPECT_EQ(idsOf(*rs), expected) << kind;
        EXPECT_EQ(idsOf(*rs), idsOf(*open())) << kind;
        // New rows among the deleted ones (a table recordset puts them in index order).
        rs->moveFirst();
        rs->move(3);
        const int current = rs->value(QStringLiteral("PhotoID")).toInt();
        for (int k = 0; k < 3; ++k) {
            rs->addNew();
            rs->setValue(QStringLiteral("PhotoID"), ++nextId);
            rs->setValue(QStringLiteral("Folder"), k);
            rs->setValue(QStringLiteral("Name"), QStringLiteral("n15x"));
            rs->update();
            EXPECT_EQ(rs->value(QStringLiteral("PhotoID")).toInt(), current) << kind;
        }
        EXPECT_EQ(idsOf(*rs), idsOf(*open())) << kind;
        // Rows of folder 2, walking backward; then one row's folder changes (it moves in index
        // order) and a row is found by a filter.
        for (rs->moveLast(); !rs->isBOF(); rs->movePrevious())
            if (rs->value(QStringLiteral("Folder")).toInt() == 2) rs->deleteCurrent();
        EXPECT_EQ(idsOf(*rs), idsOf(*open())) << kind;
        rs->moveFirst();
        rs->move(2);
        rs->edit();
        rs->setValue(QStringLiteral("Folder"), 3);
        rs->update();
        auto fresh = open();
        EXPECT_EQ(idsOf(*rs), idsOf(*fresh)) << kind;
        ASSERT_TRUE(rs->findFirst(QStringLiteral("[Folder]=1 AND [Name] < 'n20'")));
        ASSERT_TRUE(fresh->findFirst(QStringLiteral("[Folder]=1 AND [Name] < 'n20'")));
        EXPECT_EQ(rs->absolutePosition(), fresh->absolutePosition()) << kind;
        EXPECT_EQ(rs->recordCount(), d.scalar(QStringLiteral("SELECT count(*) FROM Q")).toInt()) << kind;
        EXPECT_GT(deleted, 5);
    }
}

// A run of rows deleted with one call must leave the recordset and the file as deleting them
// one by one does: over more rows than one statement takes, at the end of the table, and past it.
TEST(RecordsetRows, ARunOfRowsDeletedTogether)
{
    Database::create(path(QStringLiteral("r.mdb")));
    Database d;
    d.open(path(QStringLiteral("r.mdb")));
    db::TableDef t(QStringLiteral("R"));
    t.appendField({QStringLiteral("Layout"), FieldType::Long});
    t.appendField({QStringLiteral("Row"), FieldType::Long});
    t.appendIndex({QStringLiteral("PrimaryKey"), {QStringLiteral("Layout"), QStringLiteral("Row")}, true, true});
    d.createTable(t);
    struct Case {
        const char* name;
        int layout;  // whose rows go: layout 1 has 3 rows, 2 has 1,200, 3 has 2
        int count;   // asked for; more than there are stops at the end
        int after;   // the row current after moveNext; 0: none (end)
    } cases[] = {
        {"a few rows between others", 1, 3, 2},
        {"more rows than one statement takes", 2, 1200, 3},
        {"the last rows of the table", 3, 2, 0},
        {"a count past the end", 3, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.execute(QStringLiteral("DELETE FROM R"));
        for (int layout = 1; layout <= 3; ++layout)
            for (int row = 1, rows = layout == 1 ? 3 : layout == 2 ? 1200 : 2; row <= rows; ++row)
                d.execute(QStringLiteral("INSERT INTO R (Layout, Row) VALUES (?, ?)"), {layout, row});
        auto rs = d.openTableOnIndex(QStringLiteral("R"), QStringLiteral("PrimaryKey"));
        ASSERT_TRUE(rs->seek(QStringLiteral("="), {c.layout}));
        rs->deleteRows(c.count);
        EXPECT_EQ(errorOf([&] { rs->value(0); }), db::ErrDeletedRecord);
        rs->moveNext();
        if (c.after) {
            ASSERT_FALSE(rs->isEOF());
            EXPECT_EQ(rs->value(QStringLiteral("Layout")).toInt(), c.after);
            EXPECT_EQ(rs->value(QStringLiteral("Row")).toInt(), 1);
        } else {
            EXPECT_TRUE(rs->isEOF());
        }
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM R WHERE Layout = ?"), {c.layout}).toInt(), 0);
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM R")).toInt(), rs->recordCount());
        auto fresh = d.openTableOnIndex(QStringLiteral("R"), QStringLiteral("PrimaryKey"));
        rs->moveFirst();
        for (; !rs->isEOF() && !fresh->isEOF(); rs->moveNext(), fresh->moveNext())
            ASSERT_EQ(rs->value(QStringLiteral("Row")).toInt() * 10 + rs->value(QStringLiteral("Layout")).toInt(),
                      fresh->value(QStringLiteral("Row")).toInt() * 10 + fresh->value(QStringLiteral("Layout")).toInt());
        EXPECT_TRUE(rs->isEOF() && fresh->isEOF()) << "the same rows in the same order";
    }
}

// Rows written in turn with different sets of fields, and seeks of every kind in between, on
// one recordset: each write is the one its fields ask for, and each seek finds what a fresh
// recordset on the same index finds, also for rows just added behind the last or taken from
// the end, and after the index changed.
TEST_F(RecordsetTest, WritesAndSeeksOfSeveralShapesInTurn)
{
    auto rs = d.openRecordset(QStringLiteral("P"), RecordsetType::Table);
    rs->setIndex(QStringLiteral("PrimaryKey"));
    auto fileRowOf = [&](int id) {
        auto f = d.openRecordset(QStringLiteral("SELECT * FROM P WHERE PhotoID = ?"), RecordsetType::Snapshot, 0, {id});
        return f->recordCount() == 1 ? rowOf(*f) : QVariantList();
    };
    auto seekOf = [&](db::Recordset& r, const char* op, const QVariantList& keys) {
        return r.seek(QString::fromLatin1(op), keys) ? current(r) : 0;
    };
    auto sameSeeks = [&](const char* index, const std::string& when) {
        auto fresh = d.openRecordset(QStringLiteral("P"), RecordsetType::Table);
        fresh->setIndex(QString::fromLatin1(index));
        const std::pair<const char*, QVariantList> seeks[] = {
            {"=", {10}}, {">=", {20, QStringLiteral("b")}}, {"<", {30}}, {"=", {6}}, {">", {7}}, {"<=", {40, QStringLiteral("z")}}, {"=", {40}}};
        for (const auto& [op, keys] : seeks) {
            if (std::string(index) == "PrimaryKey" && keys.size() > 1) continue;
            EXPECT_EQ(seekOf(*rs, op, keys), seekOf(*fresh, op, keys)) << when << " " << op << " " << keys.first().toInt();
        }
    };
    // Three shapes of new rows and two of edits, in turn; all appended behind the last.
    for (int id = 6; id <= 11; ++id) {
        rs->addNew();
        rs->setValue(QStringLiteral("PhotoID"), id);
        if (id % 3 != 0) rs->setValue(QStringLiteral("Folder"), 40);
        if (id % 3 == 2) rs->setValue(QStringLiteral("Name"), QStringLiteral("n%1").arg(id));
        rs->update();
        ASSERT_TRUE(rs->seek(QStringLiteral("="), {id}));
        EXPECT_EQ(rowOf(*rs), fileRowOf(id)) << "new " << id;
        rs->edit();
        if (id % 2) rs->setValue(QStringLiteral("Shot"), QDateTime(QDate(2024, 5, id), QTime(9, 0)));
        else rs->setValue(QStringLiteral("Name"), QStringLiteral("e%1").arg(id));
        rs->update();
        EXPECT_EQ(rowOf(*rs), fileRowOf(id)) << "edited " << id;
        sameSeeks("PrimaryKey", "after adding " + std::to_string(id));
    }
    // The last row goes; then the index changes.
    rs->moveLast();
    rs->deleteCurrent();
    sameSeeks("PrimaryKey", "after deleting the last");
    EXPECT_EQ(seekOf(*rs, "=", {11}), 0);
    rs->setIndex(QStringLiteral("FolderName"));
    sameSeeks("FolderName", "on the other index");
}

namespace {

// Every row of the recordset in its order, each as its fields.
QList<QVariantList> rowsOf(db::Recordset& rs)
{
    QList<QVariantList> out;
    if (rs.recordCount() == 0) return out;
    const int keep = rs.absolutePosition();
    for (rs.moveFirst(); !rs.isEOF(); rs.moveNext()) out << rowOf(rs);
    rs.moveFirst();
    if (keep > 0) rs.move(keep);
    return out;
}

// The text of a query's one value, run on a connection of its own.
QString rawText(const QString& file, const char* sql)
{
    sqlite3* h = nullptr;
    QString out;
    if (sqlite3_open_v2(file.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return out;
}

}  // namespace

// Rows added many at a time and a field written for many rows at a time: the recordset then
// holds what a fresh one reads from the file, in the same order, the current row stays, and a
// failing row stops the run with the rows before it in (on a recordset in index order, whose
// rows are held, and on one in rowid order, whose written rows are read again).
TEST_F(RecordsetTest, RowsAddedAndWrittenManyAtATimeAreTheFilesRows)
{
    const std::pair<const char*, const char*> orders[] = {{"FolderName", "index order"}, {nullptr, "rowid order"}};
    for (const auto& order : orders) {
        const char* const index = order.first;
        SCOPED_TRACE(order.second);
        d.execute(QStringLiteral("DELETE FROM P WHERE PhotoID > 5"));
        d.execute(QStringLiteral("UPDATE P SET Name = 'a' WHERE PhotoID = 2"));
        auto rs = index ? d.openTableOnIndex(QStringLiteral("P"), QString::fromLatin1(index)) : d.openRecordset(QStringLiteral("P"), RecordsetType::Table);
        auto fresh = [&] {
            return index ? d.openTableOnIndex(QStringLiteral("P"), QString::fromLatin1(index)) : d.openRecordset(QStringLiteral("P"), RecordsetType::Table);
        };
        const int id = rs->fieldIndex(QStringLiteral("PhotoID")), folder = rs->fieldIndex(QStringLiteral("Folder")),
                  text = rs->fieldIndex(QStringLiteral("Name")), shot = rs->fieldIndex(QStringLiteral("Shot"));
        rs->move(2);
        const QVariant current = rs->value(id);

        // Rows between the held ones, behind them and before them; values converted as setValue
        // converts them (a whole double into a Long, a date text into a date).
        int added = -1;
        rs->addRows({text, folder, id, shot},
                    {{QStringLiteral("bb"), 20, 7, QStringLiteral("2024/05/06 07:08:09")},
                     {QStringLiteral("zz"), 40, 8, QVariant()},
                     {QStringLiteral("a0"), 5.0, 6, QVariant()}},
                    &added);
        EXPECT_EQ(added, 3);
        EXPECT_EQ(rowsOf(*rs), rowsOf(*fresh()));
        EXPECT_EQ(rs->value(id), current) << "the current row stays";
        EXPECT_EQ(rawText(path(QStringLiteral("p.mdb")), "SELECT typeof(Folder) || typeof(Shot) || Shot FROM P WHERE PhotoID = 7"),
                  QStringLiteral("integertext2024-05-06 07:08:09"));

        // A duplicate key in the third row: the two before it are in, the one after it is not.
        added = -1;
        EXPECT_EQ(errorOf([&] { rs->addRows({id, folder}, {{10, 1}, {11, 1}, {1, 1}, {12, 1}}, &added); }), db::ErrDuplicateKey);
        EXPECT_EQ(added, 2);
        EXPECT_EQ(rawText(path(QStringLiteral("p.mdb")), "SELECT group_concat(PhotoID) FROM (SELECT PhotoID FROM P WHERE PhotoID >= 10 ORDER BY 1)"),
                  QStringLiteral("10,11"));
        EXPECT_EQ(rowsOf(*rs), rowsOf(*fresh()));

        // A field that is no key, then one that is (the rows move to their places).
        const QVariant before = rs->value(id);
        const int last = rs->recordCount() - 1;
        rs->setFieldOfRows(shot, {0, 3, last}, {QStringLiteral("2020/01/02"), QVariant(), QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7))});
        EXPECT_EQ(rowsOf(*rs), rowsOf(*fresh()));
        rs->setFieldOfRows(text, {0, 1, last}, {QStringLiteral("zzz"), QStringLiteral("c"), QStringLiteral("")});
        EXPECT_EQ(rowsOf(*rs), rowsOf(*fresh()));
        EXPECT_EQ(rs->value(id), before) << "the current row stays";

        // A row deleted behind the recordset's back: 3167, the rows before it written.
        rs->moveFirst();
        const QVariant first = rs->value(id);
        rs->move(1);
        const QVariant second = rs->value(id);
        d.execute(QStringLiteral("DELETE FROM P WHERE PhotoID = ?"), {second});
        EXPECT_EQ(errorOf([&] { rs->setFieldOfRows(folder, {0, 1}, {77, 78}); }), db::ErrDeletedRecord);
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT Folder FROM P WHERE PhotoID = ?"), {first}).toInt(), 77);
    }
}
