// A shut work's files as other copies, other works, database tools, the user and the previous
// build leave them: another work's file of a higher save number copied over one, another copy's
// journal brought in by a sync tool, a database tool's transaction killed, a compaction of the
// previous build stopped between its renames, a journal the previous build set aside, the user's
// own files beside the work's, a damaged file after the first start. The start names what is not
// the work's and takes nothing of it unasked, rolls back what was the file's own, and the copy it
// offers is the latest state the work left.
#include "workfilesfixture.h"
#include "enginecheck.h"

#include "database.h"
#include "databasefilecheck.h"
#include "filesbelow.h"
#include "registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <csignal>
#include <sqlite3.h>

using namespace road;

namespace {

// The rows of a database file that the query counts; -1 when it cannot be read.
int countIn(const QString& path, const QString& query = QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN"))
{
    try {
        db::Database d;
        d.open(path, db::Database::Shared);
        return d.scalar(query).toInt();
    } catch (...) {
        return -1;
    }
}


QByteArray userFileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// sqlite3 on a database file, killed inside the transaction the script began once the script ran:
// what a database tool stopped mid-change leaves (its journal, pages of the file written).
void killToolInside(const QString& path, const QByteArray& script)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral("sqlite3"), {path});
    ASSERT_TRUE(tool.waitForStarted(30000));
    tool.write(script + "\nSELECT 'changed';\n");
    QByteArray out;
    while (!out.contains("changed") && tool.waitForReadyRead(30000)) out += tool.readAll();
    ASSERT_TRUE(out.contains("changed")) << out.toStdString();
    ASSERT_EQ(::kill(pid_t(tool.processId()), SIGKILL), 0);
    ASSERT_TRUE(tool.waitForFinished(30000));
}

// What the engine's whole check (each index against its table) says of a database file, read as
// a database tool reads it: "ok" when whole.

const QString kNotLeft = QStringLiteral("前回この工事を閉じたときのファイルではありません");

// The rows of every table of every database of a work folder ("Photo.mdb|TBL_PHOTO_MAIN=36"),
// read as a database tool reads them.
QStringList rowsOfEveryTable(const QString& work)
{
    QStringList rows;
    for (const QString& name : QDir(work).entryList({QStringLiteral("*.mdb")}, QDir::Files)) {
        sqlite3* h = nullptr;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(work + name).constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(h, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite%'", -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) {
                const QByteArray table = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                sqlite3_stmt* count = nullptr;
                int n = -1;
                if (sqlite3_prepare_v2(h, "SELECT COUNT(*) FROM \"" + table + "\"", -1, &count, nullptr) == SQLITE_OK && sqlite3_step(count) == SQLITE_ROW)
                    n = sqlite3_column_int(count, 0);
                sqlite3_finalize(count);
                rows << name + u'|' + QString::fromUtf8(table) + u'=' + QString::number(n);
            }
        else rows << name + QStringLiteral("=unreadable");
        sqlite3_finalize(st);
        sqlite3_close(h);
    }
    rows.sort();
    return rows;
}

// The server folder the programs find: the user's setting, as a share mounted at another path
// is pointed at.
void pointTheServerFolderAt(const QString& root)
{
    qunsetenv("RZ_SERVER_ROOT");
    RegistryKey key;
    ASSERT_TRUE(key.open(QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("Software\\Duvudivi\\ZaVE"), true));
    ASSERT_TRUE(key.setString(QStringLiteral("ServerFolder"), root));
}

class WorkFileCopies : public WorkFilesFixture {
protected:
    // importfolder on a work with camera pictures of its own; killPoint stops it as a kill would.
    void importWithTool(const QString& work, int pictures, const QString& killPoint = {}, QString* output = nullptr)
    {
        const QString camera = TestEnv::makeFolder(QStringLiteral("toolcamera%1").arg(++m_toolRuns));
        const QImage picture = cameraPicture(QSize(320, 240));
        for (int i = 0; i < pictures; ++i) ASSERT_TRUE(picture.save(camera + QStringLiteral("T%1_%2.JPG").arg(m_toolRuns).arg(i), "JPG"));
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!killPoint.isEmpty()) env.insert(QStringLiteral("RZ_KILL_POINT"), killPoint);
        tool.setProcessEnvironment(env);
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(QStringLiteral(IMPORTFOLDER_EXE), {QStringLiteral("--quiet"), work, camera});
        ASSERT_TRUE(tool.waitForFinished(120000));
        if (output) *output = QString::fromLocal8Bit(tool.readAll());
        if (!killPoint.isEmpty()) ASSERT_EQ(tool.exitStatus(), QProcess::CrashExit) << "the tool was not stopped at " << killPoint.toStdString();
    }
    int m_toolRuns = 0;
};

}  // namespace

// Another work's Photo.mdb copied over the shut work's, that work saved more often (its save
// number higher): the start names it all the same, and while it asks nothing has been copied
// from it; はい opens the work with its own rows, its safety copies still holding them.
TEST_F(WorkFileCopies, AnotherWorksFileOfAHigherSaveNumberIsNamedBeforeAnyCopyIsTakenOfIt)
{
    ASSERT_NO_FATAL_FAILURE(save());
    const int rows = photoRows();
    ASSERT_GT(rows, 0);
    const QString work = folder();
    const QString path = work + QStringLiteral("Photo.mdb");
    const QString opening = work + QStringLiteral("Backup/OP_Photo.mdb");
    const QString saved = work + QStringLiteral("Backup/SV_Photo.mdb");
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    // The other work: this one's copy, its photos gone, saved ten times more.
    const QString foreign = TestEnv::makeFolder(QStringLiteral("otherwork")) + QStringLiteral("Photo.mdb");
    ASSERT_TRUE(QFile::copy(path, foreign));
    {
        db::Database d;
        d.open(foreign);
        d.execute(QStringLiteral("DELETE FROM TBL_PHOTO_MAIN"));
        d.setUserVersion(int(SavedNumberOf(path) + 10));
    }
    ASSERT_EQ(userCommand(QStringLiteral("cp %1 %2").arg(inQuotes(foreign), inQuotes(path))), QString());
    int copiesWhileAsked = -2;
    MessageBoxScript::set([&](const ShownMessage& m) -> int {
        messages << m.text;
        if (!m.text.contains(QStringLiteral("バックアップ（"))) return MessageBoxScript::defaultAnswer(m);
        WaitForSafetyCopies();
        copiesWhileAsked = qMin(countIn(opening), countIn(saved));
        return IDYES;
    });
    ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
    EXPECT_EQ(naming(QStringLiteral("Photo.mdb"), kNotLeft).size(), 1) << messages.join(u'|').toStdString();
    EXPECT_EQ(copiesWhileAsked, rows) << "a safety copy was taken of the other work's file before the user chose";
    EXPECT_EQ(photoRows(), rows);
    WaitForSafetyCopies();
    EXPECT_EQ(countIn(opening), rows);
    ASSERT_NO_FATAL_FAILURE(save());
    EXPECT_EQ(countIn(saved), rows);
}

// A second copy of the work (another computer's, kept in step by a sync tool) killed inside its
// save as the engine writes Photo.mdb; here, photos saved since. The sync tool brings that
// copy's journal (and whatever record lies beside it): the start sets it aside and names it, and
// the work opens with the rows saved here, its safety copy holding them too.
TEST_F(WorkFileCopies, AnotherCopysJournalBroughtInIsSetAsideAndTheRowsSavedHereStay)
{
    ASSERT_NO_FATAL_FAILURE(save());
    const QString work = folder();
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    const QString second = TestEnv::makeFolder(QStringLiteral("secondcopy"));
    ASSERT_EQ(userCommand(QStringLiteral("cp -a %1/. %2 && rm -f %2/.rzws-*").arg(inQuotes(work), inQuotes(second))), QString());
    ASSERT_NO_FATAL_FAILURE(importWithTool(second, 3, QStringLiteral("writing:Photo.mdb@2")));
    ASSERT_TRUE(QFileInfo(second + QStringLiteral("Photo.mdb-journal")).size() > 0);

    ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(importPictures(2));
    ASSERT_NO_FATAL_FAILURE(save());
    const int rows = photoRows();
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    ASSERT_EQ(userCommand(QStringLiteral("cp -a %1/Photo.mdb-journal %2/ && (cp -a %1/.rzjournals %2/ 2>/dev/null || true)").arg(inQuotes(second), inQuotes(work))),
              QString());

    ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
    EXPECT_EQ(photoRows(), rows);
    WaitForSafetyCopies();
    EXPECT_EQ(countIn(work + QStringLiteral("Backup/OP_Photo.mdb")), rows);
    EXPECT_TRUE(messages.join(u'|').contains(QStringLiteral("Photo.mdb-journal → Photo.mdb-journal.stray"))) << messages.join(u'|').toStdString();
    EXPECT_FALSE(messages.join(u'|').contains(QStringLiteral("ほかのプログラム"))) << messages.join(u'|').toStdString();
}

// A database tool's transaction on the shut work's Photo.mdb (sqlite3, its cache too small for
// the change, so pages of it are written into the file before any commit) killed: the file's own
// journal, left without any record of this program, is rolled back by the start. Nothing is
// named, no backup offered, and the work opens with its saved rows as they were.
TEST_F(WorkFileCopies, ADatabaseToolsKilledTransactionOnTheFileIsRolledBack)
{
    ASSERT_NO_FATAL_FAILURE(save());
    const int rows = photoRows();
    const QString work = folder();
    const QString path = work + QStringLiteral("Photo.mdb");
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    ASSERT_NO_FATAL_FAILURE(killToolInside(path, "PRAGMA cache_size = 10;\nBEGIN;\nUPDATE TBL_PHOTO_MAIN SET MasterFilePath = printf('%.3000c', 'x');"));
    QFile journal(path + QStringLiteral("-journal"));
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    ASSERT_NE(journal.read(1), QByteArray(1, '\0')) << "the tool wrote nothing into the file before its commit";
    journal.close();

    ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_EQ(photoRows(), rows);
    EXPECT_EQ(countIn(path, QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN WHERE Len(MasterFilePath) > 1000")), 0);
    EXPECT_TRUE(QDir(work).entryList({QStringLiteral("*.stray*")}, QDir::Files | QDir::Hidden).isEmpty());
}

// sqlite3 with a cache of two pages killed inside a statement of each kind on the shut work's
// Photo.mdb, its pages written into the file before any commit: the file's own journal is rolled
// back silently, whatever the statement, and the work opens with its rows as they were.
TEST_F(WorkFileCopies, ADatabaseToolsStatementOfAnyKindKilledIsRolledBack)
{
    const QString work = folder();
    const QString path = work + QStringLiteral("Photo.mdb");
    const QString rowsText = QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN WHERE ID_4 LIKE '*施工状況*'");
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    const int rows = countIn(path);
    const int titled = countIn(path, rowsText);
    ASSERT_GT(titled, 1);
    // A table of the file that holds no rows: emptied first, its page is journaled and written
    // back unchanged when the small cache spills.
    QByteArray empty;
    {
        sqlite3* h = nullptr;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(h, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name", -1, &st, nullptr) == SQLITE_OK)
            while (empty.isEmpty() && sqlite3_step(st) == SQLITE_ROW) {
                const QByteArray table = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                sqlite3_stmt* rows = nullptr;
                if (sqlite3_prepare_v2(h, "SELECT COUNT(*) FROM \"" + table + "\"", -1, &rows, nullptr) == SQLITE_OK && sqlite3_step(rows) == SQLITE_ROW &&
                    sqlite3_column_int(rows, 0) == 0)
                    empty = table;
                sqlite3_finalize(rows);
            }
        sqlite3_finalize(st);
        sqlite3_close(h);
    }
    ASSERT_FALSE(empty.isEmpty());
    const QByteArray emptyIt = "DELETE FROM \"" + empty + "\"; ";
    const QByteArray statements[] = {
        "DELETE FROM TBL_PHOTO_MAIN WHERE PhotoID > 1",
        "INSERT INTO TBL_PHOTO_MAIN (PhotoID, ID_4) WITH RECURSIVE n(i) AS (SELECT 1001 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
        "SELECT i, printf('%.200c', 'x') FROM n",
        "UPDATE TBL_PHOTO_MAIN SET ID_4 = ID_4 || '!'",
        emptyIt + "DELETE FROM TBL_PHOTO_MAIN",
        emptyIt + "UPDATE TBL_PHOTO_MAIN SET ID_4 = ID_4 || '!'",
    };
    for (const QByteArray& statement : statements) {
        SCOPED_TRACE(statement.toStdString());
        ASSERT_NO_FATAL_FAILURE(killToolInside(path, QByteArray("PRAGMA cache_size = 2;\nBEGIN;\n") + statement + ";"));
        QFile journal(path + QStringLiteral("-journal"));
        ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
        ASSERT_NE(journal.read(1), QByteArray(1, '\0')) << "the tool wrote nothing into the file before its commit";
        journal.close();

        ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        EXPECT_EQ(photoRows(), rows);
        EXPECT_EQ(countIn(path, rowsText), titled);
        EXPECT_TRUE(QDir(work).entryList({QStringLiteral("*.stray*")}, QDir::Files | QDir::Hidden).isEmpty());
        for (const QString& name : QDir(work).entryList({QStringLiteral("*.mdb")}, QDir::Files))
            EXPECT_EQ(IntegrityByTheEngine(work + name), QStringLiteral("ok")) << name.toStdString();
        ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    }
}

// A second copy of the work (cp -a, another computer's) where sqlite3 with a small cache was
// killed inside an UPDATE of the last pages, which never wrote the first page; here a title saved
// since, the file's size the same. That copy's journal brought in by a sync tool is not played:
// it is set aside and named, and the title saved here stays.
TEST_F(WorkFileCopies, AnotherCopysJournalWithoutTheFirstPageIsNotPlayedOverWhatWasSavedHere)
{
    const QString work = folder();
    const QString path = work + QStringLiteral("Photo.mdb");
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    const QString second = TestEnv::makeFolder(QStringLiteral("secondcopy"));
    ASSERT_EQ(userCommand(QStringLiteral("cp -a %1/. %2 && rm -f %2/.rzws-*").arg(inQuotes(work), inQuotes(second))), QString());
    ASSERT_NO_FATAL_FAILURE(killToolInside(second + QStringLiteral("Photo.mdb"), "PRAGMA cache_size = 2;\nBEGIN;\nUPDATE TBL_PHOTO_MAIN SET AlubmAttached = 1 - AlubmAttached;"));
    // Here: the first photo's title changed and saved (保存), in place.
    const QString title = QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN WHERE PhotoID = 1 AND ID_4 = 'ここで保存した題'");
    ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
    CDaoDatabase* photos = GetPooledFolderDatabase(folder(), QStringLiteral("Photo.mdb"));
    ASSERT_TRUE(photos);
    photos->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET ID_4 = 'ここで保存した題' WHERE PhotoID = 1"));
    ASSERT_NO_FATAL_FAILURE(save());
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    ASSERT_EQ(countIn(path, title), 1);
    ASSERT_EQ(QFileInfo(second + QStringLiteral("Photo.mdb")).size(), QFileInfo(path).size());
    ASSERT_EQ(userCommand(QStringLiteral("cp -a %1/Photo.mdb-journal %2/").arg(inQuotes(second), inQuotes(work))), QString());

    ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
    EXPECT_EQ(countIn(path, title), 1) << "the other copy's journal was played over the title saved here";
    EXPECT_TRUE(messages.join(u'|').contains(QStringLiteral("Photo.mdb-journal → Photo.mdb-journal.stray"))) << messages.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    // Kept aside at the next start too.
    ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
    EXPECT_EQ(countIn(path, title), 1);
    EXPECT_TRUE(QFileInfo(path + QStringLiteral("-journal.stray")).isFile());
}

// This build killed inside its save (the import tool's, as the program's own save writes
// Photo.mdb), then the previous build started: it set the journal aside as another program's
// ("Photo.mdb-journal.stray") and did not open the work. This build rolls that journal back, as
// it would have at the journal's own name: the work opens silently with the rows of the last save.
TEST_F(WorkFileCopies, AJournalOfTheFileThePreviousBuildSetAsideIsRolledBack)
{
    ASSERT_NO_FATAL_FAILURE(save());
    const int rows = photoRows();
    const QString work = folder();
    const QString path = work + QStringLiteral("Photo.mdb");
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    ASSERT_NO_FATAL_FAILURE(importWithTool(work, 3, QStringLiteral("writing:Photo.mdb@2")));
    ASSERT_GT(QFileInfo(path + QStringLiteral("-journal")).size(), 0);
    // What the previous build left: the journal under the name it sets aside with.
    ASSERT_EQ(userCommand(QStringLiteral("cd %1 && mv Photo.mdb-journal Photo.mdb-journal.stray").arg(inQuotes(work))), QString());

    ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
    EXPECT_TRUE(naming(QStringLiteral("Photo.mdb"), QString()).isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_EQ(photoRows(), rows);
    EXPECT_TRUE(QDir(work).entryList({QStringLiteral("*.stray*")}, QDir::Files | QDir::Hidden).isEmpty());
}

// The import tool killed inside its save (Photo.mdb, TreeFrm.mdb and CustomTree.mdb in one
// commit) at points across it, the work's folder then reached at another path: moved there, or
// copied there by the user (the work at its old path opened first, as it stands there). The tool
// started on the work where it now is finds the stopped import rolled back whole: every database
// whole by the engine's own check, the rows of the last save, and its next photo added once.
TEST_F(WorkFileCopies, AnImportKilledInsideItsSaveIsRolledBackWhereverTheWorkWent)
{
    ASSERT_NO_FATAL_FAILURE(save());
    const int rows = photoRows();
    ASSERT_GT(rows, 0);
    const QString work = folder();
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    const QString pristine = TestEnv::root() + QStringLiteral("/pristine");
    ASSERT_EQ(userCommand(QStringLiteral("cp -a %1 %2").arg(inQuotes(work), inQuotes(pristine))), QString());
    const char* killPoints[] = {"writing:Photo.mdb@1", "writing:Photo.mdb@2", "writing:TreeFrm.mdb@1", "writing:CustomTree.mdb@1"};
    int round = 0;
    for (const char* killPoint : killPoints) {
        for (const bool moved : {true, false}) {
            SCOPED_TRACE(std::string(killPoint) + (moved ? ", moved" : ", copied"));
            const QString parent = TestEnv::makeFolder(QStringLiteral("round%1").arg(++round));
            const QString from = parent + QStringLiteral("work/"), to = parent + QStringLiteral("elsewhere/");
            ASSERT_EQ(userCommand(QStringLiteral("cp -a %1 %2").arg(inQuotes(pristine), inQuotes(from))), QString());
            ASSERT_NO_FATAL_FAILURE(importWithTool(from, 3, QString::fromLatin1(killPoint)));
            ASSERT_FALSE(QDir(from).entryList({QStringLiteral("*.mdb-journal")}, QDir::Files).isEmpty());
            if (moved) {
                ASSERT_EQ(userCommand(QStringLiteral("mv %1 %2").arg(inQuotes(from), inQuotes(to))), QString());
            } else {
                ASSERT_EQ(userCommand(QStringLiteral("cp -a %1 %2").arg(inQuotes(from), inQuotes(to))), QString());
                for (const QString& name : QDir(from).entryList({QStringLiteral("*.mdb")}, QDir::Files)) countIn(from + name, QStringLiteral("SELECT 1"));
            }
            QString output;
            ASSERT_NO_FATAL_FAILURE(importWithTool(to, 1, {}, &output));
            const QStringList databases = QDir(to).entryList({QStringLiteral("*.mdb")}, QDir::Files);
            ASSERT_GE(databases.size(), 3);
            for (const QString& name : databases) EXPECT_EQ(IntegrityByTheEngine(to + name), QStringLiteral("ok")) << name.toStdString();
            EXPECT_EQ(countIn(to + QStringLiteral("Photo.mdb")), rows + 1) << output.toStdString();
            if (!moved)
                for (const QString& name : QDir(from).entryList({QStringLiteral("*.mdb")}, QDir::Files))
                    EXPECT_EQ(IntegrityByTheEngine(from + name), QStringLiteral("ok")) << name.toStdString();
        }
    }
}

// The import tool killed inside its save (Photo.mdb, TreeFrm.mdb and CustomTree.mdb in one
// commit), then the whole server folder with the book and its work moved (mv) or copied (cp -a,
// the old one opened first) to another path and the server-folder setting pointed there, as a
// share mounted elsewhere is. The program started with the launch path rolls the import back
// whole there, saying what it says at the same path; every database is whole by the engine's own
// check with the rows it had before the import.
TEST_F(WorkFileCopies, AnImportKilledInsideItsSaveIsRolledBackByTheProgramWhereverTheServerFolderWent)
{
    ASSERT_NO_FATAL_FAILURE(save());
    const int rows = photoRows();
    ASSERT_GT(rows, 0);
    const QString server = QDir::cleanPath(TestEnv::serverFolder());
    ASSERT_TRUE(folder().startsWith(server + u'/')) << folder().toStdString();
    const QString inServer = folder().mid(server.size());
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    const QString pristine = TestEnv::root() + QStringLiteral("/pristine");
    ASSERT_EQ(userCommand(QStringLiteral("cp -a %1 %2").arg(inQuotes(server), inQuotes(pristine))), QString());
    const QStringList before = rowsOfEveryTable(pristine + inServer);
    for (const QString& name : {QStringLiteral("Photo.mdb|"), QStringLiteral("TreeFrm.mdb|"), QStringLiteral("CustomTree.mdb|")})
        ASSERT_TRUE(std::any_of(before.begin(), before.end(), [&](const QString& t) { return t.startsWith(name); })) << name.toStdString();

    enum Road { SamePath, Moved, Copied };
    const char* killPoints[] = {"writing:Photo.mdb@2", "writing:TreeFrm.mdb@1", "writing:CustomTree.mdb@1"};
    int round = 0;
    for (const char* killPoint : killPoints) {
        QStringList saidAtTheSamePath;
        for (const Road road : {SamePath, Moved, Copied}) {
            SCOPED_TRACE(std::string(killPoint) + (road == SamePath ? ", same path" : road == Moved ? ", moved" : ", copied"));
            const QString parent = TestEnv::makeFolder(QStringLiteral("round%1").arg(++round));
            const QString from = parent + QStringLiteral("server"), to = parent + QStringLiteral("elsewhere");
            ASSERT_EQ(userCommand(QStringLiteral("cp -a %1 %2").arg(inQuotes(pristine), inQuotes(from))), QString());
            ASSERT_NO_FATAL_FAILURE(pointTheServerFolderAt(from));
            ASSERT_NO_FATAL_FAILURE(importWithTool(from + inServer, 3, QString::fromLatin1(killPoint)));
            ASSERT_FALSE(QDir(from + inServer).entryList({QStringLiteral("*.mdb-journal")}, QDir::Files).isEmpty());
            QString at = from;
            if (road == Moved) {
                ASSERT_EQ(userCommand(QStringLiteral("mv %1 %2").arg(inQuotes(from), inQuotes(to))), QString());
                at = to;
            } else if (road == Copied) {
                ASSERT_EQ(userCommand(QStringLiteral("cp -a %1 %2").arg(inQuotes(from), inQuotes(to))), QString());
                for (const QString& name : QDir(from + inServer).entryList({QStringLiteral("*.mdb")}, QDir::Files))
                    countIn(from + inServer + name, QStringLiteral("SELECT 1"));
                at = to;
            }
            ASSERT_NO_FATAL_FAILURE(pointTheServerFolderAt(at));

            ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
            const QStringList said = messages;
            EXPECT_EQ(folder(), at + inServer);
            EXPECT_EQ(photoRows(), rows);
            if (road == SamePath) saidAtTheSamePath = said;
            else EXPECT_EQ(said, saidAtTheSamePath);
            ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
            const QStringList databases = QDir(at + inServer).entryList({QStringLiteral("*.mdb")}, QDir::Files);
            ASSERT_GE(databases.size(), 3);
            for (const QString& name : databases) EXPECT_EQ(IntegrityByTheEngine(at + inServer + name), QStringLiteral("ok")) << name.toStdString();
            EXPECT_EQ(rowsOfEveryTable(at + inServer), before);
            if (road == Copied)
                for (const QString& name : QDir(from + inServer).entryList({QStringLiteral("*.mdb")}, QDir::Files))
                    EXPECT_EQ(IntegrityByTheEngine(from + inServer + name), QStringLiteral("ok")) << name.toStdString();
        }
        EXPECT_TRUE(saidAtTheSamePath.join(u'|').contains(QStringLiteral("前回の作業は保存されずに終了しました。"))) << saidAtTheSamePath.join(u'|').toStdString();
    }
}

// The user's own files beside the work's databases: a file manager's copies of Photo.mdb
// ("Photo copy.mdb", "Photo のコピー.mdb"), another database moved in as Photo2.mdb, a text file
// named memo.mdb, and the safety copy an earlier build took of one of them. None is copied into
// Backup, none stops a start, and once they are removed the start goes on as before.
TEST_F(WorkFileCopies, AUsersOwnFilesBesideTheWorksAreNeitherCopiedNorRequired)
{
    const QString work = folder();
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    const QStringList users{QStringLiteral("Photo copy.mdb"), QStringLiteral("Photo のコピー.mdb"), QStringLiteral("Photo2.mdb"), QStringLiteral("memo.mdb")};
    ASSERT_EQ(userCommand(QStringLiteral("cd %1 && cp -a Photo.mdb 'Photo copy.mdb' && cp -a Photo.mdb 'Photo のコピー.mdb' && cp -a Construction.mdb Photo2.mdb && "
                                         "printf '定例打合せ議事録\\n' > memo.mdb && cp -a Photo.mdb 'Backup/OP_Photo copy.mdb'")
                              .arg(inQuotes(work))),
              QString());
    const QByteArray memo = userFileBytes(work + QStringLiteral("memo.mdb"));
    const auto copiesOfUsers = [&] {
        QStringList found;
        for (const QString& name : users)
            for (const QString& prefix : {QStringLiteral("OP_"), QStringLiteral("SV_")})
                if (QFileInfo::exists(work + QStringLiteral("Backup/") + prefix + name) && prefix + name != QStringLiteral("OP_Photo copy.mdb"))
                    found << prefix + name;
        return found;
    };

    ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(save());
    WaitForSafetyCopies();
    EXPECT_TRUE(copiesOfUsers().isEmpty()) << copiesOfUsers().join(u' ').toStdString();
    const int rows = photoRows();
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    EXPECT_EQ(userFileBytes(work + QStringLiteral("memo.mdb")), memo);

    for (const QString& name : users) ASSERT_TRUE(QFile::remove(work + name)) << name.toStdString();
    ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_EQ(photoRows(), rows);
}

// The previous build's compaction stopped by a kill between its renames, as that build leaves
// it: Photo.mdb moved aside as Photo.mdb.ORG, its compacted copy Photo.mdb.NEW, no Photo.mdb and
// no record of the run. The start puts the original back as that build did: nothing is named
// or blamed on another program, no backup offered, and the work opens with its rows.
TEST_F(WorkFileCopies, ThePreviousBuildsStoppedCompactionIsPutRightAsThatBuildDid)
{
    ASSERT_NO_FATAL_FAILURE(save());
    const int rows = photoRows();
    const QString work = folder();
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    ASSERT_EQ(userCommand(QStringLiteral("cd %1 && sqlite3 Photo.mdb \"VACUUM INTO 'Photo.mdb.NEW'\" && mv Photo.mdb Photo.mdb.ORG").arg(inQuotes(work))),
              QString());
    ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_EQ(photoRows(), rows);
    const QStringList left = QDir(work).entryList({QStringLiteral("Photo.mdb.*")}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
}

// The sample work as it is first started (its photos marked as placed in the album by the making
// of the sample, after its import's save), closed cleanly, then Photo.mdb damaged in place: the
// copy the start offers, taken, holds the work as it was left, the album marks with it.
TEST_F(WorkFileCopies, TheCopyOfferedForADamagedFileIsTheLatestStateTheWorkLeft)
{
    const QString work = folder();
    const QString path = work + QStringLiteral("Photo.mdb");
    const QString marks = QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN WHERE AlubmAttached <> 0");
    const int marked = countIn(path, marks);
    ASSERT_GT(marked, 0);
    const int rows = photoRows();
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_GT(f.size(), 8192);
        f.seek(4096);
        ASSERT_EQ(f.write(QByteArray(2048, '\x5a')), 2048);
    }
    ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
    ASSERT_EQ(naming(QStringLiteral("Photo.mdb"), QStringLiteral("ファイルが壊れています")).size(), 1) << messages.join(u'|').toStdString();
    EXPECT_EQ(photoRows(), rows);
    EXPECT_EQ(countIn(path, marks), marked) << "the copy offered was older than the work as it was left";
}

// A start refused (いいえ to the copy offered for a missing or damaged file of the work) makes no
// file in the work and changes none: the work stays as the user found it, to be mended or put
// back by hand; the start after the file is back opens it.
TEST_F(WorkFileCopies, AStartThatDoesNotOpenTheWorkMakesNoFileInIt)
{
    const QString work = folder();
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    const QString kept = TestEnv::makeFolder(QStringLiteral("kept"));
    struct Case {
        const char* file;
        bool damaged;  // else removed
    };
    for (const Case c : {Case{"Photo.mdb", false}, Case{"Photo.mdb", true}, Case{"Construction.mdb", false}, Case{"TreeFrm.mdb", true}}) {
        const QString name = QString::fromLatin1(c.file);
        SCOPED_TRACE((name + (c.damaged ? QStringLiteral(" damaged") : QStringLiteral(" removed"))).toStdString());
        ASSERT_TRUE(QFile::copy(work + name, kept + name));
        if (c.damaged) {
            QFile f(work + name);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.seek(0);
            ASSERT_EQ(f.write(QByteArray(2048, '\x5a')), 2048);
        } else {
            ASSERT_TRUE(QFile::remove(work + name));
        }
        const auto before = FilesBelow(work, true);
        backupAnswer = IDNO;
        EXPECT_FALSE(startOnTheWork()) << messages.join(u'|').toStdString();
        EXPECT_FALSE(messages.isEmpty());
        endProgram();
        EXPECT_EQ(FilesBelow(work, true), before);
        ASSERT_TRUE(QFile::remove(work + name) || !QFileInfo::exists(work + name));
        ASSERT_TRUE(QFile::rename(kept + name, work + name));
        backupAnswer = IDYES;
        ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
        ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    }
}
