// A group of users sharing a work and its server folder, one of them still on the previous build:
// that colleague's makebook or 保存 killed while it writes the server database leaves the engine's
// journal as the previous build made it (the engine's own layer: the maker's own group, the
// database's mode). The next user's start of this build takes the journal over and opens the
// work, in each kind of share.
#include "database.h"
#include "workfilesfixture.h"

#include "enginecheck.h"
#include "groupusers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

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

INSTANTIATE_TEST_SUITE_P(Shares, PreviousBuildServerJournal,
                         ::testing::Values(ShareKind{"umask022", 022, false, false}, ShareKind{"umask002", 002, false, false},
                                           ShareKind{"setGroupBit", 022, true, false}, ShareKind{"acl", 022, false, true}),
                         [](const ::testing::TestParamInfo<ShareKind>& info) { return std::string(info.param.name); });

}  // namespace
