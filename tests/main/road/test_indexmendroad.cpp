// The shut work's Photo.mdb whose only fault is an index that disagrees with its table (an entry
// changed by writing its page, an index that lost its rows), as a crash or the previous build's
// road leaves it (its clean-close note vouching for the file, its saves having copied it into
// Backup): the start makes the indexes again from the tables and says so once, asks nothing, and
// the work goes on with every row. A file damaged beyond its indexes goes to the backup question;
// a backup that stands is never called missing.
#include "workfilesfixture.h"
#include "enginecheck.h"
#include "groupusers.h"

#include "databasefilecheck.h"

#include <QDir>
#include <QDirIterator>
#include <QStorageInfo>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QProcessEnvironment>

#include <sqlite3.h>

using namespace road;

namespace {

// Runs sql on the file as a database tool does; its error text, empty when it went through.
QString toolRuns(const QString& file, const QByteArray& sql)
{
    sqlite3* h = nullptr;
    QString said;
    if (sqlite3_open(QFile::encodeName(file).constData(), &h) != SQLITE_OK) said = QStringLiteral("cannot open");
    char* error = nullptr;
    if (said.isEmpty() && sqlite3_exec(h, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) said = QString::fromUtf8(error);
    sqlite3_free(error);
    sqlite3_close(h);
    return said;
}

// The first row's first value of a query as text; empty when none.
QString valueByTheTool(const QString& file, const QByteArray& sql)
{
    sqlite3* h = nullptr;
    sqlite3_stmt* st = nullptr;
    QString value;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(h);
    return value;
}

// An index of the photo table that is not unique, on a column holding more than one value.
QString anIndexOfThePhotos(const QString& file)
{
    sqlite3* h = nullptr;
    sqlite3_stmt* st = nullptr;
    QString index;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(h, "SELECT l.name, i.name FROM pragma_index_list('TBL_PHOTO_MAIN') l, pragma_index_info(l.name) i WHERE l.\"unique\" = 0 AND i.seqno = 0 ORDER BY l.name",
                           -1, &st, nullptr) == SQLITE_OK)
        while (index.isEmpty() && sqlite3_step(st) == SQLITE_ROW) {
            const QByteArray column = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            sqlite3_stmt* values = nullptr;
            if (sqlite3_prepare_v2(h, "SELECT COUNT(DISTINCT \"" + column + "\") FROM TBL_PHOTO_MAIN", -1, &values, nullptr) == SQLITE_OK &&
                sqlite3_step(values) == SQLITE_ROW && sqlite3_column_int(values, 0) > 1)
                index = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            sqlite3_finalize(values);
        }
    sqlite3_finalize(st);
    sqlite3_close(h);
    return index;
}

// The index made to hold none of its rows, as a tool writing the schema leaves it: its pages
// handed to an index of a table made for the purpose, dropped with it.
QString emptyTheIndex(const QString& file, const QString& index)
{
    const QByteArray name = index.toUtf8();
    if (QString said = toolRuns(file, "CREATE TABLE ZZ (x); CREATE INDEX ZZX ON ZZ (x);"); !said.isEmpty()) return said;
    const QByteArray root = valueByTheTool(file, "SELECT rootpage FROM sqlite_master WHERE name = '" + name + "'").toUtf8();
    const QByteArray empty = valueByTheTool(file, "SELECT rootpage FROM sqlite_master WHERE name = 'ZZX'").toUtf8();
    if (QString said = toolRuns(file, "PRAGMA writable_schema = ON; UPDATE sqlite_master SET rootpage = " + empty + " WHERE name = '" + name +
                                          "'; UPDATE sqlite_master SET rootpage = " + root + " WHERE name = 'ZZX';");
        !said.isEmpty())
        return said;
    return toolRuns(file, "DROP TABLE ZZ;");
}

// Two entries of the index changed by writing its pages: the pages as they stand after the key
// column of the first two photos is swapped on a copy, written into the file, the table as it was.
QString changeTheIndexPages(const QString& file, const QString& index)
{
    const QByteArray name = index.toUtf8();
    const QByteArray column = valueByTheTool(file, "SELECT name FROM pragma_index_info('" + name + "') ORDER BY seqno").toUtf8();
    const QString copy = file + QStringLiteral(".changed");
    QFile::remove(copy);
    if (!QFile::copy(file, copy)) return QStringLiteral("no copy");
    // The first photo's value and the first other one, swapped.
    const QByteArray c = '"' + column + '"';
    const QByteArray swap = "CREATE TEMP TABLE s AS SELECT rowid AS r, " + c + " AS v FROM TBL_PHOTO_MAIN WHERE rowid = (SELECT min(rowid) FROM TBL_PHOTO_MAIN) "
                            "OR rowid = (SELECT min(rowid) FROM TBL_PHOTO_MAIN WHERE " + c + " IS NOT (SELECT " + c +
                            " FROM TBL_PHOTO_MAIN ORDER BY rowid LIMIT 1));"
                            "UPDATE TBL_PHOTO_MAIN SET " + c + " = (SELECT v FROM s WHERE s.r <> TBL_PHOTO_MAIN.rowid) WHERE rowid IN (SELECT r FROM s);";
    if (QString said = toolRuns(copy, swap); !said.isEmpty()) return said;
    QFile a(file), b(copy);
    if (!a.open(QIODevice::ReadWrite) || !b.open(QIODevice::ReadOnly)) return QStringLiteral("cannot read");
    const QByteArray before = a.readAll(), after = b.readAll();
    QList<int> pages;
    sqlite3* h = nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(h, "SELECT pageno FROM dbstat WHERE name = ?", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_STATIC);
        while (sqlite3_step(st) == SQLITE_ROW) pages << sqlite3_column_int(st, 0);
    }
    const int pageSize = valueByTheTool(file, "PRAGMA page_size").toInt();
    sqlite3_finalize(st);
    sqlite3_close(h);
    int written = 0;
    for (const int page : pages) {
        const qint64 at = qint64(page - 1) * pageSize;
        if (before.mid(at, pageSize) == after.mid(at, pageSize)) continue;
        a.seek(at);
        a.write(after.mid(at, pageSize));
        ++written;
    }
    QFile::remove(copy);
    return written ? QString() : QStringLiteral("the swap changed no page of ") + index;
}

// The import tool killed inside its save over several files as it writes Photo.mdb, the journals
// then not found (the previous build looked for them at the work's old path): the file as the
// previous build went on with it, its rows written and an index not.
QString killedImportWithoutItsJournals(const QString& work)
{
    const QString camera = TestEnv::makeFolder(QStringLiteral("killedimport"));
    const QImage picture = cameraPicture(QSize(320, 240));
    for (int i = 0; i < 3; ++i)
        if (!picture.save(camera + QStringLiteral("K_%1.JPG").arg(i), "JPG")) return QStringLiteral("no picture");
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RZ_KILL_POINT"), QStringLiteral("writing:Photo.mdb@6"));
    tool.setProcessEnvironment(env);
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral(IMPORTFOLDER_EXE), {QStringLiteral("--quiet"), work, camera});
    if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::CrashExit) return QStringLiteral("the tool was not stopped");
    return userCommand(QStringLiteral("cd %1 && rm -rf *-journal .rzjournals").arg(inQuotes(work)));
}

// The note a clean close of the previous build left, vouching for what stands now: made by its
// close, whose start had checked the pages alone. The files it names are those the note of the
// work's first close named (pristine).
void notedByThePreviousBuild(const QString& work, const QString& pristine)
{
    QFile first(pristine + QStringLiteral("/Backup/LEFTWHOLE.TXT"));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    QStringList paths;
    const QList<QByteArray> lines = first.readAll().split('\n');
    QFile note(work + QStringLiteral("Backup/LEFTWHOLE.TXT"));
    for (const QByteArray& line : lines.mid(1))
        if (const QList<QByteArray> fields = line.split(' '); fields.size() >= 3) paths << work + QString::fromUtf8(line.mid(fields[0].size() + fields[1].size() + 2));
    ASSERT_FALSE(paths.isEmpty());
    NoteFilesLeftWhole(work, paths);
    ASSERT_TRUE(note.open(QIODevice::ReadOnly));
    QByteArray text = note.readAll();
    note.close();
    text = "left whole: size header-digest name" + text.mid(text.indexOf('\n'));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(note.write(text), text.size());
    note.close();
    ASSERT_TRUE(IsFileAsLeftWhole(work + QStringLiteral("Photo.mdb")));
}

QString joinedMessages(const QStringList& messages) { return messages.join(u'|'); }

class IndexMendRoad : public WorkFilesFixture {
protected:
    // The work as it stood at the first close, put back for each round.
    void keepPristine()
    {
        m_work = folder();
        ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
        m_pristine = TestEnv::root() + QStringLiteral("/pristine");
        ASSERT_EQ(userCommand(QStringLiteral("cp -a %1 %2").arg(inQuotes(m_work), inQuotes(m_pristine))), QString());
    }
    void backToPristine()
    {
        ASSERT_EQ(userCommand(QStringLiteral("rm -rf %1 && cp -a %2 %1").arg(inQuotes(m_work), inQuotes(m_pristine))), QString());
    }
    QString m_work, m_pristine;
};

}  // namespace

// Each damage of an index, each road to it: a crash (no note) with whole backups or with copies
// of the same fault, the previous build's note vouching for the file with copies of the same
// fault or none. The start mends the file and names it once, asks nothing; the import and save
// that follow keep every row once, the file whole by the engine's own check; the next start is
// silent.
TEST_F(IndexMendRoad, AFileWhoseOnlyFaultIsAnIndexIsMendedAtTheStartWithEveryRow)
{
    ASSERT_NO_FATAL_FAILURE(keepPristine());
    const QString path = m_work + QStringLiteral("Photo.mdb");
    const QString index = anIndexOfThePhotos(path);
    ASSERT_FALSE(index.isEmpty());
    enum class Backups { Whole, SameFault, None };
    // A crash leaves no note; a clean close of the previous build or of this one does.
    enum class Note { None, PreviousBuild, ThisBuild };
    struct Case {
        const char* name;
        std::function<QString(const QString&, const QString&)> damage;
        Note note;
        Backups backups;
    };
    const Case cases[] = {
        {"entry changed, crash, whole backups", changeTheIndexPages, Note::None, Backups::Whole},
        {"entry changed, crash, backups of the same fault", changeTheIndexPages, Note::None, Backups::SameFault},
        {"entry changed, previous build's note, backups of the same fault", changeTheIndexPages, Note::PreviousBuild, Backups::SameFault},
        {"entry changed, previous build's note, no backup", changeTheIndexPages, Note::PreviousBuild, Backups::None},
        {"rows missing, crash, whole backups", emptyTheIndex, Note::None, Backups::Whole},
        {"rows missing, previous build's note, backups of the same fault", emptyTheIndex, Note::PreviousBuild, Backups::SameFault},
        {"the previous build's killed import at another path, then its saves",
         [this](const QString&, const QString&) { return killedImportWithoutItsJournals(m_work); }, Note::PreviousBuild, Backups::SameFault},
        // A database tool after this build's clean close: the file changed since, whole backups.
        {"rows missing after this build's clean close", emptyTheIndex, Note::ThisBuild, Backups::Whole},
        {"entry changed after this build's clean close", changeTheIndexPages, Note::ThisBuild, Backups::Whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(backToPristine());
        ASSERT_EQ(c.damage(path, index), QString());
        ASSERT_NE(IntegrityByTheEngine(path), QStringLiteral("ok"));
        // Every row the table holds, read from the table itself.
        const int rows = valueByTheTool(path, "SELECT COUNT(*) FROM TBL_PHOTO_MAIN NOT INDEXED").toInt();
        ASSERT_GT(rows, 1);
        const QString backup = m_work + QStringLiteral("Backup/");
        if (c.backups == Backups::SameFault)
            ASSERT_EQ(userCommand(QStringLiteral("cd %1 && cp Photo.mdb Backup/OP_Photo.mdb && cp Photo.mdb Backup/SV_Photo.mdb").arg(inQuotes(m_work))), QString());
        if (c.backups == Backups::None) ASSERT_TRUE(QFile::remove(backup + QStringLiteral("OP_Photo.mdb")) | QFile::remove(backup + QStringLiteral("SV_Photo.mdb")));
        if (c.note == Note::PreviousBuild) ASSERT_NO_FATAL_FAILURE(notedByThePreviousBuild(m_work, m_pristine));
        else if (c.note == Note::None) ASSERT_TRUE(QFile::remove(backup + QStringLiteral("LEFTWHOLE.TXT")));
        else ASSERT_EQ(FileLeftWholeState(path), LeftWholeState::ChangedSince);

        ASSERT_TRUE(startOnTheWork()) << joinedMessages(messages).toStdString();
        EXPECT_EQ(naming(QStringLiteral("Photo.mdb"), QStringLiteral("索引")).size(), 1) << joinedMessages(messages).toStdString();
        EXPECT_EQ(messages.size(), 1) << joinedMessages(messages).toStdString();
        EXPECT_FALSE(joinedMessages(messages).contains(QStringLiteral("バックアップ（"))) << joinedMessages(messages).toStdString();
        EXPECT_EQ(photoRows(), rows);
        EXPECT_TRUE(QFileInfo(path + QStringLiteral(".damaged")).isFile());
        ASSERT_NO_FATAL_FAILURE(importPictures(2));
        ASSERT_NO_FATAL_FAILURE(save());
        EXPECT_EQ(photoRows(), rows + 2);
        ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
        EXPECT_EQ(IntegrityByTheEngine(path), QStringLiteral("ok"));
        EXPECT_EQ(valueByTheTool(path, "SELECT COUNT(DISTINCT PhotoID) FROM TBL_PHOTO_MAIN NOT INDEXED").toInt(), rows + 2);

        ASSERT_TRUE(startOnTheWork()) << joinedMessages(messages).toStdString();
        EXPECT_TRUE(messages.isEmpty()) << joinedMessages(messages).toStdString();
        EXPECT_EQ(photoRows(), rows + 2);
        ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    }
}

// Photo.mdb damaged beyond its indexes (a page written over), the start after a crash: copies in
// Backup damaged too are named as such and the work does not open; with none there, it says so;
// copies whose only fault is an index are offered, and the one taken is mended with every row.
TEST_F(IndexMendRoad, ABackupThatStandsIsNeverCalledMissing)
{
    ASSERT_NO_FATAL_FAILURE(keepPristine());
    const QString path = m_work + QStringLiteral("Photo.mdb");
    const QString backup = m_work + QStringLiteral("Backup/");
    const int rows = valueByTheTool(path, "SELECT COUNT(*) FROM TBL_PHOTO_MAIN").toInt();
    const auto writeOver = [](const QString& file) {
        QFile f(file);
        if (!f.open(QIODevice::ReadWrite) || f.size() <= 8192) return false;
        f.seek(4096);
        return f.write(QByteArray(2048, '\x5a')) == 2048;
    };
    enum class Backups { Damaged, IndexOnly, None };
    for (const Backups kept : {Backups::Damaged, Backups::IndexOnly, Backups::None}) {
        SCOPED_TRACE(int(kept));
        ASSERT_NO_FATAL_FAILURE(backToPristine());
        ASSERT_TRUE(QFile::remove(backup + QStringLiteral("LEFTWHOLE.TXT")));
        for (const QString& copy : {backup + QStringLiteral("OP_Photo.mdb"), backup + QStringLiteral("SV_Photo.mdb")}) {
            // Two names of one file where the saves linked them: each its own file first.
            ASSERT_EQ(userCommand(QStringLiteral("cp -p %1 %1.own && mv %1.own %1").arg(inQuotes(copy))), QString());
            if (kept == Backups::None) ASSERT_TRUE(QFile::remove(copy));
            if (kept == Backups::Damaged) ASSERT_TRUE(writeOver(copy));
            if (kept == Backups::IndexOnly) ASSERT_EQ(changeTheIndexPages(copy, anIndexOfThePhotos(copy)), QString());
        }
        ASSERT_TRUE(writeOver(path));

        const bool opened = startOnTheWork();
        const QStringList said = naming(QStringLiteral("Photo.mdb"), QStringLiteral("ファイルが壊れています"));
        ASSERT_EQ(said.size(), 1) << joinedMessages(messages).toStdString();
        EXPECT_FALSE(joinedMessages(messages).contains(QStringLiteral("バックアップがない")) && kept != Backups::None) << joinedMessages(messages).toStdString();
        if (kept == Backups::Damaged) {
            EXPECT_FALSE(opened);
            EXPECT_TRUE(said.first().contains(QStringLiteral("バックアップ（「SV_Photo.mdb」、「OP_Photo.mdb」）も壊れているため"))) << said.first().toStdString();
        } else if (kept == Backups::None) {
            EXPECT_FALSE(opened);
            EXPECT_TRUE(said.first().contains(QStringLiteral("バックアップがないため"))) << said.first().toStdString();
        } else {
            ASSERT_TRUE(opened) << joinedMessages(messages).toStdString();
            EXPECT_TRUE(said.first().contains(QStringLiteral("バックアップ（"))) << "no backup was offered";
            EXPECT_EQ(naming(QStringLiteral("Photo.mdb"), QStringLiteral("索引")).size(), 1) << joinedMessages(messages).toStdString();
            EXPECT_EQ(photoRows(), rows);
            ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
            EXPECT_EQ(IntegrityByTheEngine(path), QStringLiteral("ok"));
            continue;
        }
        endProgram();
    }
}


namespace {
// The index of the photo table whose first column is the photo's key.
QString thePhotoKeysIndex(const QString& file)
{
    return valueByTheTool(file, "SELECT l.name FROM pragma_index_list('TBL_PHOTO_MAIN') l, pragma_index_info(l.name) i "
                                "WHERE i.seqno = 0 AND i.name = 'PhotoID' ORDER BY l.name");
}

// importfolder run on the shut work as the user runs it; its exit code and what it printed.
int importByTheTool(const QString& work, int pictures, QString* output)
{
    const QString camera = TestEnv::makeFolder(QStringLiteral("toolcamera"));
    const QImage picture = cameraPicture(QSize(320, 240));
    for (int i = 0; i < pictures; ++i) EXPECT_TRUE(picture.save(camera + QStringLiteral("T_%1.JPG").arg(i), "JPG"));
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral(IMPORTFOLDER_EXE), {work, camera});
    if (!tool.waitForFinished(120000)) return -1;
    *output = QString::fromUtf8(tool.readAll());
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}
}  // namespace

// importfolder into the shut work whose Photo.mdb lost the rows of its photo key's index (what a
// database tool or the previous build's killed save leaves): the tool judges the work as the
// start does before it writes anything, mends the index and says so, and the photos it imports
// get keys of their own; the next start opens every photo once, asking nothing. A file damaged
// beyond its indexes is refused, named, and nothing of the work is written.
TEST_F(IndexMendRoad, AToolJudgesTheWorkAsTheStartDoesBeforeWriting)
{
    ASSERT_NO_FATAL_FAILURE(keepPristine());
    const QString path = m_work + QStringLiteral("Photo.mdb");
    const QString index = thePhotoKeysIndex(path);
    ASSERT_FALSE(index.isEmpty());
    const int rows = valueByTheTool(path, "SELECT COUNT(*) FROM TBL_PHOTO_MAIN").toInt();
    ASSERT_GT(rows, 1);

    // The photo key's index emptied.
    ASSERT_EQ(emptyTheIndex(path, index), QString());
    ASSERT_NE(IntegrityByTheEngine(path), QStringLiteral("ok"));
    QString output;
    EXPECT_EQ(importByTheTool(m_work, 3, &output), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("imported 3"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("「Photo.mdb」の索引"))) << output.toStdString();
    EXPECT_EQ(IntegrityByTheEngine(path), QStringLiteral("ok"));
    EXPECT_EQ(valueByTheTool(path, "SELECT COUNT(*) FROM TBL_PHOTO_MAIN NOT INDEXED").toInt(), rows + 3);
    EXPECT_EQ(valueByTheTool(path, "SELECT COUNT(DISTINCT PhotoID) FROM TBL_PHOTO_MAIN NOT INDEXED").toInt(), rows + 3);
    ASSERT_TRUE(startOnTheWork()) << joinedMessages(messages).toStdString();
    EXPECT_FALSE(joinedMessages(messages).contains(QStringLiteral("バックアップ（"))) << joinedMessages(messages).toStdString();
    EXPECT_EQ(photoRows(), rows + 3);
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());

    // A page written over: refused whole, the work as it was.
    ASSERT_NO_FATAL_FAILURE(backToPristine());
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.size() > 8192);
        f.seek(4096);
        ASSERT_EQ(f.write(QByteArray(2048, '\x5a')), 2048);
    }
    const QByteArray before = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const QStringList entriesBefore = QDir(m_work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Every tool that writes into a work: the folder import and the set import (refused before
    // it reads the set).
    const QString set = TestEnv::makeFolder(QStringLiteral("someset"));
    for (const bool setImport : {false, true}) {
        SCOPED_TRACE(setImport ? "importset" : "importfolder");
        int code = 0;
        if (setImport) {
            QProcess tool;
            tool.setProcessChannelMode(QProcess::MergedChannels);
            tool.start(QStringLiteral(IMPORTSET_EXE), {m_work, set});
            ASSERT_TRUE(tool.waitForFinished(120000));
            output = QString::fromUtf8(tool.readAll());
            code = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
        } else {
            code = importByTheTool(m_work, 3, &output);
        }
        EXPECT_NE(code, 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("「Photo.mdb」を読み込めません。ファイルが壊れています。"))) << output.toStdString();
        EXPECT_FALSE(output.contains(QStringLiteral("imported"))) << output.toStdString();
        QFile after(path);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), before);
        EXPECT_EQ(QDir(m_work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entriesBefore);
    }
}

namespace {
// Where the start cannot mend the index: a user of the group who may only read the work, the
// work on a read-only bind mount, the work's disk full.
enum class NoWrite { ReadOnlyUser, ReadOnlyMount, FullDisk };
struct UnmendableWay {
    const char* name;
    NoWrite way;
};
const char* const kUnmendableInner = "RZ_ROAD_UNMENDABLE_INDEX";

class UnmendableIndexRoad : public WorkFilesFixture, public ::testing::WithParamInterface<UnmendableWay> {
protected:
    // Mounts need a mount namespace of the test's own: the test runs again inside one.
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet(kUnmendableInner)) return;
        WorkFilesFixture::SetUp();
    }
    void TearDown() override
    {
        if (!qEnvironmentVariableIsSet(kUnmendableInner)) return;
        WorkFilesFixture::TearDown();
        for (const QString& at : std::as_const(mounts)) QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), at});
    }
    // The full disk's way: the album folder on a small disk of its own.
    void beforeStart(const SampleBook& book) override
    {
        if (GetParam().way != NoWrite::FullDisk) return;
        disk = book.infoFile.left(book.infoFile.size() - 4);
        const QString aside = TestEnv::root() + QStringLiteral("/album-aside");
        ASSERT_TRUE(QDir().rename(disk, aside)) << disk.toStdString();
        ASSERT_TRUE(QDir().mkpath(disk));
        ASSERT_EQ(QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), QStringLiteral("size=16m"),
                                                              QStringLiteral("tmpfs"), disk}),
                  0);
        mounts << disk;
        QDirIterator it(aside, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            const QString to = disk + from.mid(aside.size());
            if (it.fileInfo().isDir()) ASSERT_TRUE(QDir().mkpath(to));
            else ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString();
        }
    }
    // Outside the namespace: runs this test inside one and takes its outcome; false there.
    static bool inner()
    {
        if (qEnvironmentVariableIsSet(kUnmendableInner)) return true;
        if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}) != 0) {
            ADD_FAILURE() << "no mount namespace here";
            return false;
        }
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kUnmendableInner), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        p.start(QStringLiteral("unshare"), {QStringLiteral("-m"), QCoreApplication::applicationFilePath(),
                                            QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(test->test_suite_name()), QLatin1String(test->name()))});
        EXPECT_TRUE(p.waitForFinished(300000));
        const QString output = QString::fromUtf8(p.readAll());
        EXPECT_EQ(p.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test")) || output.contains(QStringLiteral("[  SKIPPED ] 1 test"))) << output.toStdString();
        return false;
    }
    QString disk;
    QStringList mounts;
};

QByteArray unmendedFileBytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

// The shut work's Photo.mdb whose photo key's index lost its rows, where the start cannot write
// it: the start names the index fault and why it cannot be mended there, reads the file as it is
// (its tables whole, the indexes made again in memory: every photo counted) and opens the work
// read-only; nothing is written into the file, and no backup is offered in its place.
TEST_P(UnmendableIndexRoad, IsReadAsItIsAndTheWorkOpensReadOnly)
{
    if (!inner()) return;
    const NoWrite way = GetParam().way;
    const QString work = folder();
    const int rows = photoRows();
    ASSERT_GT(rows, 1);
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    const QString path = work + QStringLiteral("Photo.mdb");
    ASSERT_EQ(emptyTheIndex(path, thePhotoKeysIndex(path)), QString());
    ASSERT_NE(IntegrityByTheEngine(path), QStringLiteral("ok"));
    const QByteArray before = unmendedFileBytes(path);
    const char* user = nullptr;
    switch (way) {
    case NoWrite::ReadOnlyUser: {
        if (const QString why = groupusers::makeGroupUsers(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
        for (const QString& up : {TestEnv::root(), TestEnv::programFolder()})
            ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a+rX"), up}), 0);
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("1777"), TestEnv::root()}), 0);
        for (const QString& own : {TestEnv::settingsRoot(), TestEnv::root() + QStringLiteral("/run")}) {
            QDir().mkpath(own);
            ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a+rwX"), own}), 0);
        }
        const QString holder = QFileInfo(QDir::cleanPath(work)).absolutePath();
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("%1:%2").arg(QLatin1String(groupusers::kUsers[0]), QLatin1String(groupusers::kGroup)), holder}), 0);
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("g+rX,g-w,o-rwx"), holder}), 0);
        user = groupusers::kUsers[1];
        break;
    }
    case NoWrite::ReadOnlyMount:
        ASSERT_EQ(QProcess::execute(QStringLiteral("mount"), {QStringLiteral("--bind"), work, work}), 0);
        mounts.prepend(work);
        ASSERT_EQ(QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), work}), 0);
        break;
    case NoWrite::FullDisk: {
        // A file of the user's takes all but a little of the disk: room for the work's small
        // notes, none for a second copy of the database.
        const qint64 available = QStorageInfo(disk).bytesAvailable();
        ASSERT_GT(available, 256 << 10);
        QFile filler(disk + QStringLiteral("/other-work.bin"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(1 << 16, 'x');
        for (qint64 left = available - (24 << 10); left > 0; left -= block.size()) filler.write(block.constData(), qMin<qint64>(left, block.size()));
        filler.close();
        break;
    }
    }
    {
        std::unique_ptr<groupusers::ActingAs> as;
        // The user's own data folder (where a workspace's anchor goes beside a folder it may not
        // write), as that user's home has it.
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", dataHome); });
        if (user) {
            const QString own = TestEnv::root() + QStringLiteral("/run/data-") + QLatin1String(user);
            ASSERT_TRUE(QDir().mkpath(own));
            ASSERT_EQ(ExitCodeOf(QStringLiteral("chown"), {QLatin1String(user), own}), 0);
            qputenv("XDG_DATA_HOME", QFile::encodeName(own));
            as = std::make_unique<groupusers::ActingAs>(user, 022);
            ASSERT_TRUE(as->ok());
        }
        ASSERT_TRUE(startOnTheWork()) << joinedMessages(messages).toStdString();
        const QStringList said = naming(QStringLiteral("Photo.mdb"), QStringLiteral("索引が表と食い違っています"));
        ASSERT_EQ(said.size(), 1) << joinedMessages(messages).toStdString();
        EXPECT_TRUE(said.first().contains(QStringLiteral("読み取り専用で開きます"))) << said.first().toStdString();
        EXPECT_FALSE(joinedMessages(messages).contains(QStringLiteral("ファイルが壊れています"))) << joinedMessages(messages).toStdString();
        EXPECT_FALSE(joinedMessages(messages).contains(QStringLiteral("バックアップ（"))) << joinedMessages(messages).toStdString();
        EXPECT_EQ(doc()->IsReadOnly(), 1);
        EXPECT_EQ(photoRows(), rows) << (GetApplicationDatabasePool() ? GetApplicationDatabasePool()->LastError().toStdString() : "no pool");
        ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    }
    EXPECT_EQ(unmendedFileBytes(path), before);
}

INSTANTIATE_TEST_SUITE_P(Ways, UnmendableIndexRoad,
                         ::testing::Values(UnmendableWay{"ReadOnlyUser", NoWrite::ReadOnlyUser}, UnmendableWay{"ReadOnlyMount", NoWrite::ReadOnlyMount},
                                           UnmendableWay{"FullDisk", NoWrite::FullDisk}),
                         [](const ::testing::TestParamInfo<UnmendableWay>& info) { return std::string(info.param.name); });
