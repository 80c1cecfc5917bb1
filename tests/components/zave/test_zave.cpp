#include "lockholderprocess.h"
#include "registry.h"
#include "filesbelow.h"
#include "testenv.h"
#include "zave.h"
#include "zavelocalbook.h"
#include "zaveserver.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kDb = QString::fromLatin1(kZaVEUserCommonDb);

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString makeBook(const QString& name, const QString& root = TestEnv::serverFolder())
{
    ZaVELocalBookRequest req;
    req.serverRoot = root;
    req.bookName = name;
    req.sizeMb = 300;
    const ZaVELocalBookResult r = ZaVEMakeLocalBook(req);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    return r.launchPath;
}

class ZaVE : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = makeBook(QStringLiteral("工事A"));
        ASSERT_EQ(ZaVESetMenuRegPath(m_path), ZAVE_OK);
    }
    void TearDown() override { ZaVEEnd(); }

    QString local(const QString& name) const { return TestEnv::root() + QStringLiteral("/local/") + name; }
    QString commonFolder() const { return TestEnv::serverFolder() + QStringLiteral("/books/book1/common"); }

    int upload(const QString& name, const QByteArray& bytes, int closeMode)
    {
        writeFile(local(name), bytes);
        ZaVEOpen(kDb);
        ZaVETblOpen(kDb, 31);
        const int r = ZaVEFileUpLoad(kDb, 31, name, local(name));
        ZaVETblClose(kDb, 31);
        const int c = ZaVEClose(kDb, closeMode);
        return r ? r : c;
    }
    QByteArray download(const QString& name, int* result = nullptr)
    {
        const QString to = local(QStringLiteral("down/") + name);
        QDir().mkpath(QFileInfo(to).absolutePath());
        QFile::remove(to);
        ZaVEOpen(kDb);
        ZaVETblOpen(kDb, 31);
        const int r = ZaVEFileDownLoad(kDb, 31, name, to);
        ZaVEClose(kDb, ZAVE_CLOSE_ROLLBACK);
        if (result) *result = r;
        return r == ZAVE_OK ? readAll(to) : QByteArray();
    }
    int lock(int mode, const QString& name = QString())
    {
        ZaVEOpen(kDb);
        ZaVETblOpen(kDb, 31);
        const int r = ZaVETableLock(kDb, 31, mode, name);
        ZaVEClose(kDb, ZAVE_CLOSE_COMMIT);
        return r;
    }

    QString m_path;
};
}  // namespace

TEST_F(ZaVE, LaunchPathGivesTheBooksValuesSizeAndSharedFolder)
{
    EXPECT_EQ(m_path, QString::fromUtf8("HKEY_CURRENT_USER\\Software\\Duvudivi\\Menu\\工事A\\Rovezeru"));
    // The layout program passes the path blank-padded in 513 characters; case and a trailing
    // separator do not matter.
    for (const QString& form : {m_path.leftJustified(513, QLatin1Char(' ')), m_path.toLower() + QLatin1Char('\\')})
        EXPECT_EQ(ZaVESetMenuRegPath(form), ZAVE_OK) << form.trimmed().toStdString();

    QString v;
    EXPECT_EQ(ZaVEGetRegData(QStringLiteral("BookDBName"), v), 1);
    EXPECT_EQ(v, QString::fromUtf8("工事A"));
    // A new book: the launch parameter is there and empty (it is not a failure).
    EXPECT_EQ(ZaVEGetRegData(QStringLiteral("AppLaunchParam"), v), 1);
    EXPECT_EQ(v, QString());
    EXPECT_EQ(ZaVEGetRegData(QStringLiteral("bCarrying"), v), 1);
    EXPECT_EQ(v, QStringLiteral("0"));
    EXPECT_EQ(ZaVEGetRegData(QStringLiteral("NoSuchValue"), v), 0);
    EXPECT_TRUE(v.isEmpty());

    qint32 size = -1;
    EXPECT_EQ(ZaVEGetBookDbSize(QString::fromUtf8("工事A"), size), ZAVE_OK);
    EXPECT_EQ(size, 300);
    EXPECT_EQ(ZaVEGetBookDbSize(QStringLiteral("other"), size), ZAVE_UNKNOWN_DATABASE);

    QString shared;
    ASSERT_EQ(ZaVEOpenSharedFolder(shared), ZAVE_OK);
    EXPECT_TRUE(QFileInfo(shared).isDir());
    EXPECT_TRUE(shared.startsWith(TestEnv::serverFolder()));
    ZaVECloseSharedFolder();

    // The registry view of the launch path agrees: the main program reads the work folder there.
    QString work;
    ZaVEGetRegData(QStringLiteral("WorkFolderPath"), work);
    EXPECT_TRUE(QFileInfo(work).isDir());
    RegistryKey k;
    ASSERT_TRUE(k.open(QStringLiteral("HKEY_CURRENT_USER"), m_path.section(QLatin1Char('\\'), 1), false));
    EXPECT_EQ(k.query(QStringLiteral("WorkFolderPath"))->text, work);
    EXPECT_EQ(k.query(QStringLiteral("bCarrying"))->text, QStringLiteral("0"));

    // A removed shared folder is reported, never made again.
    QDir(shared).removeRecursively();
    EXPECT_EQ(ZaVEOpenSharedFolder(shared), ZAVE_FOLDER_MISSING);
    EXPECT_TRUE(shared.isEmpty());
}

TEST_F(ZaVE, BadServerOrLaunchPathIsRefusedAndNothingIsWritten)
{
    ZaVEEnd();
    const QString other = TestEnv::root() + QStringLiteral("/other");
    QDir().mkpath(other);
    const QString badFile = other + QLatin1Char('/') + QLatin1String(kZaVEServerDbName);
    struct Case {
        const char* name;
        QString root;
        QByteArray dbBytes;  // written as the server database first, unless empty
        QString launchPath;
        int expected;
    } cases[] = {
        {"empty launch path", TestEnv::serverFolder(), {}, QString(), ZAVE_UNKNOWN_ENTRY},
        {"unknown launch path", TestEnv::serverFolder(), {}, m_path + QStringLiteral("X"), ZAVE_UNKNOWN_ENTRY},
        {"a settings key that is no launcher entry", TestEnv::serverFolder(), {},
         QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Duvudivi\\Rovezeru\\Preference"), ZAVE_UNKNOWN_ENTRY},
        {"missing server folder", TestEnv::root() + QStringLiteral("/nowhere"), {}, m_path, ZAVE_NO_SERVER},
        {"server folder without database", other, {}, m_path, ZAVE_NO_SERVER},
        {"damaged server database", other, QByteArray("SQLite format 3\0garbage garbage garbage", 40), m_path,
         ZAVE_SERVER_DAMAGED},
        {"text file as server database", other, QByteArray(4096, 'x'), m_path, ZAVE_SERVER_DAMAGED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(badFile);
        if (!c.dbBytes.isEmpty()) writeFile(badFile, c.dbBytes);
        qputenv("RZ_SERVER_ROOT", c.root.toUtf8());
        const auto before = FilesBelow(TestEnv::root());
        EXPECT_EQ(ZaVESetMenuRegPath(c.launchPath), c.expected);
        QString v;
        EXPECT_EQ(ZaVEGetRegData(QStringLiteral("BookDBName"), v), 0);
        QString shared;
        EXPECT_NE(ZaVEOpenSharedFolder(shared), ZAVE_OK);
        EXPECT_NE(ZaVEOpen(kDb), ZAVE_OK);
        EXPECT_EQ(FilesBelow(TestEnv::root()), before);
        EXPECT_FALSE(QFileInfo::exists(TestEnv::root() + QStringLiteral("/nowhere")));
    }
    qputenv("RZ_SERVER_ROOT", TestEnv::serverFolder().toUtf8());
}

TEST_F(ZaVE, ValuesAreKeptPerLaunchPath)
{
    const QString pathB = makeBook(QStringLiteral("B"));
    const QString layoutCode = QString::fromUtf8("レイアウトコード");
    ASSERT_EQ(ZaVESetMenuRegPath(m_path), ZAVE_OK);
    EXPECT_EQ(ZaVESetRegData(layoutCode, QStringLiteral("3")), ZAVE_OK);
    ASSERT_EQ(ZaVESetMenuRegPath(pathB), ZAVE_OK);
    EXPECT_EQ(ZaVESetRegData(layoutCode, QStringLiteral("7")), ZAVE_OK);
    EXPECT_EQ(ZaVESetRegData(QStringLiteral("AppLaunchParam"), QString::fromUtf8("/album/写真00")), ZAVE_OK);

    QString v;
    ASSERT_EQ(ZaVESetMenuRegPath(m_path), ZAVE_OK);
    EXPECT_EQ(ZaVEGetRegData(layoutCode, v), 1);
    EXPECT_EQ(v, QStringLiteral("3"));
    EXPECT_EQ(ZaVEGetRegData(QStringLiteral("AppLaunchParam"), v), 1);
    EXPECT_EQ(v, QString());
    ASSERT_EQ(ZaVESetMenuRegPath(pathB), ZAVE_OK);
    EXPECT_EQ(ZaVEGetRegData(layoutCode, v), 1);
    EXPECT_EQ(v, QStringLiteral("7"));
    EXPECT_EQ(ZaVEGetRegData(QStringLiteral("AppLaunchParam"), v), 1);
    EXPECT_EQ(v, QString::fromUtf8("/album/写真00"));

    // Written values show under the launch path's registry key too.
    RegistryKey k;
    ASSERT_TRUE(k.open(QStringLiteral("HKEY_CURRENT_USER"), pathB.section(QLatin1Char('\\'), 1), false));
    EXPECT_EQ(k.query(layoutCode)->text, QStringLiteral("7"));

    // Another process sees the committed value at once.
    ZaVEEnd();
    ASSERT_EQ(ZaVESetMenuRegPath(pathB), ZAVE_OK);
    EXPECT_EQ(ZaVEGetRegData(layoutCode, v), 1);
    EXPECT_EQ(v, QStringLiteral("7"));

    // Without a launch path (the layout program started without one) the values have a place of
    // their own, and a refused path falls back to it as well.
    ZaVEEnd();
    EXPECT_EQ(ZaVEGetRegData(layoutCode, v), 0);
    EXPECT_EQ(ZaVESetRegData(QString::fromUtf8("グループNo"), QStringLiteral("12")), ZAVE_OK);
    EXPECT_EQ(ZaVESetMenuRegPath(QStringLiteral("HKEY_CURRENT_USER\\Software\\Nothing")), ZAVE_UNKNOWN_ENTRY);
    EXPECT_EQ(ZaVEGetRegData(QString::fromUtf8("グループNo"), v), 1);
    EXPECT_EQ(v, QStringLiteral("12"));
    ASSERT_EQ(ZaVESetMenuRegPath(m_path), ZAVE_OK);
    EXPECT_EQ(ZaVEGetRegData(QString::fromUtf8("グループNo"), v), 0);
}

// A launch path selected while the server folder is away (a share mounted late): nothing is read
// from or written to the per-user place meanwhile, and the first call after the folder is back
// selects the entry.
TEST_F(ZaVE, AnEntrySelectedWhileTheServerIsAwayIsSelectedOnceItIsBack)
{
    ZaVEEnd();
    ASSERT_EQ(ZaVESetRegData(QStringLiteral("bCarrying"), QStringLiteral("per-user")), ZAVE_OK);
    const QString away = TestEnv::root() + QStringLiteral("/server-away");
    ASSERT_TRUE(QDir().rename(TestEnv::serverFolder(), away));
    EXPECT_EQ(ZaVESetMenuRegPath(m_path), ZAVE_NO_SERVER);
    QString v;
    EXPECT_EQ(ZaVEGetRegData(QStringLiteral("bCarrying"), v), 0);
    EXPECT_TRUE(v.isEmpty());
    EXPECT_NE(ZaVESetRegData(QStringLiteral("bCarrying"), QStringLiteral("1")), ZAVE_OK);
    EXPECT_EQ(ZaVEOpen(kDb), ZAVE_NO_SERVER);
    ASSERT_TRUE(QDir().rename(away, TestEnv::serverFolder()));
    EXPECT_EQ(ZaVEGetRegData(QStringLiteral("bCarrying"), v), 1);
    EXPECT_EQ(v, QStringLiteral("0"));
    EXPECT_EQ(ZaVEOpen(kDb), ZAVE_OK);
    EXPECT_EQ(ZaVEClose(kDb, ZAVE_CLOSE_ROLLBACK), ZAVE_OK);
}

TEST_F(ZaVE, UploadCountsOnlyAfterCommitAndRollbackLeavesNoTrace)
{
    const QString name = QStringLiteral("CheckNG.csv");
    EXPECT_EQ(upload(name, "v1", ZAVE_CLOSE_COMMIT), ZAVE_OK);
    EXPECT_EQ(download(name), QByteArray("v1"));

    // Rolled back: the change set saw v2, the server keeps v1, no staged contents stay behind.
    writeFile(local(name), "v2");
    ZaVEOpen(kDb);
    ZaVETblOpen(kDb, 31);
    ASSERT_EQ(ZaVEFileUpLoad(kDb, 31, name, local(name)), ZAVE_OK);
    ASSERT_EQ(ZaVEFileDownLoad(kDb, 31, name, local(QStringLiteral("seen"))), ZAVE_OK);
    EXPECT_EQ(readAll(local(QStringLiteral("seen"))), QByteArray("v2"));
    EXPECT_EQ(ZaVEClose(kDb, ZAVE_CLOSE_ROLLBACK), ZAVE_OK);
    EXPECT_EQ(download(name), QByteArray("v1"));
    EXPECT_EQ(QDir(commonFolder()).entryList(QDir::Files).size(), 1);

    // ZaVECommit makes the changes so far count; a later roll back drops only what came after.
    writeFile(local(name), "v3");
    writeFile(local(QStringLiteral("Layout2.pho")), "layout");
    ZaVEOpen(kDb);
    ZaVETblOpen(kDb, 31);
    ASSERT_EQ(ZaVEFileUpLoad(kDb, 31, name, local(name)), ZAVE_OK);
    ASSERT_EQ(ZaVECommit(kDb), ZAVE_OK);
    ASSERT_EQ(ZaVEFileUpLoad(kDb, 31, QStringLiteral("Layout2.pho"), local(QStringLiteral("Layout2.pho"))), ZAVE_OK);
    EXPECT_EQ(ZaVEClose(kDb, ZAVE_CLOSE_ROLLBACK), ZAVE_OK);
    EXPECT_EQ(download(name), QByteArray("v3"));
    int r = 0;
    download(QStringLiteral("Layout2.pho"), &r);
    EXPECT_EQ(r, ZAVE_NOT_ON_SERVER);
    // The replaced version's contents are gone once no row points at them.
    EXPECT_EQ(QDir(commonFolder()).entryList(QDir::Files).size(), 1);

    // Deleting every row counts only after commit as well; names match without regard to case.
    ZaVEOpen(kDb);
    ZaVETblOpen(kDb, 31);
    ASSERT_EQ(ZaVEDeleteTblData(kDb, 31), ZAVE_OK);
    EXPECT_EQ(ZaVEFileDownLoad(kDb, 31, name, local(QStringLiteral("seen"))), ZAVE_NOT_ON_SERVER);
    ZaVEClose(kDb, ZAVE_CLOSE_ROLLBACK);
    EXPECT_EQ(download(QStringLiteral("checkng.CSV")), QByteArray("v3"));
    ZaVEOpen(kDb);
    ZaVETblOpen(kDb, 31);
    ZaVEDeleteTblData(kDb, 31);
    EXPECT_EQ(ZaVEClose(kDb, ZAVE_CLOSE_COMMIT), ZAVE_OK);
    download(name, &r);
    EXPECT_EQ(r, ZAVE_NOT_ON_SERVER);
    EXPECT_EQ(QDir(commonFolder()).entryList(QDir::Files).size(), 0);
}

TEST_F(ZaVE, FileCallsCheckTheirArgumentsAndKeepTheLocalFileOnFailure)
{
    const QString kept = local(QStringLiteral("kept.csv"));
    writeFile(kept, "local");
    EXPECT_EQ(ZaVEFileDownLoad(kDb, 31, QStringLiteral("kept.csv"), kept), ZAVE_NOT_OPEN);
    ASSERT_EQ(ZaVEOpen(kDb), ZAVE_OK);
    EXPECT_EQ(ZaVEFileDownLoad(kDb, 31, QStringLiteral("kept.csv"), kept), ZAVE_NOT_OPEN);  // table not open
    EXPECT_EQ(ZaVETblOpen(QStringLiteral("OtherDB"), 31), ZAVE_UNKNOWN_DATABASE);
    EXPECT_EQ(ZaVETblOpen(kDb, 33), ZAVE_BAD_ARGUMENT);
    ASSERT_EQ(ZaVETblOpen(kDb, 31), ZAVE_OK);
    EXPECT_EQ(ZaVEFileDownLoad(kDb, 31, QStringLiteral("kept.csv"), kept), ZAVE_NOT_ON_SERVER);
    EXPECT_EQ(readAll(kept), QByteArray("local"));
    EXPECT_EQ(ZaVEFileUpLoad(kDb, 31, QStringLiteral("x.csv"), local(QStringLiteral("missing.csv"))), ZAVE_LOCAL_FILE_ERROR);
    // The record holds a plain name of at most 64 bytes, padding ignored.
    const struct {
        QString name;
        int expected;
    } names[] = {
        {QStringLiteral("../escape.csv"), ZAVE_BAD_ARGUMENT},
        {QStringLiteral("sub/name.csv"), ZAVE_BAD_ARGUMENT},
        {QStringLiteral(".."), ZAVE_BAD_ARGUMENT},
        {QString(), ZAVE_BAD_ARGUMENT},
        {QString(33, QChar(0x5199)), ZAVE_BAD_ARGUMENT},  // 66 bytes
        {QString(32, QChar(0x5199)), ZAVE_OK},            // 64 bytes
        {QStringLiteral("kept.csv").leftJustified(65, QLatin1Char(' ')), ZAVE_OK},
        {QStringLiteral("kept.csv") + QString(56, QChar(0)), ZAVE_OK},
    };
    for (const auto& n : names)
        EXPECT_EQ(ZaVEFileUpLoad(kDb, 31, n.name, kept), n.expected) << n.name.toStdString();
    EXPECT_EQ(ZaVEClose(kDb, ZAVE_CLOSE_ROLLBACK), ZAVE_OK);
    EXPECT_EQ(ZaVEClose(kDb, ZAVE_CLOSE_ROLLBACK), ZAVE_NOT_OPEN);
    EXPECT_EQ(QDir(commonFolder()).entryList(QDir::Files).size(), 0);
}

TEST_F(ZaVE, FolderTableRoundTripStaysInsideTheTargetFolder)
{
    const QString stpic = local(QStringLiteral("User/STPIC"));
    writeFile(stpic + QStringLiteral("/a.bmp"), "A");
    writeFile(stpic + QStringLiteral("/sub/b.jpg"), "B");
    ZaVEOpen(kDb);
    ZaVETblOpen(kDb, 31);
    ZaVETblOpen(kDb, 32);
    EXPECT_EQ(ZaVEFolderUpLoad(kDb, 32, local(QStringLiteral("none"))), ZAVE_LOCAL_FILE_ERROR);
    const QDateTime taken(QDate(2026, 4, 6), QTime(9, 30));
    {
        QFile a(stpic + QStringLiteral("/a.bmp"));
        ASSERT_TRUE(a.open(QIODevice::ReadWrite) && a.setFileTime(taken, QFileDevice::FileModificationTime));
    }
    ASSERT_EQ(ZaVEFolderUpLoad(kDb, 32, stpic), ZAVE_OK);
    ASSERT_EQ(ZaVEClose(kDb, ZAVE_CLOSE_COMMIT), ZAVE_OK);

    // The list names each stored file with its size and the time of the file it came from.
    ZaVEOpen(kDb);
    QList<ZaVEStoredFile> files;
    EXPECT_EQ(ZaVEFolderList(kDb, 32, files), ZAVE_NOT_OPEN);
    ZaVETblOpen(kDb, 32);
    ASSERT_EQ(ZaVEFolderList(kDb, 32, files), ZAVE_OK);
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].name, QStringLiteral("a.bmp"));
    EXPECT_EQ(files[0].size, 1);
    EXPECT_EQ(files[0].modified, taken);
    EXPECT_EQ(files[1].name, QStringLiteral("sub/b.jpg"));
    ZaVEClose(kDb, ZAVE_CLOSE_ROLLBACK);

    // A row whose path leads outside (a damaged or foreign server) is not written.
    {
        ZaVEServer s;
        ASSERT_EQ(s.open(TestEnv::serverFolder()), ZaVEServer::OpenResult::Ok);
        writeFile(commonFolder() + QStringLiteral("/evil.dat"), "evil");
        ASSERT_TRUE(s.applyCommonChanges(1, {{ZaVECommonChange::Put, 32, QStringLiteral("../evil.txt"), QStringLiteral("evil.dat")}}, nullptr));
    }
    const QString target = local(QStringLiteral("copy/STPIC"));
    ZaVEOpen(kDb);
    ZaVETblOpen(kDb, 32);
    EXPECT_EQ(ZaVEFolderDownLoad(kDb, 32, target), ZAVE_STORAGE_ERROR);
    ZaVEClose(kDb, ZAVE_CLOSE_ROLLBACK);
    EXPECT_EQ(readAll(target + QStringLiteral("/a.bmp")), QByteArray("A"));
    EXPECT_EQ(readAll(target + QStringLiteral("/sub/b.jpg")), QByteArray("B"));
    EXPECT_FALSE(QFileInfo::exists(local(QStringLiteral("copy/evil.txt"))));
}

// Files are stored and copied as the regular files at their names: a link is never followed (its
// target's bytes never reach the server, nothing is written where it leads) and what stands at a
// name to be written other than a file stays as it is.
TEST_F(ZaVE, LinksAreNeverFollowedWhenFilesAreStoredOrCopied)
{
    const QString folder = local(QStringLiteral("links")), outside = local(QStringLiteral("outside.png"));
    const QString nowhere = local(QStringLiteral("nowhere.png"));
    writeFile(outside, "outside");
    writeFile(folder + QStringLiteral("/real.png"), "real");
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/link.png")));
    ZaVEOpen(kDb);
    ZaVETblOpen(kDb, 31);
    ZaVETblOpen(kDb, 32);
    EXPECT_EQ(ZaVEFileUpLoad(kDb, 31, QStringLiteral("link.png"), folder + QStringLiteral("/link.png")), ZAVE_LOCAL_FILE_ERROR);
    EXPECT_EQ(ZaVEFolderUpLoadChanges(kDb, 32, folder, {QStringLiteral("link.png")}, {}), ZAVE_LOCAL_FILE_ERROR);
    ASSERT_EQ(ZaVEFolderUpLoad(kDb, 32, folder), ZAVE_OK);
    ASSERT_EQ(ZaVEFileUpLoad(kDb, 31, QStringLiteral("real.png"), folder + QStringLiteral("/real.png")), ZAVE_OK);
    ASSERT_EQ(ZaVEClose(kDb, ZAVE_CLOSE_COMMIT), ZAVE_OK);
    ZaVEOpen(kDb);
    ZaVETblOpen(kDb, 31);
    ZaVETblOpen(kDb, 32);
    QList<ZaVEStoredFile> files;
    ASSERT_EQ(ZaVEFolderList(kDb, 32, files), ZAVE_OK);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].name, QStringLiteral("real.png"));
    // A link to nothing, and a folder, where the copy would go.
    const QString target = local(QStringLiteral("down"));
    ASSERT_TRUE(QDir().mkpath(target + QStringLiteral("/folder.png")));
    ASSERT_TRUE(QFile::link(nowhere, target + QStringLiteral("/real.png")));
    EXPECT_EQ(ZaVEFileDownLoad(kDb, 31, QStringLiteral("real.png"), target + QStringLiteral("/real.png")), ZAVE_LOCAL_FILE_ERROR);
    EXPECT_EQ(ZaVEFileDownLoad(kDb, 31, QStringLiteral("real.png"), target + QStringLiteral("/folder.png")), ZAVE_LOCAL_FILE_ERROR);
    EXPECT_EQ(ZaVEFolderDownLoad(kDb, 32, target), ZAVE_LOCAL_FILE_ERROR);
    ZaVEClose(kDb, ZAVE_CLOSE_ROLLBACK);
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/real.png")).isSymLink());
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/folder.png")).isDir());
    EXPECT_EQ(readAll(outside), QByteArray("outside"));
}

TEST_F(ZaVE, LockIsPerProcessAndOutlivesTheClose)
{
    EXPECT_EQ(ZaVETableLock(kDb, 31, ZAVE_LOCK_TAKE), ZAVE_NOT_OPEN);
    EXPECT_EQ(lock(ZAVE_LOCK_TAKE), ZAVE_OK);
    EXPECT_EQ(lock(ZAVE_LOCK_TAKE), ZAVE_ALREADY_HELD);
    EXPECT_EQ(lock(3), ZAVE_BAD_ARGUMENT);
    // Taken, then the database closed with roll back: the lock stays.
    ZaVEOpen(kDb);
    ZaVETblOpen(kDb, 31);
    EXPECT_EQ(ZaVETableLock(kDb, 31, ZAVE_LOCK_TAKE, QStringLiteral("CheckNG.csv")), ZAVE_OK);
    ZaVEClose(kDb, ZAVE_CLOSE_ROLLBACK);
    ZaVEEnd();

    LockHolderProcess other;
    ASSERT_TRUE(other.start(m_path, 31));
    EXPECT_EQ(other.takeLock(), ZAVE_LOCKED);
    LockHolderProcess otherFile;
    ASSERT_TRUE(otherFile.start(m_path, 31, QStringLiteral("CheckNG.csv")));
    EXPECT_EQ(otherFile.takeLock(), ZAVE_LOCKED);
    EXPECT_EQ(otherFile.releaseLock(), ZAVE_NOT_LOCK_HOLDER);

    ASSERT_EQ(ZaVESetMenuRegPath(m_path), ZAVE_OK);
    EXPECT_EQ(lock(ZAVE_LOCK_RELEASE), ZAVE_OK);
    EXPECT_EQ(lock(ZAVE_LOCK_RELEASE), ZAVE_OK);  // nothing to release
    EXPECT_EQ(other.takeLock(), ZAVE_OK);
    EXPECT_EQ(otherFile.takeLock(), ZAVE_LOCKED);  // the file's own lock is still ours
}

TEST_F(ZaVE, TwoProcessesContendForTheLock)
{
    LockHolderProcess holder;
    ASSERT_TRUE(holder.start(m_path, 31));
    ASSERT_EQ(holder.takeLock(), ZAVE_OK);

    EXPECT_EQ(lock(ZAVE_LOCK_TAKE), ZAVE_LOCKED);
    // A release by a process that does not hold the lock changes nothing.
    EXPECT_EQ(lock(ZAVE_LOCK_RELEASE), ZAVE_NOT_LOCK_HOLDER);
    EXPECT_EQ(lock(ZAVE_LOCK_TAKE), ZAVE_LOCKED);

    EXPECT_EQ(holder.releaseLock(), ZAVE_OK);
    EXPECT_EQ(lock(ZAVE_LOCK_TAKE), ZAVE_OK);
    EXPECT_EQ(holder.takeLock(), ZAVE_LOCKED);

    // The lock records who holds it.
    ZaVEServer s;
    ASSERT_EQ(s.open(TestEnv::serverFolder()), ZaVEServer::OpenResult::Ok);
    const auto h = s.lockHolder(1, 31, QString());
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(*h, ZaVELockHolder::thisProcess());
}

TEST_F(ZaVE, LockOfAKilledHolderIsTakenOver)
{
    LockHolderProcess holder;
    ASSERT_TRUE(holder.start(m_path, 31, QStringLiteral("Layout2.pho")));
    ASSERT_EQ(holder.takeLock(), ZAVE_OK);
    EXPECT_EQ(lock(ZAVE_LOCK_TAKE, QStringLiteral("Layout2.pho")), ZAVE_LOCKED);
    holder.killHard();
    EXPECT_EQ(lock(ZAVE_LOCK_TAKE, QStringLiteral("Layout2.pho")), ZAVE_OK);

    // A holder on another host cannot be checked and keeps the lock.
    ZaVEServer s;
    ASSERT_EQ(s.open(TestEnv::serverFolder()), ZaVEServer::OpenResult::Ok);
    const ZaVELockHolder remote{QStringLiteral("someone"), QStringLiteral("elsewhere.example"), 1};
    ASSERT_EQ(s.takeLock(1, 31, QStringLiteral("other.csv"), remote), ZaVEServer::LockResult::Taken);
    EXPECT_EQ(lock(ZAVE_LOCK_TAKE, QStringLiteral("other.csv")), ZAVE_LOCKED);
}

// A lock row left by a program that ended, whose process id a later program of this computer got:
// that program started after the lock was taken, so it is not the holder and the lock is free.
TEST_F(ZaVE, ALockWhoseProcessIdCameRoundAgainIsTakenOver)
{
    LockHolderProcess later;  // a program running now, under the id the row names
    ASSERT_TRUE(later.start(m_path, 31, QStringLiteral("Layout2.pho")));
    {
        ZaVEServer s;
        ASSERT_EQ(s.open(TestEnv::serverFolder()), ZaVEServer::OpenResult::Ok);
        ZaVELockHolder gone = ZaVELockHolder::thisProcess();
        gone.pid = later.pid();
        ASSERT_EQ(s.takeLock(1, 31, QStringLiteral("Layout2.pho"), gone), ZaVEServer::LockResult::Taken);
        s.close();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((TestEnv::serverFolder() + QStringLiteral("/ZaVEServer.sqlite")).toUtf8().constData(), &db), SQLITE_OK);
        // Taken an hour before that program started.
        EXPECT_EQ(sqlite3_exec(db, "UPDATE common_locks SET taken = strftime('%Y-%m-%dT%H:%M:%SZ', 'now', '-1 hour')", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    EXPECT_EQ(lock(ZAVE_LOCK_TAKE, QStringLiteral("Layout2.pho")), ZAVE_OK);

    // A program that has run since before the lock was taken still holds it.
    ZaVEServer s;
    ASSERT_EQ(s.open(TestEnv::serverFolder()), ZaVEServer::OpenResult::Ok);
    ZaVELockHolder running = ZaVELockHolder::thisProcess();
    running.pid = later.pid();
    ASSERT_EQ(s.takeLock(1, 31, QStringLiteral("other.csv"), running), ZaVEServer::LockResult::Taken);
    EXPECT_EQ(lock(ZAVE_LOCK_TAKE, QStringLiteral("other.csv")), ZAVE_LOCKED);
}

// The copy an upload killed before its commit staged on the server is removed by the next open;
// what a running upload staged and what rows point at stay.
TEST_F(ZaVE, CopiesOfKilledUploadsDoNotStayOnTheServer)
{
    const QString local = TestEnv::root() + QStringLiteral("/upload.bin");
    {
        QFile f(local);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1000, 'u'));
    }
    const QString common = TestEnv::serverFolder() + QStringLiteral("/books/book1/common");
    auto files = [&common] { return QDir(common).entryList({QStringLiteral("*.dat")}, QDir::Files); };
    const QString db = QString::fromLatin1(kZaVEUserCommonDb);
    // One stored file that rows point at.
    ASSERT_EQ(ZaVEOpen(db), ZAVE_OK);
    ZaVETblOpen(db, 31);
    ASSERT_EQ(ZaVEFileUpLoad(db, 31, QStringLiteral("kept.pho"), local), ZAVE_OK);
    ASSERT_EQ(ZaVEClose(db, ZAVE_CLOSE_COMMIT), ZAVE_OK);
    const QStringList committed = files();
    ASSERT_EQ(committed.size(), 1);

    LockHolderProcess killed, running;
    ASSERT_TRUE(killed.start(m_path, 31));
    ASSERT_TRUE(running.start(m_path, 31));
    ASSERT_EQ(killed.run(QStringLiteral("open")), ZAVE_OK);
    ASSERT_EQ(killed.run(QStringLiteral("upload killed.pho ") + local), ZAVE_OK);
    ASSERT_EQ(running.run(QStringLiteral("open")), ZAVE_OK);
    ASSERT_EQ(running.run(QStringLiteral("upload running.pho ") + local), ZAVE_OK);
    ASSERT_EQ(files().size(), 3);
    killed.killHard();

    ASSERT_EQ(ZaVEOpen(db), ZAVE_OK);
    ZaVEClose(db, ZAVE_CLOSE_ROLLBACK);
    EXPECT_EQ(files().size(), 2) << "the killed upload's copy is gone";
    EXPECT_TRUE(files().contains(committed.first()));
    // The running upload commits what it staged.
    EXPECT_EQ(running.run(QStringLiteral("close 1")), ZAVE_OK);
    ASSERT_EQ(ZaVEOpen(db), ZAVE_OK);
    ZaVETblOpen(db, 31);
    const QString back = TestEnv::root() + QStringLiteral("/back.bin");
    EXPECT_EQ(ZaVEFileDownLoad(db, 31, QStringLiteral("running.pho"), back), ZAVE_OK);
    EXPECT_EQ(ZaVEFileDownLoad(db, 31, QStringLiteral("killed.pho"), back), ZAVE_NOT_ON_SERVER);
    ZaVEClose(db, ZAVE_CLOSE_ROLLBACK);
}

TEST_F(ZaVE, ChangesOfAnotherProcessShowOnlyAfterItsCommit)
{
    writeFile(local(QStringLiteral("CheckNG.csv")), "theirs");
    LockHolderProcess other;
    ASSERT_TRUE(other.start(m_path, 31));
    ASSERT_EQ(other.run(QStringLiteral("open")), ZAVE_OK);
    ASSERT_EQ(other.run(QStringLiteral("upload CheckNG.csv ") + local(QStringLiteral("CheckNG.csv"))), ZAVE_OK);
    int r = 0;
    download(QStringLiteral("CheckNG.csv"), &r);
    EXPECT_EQ(r, ZAVE_NOT_ON_SERVER);
    ASSERT_EQ(other.run(QStringLiteral("close 1")), ZAVE_OK);
    EXPECT_EQ(download(QStringLiteral("CheckNG.csv")), QByteArray("theirs"));
}

TEST_F(ZaVE, DataEntriesAreEnumeratedInNumberOrderForTheProgram)
{
    {
        ZaVEServer s;
        ASSERT_EQ(s.open(TestEnv::serverFolder()), ZaVEServer::OpenResult::Ok);
        const auto book = s.bookByName(QString::fromUtf8("工事A"));
        ASSERT_TRUE(book.has_value());
        const char* rows[][3] = {
            {"Vidavu.exe", "工区1", "Velmora.pex"},      {"Other.exe", "他社", "Velmora.pex"},
            {"Vidavu.exe", "データ貼付先", "Velmora.pex"}, {"Vidavu.exe", "XML工区", "Quistal.pxm"},
        };
        for (const auto& row : rows) {
            ZaVEDataEntry e;
            e.programFile = QString::fromUtf8(row[0]);
            e.name = QString::fromUtf8(row[1]);
            e.kind = QString::fromUtf8(row[2]);
            ASSERT_TRUE(s.addDataEntry(book->id, e).has_value());
        }
    }
    const QString book = QString::fromUtf8("工事A");
    ZaVEEntryRecord rec;
    rec.setProgramFile(QStringLiteral("Vidavu.exe"));
    QStringList seen;
    QList<qint32> numbers;
    for (int pass = 0; pass < 2; ++pass) {  // the second pass reuses the record unzeroed
        for (int r = ZaVEGetFirstEntry(book, rec); r == ZAVE_OK; r = ZaVEGetNextEntry(book, rec)) {
            seen << rec.nameText() + QLatin1Char('|') + rec.kindText();
            numbers << rec.number;
        }
    }
    const QStringList expected = {QString::fromUtf8("工区1|Velmora.pex"), QString::fromUtf8("データ貼付先|Velmora.pex"),
                                  QString::fromUtf8("XML工区|Quistal.pxm")};
    EXPECT_EQ(seen, expected + expected);
    EXPECT_EQ(numbers, (QList<qint32>{1, 3, 4, 1, 3, 4}));
    EXPECT_EQ(ZaVEGetFirstEntry(QStringLiteral("NoBook"), rec), ZAVE_UNKNOWN_DATABASE);

    QString folder;
    ASSERT_EQ(ZaVEOpenEntryFolder(1, QString(), 4, folder), ZAVE_OK);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(ZaVEReleaseEntryFolder(1, QString(), 4), ZAVE_OK);
    EXPECT_EQ(ZaVEOpenEntryFolder(1, book, 4, folder), ZAVE_OK);
    EXPECT_NE(ZaVEOpenEntryFolder(1, QString(), 99, folder), ZAVE_OK);
    EXPECT_TRUE(folder.isEmpty());
    QDir(TestEnv::serverFolder() + QStringLiteral("/books/book1/entries/3")).removeRecursively();
    EXPECT_EQ(ZaVEOpenEntryFolder(1, QString(), 3, folder), ZAVE_FOLDER_MISSING);
}

TEST(ZaVELocalBook, IsIdempotentAndKeepsWhatTheProgramsWrote)
{
    const QString path = makeBook(QStringLiteral("Sample"));
    ASSERT_EQ(ZaVESetMenuRegPath(path), ZAVE_OK);
    ZaVESetRegData(QStringLiteral("AppLaunchParam"), QStringLiteral("/albums/A00"));
    ZaVEEnd();

    ZaVELocalBookRequest again;
    again.serverRoot = TestEnv::serverFolder();
    again.bookName = QStringLiteral("sample");  // the same book: names match without regard to case
    const ZaVELocalBookResult r = ZaVEMakeLocalBook(again);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.existed);
    EXPECT_EQ(r.launchPath, path);
    ASSERT_EQ(ZaVESetMenuRegPath(path), ZAVE_OK);
    QString v;
    ZaVEGetRegData(QStringLiteral("AppLaunchParam"), v);
    EXPECT_EQ(v, QStringLiteral("/albums/A00"));
    ZaVEEnd();

    // Bad names and a damaged server database: nothing written.
    for (const QString& bad : {QString(), QStringLiteral("a\\b"), QStringLiteral("a/b"), QStringLiteral(" x")}) {
        ZaVELocalBookRequest req;
        req.serverRoot = TestEnv::root() + QStringLiteral("/fresh");
        req.bookName = bad;
        EXPECT_FALSE(ZaVEMakeLocalBook(req).ok);
        EXPECT_FALSE(QFileInfo::exists(req.serverRoot));
    }
    const QString damaged = TestEnv::root() + QStringLiteral("/damaged");
    writeFile(damaged + QLatin1Char('/') + QLatin1String(kZaVEServerDbName), QByteArray(2048, 'z'));
    const auto before = FilesBelow(damaged);
    ZaVELocalBookRequest req;
    req.serverRoot = damaged;
    req.bookName = QStringLiteral("B");
    const ZaVELocalBookResult d = ZaVEMakeLocalBook(req);
    EXPECT_FALSE(d.ok);
    EXPECT_FALSE(d.error.isEmpty());
    EXPECT_EQ(FilesBelow(damaged), before);
}

TEST(ZaVELocalBook, ToolPrintsTheSameLaunchPathEveryRun)
{
    const QString server = TestEnv::root() + QStringLiteral("/toolserver");
    QStringList outputs;
    for (int run = 0; run < 2; ++run) {
        QProcess p;
        p.start(QStringLiteral(MAKEBOOK_TOOL), {QStringLiteral("--server"), server, QString::fromUtf8("橋梁工事")});
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        outputs << QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    EXPECT_EQ(outputs.at(0), QString::fromUtf8("HKEY_CURRENT_USER\\Software\\Duvudivi\\Menu\\橋梁工事\\Rovezeru"));
    EXPECT_EQ(outputs.at(1), outputs.at(0));

    qputenv("RZ_SERVER_ROOT", server.toUtf8());
    EXPECT_EQ(ZaVESetMenuRegPath(outputs.at(0)), ZAVE_OK);
    ZaVEEnd();
    qputenv("RZ_SERVER_ROOT", TestEnv::serverFolder().toUtf8());

    QProcess bad;
    bad.start(QStringLiteral(MAKEBOOK_TOOL), {QStringLiteral("--server"), server, QStringLiteral("a/b")});
    ASSERT_TRUE(bad.waitForFinished(20000));
    EXPECT_NE(bad.exitCode(), 0);
    EXPECT_TRUE(bad.readAllStandardOutput().isEmpty());
}

// makebook killed at its first write of a new server database in a server folder of another
// group without the set-group bit: what the kill leaves (the database and its journal) bears the
// folder's group and the group's write right, so another user's next run rolls it back; the
// next run here does, and prints the book's launch path. The book's folders it makes are the
// group's to write as well.
TEST(ZaVELocalBook, AKilledToolLeavesTheServerDatabaseInTheFoldersGroup)
{
    const group* other = ::getgrnam("users");
    if (!other) other = ::getgrnam("nogroup");
    if (::geteuid() != 0 || !other || other->gr_gid == ::getegid()) GTEST_SKIP() << "needs root and a group other than its own";
    const gid_t shared = other->gr_gid;
    const QString server = TestEnv::root() + QStringLiteral("/othergroupserver");
    ASSERT_TRUE(QDir().mkpath(server));
    ASSERT_EQ(::chown(QFile::encodeName(server).constData(), uid_t(-1), shared), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(server).constData(), 0775), 0);
    const QString database = server + QStringLiteral("/ZaVEServer.sqlite");
    QProcess killed;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RZ_KILL_POINT"), QStringLiteral("writing:ZaVEServer.sqlite"));
    killed.setProcessEnvironment(env);
    killed.start(QStringLiteral(MAKEBOOK_TOOL), {QStringLiteral("--server"), server, QStringLiteral("B")});
    ASSERT_TRUE(killed.waitForFinished(20000));
    ASSERT_EQ(killed.exitStatus(), QProcess::CrashExit) << killed.readAllStandardError().toStdString();
    for (const QString& left : {database, database + QStringLiteral("-journal")}) {
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(left).constData(), &st), 0) << left.toStdString();
        EXPECT_EQ(st.st_gid, shared) << left.toStdString();
        EXPECT_EQ(st.st_mode & 0660, 0660u) << left.toStdString();
    }
    QProcess again;
    again.start(QStringLiteral(MAKEBOOK_TOOL), {QStringLiteral("--server"), server, QStringLiteral("B")});
    ASSERT_TRUE(again.waitForFinished(20000));
    EXPECT_EQ(again.exitCode(), 0) << again.readAllStandardError().toStdString();
    EXPECT_TRUE(QString::fromUtf8(again.readAllStandardOutput()).trimmed().endsWith(QStringLiteral("\\B\\Rovezeru")));
    QDirIterator folders(server, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    int seen = 0;
    while (folders.hasNext()) {
        const QString folder = folders.next();
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
        EXPECT_EQ(st.st_gid, shared) << folder.toStdString();
        EXPECT_EQ(st.st_mode & 0775, 0775u) << folder.toStdString();
        ++seen;
    }
    EXPECT_GE(seen, 4);
}

// The layout program's run: it brings the server's copies in without the lock, and at its end
// sends its copies back; without the lock its changes are rolled back and the server keeps its
// copies.
TEST_F(ZaVE, LayoutProgramRunKeepsTheServerCopyUnlessItHeldTheLock)
{
    // The server still holds the layout file under its old name and one fixed picture.
    writeFile(local(QStringLiteral("old/Layout.PHO")), "layout v1");
    writeFile(local(QStringLiteral("old/STPIC/old.bmp")), "old picture");
    ZaVEOpen(kDb);
    ZaVETblOpen(kDb, 31);
    ZaVETblOpen(kDb, 32);
    ASSERT_EQ(ZaVEFileUpLoad(kDb, 31, QStringLiteral("Layout.PHO"), local(QStringLiteral("old/Layout.PHO"))), ZAVE_OK);
    ASSERT_EQ(ZaVEFolderUpLoad(kDb, 32, local(QStringLiteral("old/STPIC"))), ZAVE_OK);
    ASSERT_EQ(ZaVEClose(kDb, ZAVE_CLOSE_COMMIT), ZAVE_OK);

    // Start: fetch the old name, move it to the new one on the server, commit, fetch the folder,
    // close with roll back.
    const QString user = local(QStringLiteral("User"));
    QDir().mkpath(user);
    ZaVEOpen(kDb);
    ZaVETblOpen(kDb, 31);
    ZaVETblOpen(kDb, 32);
    ASSERT_EQ(ZaVEFileDownLoad(kDb, 31, QStringLiteral("Layout.PHO"), user + QStringLiteral("/Layout.PHO")), ZAVE_OK);
    EXPECT_EQ(ZaVEFileDownLoad(kDb, 31, QStringLiteral("Layout2.pho"), user + QStringLiteral("/Layout2.pho")), ZAVE_NOT_ON_SERVER);
    ASSERT_TRUE(QFile::rename(user + QStringLiteral("/Layout.PHO"), user + QStringLiteral("/Layout2.pho")));
    ZaVEDeleteTblData(kDb, 31);
    ASSERT_EQ(ZaVEFileUpLoad(kDb, 31, QStringLiteral("Layout2.pho"), user + QStringLiteral("/Layout2.pho")), ZAVE_OK);
    ASSERT_EQ(ZaVECommit(kDb), ZAVE_OK);
    ASSERT_EQ(ZaVEFolderDownLoad(kDb, 32, user + QStringLiteral("/STPIC")), ZAVE_OK);
    ZaVETblClose(kDb, 31);
    ZaVETblClose(kDb, 32);
    ASSERT_EQ(ZaVEClose(kDb, ZAVE_CLOSE_ROLLBACK), ZAVE_OK);
    int r = 0;
    download(QStringLiteral("Layout.PHO"), &r);
    EXPECT_EQ(r, ZAVE_NOT_ON_SERVER);
    EXPECT_EQ(download(QStringLiteral("Layout2.pho")), QByteArray("layout v1"));
    EXPECT_EQ(readAll(user + QStringLiteral("/STPIC/old.bmp")), QByteArray("old picture"));

    // The user saved a layout and a new picture.
    writeFile(user + QStringLiteral("/Layout2.pho"), "layout v2");
    QFile::remove(user + QStringLiteral("/STPIC/old.bmp"));
    writeFile(user + QStringLiteral("/STPIC/new.bmp"), "new picture");
    auto endOfRun = [&](bool lockHeld) {
        ZaVEOpen(kDb);
        ZaVETblOpen(kDb, 31);
        ZaVETblOpen(kDb, 32);
        ZaVEFileUpLoad(kDb, 31, QStringLiteral("Layout2.pho"), user + QStringLiteral("/Layout2.pho"));
        ZaVEDeleteTblData(kDb, 32);
        ZaVEFolderUpLoad(kDb, 32, user + QStringLiteral("/STPIC"));
        const int released = ZaVETableLock(kDb, 31, ZAVE_LOCK_RELEASE);
        ZaVETblClose(kDb, 31);
        ZaVETblClose(kDb, 32);
        EXPECT_EQ(ZaVEClose(kDb, lockHeld ? ZAVE_CLOSE_COMMIT : ZAVE_CLOSE_ROLLBACK), ZAVE_OK);
        return released;
    };
    auto serverFolderFiles = [&]() {
        const QString copy = local(QStringLiteral("check/STPIC"));
        QDir(copy).removeRecursively();
        ZaVEOpen(kDb);
        ZaVETblOpen(kDb, 32);
        ZaVEFolderDownLoad(kDb, 32, copy);
        ZaVEClose(kDb, ZAVE_CLOSE_ROLLBACK);
        return QDir(copy).entryList(QDir::Files);
    };

    // Another user holds the lock: this run's changes are dropped and the lock stays theirs.
    LockHolderProcess other;
    ASSERT_TRUE(other.start(m_path, 31));
    ASSERT_EQ(other.takeLock(), ZAVE_OK);
    EXPECT_EQ(lock(ZAVE_LOCK_TAKE), ZAVE_LOCKED);
    EXPECT_EQ(endOfRun(false), ZAVE_NOT_LOCK_HOLDER);
    EXPECT_EQ(download(QStringLiteral("Layout2.pho")), QByteArray("layout v1"));
    EXPECT_EQ(serverFolderFiles(), QStringList{QStringLiteral("old.bmp")});
    EXPECT_EQ(lock(ZAVE_LOCK_TAKE), ZAVE_LOCKED);

    // Once the lock is this program's, the end of the run replaces the server's copies.
    ASSERT_EQ(other.releaseLock(), ZAVE_OK);
    ASSERT_EQ(lock(ZAVE_LOCK_TAKE), ZAVE_OK);
    EXPECT_EQ(endOfRun(true), ZAVE_OK);
    EXPECT_EQ(download(QStringLiteral("Layout2.pho")), QByteArray("layout v2"));
    EXPECT_EQ(serverFolderFiles(), QStringList{QStringLiteral("new.bmp")});
    EXPECT_EQ(other.takeLock(), ZAVE_OK);  // released at the end of the run
}

// A holder whose lock was taken over (its lease ran out while its computer slept) cannot commit
// into the table any more: its upload is refused and the new holder's work stays.
TEST_F(ZaVE, ACommitAfterTheLockWasTakenOverIsRefused)
{
    ASSERT_EQ(lock(ZAVE_LOCK_TAKE), ZAVE_OK);
    ASSERT_EQ(upload(QStringLiteral("Layout2.pho"), "first", ZAVE_CLOSE_COMMIT), ZAVE_OK);

    writeFile(local(QStringLiteral("Layout2.pho")), "late");
    ASSERT_EQ(ZaVEOpen(kDb), ZAVE_OK);
    ZaVETblOpen(kDb, 31);
    ASSERT_EQ(ZaVEFileUpLoad(kDb, 31, QStringLiteral("Layout2.pho"), local(QStringLiteral("Layout2.pho"))), ZAVE_OK);
    {
        ZaVEServer s;
        ASSERT_EQ(s.open(TestEnv::serverFolder()), ZaVEServer::OpenResult::Ok);
        ASSERT_EQ(s.releaseLock(1, 31, QString(), ZaVELockHolder::thisProcess()), ZaVEServer::LockResult::Released);
        ASSERT_EQ(s.takeLock(1, 31, QString(), {QStringLiteral("someone"), QStringLiteral("elsewhere.example"), 1}),
                  ZaVEServer::LockResult::Taken);
    }
    EXPECT_EQ(ZaVEClose(kDb, ZAVE_CLOSE_COMMIT), ZAVE_LOCKED);
    EXPECT_EQ(download(QStringLiteral("Layout2.pho")), QByteArray("first"));
    EXPECT_EQ(lock(ZAVE_LOCK_RELEASE), ZAVE_NOT_LOCK_HOLDER);
}

// A holder on another computer keeps its lock while it renews the lease; once it stopped renewing
// for longer than the lease (by the server folder's clock), the lock is taken over.
TEST_F(ZaVE, ALockIsKeptWhileItsLeaseIsRenewedAndTakenOverOnceItIsNot)
{
    auto leaseRanOut = [] {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((TestEnv::serverFolder() + QStringLiteral("/ZaVEServer.sqlite")).toUtf8().constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "UPDATE common_locks SET renewed = '2000-01-01T00:00:00.000Z'", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    };
    struct Restore {
        ~Restore() { zave::testing::setIdentity({}, {}); }
    } restore;
    // This process as a program of another computer.
    zave::testing::setIdentity(QStringLiteral("suzuki"), QStringLiteral("pc-b"));
    ASSERT_EQ(lock(ZAVE_LOCK_TAKE), ZAVE_OK);
    ASSERT_NO_FATAL_FAILURE(leaseRanOut());
    EXPECT_EQ(ZaVERenewLocks(), ZAVE_OK);
    zave::testing::setIdentity({}, {});

    ZaVEServer s;
    ASSERT_EQ(s.open(TestEnv::serverFolder()), ZaVEServer::OpenResult::Ok);
    const ZaVELockHolder other{QStringLiteral("tanaka"), QStringLiteral("pc-c"), 1};
    EXPECT_EQ(s.takeLock(1, 31, QString(), other), ZaVEServer::LockResult::HeldByOther) << "renewed: still held";
    ASSERT_NO_FATAL_FAILURE(leaseRanOut());
    EXPECT_EQ(s.takeLock(1, 31, QString(), other), ZaVEServer::LockResult::TakenOver);
}

// The server clock's probe has a name anyone can foresee in a folder everyone writes: what another
// user put there is never waited on, written through or removed.
TEST(ZaVEServerClock, WhatStandsAtTheProbesNameIsNeitherWaitedOnNorWrittenThrough)
{
    struct Restore {
        ~Restore() { zave::testing::setIdentity({}, {}); }
    } restore;
    zave::testing::setIdentity(QStringLiteral("sato"), QStringLiteral("pc-probe"));
    enum class At { Nothing, Pipe, LinkOut };
    for (const At at : {At::Nothing, At::Pipe, At::LinkOut}) {
        SCOPED_TRACE(int(at));
        QTemporaryDir server, outside;
        const QString probe = server.path() + QStringLiteral("/.now~pc_probe~") + QString::number(getpid());
        const QString victim = outside.path() + QStringLiteral("/kept.txt");
        writeFile(victim, "kept");
        if (at == At::Pipe) ASSERT_EQ(mkfifo(QFile::encodeName(probe).constData(), 0600), 0);
        if (at == At::LinkOut) ASSERT_TRUE(QFile::link(victim, probe));
        const auto now = ZaVEServerNow(server.path());
        EXPECT_EQ(now.has_value(), at == At::Nothing);
        if (now) EXPECT_LT(std::abs(now->secsTo(QDateTime::currentDateTimeUtc())), 60);
        EXPECT_EQ(readAll(victim), "kept");
        EXPECT_EQ(QFileInfo(probe).exists() || QFileInfo(probe).isSymLink(), at != At::Nothing);
    }
}
