// A group of users sharing a work and its server folder, one of them still on the previous build:
// that colleague's makebook or 保存 killed while it writes the server database leaves the engine's
// journal as the previous build made it (the engine's own layer: the maker's own group, the
// database's mode). The next user's start of this build takes the journal over and opens the
// work, in each kind of share; a journal the next user may not even read (the server database's
// or a work file's) is named with its maker, and the work opens once that colleague starts.
#include "database.h"
#include "workfilesfixture.h"

#include "enginecheck.h"
#include "groupusers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <sys/stat.h>

using namespace road;
using namespace groupusers;

namespace {

struct ShareKind {
    const char* name;
    mode_t umask;
    bool setGroupBit;
    bool acl;
};

class PreviousBuildServerJournal : public WorkFilesFixture, public ::testing::WithParamInterface<ShareKind> {
protected:
    // The work shut, the server folder (the work's folders lie in it) the group's as the kind
    // shares it, the first user its owner; the users' settings and runtime folders their own.
    void shareTheServer(const ShareKind& kind)
    {
        rows = photoRows();
        ASSERT_GT(rows, 0);
        ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
        for (const QString& up : {TestEnv::root(), TestEnv::programFolder()})
            ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a+rX"), up}), 0);
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("1777"), TestEnv::root()}), 0);
        for (const QString& own : {TestEnv::settingsRoot(), TestEnv::root() + QStringLiteral("/run")}) {
            QDir().mkpath(own);
            ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a+rwX"), own}), 0);
        }
        server = TestEnv::serverFolder();
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("%1:%2").arg(QLatin1String(kUsers[0]), QLatin1String(kGroup)), server}), 0);
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("g+rwX"), server}), 0);
        ASSERT_EQ(userCommand(QStringLiteral("find %1 -type d -exec chmod g%2s {} +").arg(inQuotes(server), kind.setGroupBit ? QStringLiteral("+") : QStringLiteral("-"))),
                  QString());
        if (kind.acl) {
            QString out;
            const QString entry = QStringLiteral("g:%1:rwX").arg(QLatin1String(kGroup));
            if (ExitCodeOf(QStringLiteral("setfacl"), {QStringLiteral("-R"), QStringLiteral("-m"), entry, server}, &out) != 0 ||
                ExitCodeOf(QStringLiteral("setfacl"), {QStringLiteral("-R"), QStringLiteral("-d"), QStringLiteral("-m"), entry, server}, &out) != 0)
                GTEST_SKIP() << "no ACL here: " << out.toStdString();
        }
    }
    // The colleague's previous build killed inside its write of the server database, the engine
    // having spilled pages of it: the engine's own layer (the one the previous build's server
    // connection used) makes the journal, run as the colleague with the kind's umask.
    void killedWhileWritingTheServer(const ShareKind& kind)
    {
        const QString script = QStringLiteral(
            "PRAGMA cache_size=1;\n"
            "BEGIN;\n"
            "INSERT INTO books(name, db_name, size_mb, folder) VALUES('Killed', 'Killed', 1, 'books/killed');\n"
            "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 300)\n"
            "  INSERT INTO launcher_values(entry_id, name, value) SELECT 1, 'Killed' || i, hex(randomblob(600)) FROM c;\n"
            ".system kill -9 $PPID\n");
        QFile file(TestEnv::root() + QStringLiteral("/killed-write.sql"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script.toUtf8());
        file.close();
        ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QString out;
        runAsUser(kUsers[0], QString::number(kind.umask, 8).rightJustified(3, u'0'), QStringLiteral("sh"),
                  {QStringLiteral("-c"), QStringLiteral("sqlite3 \"$0\" < \"$1\""), database(), file.fileName()}, &out);
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(journal()).constData(), &st), 0) << out.toStdString();
        ASSERT_GT(st.st_size, 0);
        ASSERT_EQ(st.st_uid, ::getpwnam(kUsers[0])->pw_uid);
        // The engine gives a journal its database's mode, whatever the maker's umask.
        struct stat db {};
        ASSERT_EQ(::lstat(QFile::encodeName(database()).constData(), &db), 0);
        ASSERT_EQ(st.st_mode & 0777, db.st_mode & 0777);
        // Where the folder gives no group of its own, the maker's own group: none of the others
        // may write it.
        if (!kind.setGroupBit) ASSERT_EQ(st.st_gid, ::getpwnam(kUsers[0])->pw_gid);
    }
    QString database() const { return server + QStringLiteral("/ZaVEServer.sqlite"); }
    QString journal() const { return database() + QStringLiteral("-journal"); }
    QString server;
    int rows = 0;
};

// The other user's start, as the launcher starts it: the work opens with every photo, the
// journal is played back (the killed write gone, the server database whole), and what stands in
// the server folder is the group's to write.
TEST_P(PreviousBuildServerJournal, IsTakenOverByTheNextUsersStart)
{
    if (const QString why = makeGroupUsers(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    const ShareKind kind = GetParam();
    ASSERT_NO_FATAL_FAILURE(shareTheServer(kind));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(killedWhileWritingTheServer(kind));
    {
        ActingAs as(kUsers[1], kind.umask);
        ASSERT_TRUE(as.ok());
        EXPECT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
        EXPECT_TRUE(messages.filter(QStringLiteral("サーバーとの接続に失敗しました")).isEmpty()) << messages.join(u'|').toStdString();
        if (app && doc() && !doc()->GetAlbumFolder().isEmpty()) EXPECT_EQ(photoRows(), rows);
        if (app) ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    }
    EXPECT_FALSE(QFileInfo::exists(journal()));
    EXPECT_EQ(IntegrityByTheEngine(database()), QStringLiteral("ok"));
    sqlite3* h = nullptr;
    sqlite3_stmt* st = nullptr;
    int killed = -1;
    if (sqlite3_open_v2(QFile::encodeName(database()).constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(h, "SELECT (SELECT COUNT(*) FROM books WHERE name = 'Killed') + (SELECT COUNT(*) FROM launcher_values WHERE name LIKE 'Killed%')",
                           -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        killed = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(h);
    EXPECT_EQ(killed, 0);
    // Nothing in the server folder's top the group may not write.
    const gid_t shared = groupIdOf(kGroup);
    for (const QString& name : QDir(server).entryList(QDir::Files | QDir::Hidden)) {
        struct stat fs {};
        ASSERT_EQ(::lstat(QFile::encodeName(server + u'/' + name).constData(), &fs), 0);
        EXPECT_TRUE(fs.st_gid == shared && (fs.st_mode & S_IWGRP)) << name.toStdString() << ' ' << std::oct << (fs.st_mode & 07777) << ' ' << std::dec << fs.st_gid;
    }
}

// The built main program started as the launcher starts it, as user: its messages and lines.
// A program of the build as the users run it: the build tree may lie where only its owner reaches
// (a clone in mktemp -d). Copied once a test.
QString forTheUsers(const QString& program)
{
    const QString folder = TestEnv::root() + QStringLiteral("/bin");
    const QString copy = QDir(folder).filePath(QFileInfo(program).fileName());
    return QFileInfo::exists(copy) ? copy : TestEnv::copyForOtherUsers(program, folder);
}

QString startedAs(const char* user, mode_t umask, const QString& launchPath, int* code)
{
    QString out;
    *code = runAsUser(user, QString::number(umask, 8).rightJustified(3, u'0'), QStringLiteral("env"),
                      {QStringLiteral("RZ_QUIT_AFTER_START=1"), QStringLiteral("QT_QPA_PLATFORM=offscreen"),
                       QStringLiteral("RZ_PROGRAM_DIR=") + TestEnv::programFolder(), QStringLiteral("RZ_RUNTIME_DIR=") + TestEnv::root() + QStringLiteral("/run"),
                       forTheUsers(QStringLiteral(RZ_MAIN_PROGRAM)), launchPath},
                      &out);
    return out;
}

// A server database the group may use but the others not (0660): the colleague's killed write
// leaves its journal 0660 in the colleague's own group, which the next user may not even read,
// so nobody else can take it over. The next user's start and makebook say so, naming the
// colleague, and never that the work is not there; once the colleague starts, the journal is
// played back and the next user's start opens the work whole.
// Only the shares where the journal lands in its maker's own group without the group's rights.
class UnreadServerJournal : public PreviousBuildServerJournal {};

TEST_P(UnreadServerJournal, IsNamedAndTheWorkOpensOnceItsMakerStarts)
{
    if (const QString why = makeGroupUsers(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    const ShareKind kind = GetParam();
    ASSERT_NO_FATAL_FAILURE(shareTheServer(kind));
    ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("0660"), database()}), 0);
    ASSERT_NO_FATAL_FAILURE(killedWhileWritingTheServer(kind));
    const QString umask = QString::number(kind.umask, 8).rightJustified(3, u'0');
    const QByteArray before = [&] {
        QFile f(database());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const QStringList trueWords{QStringLiteral("「ZaVEServer.sqlite」を開けません"), QStringLiteral("「%1」の保存が途中で強制終了され").arg(QLatin1String(kUsers[0])),
                                QStringLiteral("「%1」がこの工事を一度開くと").arg(QLatin1String(kUsers[0])), QStringLiteral("データは失われていません。")};
    auto saysTheTruth = [&](const QString& out) {
        for (const QString& w : trueWords) EXPECT_TRUE(out.contains(w)) << w.toStdString() << "\n" << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("工事が見つかりません"))) << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("壊れ"))) << out.toStdString();
    };
    {
        int code = 0;
        const QString out = startedAs(kUsers[1], kind.umask, launchPath, &code);
        EXPECT_NE(code, 0) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("message: サーバーとの接続に失敗しました。"))) << out.toStdString();
        saysTheTruth(out);
    }
    {
        QString out;
        const QString makebook = forTheUsers(QFileInfo(QStringLiteral(IMPORTFOLDER_EXE)).absolutePath() + QStringLiteral("/makebook"));
        EXPECT_NE(runAsUser(kUsers[1], umask, makebook, {QStringLiteral("--server"), server, QStringLiteral("Other")}, &out), 0) << out.toStdString();
        saysTheTruth(out);
    }
    // Nothing was touched meanwhile: the journal stands as the kill left it, the file unchanged.
    struct stat js {};
    ASSERT_EQ(::lstat(QFile::encodeName(journal()).constData(), &js), 0);
    EXPECT_EQ(js.st_uid, ::getpwnam(kUsers[0])->pw_uid);
    QFile now(database());
    ASSERT_TRUE(now.open(QIODevice::ReadOnly));
    EXPECT_EQ(now.readAll(), before);
    now.close();
    // The colleague's start plays the journal back; then the next user's opens the work.
    {
        int code = -1;
        const QString out = startedAs(kUsers[0], kind.umask, launchPath, &code);
        EXPECT_EQ(code, 0) << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("message:"))) << out.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(journal()));
    {
        int code = -1;
        const QString out = startedAs(kUsers[1], kind.umask, launchPath, &code);
        EXPECT_EQ(code, 0) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("Rovezeru: album "))) << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("message:"))) << out.toStdString();
    }
    EXPECT_EQ(IntegrityByTheEngine(database()), QStringLiteral("ok"));
    {
        ActingAs as(kUsers[1], kind.umask);
        ASSERT_TRUE(as.ok());
        EXPECT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
        if (app && doc() && !doc()->GetAlbumFolder().isEmpty()) EXPECT_EQ(photoRows(), rows);
        if (app) ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    }
}

INSTANTIATE_TEST_SUITE_P(Shares, PreviousBuildServerJournal,
                         ::testing::Values(ShareKind{"umask022", 022, false, false}, ShareKind{"umask002", 002, false, false},
                                           ShareKind{"setGroupBit", 022, true, false}, ShareKind{"acl", 022, false, true}),
                         [](const ::testing::TestParamInfo<ShareKind>& info) { return std::string(info.param.name); });

// The same journal while its writer still runs (holding the file's lock) is no killed save's:
// it is named only once the writer is gone.
TEST_P(UnreadServerJournal, OfAWriterStillAtWorkIsNoKilledSave)
{
    if (const QString why = makeGroupUsers(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    const ShareKind kind = GetParam();
    ASSERT_NO_FATAL_FAILURE(shareTheServer(kind));
    ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("0660"), database()}), 0);
    const QString pids = TestEnv::root() + QStringLiteral("/writer.pids");
    QFile script(TestEnv::root() + QStringLiteral("/held-write.sql"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("PRAGMA cache_size=1;\nBEGIN;\n"
                                "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 300)\n"
                                "  INSERT INTO launcher_values(entry_id, name, value) SELECT 1, 'Held' || i, hex(randomblob(600)) FROM c;\n"
                                ".system echo $PPID $$ > %1; exec sleep 120\n")
                     .arg(pids)
                     .toUtf8());
    script.close();
    ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QDir().mkpath(TestEnv::root());
    ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("1777"), TestEnv::root()}), 0);
    QProcess writer;
    writer.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=%1").arg(QLatin1String(kUsers[0])), QStringLiteral("--regid=%1").arg(QLatin1String(kUsers[0])),
                                             QStringLiteral("--init-groups"), QStringLiteral("sh"), QStringLiteral("-c"),
                                             QStringLiteral("umask %1; sqlite3 \"$0\" < \"$1\"").arg(QString::number(kind.umask, 8)), database(), script.fileName()});
    ASSERT_TRUE(writer.waitForStarted());
    QStringList ids;
    for (int i = 0; i < 600 && ids.size() < 2; ++i) {
        QFile f(pids);
        if (f.open(QIODevice::ReadOnly)) ids = QString::fromLatin1(f.readAll()).split(u' ', Qt::SkipEmptyParts);
        if (ids.size() < 2) QThread::msleep(50);
    }
    ASSERT_EQ(ids.size(), 2);
    QString whileAtWork, onceGone;
    {
        ActingAs as(kUsers[1], kind.umask);
        ASSERT_TRUE(as.ok());
        whileAtWork = db::makerOfAJournalNotToBeRead(database());
    }
    for (const QString& id : ids) ::kill(pid_t(id.trimmed().toInt()), SIGKILL);
    writer.waitForFinished();
    {
        ActingAs as(kUsers[1], kind.umask);
        ASSERT_TRUE(as.ok());
        onceGone = db::makerOfAJournalNotToBeRead(database());
    }
    EXPECT_EQ(whileAtWork, QString());
    EXPECT_EQ(onceGone, QString::fromLatin1(kUsers[0]));
}

// A work file the group may use but the others not (0660): a colleague's write into it killed
// after the engine spilled pages into the file leaves its journal 0660 in the colleague's own
// group, which the next user may not read. The file then holds half a save that only the journal
// undoes: the next user's start and importfolder leave the journal and the file as they are,
// name the colleague and never offer the backup (it would drop what the journal keeps); once the
// colleague starts, the journal is played back and the next user's start opens the work whole.
TEST_P(UnreadServerJournal, OfAWorkFileKeepsTheFileShutUntilItsMakerStarts)
{
    if (const QString why = makeGroupUsers(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    const ShareKind kind = GetParam();
    const QString work = folder();
    ASSERT_NO_FATAL_FAILURE(shareTheServer(kind));
    ASSERT_TRUE(work.startsWith(server + u'/')) << work.toStdString();
    const QString photos = work + QStringLiteral("Photo.mdb");
    const QString photosJournal = photos + QStringLiteral("-journal");
    ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("0660"), photos}), 0);
    const QString umask = QString::number(kind.umask, 8).rightJustified(3, u'0');
    {
        QFile file(TestEnv::root() + QStringLiteral("/killed-work-write.sql"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("PRAGMA cache_size=1;\nBEGIN;\nCREATE TABLE killed_rows(v);\n"
                   "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 300)\n"
                   "  INSERT INTO killed_rows SELECT hex(randomblob(600)) FROM c;\n"
                   "UPDATE TBL_PHOTO_MAIN SET PhotoID = PhotoID + 100000;\n"
                   ".system kill -9 $PPID\n");
        file.close();
        ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QString out;
        runAsUser(kUsers[0], umask, QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("sqlite3 \"$0\" < \"$1\""), photos, file.fileName()}, &out);
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(photosJournal).constData(), &st), 0) << out.toStdString();
        ASSERT_GT(st.st_size, 0);
        ASSERT_EQ(st.st_mode & 0777, 0660u);
        ASSERT_EQ(st.st_gid, ::getpwnam(kUsers[0])->pw_gid);
    }
    auto bytesOf = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray fileBefore = bytesOf(photos);
    const QByteArray journalBefore = bytesOf(photosJournal);
    ASSERT_FALSE(journalBefore.isEmpty());
    // The work's databases and whatever stands beside them (nothing set aside, nothing put back).
    auto databaseEntries = [&] { return QDir(work).entryList({QStringLiteral("*.mdb*")}, QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name); };
    const QStringList entriesBefore = databaseEntries();
    const QStringList trueWords{QStringLiteral("「Photo.mdb」を開けません"), QStringLiteral("「%1」の保存が途中で強制終了され").arg(QLatin1String(kUsers[0])),
                                QStringLiteral("「Photo.mdb-journal」"), QStringLiteral("「%1」がこの工事を一度開くと").arg(QLatin1String(kUsers[0])),
                                QStringLiteral("データは失われていません。")};
    auto saysTheTruth = [&](const QString& out) {
        for (const QString& w : trueWords) EXPECT_TRUE(out.contains(w)) << w.toStdString() << "\n" << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("バックアップ"))) << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("壊れ"))) << out.toStdString();
    };
    auto untouched = [&](const char* after) {
        EXPECT_EQ(bytesOf(photos), fileBefore) << after;
        EXPECT_EQ(bytesOf(photosJournal), journalBefore) << after;
        EXPECT_EQ(databaseEntries(), entriesBefore) << after;
    };
    {
        int code = 0;
        const QString out = startedAs(kUsers[1], kind.umask, launchPath, &code);
        EXPECT_NE(code, 0) << out.toStdString();
        saysTheTruth(out);
        untouched("the start");
    }
    {
        const QString camera = TestEnv::makeFolder(QStringLiteral("unreadjournalcamera"));
        const QImage picture = cameraPicture(QSize(320, 240));
        for (int i = 0; i < 2; ++i) ASSERT_TRUE(picture.save(camera + QStringLiteral("U_%1.JPG").arg(i), "JPG"));
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a+rX"), camera}), 0);
        // importset judges the work before it reads the set.
        const QString set = TestEnv::makeFolder(QStringLiteral("unreadjournalset"));
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a+rX"), set}), 0);
        for (const auto& [tool, from] : {std::pair{QStringLiteral(IMPORTFOLDER_EXE), camera}, std::pair{QStringLiteral(IMPORTSET_EXE), set}}) {
            SCOPED_TRACE(QFileInfo(tool).fileName().toStdString());
            QString out;
            EXPECT_NE(runAsUser(kUsers[1], umask, forTheUsers(tool), {work, from}, &out), 0) << out.toStdString();
            saysTheTruth(out);
            EXPECT_TRUE(out.contains(QStringLiteral("Nothing was changed."))) << out.toStdString();
            untouched("the tool");
        }
    }
    {
        int code = -1;
        const QString out = startedAs(kUsers[0], kind.umask, launchPath, &code);
        EXPECT_EQ(code, 0) << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("message:"))) << out.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(photosJournal));
    {
        int code = -1;
        const QString out = startedAs(kUsers[1], kind.umask, launchPath, &code);
        EXPECT_EQ(code, 0) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("Rovezeru: album "))) << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("message:"))) << out.toStdString();
    }
    EXPECT_EQ(IntegrityByTheEngine(photos), QStringLiteral("ok"));
    {
        ActingAs as(kUsers[1], kind.umask);
        ASSERT_TRUE(as.ok());
        EXPECT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
        if (app && doc() && !doc()->GetAlbumFolder().isEmpty()) {
            EXPECT_EQ(photoRows(), rows);
            CDaoDatabase* d = GetPooledFolderDatabase(folder(), QStringLiteral("Photo.mdb"));
            ASSERT_TRUE(d);
            EXPECT_EQ(d->scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'killed_rows'")).toInt(), 0);
            EXPECT_EQ(d->scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN WHERE PhotoID >= 100000")).toInt(), 0);
        }
        if (app) ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    }
}

INSTANTIATE_TEST_SUITE_P(Shares, UnreadServerJournal,
                         ::testing::Values(ShareKind{"umask022", 022, false, false}, ShareKind{"umask002", 002, false, false}),
                         [](const ::testing::TestParamInfo<ShareKind>& info) { return std::string(info.param.name); });

}  // namespace
