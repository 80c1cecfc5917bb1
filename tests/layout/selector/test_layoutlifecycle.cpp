// Opening, closing, the server copies and the cross-user lock of the layout databases.
#include "layoutfixture.h"
#include "lockholderprocess.h"
#include "recordset.h"

#include <QDir>
#include <QFileInfo>
#include <functional>

#include <sys/stat.h>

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

// A server copy that is no whole layout database (junk, cut short, pages overwritten) never
// replaces the sound local file: the start says so naming the file, opens the local library, so
// does the next start, and the sound file goes back to the server once the lock is held.
TEST_F(LayoutRun, ADamagedServerCopyNeverReplacesTheLocalFile)
{
    const QByteArray sound = readFile(userFile());
    ASSERT_GT(sound.size(), 8 * 1024);
    struct Case {
        const char* what;
        QByteArray copy;
    };
    QByteArray overwritten = sound;
    overwritten.replace(overwritten.size() / 2, overwritten.size() - overwritten.size() / 2,
                        QByteArray(overwritten.size() - overwritten.size() / 2, 'x'));
    const Case cases[] = {
        {"junk", QByteArray(4096, 'x')},
        {"cut short", sound.left(sound.size() / 2)},
        {"pages overwritten", overwritten},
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

        Layout again;
        ASSERT_TRUE(again.OpenLayoutDB()) << "the next start opens the library too";
        EXPECT_EQ(readFile(userFile()), sound);
        ASSERT_TRUE(again.SetLayoutDBLock());
        EXPECT_EQ(serverFile(QStringLiteral("Layout2.pho")), readFile(userFile())) << "the sound file went back";
        again.CloseLayoutDB();
    }
}

// Only a picture folder that changed goes to the server: a save that changed no picture leaves
// the server's pictures as they are (one another run stored after this start stays); once a
// picture changed, the folder goes up as it stands.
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
    EXPECT_EQ(serverFolder(), (QStringList{QStringLiteral("SPL10101.png"), QStringLiteral("SPL10301.png")}));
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

TEST_F(LayoutRun, TheLockIsRefusedWhileAnotherProcessHoldsItAndTakenOverAfterItsCrash)
{
    LockHolderProcess other;
    ASSERT_TRUE(other.start(launchPath, ZAVE_TABLE_FILES));
    ASSERT_EQ(other.takeLock(), ZAVE_OK);
    {
        Layout l;
        ASSERT_TRUE(l.OpenLayoutDB());
        EXPECT_FALSE(l.SetLayoutDBLock());
        EXPECT_FALSE(l.SetLayoutDBLock()) << "refused for the rest of the run";
        EXPECT_EQ(shownTexts(), (QStringList{kRefusal, kRefusal}));
        EXPECT_EQ(MessageBoxScript::shown().first().caption, QStringLiteral("レイアウト作成"));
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
