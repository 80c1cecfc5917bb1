// The component over real database files: seeks and moves in key order, keep or discard at the
// close, table definitions that grow a column, and files it must refuse without touching them.
#include "clsquorlan.h"
#include "connection.h"
#include "database.h"
#include "dberror.h"
#include "recordset.h"
#include "testenv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <cstring>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

QString userFolder() { return QDir(TestEnv::root()).filePath(QStringLiteral("User")); }

// SHA-256 of a file's bytes, taken before and after refused calls to show that nothing was
// written. A file that cannot be opened gives an empty array, which differs from any real digest.
QByteArray digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A component with an empty user library open.
struct UserLibrary {
    clsQuorlan q;
    // The folder and the file are made first, because opening a missing library fails with
    // QrFileMissing.
    UserLibrary()
    {
        QDir().mkpath(userFolder());
        quorlan::QuorlanCatalogue::createFile(QDir(userFolder()).filePath(QStringLiteral("Layout2.pho")), quorlan::UserLibrary);
        q.SetUserFolder(userFolder());
        open();
    }
    // Kept out of the constructor body, since ASSERT_EQ expands to a return statement that a
    // constructor cannot hold. Tests call it again after CloseDatabase to see what the file kept.
    // A failed assertion leaves only this method, not the test that called it.
    void open()
    {
        QString name = QStringLiteral("Layout2.pho");
        int mode = 0;
        ASSERT_EQ(q.OpenDatabase(0, name, mode), QrOk) << qPrintable(q.LastError());
    }
};

// Frames of table 3 (key: layout code, page type, frame code), added in an order that is not the
// key order.
const int kFrames[][3] = {{200, 1, 3}, {100, 1, 2}, {105, 1, 1}, {100, 2, 1}, {100, 1, 1}};

// Needs rs already open on table 3. The rows go in as listed, so 200/1/3 is stored first although
// it sorts last. The corner value is the layout code plus a tenth of the frame code, 200.3 for
// that row.
void addFrames(clsQuorlan& q, QuorlanRecordset& rs)
{
    for (const auto& f : kFrames) {
        rs->addNew();
        rs->setValue(QStringLiteral("レイアウトコード"), f[0]);
        rs->setValue(QStringLiteral("左右タイプ"), f[1]);
        rs->setValue(QStringLiteral("フレームコード"), f[2]);
        // The layout program's half-width spelling of a full-width column.
        rs->setValue(QStringLiteral("左上X座標"), f[0] + f[2] / 10.0);
        rs->update();
    }
    Q_UNUSED(q);
}

// Reads the key columns in index order, so the list compares directly with the expected keys. The
// recordset must stand on a row.
QList<int> currentKey(const QuorlanRecordset& rs)
{
    return {rs->value(QStringLiteral("レイアウトコード")).toInt(), rs->value(QStringLiteral("左右タイプ")).toInt(),
            rs->value(QStringLiteral("フレームコード")).toInt()};
}

}  // namespace

TEST(Quorlan, SeekRowAndSeekFirstFollowTheKeyOrder)
{
    UserLibrary lib;
    clsQuorlan& q = lib.q;
    QuorlanRecordset rs;
    int v = 0;
    ASSERT_EQ(q.OpenTable(3, rs, v), QrOk);
    addFrames(q, rs);

    struct Case {
        const char* name;
        bool first;  // SeekFirst, else SeekRow
        QVariantList keys;
        QList<int> row;  // empty: no row
    };
    // Both calls take fewer values than the key has columns. SeekRow wants equality on the values
    // given; SeekFirst takes the first row at or after them in key order, so {100, 1, 3} passes
    // 100/1/2 and lands on 100/2/1.
    const Case cases[] = {
        {"exact full key", false, {100, 1, 2}, {100, 1, 2}},
        {"exact key absent", false, {100, 1, 3}, {}},
        {"exact leading key", false, {105}, {105, 1, 1}},
        {"exact leading keys, first of several", false, {100, 1}, {100, 1, 1}},
        {"leading key absent", false, {101}, {}},
        {"first of a layout", true, {100}, {100, 1, 1}},
        {"absent code gives the next greater", true, {101}, {105, 1, 1}},
        {"page type 2", true, {100, 2}, {100, 2, 1}},
        {"past the last frame of page type 1", true, {100, 1, 3}, {100, 2, 1}},
        {"after the last row", true, {201}, {}},
        {"before the first row", true, {1}, {100, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int rc = c.first ? q.SeekFirst(3, rs, c.keys) : q.SeekRow(3, rs, c.keys);
        if (c.row.isEmpty()) {
            EXPECT_EQ(rc, QrNoRow);
            EXPECT_TRUE(rs->isEOF()) << "a miss stands at the end";
            // A miss leaves no row to go on from, so a walk begun with a failed seek ends at once.
            EXPECT_EQ(q.MoveRecord(3, QrMoveNext, rs), QrNoRow);
        } else {
            ASSERT_EQ(rc, QrOk);
            EXPECT_EQ(currentKey(rs), c.row);
        }
    }

    // The callers' walk: SeekFirst on the leading key, then next rows while the key matches.
    ASSERT_EQ(q.SeekFirst(3, rs, {100}), QrOk);
    QList<QList<int>> walked;
    // The seek already stands on the first match, so the body runs before the first move. The walk
    // breaks off at 105/1/1, the first row with another layout code, and leaves three keys.
    do {
        if (rs->value(QStringLiteral("レイアウトコード")).toInt() != 100) break;
        walked << currentKey(rs);
        // Both spellings reach the same column.
        EXPECT_EQ(rs->value(QStringLiteral("左上Ｘ座標")), rs->value(QStringLiteral("左上X座標")));
    } while (q.MoveRecord(3, QrMoveNext, rs) == QrOk);
    EXPECT_EQ(walked, (QList<QList<int>>{{100, 1, 1}, {100, 1, 2}, {100, 2, 1}}));

    // This row was added first, so finding it last shows that the move follows the key and not the
    // order of insertion.
    ASSERT_EQ(q.MoveRecord(3, QrMoveLast, rs), QrOk);
    EXPECT_EQ(currentKey(rs), (QList<int>{200, 1, 3}));
    EXPECT_EQ(q.MoveRecord(3, QrMoveNext, rs), QrNoRow);
    // Running off the end does not spoil the recordset: MoveFirst brings it back to the lowest
    // key.
    ASSERT_EQ(q.MoveRecord(3, QrMoveFirst, rs), QrOk);
    EXPECT_EQ(currentKey(rs), (QList<int>{100, 1, 1}));

    // An empty table has no first or last row.
    QuorlanRecordset empty;
    ASSERT_EQ(q.OpenTable(4, empty, v), QrOk);
    EXPECT_EQ(q.MoveRecord(4, QrMoveFirst, empty), QrNoRow);
    EXPECT_EQ(q.MoveRecord(4, QrMoveLast, empty), QrNoRow);
    EXPECT_EQ(q.SeekFirst(4, empty, {100}), QrNoRow);
}

// A table is read from the file once when it opens, already in key order (an album's frame
// table holds a row per frame, and the open reads it whole).
TEST(Quorlan, ATableIsReadOnceInKeyOrder)
{
    UserLibrary lib;
    clsQuorlan& q = lib.q;
    QuorlanRecordset rs;
    int v = 0;
    ASSERT_EQ(q.OpenTable(3, rs, v), QrOk);
    addFrames(q, rs);

    // The trace must sit on the component's own connection, since SQLite reports only the
    // statements run on the handle it was set on.
    sqlite3* handle = q.database(0)->connection()->handle();
    int reads = 0;
    sqlite3_trace_v2(
        handle, SQLITE_TRACE_STMT,
        [](unsigned, void* counter, void* stmt, void*) {
            // Only statements with this text count, so anything else the open may run leaves the
            // counter alone.
            const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
            if (sql && std::strstr(sql, "SELECT rowid, * FROM")) ++*static_cast<int*>(counter);
            return 0;
        },
        &reads);
    // A second recordset on table 3 while rs is still open; its open is the only call inside the
    // traced stretch.
    QuorlanRecordset again;
    const int rc = q.OpenTable(3, again, v);
    // The trace comes off before an assertion can leave the test, because the callback writes to
    // the local counter through a pointer. That is why the result is held in rc and checked
    // afterwards.
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    ASSERT_EQ(rc, QrOk) << qPrintable(q.LastError());
    EXPECT_EQ(reads, 1);
    QList<QList<int>> keys;
    for (int m = q.MoveRecord(3, QrMoveFirst, again); m == QrOk; m = q.MoveRecord(3, QrMoveNext, again)) keys << currentKey(again);
    EXPECT_EQ(keys, (QList<QList<int>>{{100, 1, 1}, {100, 1, 2}, {100, 2, 1}, {105, 1, 1}, {200, 1, 3}}));
}

TEST(Quorlan, CloseKeepsOrDiscardsEverythingSinceTheOpen)
{
    UserLibrary lib;
    clsQuorlan& q = lib.q;
    // Opens and closes table 2 within the call, so the added row has gone through both update and
    // CloseTable before a database close decides its fate.
    auto addLayout = [&](int code) {
        QuorlanRecordset rs;
        int v = 0;
        ASSERT_EQ(q.OpenTable(2, rs, v), QrOk);
        rs->addNew();
        rs->setValue(QStringLiteral("レイアウトコード"), code);
        rs->setValue(QStringLiteral("左右タイプ"), 1);
        rs->update();
        EXPECT_EQ(q.CloseTable(2), QrOk);
    };
    // Uses EXPECT_EQ for the open because the lambda returns a list, and a fatal assertion works
    // only where nothing is returned.
    auto codes = [&] {
        QuorlanRecordset rs;
        int v = 0;
        QList<int> out;
        EXPECT_EQ(q.OpenTable(2, rs, v), QrOk);
        for (int rc = q.MoveRecord(2, QrMoveFirst, rs); rc == QrOk; rc = q.MoveRecord(2, QrMoveNext, rs))
            out << rs->value(QStringLiteral("レイアウトコード")).toInt();
        q.CloseTable(2);
        return out;
    };

    addLayout(100);
    EXPECT_EQ(q.CloseDatabase(0, 0), QrOk);  // keep
    lib.open();
    // This row is written and its table closed, yet the close with 1 below still takes it back.
    // Layout 100 was kept by the earlier close with 0, so it alone is left when codes() reads the
    // table again.
    addLayout(101);
    QuorlanRecordset stale;
    int v = 0;
    // Held open across the close. Used directly, the recordset then throws, while MoveRecord
    // reports QrEngineFailure instead of letting an exception out.
    ASSERT_EQ(q.OpenTable(2, stale, v), QrOk);
    EXPECT_EQ(q.CloseDatabase(0, 1), QrOk);  // discard
    EXPECT_THROW(stale->moveFirst(), db::DbError) << "a recordset of a closed database is unusable";
    EXPECT_EQ(q.MoveRecord(2, QrMoveFirst, stale), QrEngineFailure);
    lib.open();
    EXPECT_EQ(codes(), QList<int>{100});

    // Opening again while open is a success that changes nothing; a close of a closed database
    // is the success 6; a table closed more often than opened is refused.
    QString name;
    int mode = 0;
    EXPECT_EQ(q.OpenDatabase(0, name, mode), QrAlreadyOpen);
    EXPECT_EQ(q.CloseDatabase(0, 0), QrOk);
    EXPECT_EQ(q.CloseDatabase(0, 0), QrNotOpen);
    EXPECT_EQ(q.CloseTable(2), QrNotOpen);
    // After a refused open the caller must find an empty recordset, not the one from the earlier
    // open.
    EXPECT_EQ(q.OpenTable(2, stale, v), QrDatabaseNotOpen);
    EXPECT_FALSE(stale);
}

TEST(Quorlan, TableDefinitionGrowsAColumnThatAKeepingCloseKeeps)
{
    UserLibrary lib;
    clsQuorlan& q = lib.q;
    QuorlanTableDef def;
    int code = -1;
    // The result code comes back through the last argument. The definition stays tied to the open
    // database: the same AppendField succeeds once, fails when the column exists, and fails again
    // after the close.
    q.GetTableDef(8, def, code);
    ASSERT_EQ(code, QrOk);
    db::FieldInfo f;
    f.name = QStringLiteral("追加列");
    f.type = db::FieldType::Integer;
    f.defaultValue = QStringLiteral("0");
    EXPECT_TRUE(def.AppendField(f)) << qPrintable(def.lastError());
    EXPECT_FALSE(def.AppendField(f)) << "the column exists now";
    EXPECT_EQ(q.CloseDatabase(0, 0), QrOk);
    EXPECT_FALSE(def.AppendField(f)) << "the database is closed";

    lib.open();
    QuorlanRecordset rs;
    int v = 0;
    // Reading through a fresh open shows that the column reached the file and not just the
    // definition held in def.
    ASSERT_EQ(q.OpenTable(8, rs, v), QrOk);
    EXPECT_GE(rs->fieldIndex(QStringLiteral("追加列")), 0);

    // The variable was last filled for table 8; a failed lookup must leave it invalid rather than
    // keep that definition.
    q.GetTableDef(99, def, code);
    EXPECT_EQ(code, QrUnknownTable);
    EXPECT_FALSE(def.isValid());
}

TEST(Quorlan, XmlLinkQueryFindsTheFrameByItsId)
{
    clsQuorlan q;
    q.SetWorkFolder(TestEnv::root());
    QString name = QStringLiteral("Album.pho");
    int mode = 0;
    ASSERT_EQ(q.CreateDatabase(1, name), QrOk);
    ASSERT_EQ(q.OpenDatabase(1, name, mode), QrOk);
    QuorlanRecordset xml;
    int v = 0;
    ASSERT_EQ(q.OpenTable(77, xml, v), QrOk);
    // The ids are text and 127 begins with 12, so the query for 12 has to compare the whole value:
    // it finds one row, frame 4, where a prefix match would find two.
    for (const auto& [frame, id] : {std::pair{3, "7"}, {4, "12"}, {5, "127"}}) {
        xml->addNew();
        xml->setValue(QStringLiteral("フレーム№"), frame);
        xml->setValue(QStringLiteral("インデックス№"), 1);
        xml->setValue(QStringLiteral("XMLID"), QString::fromLatin1(id));
        xml->update();
    }
    QuorlanRecordset found;
    ASSERT_EQ(q.OpenQuery(1, QStringLiteral("SELECT * FROM XML WHERE (XML.XMLID = '%1');").arg(12), found), QrOk)
        << qPrintable(q.LastError());
    ASSERT_EQ(found->recordCount(), 1);
    EXPECT_EQ(found->value(QStringLiteral("フレーム№")).toInt(), 4);
    // The same lookup with the id bound to the placeholder. The recordset is used again and must
    // now hold the new result, frame 3 for id 7.
    ASSERT_EQ(q.OpenQuery(1, QStringLiteral("SELECT * FROM XML WHERE (XML.XMLID = ?);"), found, {QStringLiteral("7")}), QrOk);
    ASSERT_EQ(found->recordCount(), 1);
    EXPECT_EQ(found->value(QStringLiteral("フレーム№")).toInt(), 3);
    EXPECT_EQ(q.CloseQuery(found), QrOk);
    EXPECT_FALSE(found);
    EXPECT_NE(q.OpenQuery(1, QStringLiteral("SELECT * FROM NoSuchTable;"), found), QrOk);
    EXPECT_FALSE(q.LastError().isEmpty());
    EXPECT_EQ(q.OpenQuery(3, QStringLiteral("SELECT * FROM XML;"), found), QrDatabaseNotOpen);
}

TEST(Quorlan, BadFilesNumbersAndNamesAreRefusedAndNothingIsWritten)
{
    clsQuorlan q;
    const QString work = TestEnv::root();
    q.SetWorkFolder(work);
    q.SetUserFolder(userFolder());
    QDir().mkpath(userFolder());
    QString name = QStringLiteral("Album.pho");
    int mode = 0;

    // Missing files.
    EXPECT_EQ(q.OpenDatabase(1, name, mode), QrFileMissing);
    EXPECT_TRUE(q.LastError().contains(QStringLiteral("Album.pho"))) << qPrintable(q.LastError());
    EXPECT_EQ(q.PrepareDatabase(1, name), QrFileMissing);
    QString none;
    EXPECT_EQ(q.OpenDatabase(0, none, mode), QrFileMissing);
    EXPECT_EQ(q.OpenDatabase(3, none, mode), QrFileMissing) << "no template folder set";
    // A failed open must not leave a new file behind, which SQLite's default way of opening a
    // missing path would do.
    EXPECT_FALSE(QFile::exists(QDir(work).filePath(name)));

    // Damaged files: plain garbage, and a database header followed by garbage.
    const QByteArray header("SQLite format 3\0", 16);
    // Both contents are 4096 bytes long. The second starts with SQLite's real 16-byte signature,
    // so a check of the first bytes alone would let it through.
    const QByteArray contents[] = {QByteArray(4096, 'x'), header + QByteArray(4080, '\xA5')};
    for (const QByteArray& bytes : contents) {
        const QString album = QDir(work).filePath(name);
        const QString layout = QDir(userFolder()).filePath(QStringLiteral("Layout2.pho"));
        for (const QString& path : {album, layout}) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        // Both files were given the same bytes, so the album's digest serves for the layout
        // library too.
        const QByteArray before = digest(album);
        EXPECT_EQ(q.PrepareDatabase(1, name), QrFileDamaged) << qPrintable(q.LastError());
        EXPECT_EQ(q.OpenDatabase(1, name, mode), QrFileDamaged);
        EXPECT_EQ(q.OpenDatabase(0, none, mode), QrFileDamaged);
        EXPECT_FALSE(q.isDatabaseOpen(1));
        EXPECT_EQ(q.CreateDatabase(1, name), QrAlreadyOpen) << "an existing file is never replaced";
        EXPECT_EQ(digest(album), before);
        EXPECT_EQ(digest(layout), before);
        // The one file is the album itself; a journal or other side file would raise the count.
        // The user folder does not count, as only files are listed.
        EXPECT_EQ(QDir(work).entryList(QDir::Files).size(), 1) << QDir(work).entryList(QDir::Files).join(u',').toStdString();
    }

    // Numbers the component does not know.
    QuorlanRecordset rs;
    int v = 0;
    EXPECT_EQ(q.OpenDatabase(2, none, mode), QrUnknownDatabase);
    // Database 0 can be opened through the component but not created, so the number is refused
    // here although OpenDatabase knows it.
    EXPECT_EQ(q.CreateDatabase(0, none), QrUnknownDatabase);
    // Here 22 is a gap inside the numbering, 78 follows the XML link table 77, and -1 lies below
    // the first table, 0.
    EXPECT_EQ(q.OpenTable(22, rs, v), QrUnknownTable);
    EXPECT_TRUE(q.LastError().contains(QStringLiteral("22")));
    EXPECT_EQ(q.OpenTable(78, rs, v), QrUnknownTable);
    EXPECT_EQ(q.CloseTable(-1), QrUnknownTable);
    // The table number is known, but no recordset is open on it, which has a code of its own.
    EXPECT_EQ(q.MoveRecord(3, QrMoveFirst, rs), QrNoRecordset);

    // Album names that would leave the work folder.
    for (const char* bad : {"../Album.pho", "sub/Album.pho", "..", ""}) {
        QString n = QString::fromLatin1(bad);
        EXPECT_EQ(q.CreateDatabase(1, n), QrBadName) << bad;
        // No album exists under sub either, so QrBadName in place of QrFileMissing shows that the
        // name is judged first.
        EXPECT_EQ(q.OpenDatabase(1, n, mode), QrBadName) << bad;
    }
    EXPECT_FALSE(QFile::exists(QDir(work).filePath(QStringLiteral("../Album.pho"))));
}

TEST(Quorlan, PreparationBringsAnOlderAlbumUpToTheCatalogue)
{
    // An album written before the row table had its XML link column and before table 77.
    const QString path = QDir(TestEnv::root()).filePath(QStringLiteral("Old.pho"));
    {
        db::Database::create(path);
        db::Database file;
        file.open(path);
        db::TableDef rows = quorlan::QuorlanCatalogue::tableDef(*quorlan::QuorlanCatalogue::table(19));
        // Copied from the present definition of table 19, indexes included, so the link column is
        // the only thing this table lacks.
        db::TableDef old(rows.name());
        for (const db::FieldInfo& f : rows.fields())
            if (f.name != QStringLiteral("ＸＭＬ連携")) old.appendField(f);
        for (const db::IndexInfo& i : rows.indexes()) old.appendIndex(i);
        file.createTable(old);
        // The row has to be there before the preparation, since only a row older than the column
        // can show which value the column gets.
        file.execute(QStringLiteral("INSERT INTO [行] ([レイアウトコード], [左右タイプ], [フレームコード], [インデックス№], [行№]) VALUES (100, 1, 1, 1, 1)"));
    }
    clsQuorlan q;
    q.SetWorkFolder(TestEnv::root());
    QString name = QStringLiteral("Old.pho");
    int mode = 0;
    // Runs on the closed file, ahead of the open. The file held a single table until now, so the
    // checks below find the link column, table 77 and table 10 only if this call added them.
    ASSERT_EQ(q.PrepareDatabase(1, name), QrOk) << qPrintable(q.LastError());
    ASSERT_EQ(q.OpenDatabase(1, name, mode), QrOk);
    QuorlanRecordset rs;
    int v = 0;
    ASSERT_EQ(q.OpenTable(19, rs, v), QrOk);
    ASSERT_EQ(rs->recordCount(), 1);
    EXPECT_EQ(rs->value(QStringLiteral("ＸＭＬ連携")).toInt(), 0) << "the added column takes its default";
    EXPECT_EQ(q.OpenTable(77, rs, v), QrOk);
    EXPECT_EQ(q.OpenTable(10, rs, v), QrOk);
}
