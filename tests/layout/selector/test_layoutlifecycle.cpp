// Opening, closing, the server copies and the cross-user lock of the layout databases.
#include "layoutfixture.h"
#include "lockholderprocess.h"
#include "qstringprint.h"
#include "recordset.h"
#include "zaveserver.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <cstdio>
#include <cstring>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kDb = QString::fromLatin1(kZaVEUserCommonDb);
const QString kRefusal = QStringLiteral(
    "他のユーザーがレイアウト作成中のため、レイアウト作成機能を使用できません。\r"
    "レイアウトを作成する場合には、他のユーザがレイアウト作成を終了したことを\r"
    "ご確認の上、最新の状態に更新するために、一旦レイアウト選択画面を終了し、\r"
    "起動し直して下さい。");

int userLayoutCount(const QString& path)
{
    db::Database file;
    file.open(path, db::Database::ReadOnly);
    return file.scalar(QStringLiteral("SELECT COUNT(*) FROM [レイアウト] WHERE [レイアウトコード] >= 100")).toInt();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The names of the server's picture folder.
QStringList serverFolder()
{
    const QString to = TestEnv::root() + QStringLiteral("/serverfolder");
    QDir(to).removeRecursively();
    ZaVEOpen(kDb);
    ZaVETblOpen(kDb, ZAVE_TABLE_FOLDER);
    EXPECT_EQ(ZaVEFolderDownLoad(kDb, ZAVE_TABLE_FOLDER, to), ZAVE_OK);
    ZaVEClose(kDb, ZAVE_CLOSE_ROLLBACK);
    return QDir(to).entryList(QDir::Files, QDir::Name);
}

// One change of the server's picture folder, committed, as another computer makes it.
void store(const std::function<int()>& put)
{
    ASSERT_EQ(ZaVEOpen(kDb), ZAVE_OK);
    ZaVETblOpen(kDb, ZAVE_TABLE_FOLDER);
    ASSERT_EQ(put(), ZAVE_OK);
    ASSERT_EQ(ZaVEClose(kDb, ZAVE_CLOSE_COMMIT), ZAVE_OK);
}
}  // namespace

TEST_F(LayoutRun, ASavedLayoutGoesToTheServerUnderTheLockAndTheLockIsReleased)
{
    {
        Layout l;
        ASSERT_TRUE(l.OpenLayoutDB()) << shownTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(shownTexts().isEmpty()) << "a server without a copy uses the shipped file silently";
        ASSERT_TRUE(l.SetLayoutDBLock());
        writeLayout(l, 100, QStringLiteral("保存"), 1);
        l.setSaveFlg(true);
        l.CloseLayoutDB();
    }
    const QByteArray stored = serverFile(QStringLiteral("Layout2.pho"));
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_EQ(stored, readFile(userFile()));
    EXPECT_EQ(userLayoutCount(userFile()), 1);

    LockHolderProcess other;
    ASSERT_TRUE(other.start(launchPath, ZAVE_TABLE_FILES));
    EXPECT_EQ(other.takeLock(), ZAVE_OK) << "the lock was released at the end";
    EXPECT_EQ(other.releaseLock(), ZAVE_OK);

    // The next start works on the server's copy, also when the local one is gone.
    QFile::remove(userFile());
    Layout again;
    ASSERT_TRUE(again.OpenLayoutDB());
    QStringList names;
    again.GetLayoutNM(names);
    EXPECT_TRUE(names.contains(QStringLiteral("保存")));
    again.CloseLayoutDB();
}

TEST_F(LayoutRun, ClosingWithoutSavingOrLockMakesNoServerChange)
{
    Layout l;
    ASSERT_TRUE(l.OpenLayoutDB());
    l.CloseLayoutDB();
    EXPECT_TRUE(serverFile(QStringLiteral("Layout2.pho")).isEmpty());
}

TEST_F(LayoutRun, AServerCopyUnderTheOldNameIsMovedToTheNewName)
{
    const QString oldCopy = TestEnv::root() + QStringLiteral("/old.pho");
    ASSERT_TRUE(QFile::copy(userFile(), oldCopy));
    {
        db::Database f;
        f.open(oldCopy);
        f.execute(QStringLiteral("INSERT INTO [レイアウト] ([レイアウトコード],[左右タイプ],[レイアウト名]) VALUES (120, 1, '旧名')"));
    }
    putOnServer(QStringLiteral("Layout.PHO"), oldCopy);
    Layout l;
    ASSERT_TRUE(l.OpenLayoutDB());
    l.CloseLayoutDB();
    EXPECT_EQ(userLayoutCount(userFile()), 1) << "the old file became the user library";
    EXPECT_FALSE(QFileInfo::exists(userFile(QStringLiteral("Layout.PHO"))));
    EXPECT_TRUE(serverFile(QStringLiteral("Layout.PHO")).isEmpty()) << "the server keeps only the new name";
    EXPECT_EQ(serverFile(QStringLiteral("Layout2.pho")), readFile(userFile()));
}

TEST_F(LayoutRun, NoDatabaseAnywhereIsReportedAndRefused)
{
    QFile::remove(userFile());
    QFile::remove(TestEnv::programFolder() + QStringLiteral("/User/STPIC"));
    Layout l;
    EXPECT_FALSE(l.OpenLayoutDB());
    const QStringList shown = shownTexts();
    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(shown.first(), QStringLiteral("レイアウトDBがサーバーDBに存在しません！"));
    EXPECT_TRUE(shown.last().startsWith(QStringLiteral("Layoutオープンエラー"))) << shown.last().toStdString();
    EXPECT_EQ(MessageBoxScript::shown().last().caption, QStringLiteral("Layout,Templateエラー"));
}

// A server copy that is no whole layout database (junk, cut short, pages overwritten, a sound file
// another program dropped a table of the local library from) never replaces the sound local file:
// the start says so naming the file (and the missing table), opens the local library, so does the
// next start. A copy read whole that holds no layout or header goes, the sound file back to the
// server once the lock is held; one whose entries could not be read (this computer never had it)
// may be another user's save: the lock is refused, saying so, and it stays.
TEST_F(LayoutRun, ADamagedServerCopyNeverReplacesTheLocalFile)
{
    const QByteArray sound = readFile(userFile());
    ASSERT_GT(sound.size(), 8 * 1024);
    struct Case {
        const char* what;
        QByteArray copy;
        QString reason;
        bool unread = false;
    };
    // The sound file with one table dropped by the sqlite3 shell, as another program would.
    const auto dropped = [&](const QString& table) {
        const QString path = TestEnv::root() + QStringLiteral("/dropped.pho");
        QFile::remove(path);
        writeFile(path, sound);
        EXPECT_EQ(QProcess::execute(QStringLiteral("sqlite3"), {path, QStringLiteral("DROP TABLE [%1];").arg(table)}), 0);
        return readFile(path);
    };
    QByteArray overwritten = sound;
    overwritten.replace(overwritten.size() / 2, overwritten.size() - overwritten.size() / 2,
                        QByteArray(overwritten.size() - overwritten.size() / 2, 'x'));
    const Case cases[] = {
        {"junk", QByteArray(4096, 'x'), {}, true},
        {"empty", QByteArray(), {}, true},
        {"cut short", sound.left(sound.size() / 2), {}, true},
        {"pages overwritten", overwritten, {}, true},
        {"fixed pictures dropped", dropped(QStringLiteral("固定画像")), QStringLiteral("テーブル「固定画像」がありません。")},
        {"headers dropped", dropped(QStringLiteral("ヘッダー")), QStringLiteral("テーブル「ヘッダー」がありません。")},
        {"header library dropped", dropped(QStringLiteral("ヘッダーライブラリ")), QStringLiteral("テーブル「ヘッダーライブラリ」がありません。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(userFile(), sound);
        const QString junk = TestEnv::root() + QStringLiteral("/junk.pho");
        writeFile(junk, c.copy);
        putOnServer(QStringLiteral("Layout2.pho"), junk);
        MessageBoxScript::clearShown();
        {
            Layout l;
            EXPECT_TRUE(l.OpenLayoutDB()) << shownTexts().join(QLatin1Char('|')).toStdString();
            l.CloseLayoutDB();
        }
        EXPECT_EQ(readFile(userFile()), sound);
        const QString told = shownTexts().join(QLatin1Char('|'));
        EXPECT_TRUE(told.contains(QStringLiteral("サーバーのレイアウトDB(Layout2.pho)が壊れているため、使用できません。"))) << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("オープンに失敗しました"))) << told.toStdString();
        EXPECT_TRUE(told.contains(c.reason)) << told.toStdString();
        EXPECT_EQ(told.contains(QStringLiteral("読み込めるようになるまで")), c.unread) << told.toStdString();

        Layout again;
        ASSERT_TRUE(again.OpenLayoutDB()) << "the next start opens the library too";
        EXPECT_EQ(readFile(userFile()), sound);
        MessageBoxScript::clearShown();
        if (c.unread) {
            EXPECT_FALSE(again.SetLayoutDBLock());
            const QString refused = shownTexts().join(QLatin1Char('|'));
            EXPECT_TRUE(refused.contains(QStringLiteral("他のユーザーが保存した内容があるかもしれない"))) << refused.toStdString();
            EXPECT_FALSE(refused.contains(QStringLiteral("他のユーザーがレイアウト作成中"))) << refused.toStdString();
            EXPECT_EQ(serverFile(QStringLiteral("Layout2.pho")), c.copy) << "the copy that could not be read stays";
        } else {
            ASSERT_TRUE(again.SetLayoutDBLock());
            EXPECT_EQ(serverFile(QStringLiteral("Layout2.pho")), readFile(userFile())) << "the sound file went back";
        }
        again.CloseLayoutDB();
    }
}

// A server copy whose stored file is a folder, a pipe, empty, cannot be read or is gone: the start
// says once that the server's copy cannot be used and goes on with the local library. Where the
// local library came from that very copy, it goes back over it once the lock is held; a copy this
// computer never read may be another user's save: the lock is refused, saying so, and it stays.
TEST_F(LayoutRun, AnUnusableServerCopyIsToldOnceAndOnlyItsOwnLibraryGoesBack)
{
    const QByteArray sound = readFile(userFile());
    const QString copy = TestEnv::root() + QStringLiteral("/copy.pho");
    struct Case {
        const char* what;
        std::function<void(const QString& stored)> spoil;
        bool skipAsRoot;
        const char* told;
    };
    const char* const damaged = "サーバーのレイアウトDB(Layout2.pho)が壊れているため、使用できません。";
    const Case cases[] = {
        {"a folder", [](const QString& stored) {
             QFile::remove(stored);
             QDir().mkpath(stored + QStringLiteral("/x"));
         }, false, damaged},
        {"a pipe", [](const QString& stored) {
             QFile::remove(stored);
             ASSERT_EQ(QProcess::execute(QStringLiteral("mkfifo"), {stored}), 0);
         }, false, damaged},
        {"empty", [](const QString& stored) { writeFile(stored, QByteArray()); }, false, damaged},
        {"gone", [](const QString& stored) { QFile::remove(stored); }, false, damaged},
        {"unreadable", [](const QString& stored) { QFile::setPermissions(stored, QFileDevice::WriteOwner); }, true,
         "サーバーのレイアウトDB(Layout2.pho)を読み込めないため、使用できません。"},
    };
    for (const Case& c : cases) {
        if (c.skipAsRoot && ::geteuid() == 0) continue;  // root reads any file
        for (const bool own : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (own ? " (read here)" : " (never read here)"));
            writeFile(userFile(), sound);
            writeFile(copy, sound);
            ASSERT_NO_FATAL_FAILURE(putOnServer(QStringLiteral("Layout2.pho"), copy));
            if (own) {
                Layout read;
                ASSERT_TRUE(read.OpenLayoutDB());
                read.CloseLayoutDB();
            }
            // The stored file, as the server's own folder holds it.
            ZaVEServer server;
            ASSERT_EQ(server.open(TestEnv::serverFolder()), ZaVEServer::OpenResult::Ok);
            const auto book = server.bookByName(QStringLiteral("Book"));
            ASSERT_TRUE(book);
            const auto blob = server.commonFileBlob(book->id, ZAVE_TABLE_FILES, QStringLiteral("Layout2.pho"));
            ASSERT_TRUE(blob);
            ASSERT_NO_FATAL_FAILURE(c.spoil(server.commonFolder(*book) + QLatin1Char('/') + *blob));
            server.close();

            MessageBoxScript::clearShown();
            Layout l;
            ASSERT_TRUE(l.OpenLayoutDB()) << shownTexts().join(QLatin1Char('|')).toStdString();
            QString told = QString::fromUtf8(c.told) + QStringLiteral("\r\nこのパソコンのレイアウトDB(Layout2.pho)をそのまま使います。");
            if (!own)
                told += QStringLiteral("\r\nサーバーのレイアウトDBには他のユーザーが保存した内容があるかもしれないため、読み込めるようになるまで、"
                                       "このパソコンからレイアウトDBを変更することはできません。");
            EXPECT_EQ(shownTexts(), QStringList{told});
            EXPECT_EQ(readFile(userFile()), sound);
            MessageBoxScript::clearShown();
            EXPECT_EQ(l.SetLayoutDBLock(), own);
            if (own) {
                EXPECT_EQ(serverFile(QStringLiteral("Layout2.pho")), sound) << "the local file went back";
            } else {
                const QString refused = shownTexts().join(QLatin1Char('|'));
                EXPECT_TRUE(refused.startsWith(QStringLiteral("レイアウト作成機能を使用できません。\r") + QString::fromUtf8(c.told))) << refused.toStdString();
                EXPECT_FALSE(refused.contains(QStringLiteral("他のユーザーがレイアウト作成中"))) << refused.toStdString();
                const QString db = QString::fromLatin1(kZaVEUserCommonDb);
                QString stamp;
                ZaVEOpen(db);
                ZaVETblOpen(db, ZAVE_TABLE_FILES);
                ZaVEFileStamp(db, ZAVE_TABLE_FILES, QStringLiteral("Layout2.pho"), stamp);
                ZaVEClose(db, ZAVE_CLOSE_ROLLBACK);
                EXPECT_EQ(stamp, *blob) << "nothing went over the copy that could not be read";
            }
            l.CloseLayoutDB();
            // The next case's copy replaces this one.
            const QString stored = TestEnv::serverFolder();
            QDirIterator it(stored, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QFileInfo f(it.next());
                if (f.fileName() == *blob && !f.isFile()) QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), f.filePath()});
                else if (f.fileName() == *blob) QFile::setPermissions(f.filePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            }
        }
    }
}

// Only the pictures this computer changed go to the server: a save that changed no picture leaves
// the server's pictures as they are (one another run stored after this start stays, also once a
// picture of this computer changed and went up).
TEST_F(LayoutRun, OnlyAChangedPictureFolderGoesToTheServer)
{
    const QString stpic = userFile(QStringLiteral("STPIC"));
    ASSERT_TRUE(QDir().mkpath(stpic));
    writeFile(stpic + QStringLiteral("/SPL10101.png"), "mine");
    ASSERT_NO_FATAL_FAILURE(store([&] { return ZaVEFolderUpLoad(kDb, ZAVE_TABLE_FOLDER, stpic); }));

    Layout l;
    ASSERT_TRUE(l.OpenLayoutDB());
    const QString theirs = TestEnv::root() + QStringLiteral("/theirs.png");
    writeFile(theirs, "theirs");
    ASSERT_NO_FATAL_FAILURE(store([&] { return ZaVEFileUpLoad(kDb, ZAVE_TABLE_FOLDER, QStringLiteral("SPL10201.png"), theirs); }));
    ASSERT_TRUE(l.SetLayoutDBLock());
    writeLayout(l, 100, QStringLiteral("保存"), 1);
    l.setSaveFlg(true);
    ASSERT_TRUE(l.KeepSaved());
    EXPECT_EQ(serverFolder(), (QStringList{QStringLiteral("SPL10101.png"), QStringLiteral("SPL10201.png")}));
    EXPECT_EQ(serverFile(QStringLiteral("Layout2.pho")), readFile(userFile())) << "the library went up";

    writeFile(stpic + QStringLiteral("/SPL10301.png"), "new");
    l.CloseLayoutDB();
    EXPECT_EQ(serverFolder(),
              (QStringList{QStringLiteral("SPL10101.png"), QStringLiteral("SPL10201.png"), QStringLiteral("SPL10301.png")}));
}

// The start copies from the server only the pictures whose size or time differ from the local
// files: an unchanged large picture is not written again, one another computer changed comes
// in, and a file only this computer has stays and goes up with the next save.
TEST_F(LayoutRun, TheStartCopiesOnlyTheChangedPictures)
{
    const QString stpic = userFile(QStringLiteral("STPIC"));
    ASSERT_TRUE(QDir().mkpath(stpic));
    writeFile(stpic + QStringLiteral("/SPH00101.jpg"), QByteArray(1 << 20, 'x'));
    writeFile(stpic + QStringLiteral("/SPL10101.png"), "old");
    ASSERT_NO_FATAL_FAILURE(store([&] { return ZaVEFolderUpLoad(kDb, ZAVE_TABLE_FOLDER, stpic); }));
    const auto inode = [](const QString& path) {
        struct stat st{};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_ino) : -1;
    };
    {
        Layout l;
        ASSERT_TRUE(l.OpenLayoutDB());
        l.CloseLayoutDB();
    }
    const qint64 large = inode(stpic + QStringLiteral("/SPH00101.jpg"));
    ASSERT_GT(large, 0);
    const QString theirs = TestEnv::root() + QStringLiteral("/theirs.png");
    writeFile(theirs, "theirs");
    ASSERT_NO_FATAL_FAILURE(store([&] { return ZaVEFileUpLoad(kDb, ZAVE_TABLE_FOLDER, QStringLiteral("SPL10101.png"), theirs); }));
    writeFile(stpic + QStringLiteral("/SPL10301.png"), "mine");

    Layout l;
    ASSERT_TRUE(l.OpenLayoutDB());
    EXPECT_EQ(inode(stpic + QStringLiteral("/SPH00101.jpg")), large) << "the unchanged picture was not copied again";
    EXPECT_EQ(readFile(stpic + QStringLiteral("/SPH00101.jpg")), QByteArray(1 << 20, 'x'));
    EXPECT_EQ(readFile(stpic + QStringLiteral("/SPL10101.png")), QByteArray("theirs"));
    EXPECT_EQ(readFile(stpic + QStringLiteral("/SPL10301.png")), QByteArray("mine"));
    EXPECT_FALSE(QFileInfo::exists(userFile(QStringLiteral("STPIC.download"))));
    ASSERT_TRUE(l.SetLayoutDBLock());
    writeLayout(l, 100, QStringLiteral("保存"), 1);
    l.setSaveFlg(true);
    ASSERT_TRUE(l.KeepSaved());
    EXPECT_EQ(serverFolder(), (QStringList{QStringLiteral("SPH00101.jpg"), QStringLiteral("SPL10101.png"), QStringLiteral("SPL10301.png")}));
}

TEST_F(LayoutRun, DamagedOrLockedDatabasesAreRefusedWithNothingWritten)
{
    struct Case {
        const char* what;
        std::function<void()> spoil;
        const char* expect;
    };
    const QString templ = TestEnv::programFolder() + QStringLiteral("/Template/Template.PHO");
    const Case cases[] = {
        {"user file is no database", [&] { writeFile(userFile(), QByteArray(4096, 'x')); }, "Layoutオープンエラー"},
        {"user file lacks a table",
         [&] {
             db::Database f;
             f.open(userFile());
             f.dropTable(QStringLiteral("パンチ"));
         },
         "[パンチ テーブル]のオープンに失敗しました"},
        {"template file is damaged", [&] { writeFile(templ, QByteArray("SQLite format 3") + QByteArray(2000, '\0')); },
         "Layoutオープンエラー"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEnv::seedProgramFolder();
        c.spoil();
        const QByteArray user = readFile(userFile()), tmpl = readFile(templ);
        MessageBoxScript::clearShown();
        Layout l;
        EXPECT_FALSE(l.OpenLayoutDB());
        EXPECT_TRUE(shownTexts().join(QLatin1Char('|')).contains(QString::fromUtf8(c.expect)))
            << shownTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(readFile(userFile()), user);
        EXPECT_EQ(readFile(templ), tmpl);
        EXPECT_FALSE(LayoutQuorlan().isDatabaseOpen(0));
    }

    // Another program holds the file exclusively.
    TestEnv::seedProgramFolder();
    db::Database holder;
    holder.open(userFile(), db::Database::Exclusive);
    MessageBoxScript::clearShown();
    Layout l;
    EXPECT_FALSE(l.OpenLayoutDB());
    EXPECT_TRUE(shownTexts().join(QLatin1Char('|')).contains(QStringLiteral("使用中"))) << shownTexts().join(QLatin1Char('|')).toStdString();
}

// The lock held by another computer's user: the four-line refusal. Held by another program of
// this computer: that program is named (its process id). Refused for the rest of the run; a save
// without the lock never reaches the server; a crashed holder's lock is taken over.
TEST_F(LayoutRun, TheLockIsRefusedWhileAnotherProcessHoldsItAndTakenOverAfterItsCrash)
{
    // Another computer's user, as that computer leaves its lock in the server folder.
    {
        ZaVEServer server;
        ASSERT_EQ(server.open(TestEnv::serverFolder()), ZaVEServer::OpenResult::Ok);
        const auto book = server.bookByName(QStringLiteral("Book"));
        ASSERT_TRUE(book);
        ASSERT_EQ(server.takeLock(book->id, ZAVE_TABLE_FILES, QString(), {QStringLiteral("tanaka"), QStringLiteral("other-pc"), 4242}),
                  ZaVEServer::LockResult::Taken);
        Layout l;
        ASSERT_TRUE(l.OpenLayoutDB());
        EXPECT_FALSE(l.SetLayoutDBLock());
        // The holder is named, so that someone can be asked.
        EXPECT_EQ(shownTexts(), QStringList{kRefusal + QStringLiteral("\r（レイアウト作成中：ユーザー「tanaka」、コンピューター「other-pc」）")});
        EXPECT_EQ(MessageBoxScript::shown().first().caption, QStringLiteral("レイアウト作成"));
        l.CloseLayoutDB();
        ASSERT_EQ(server.releaseLock(book->id, ZAVE_TABLE_FILES, QString(), {QStringLiteral("tanaka"), QStringLiteral("other-pc"), 4242}),
                  ZaVEServer::LockResult::Released);
    }
    MessageBoxScript::clearShown();
    LockHolderProcess other;
    ASSERT_TRUE(other.start(launchPath, ZAVE_TABLE_FILES));
    ASSERT_EQ(other.takeLock(), ZAVE_OK);
    {
        Layout l;
        ASSERT_TRUE(l.OpenLayoutDB());
        EXPECT_FALSE(l.SetLayoutDBLock());
        EXPECT_FALSE(l.SetLayoutDBLock()) << "refused for the rest of the run";
        const QString named = QStringLiteral("このパソコンで起動中の別のプログラム「zave_lockholder」（プロセスID %1）がレイアウト作成中のため、"
                                             "レイアウト作成機能を使用できません。\r"
                                             "もう一方のプログラムを終了してから、一旦レイアウト選択画面を終了し、起動し直して下さい。")
                                  .arg(other.pid());
        EXPECT_EQ(shownTexts(), (QStringList{named, named}));
        // A save without the lock never reaches the server.
        writeLayout(l, 100, QStringLiteral("ロックなし"), 1);
        l.setSaveFlg(true);
        l.CloseLayoutDB();
        EXPECT_TRUE(serverFile(QStringLiteral("Layout2.pho")).isEmpty());
    }
    other.killHard();
    MessageBoxScript::clearShown();
    Layout next;
    ASSERT_TRUE(next.OpenLayoutDB());
    EXPECT_TRUE(next.SetLayoutDBLock()) << "the crashed holder's lock is taken over";
    next.CloseLayoutDB();
}

// The lock refused for want of the server says so, not that the book is carried out or that
// another user holds it; the refusal stands for the run.
TEST_F(LayoutRun, TheLockRefusedForWantOfTheServerNamesTheServer)
{
    const QString server = TestEnv::serverFolder(), aside = TestEnv::root() + QStringLiteral("/server-aside");
    struct Case {
        const char* what;
        std::function<void()> spoil;
        QString reason;
    };
    const Case cases[] = {
        {"server folder missing", [&] { ASSERT_TRUE(QDir().rename(server, aside)); },
         QStringLiteral("サーバーのフォルダー「%1」が見つかりません。").arg(server)},
        {"server database missing", [&] { ASSERT_TRUE(QFile::remove(server + QLatin1Char('/') + QLatin1String(kZaVEServerDbName))); },
         QStringLiteral("サーバーのフォルダー「%1」にサーバーDBがありません。").arg(server)},
    };
    const QString server0 = TestEnv::root() + QStringLiteral("/server0");
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), server, server0}), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZaVEEnd();
        QDir(server).removeRecursively();
        QDir(aside).removeRecursively();
        ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), server0, server}), 0);
        c.spoil();
        // Started as the main program starts it: the launcher entry asked for first.
        ZaVESetMenuRegPath(launchPath);
        MessageBoxScript::clearShown();
        Layout l;
        ASSERT_TRUE(l.OpenLayoutDB()) << shownTexts().join(QLatin1Char('|')).toStdString();
        MessageBoxScript::clearShown();
        EXPECT_FALSE(l.SetLayoutDBLock());
        EXPECT_FALSE(l.SetLayoutDBLock());
        const QString expected = QStringLiteral("サーバーに接続できないため、レイアウト作成機能を使用できません。\r") + c.reason +
                                 QStringLiteral("\rサーバーを確かめた上で、もう一度操作して下さい。");
        EXPECT_EQ(shownTexts(), (QStringList{expected, expected}));
        l.CloseLayoutDB();
    }
}

namespace {
const char* const kFirstProgramRoot = "RZ_LAYOUT_FIRST_PROGRAM_ROOT";
const char* const kFirstProgramLaunch = "RZ_LAYOUT_FIRST_PROGRAM_LAUNCH";
}  // namespace

// Two programs started from one program folder: the second start neither replaces nor converts the
// library under the first (whose save still lands in the file), and its lock is refused naming
// the first program.
class TwoProgramsOnOneFolder : public LayoutRun {
protected:
    void SetUp() override
    {
        if (const QString root = qEnvironmentVariable(kFirstProgramRoot); !root.isEmpty()) serveFirstProgram(root);
        LayoutRun::SetUp();
    }
    // The first program (a child copy of this test program on the parent's folders): started, the
    // lock taken; on "save" a layout saved; on the end of its input closed.
    [[noreturn]] void serveFirstProgram(const QString& root)
    {
        qputenv("RZ_SETTINGS_ROOT", (root + QStringLiteral("/settings")).toLocal8Bit());
        qputenv("RZ_SERVER_ROOT", (root + QStringLiteral("/server")).toLocal8Bit());
        ResetLayoutQuorlan();
        SetLayoutQuorlanFolders(root + QStringLiteral("/program"));
        ZaVESetMenuRegPath(qEnvironmentVariable(kFirstProgramLaunch));
        QTextStream out(stdout);
        {
            Layout l;
            const bool open = l.OpenLayoutDB() && l.SetLayoutDBLock();
            out << "first: " << (open ? "open" : "failed") << Qt::endl;
            char line[64];
            while (std::fgets(line, sizeof line, stdin)) {
                if (std::strncmp(line, "save", 4) != 0) continue;
                const bool saved = l.Output_Layout(130, 1, 1, 1, QStringLiteral("一つ目の保存"), 0, 105, 148.5);
                l.setSaveFlg(true);
                const bool kept = l.KeepSaved();
                out << "first: " << (saved && kept ? "saved" : "not saved") << ' ' << shownTexts().join(QLatin1Char('|')) << Qt::endl;
            }
            l.CloseLayoutDB();
        }
        std::_Exit(0);
    }
    // The first program's next answer (the test framework's own lines are passed over).
    static QString readLine(QProcess& p)
    {
        for (;;) {
            while (!p.canReadLine())
                if (!p.waitForReadyRead(30000)) return QString();
            const QString line = QString::fromUtf8(p.readLine()).trimmed();
            if (line.startsWith(QStringLiteral("first: "))) return line;
        }
    }
};

TEST_F(TwoProgramsOnOneFolder, TheSecondLeavesTheFirstsLibraryAndNamesIt)
{
    const QString copy = TestEnv::root() + QStringLiteral("/copy.pho");
    ASSERT_TRUE(QFile::copy(userFile(), copy));
    ASSERT_NO_FATAL_FAILURE(putOnServer(QStringLiteral("Layout2.pho"), copy));

    QProcess first;
    struct Reap {
        QProcess& p;
        ~Reap()
        {
            p.kill();
            p.waitForFinished(10000);
        }
    } reap{first};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kFirstProgramRoot), TestEnv::root());
    env.insert(QLatin1String(kFirstProgramLaunch), launchPath);
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    TestEnv::startThisTestInChild(first, env);
    ASSERT_TRUE(first.waitForStarted(30000));
    ASSERT_EQ(readLine(first), QStringLiteral("first: open"));
    struct stat before{};
    ASSERT_EQ(::stat(QFile::encodeName(userFile()).constData(), &before), 0);

    {
        Layout second;
        ASSERT_TRUE(second.OpenLayoutDB()) << shownTexts().join(QLatin1Char('|')).toStdString();
        struct stat after{};
        ASSERT_EQ(::stat(QFile::encodeName(userFile()).constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the library was replaced under the first program";
        MessageBoxScript::clearShown();
        EXPECT_FALSE(second.SetLayoutDBLock());
        const QString told = shownTexts().join(QLatin1Char('|'));
        EXPECT_TRUE(told.contains(QStringLiteral("このパソコンで起動中の別のプログラム「%1」（プロセスID %2）")
                                      .arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName(), QString::number(first.processId()))))
            << told.toStdString();
        second.CloseLayoutDB();
    }

    first.write("save\n");
    EXPECT_EQ(readLine(first), QStringLiteral("first: saved")) << "the first program's save";
    first.closeWriteChannel();
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitCode(), 0);
    db::Database file;
    file.open(userFile(), db::Database::ReadOnly);
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT COUNT(*) FROM [レイアウト] WHERE [レイアウト名] = '一つ目の保存'")).toInt(), 1);
    EXPECT_EQ(serverFile(QStringLiteral("Layout2.pho")), readFile(userFile()));
}

TEST_F(LayoutRun, ABookCarriedOutRefusesTheLock)
{
    for (const QString& carrying : {QStringLiteral("1"), QString()}) {
        ASSERT_EQ(ZaVESetRegData(QStringLiteral("bCarrying"), carrying), ZAVE_OK);
        MessageBoxScript::clearShown();
        Layout l;
        ASSERT_TRUE(l.OpenLayoutDB());
        EXPECT_FALSE(l.SetLayoutDBLock());
        EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("本の持ち出し中は、この操作を実行できません。")});
        l.CloseLayoutDB();
    }
}

TEST_F(LayoutRun, AFailedUploadKeepsTheServerCopyAndReleasesTheLock)
{
    // A picture whose name no server row can hold makes the folder upload fail.
    const QString pictures = TestEnv::programFolder() + QStringLiteral("/User/STPIC");
    QDir().mkpath(pictures);
    writeFile(pictures + QStringLiteral("/bad\x01name.png"), "x");
    {
        Layout l;
        ASSERT_TRUE(l.OpenLayoutDB());
        ASSERT_TRUE(l.SetLayoutDBLock());
        writeLayout(l, 100, QStringLiteral("保存"), 1);
        l.setSaveFlg(true);
        l.CloseLayoutDB();
        EXPECT_FALSE(l.lockHeld());
    }
    EXPECT_TRUE(shownTexts().join(QLatin1Char('|')).contains(QStringLiteral("サーバーへ保存できませんでした")));
    EXPECT_TRUE(serverFile(QStringLiteral("Layout2.pho")).isEmpty()) << "nothing half-stored";
    EXPECT_EQ(userLayoutCount(userFile()), 1) << "the local file keeps the save";
    LockHolderProcess other;
    ASSERT_TRUE(other.start(launchPath, ZAVE_TABLE_FILES));
    EXPECT_EQ(other.takeLock(), ZAVE_OK);
}
