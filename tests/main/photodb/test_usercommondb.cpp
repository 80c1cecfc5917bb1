/*
 * Exercises CUserCommonDB against a real book folder: a CSV is shared through the server and
 * guarded by a lock that another user may hold. The fixture makes a local book, registers its path
 * and writes a small local file, and ZaVEEnd closes the connection after the test. A
 * LockHolderProcess plays the second user on the same book, so refusals and releases are seen from
 * both sides. Message boxes are recorded by MessageBoxScript, and the tests compare their number,
 * text and icon as well as the return codes.
 */
#include "lockholderprocess.h"
#include "messagebox.h"
#include "testenv.h"
#include "usercommondb.h"
#include "zave.h"
#include "zavelocalbook.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sqlite3.h>

namespace {
// Expected when Lock is called without a text of its own; the line breaks belong to the
// comparison.
const QString kDefaultRefusal = QStringLiteral(
    "他のユーザーがDB使用中の為、処理を実行できません。\n他のユーザの設定が終了したことをご確認の上、画面を\n起動し直して下さい。");
const QString kCheckedOut = QStringLiteral("本の持ち出し中は、この操作を実行できません。");

class UserCommonDB : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, while TearDown still runs.
    void SetUp() override
    {
        ZaVELocalBookRequest req;
        req.serverRoot = TestEnv::serverFolder();
        req.bookName = QStringLiteral("Book");
        const ZaVELocalBookResult r = ZaVEMakeLocalBook(req);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        m_path = r.launchPath;
        ASSERT_EQ(ZaVESetMenuRegPath(m_path), ZAVE_OK);
        m_csv = TestEnv::root() + QStringLiteral("/local/CheckNG.csv");
        // Opening a QFile for writing creates the file but not its folder, so the folder has to
        // exist first.
        QDir().mkpath(QFileInfo(m_csv).absolutePath());
        write("local");
    }
    // FailedCloseIsShownWithItsCode has already called ZaVEEnd when this runs, so a second call
    // has to be harmless.
    void TearDown() override { ZaVEEnd(); }

    // WriteOnly truncates, so the bytes replace the old content. The file closes as f goes out of
    // scope, which puts the bytes on disk before an upload reads them.
    void write(const QByteArray& bytes)
    {
        QFile f(m_csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that cannot be opened reads as empty, so compare with non-empty bytes to notice a
    // missing one.
    QByteArray read()
    {
        QFile f(m_csv);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QStringList shownTexts()
    {
        QStringList t;
        for (const ShownMessage& m : MessageBoxScript::shown()) t << m.text;
        return t;
    }

    QString m_path;
    QString m_csv;
    CUserCommonDB m_db;
};
}  // namespace

TEST_F(UserCommonDB, UploadThenDownloadBringsTheSharedFileBack)
{
    EXPECT_EQ(m_db.DownloadFile(m_csv), ZAVE_NOT_ON_SERVER);  // nothing shared yet: the local file stays
    EXPECT_EQ(read(), QByteArray("local"));
    write("NG1\nNG2\n");
    ASSERT_EQ(m_db.UploadFile(m_csv), 0);
    // The local copy is changed after the upload; the download passes only if it really puts the
    // shared bytes back.
    write("edited, not uploaded");
    EXPECT_EQ(m_db.DownloadFile(m_csv), 0);
    EXPECT_EQ(read(), QByteArray("NG1\nNG2\n"));
    EXPECT_EQ(m_db.UploadFile(TestEnv::root() + QStringLiteral("/local/none.csv")), ZAVE_LOCAL_FILE_ERROR);
    EXPECT_TRUE(MessageBoxScript::shown().isEmpty());
}

TEST_F(UserCommonDB, LockAndUnlockWithoutAnotherUser)
{
    // Lock and Unlock return 1 for success and 0 for refusal, the reverse of UploadFile and
    // DownloadFile, where 0 is success.
    EXPECT_EQ(m_db.Lock(m_csv, QStringLiteral("CheckNG.csvはロックされています。")), 1);
    EXPECT_EQ(m_db.Lock(m_csv), 1);  // already ours (123) counts as held
    EXPECT_EQ(m_db.Unlock(m_csv), 1);
    EXPECT_EQ(m_db.Unlock(m_csv), 1);  // nothing to release
    EXPECT_TRUE(MessageBoxScript::shown().isEmpty());
}

TEST_F(UserCommonDB, LockHeldByAnotherUserIsRefusedWithTheCallersOrTheDefaultMessage)
{
    LockHolderProcess other;
    // The other user names the lock by bare file name while m_db gets a full path; the refusals
    // below show that both mean the same lock.
    ASSERT_TRUE(other.start(m_path, 31, QStringLiteral("CheckNG.csv")));
    ASSERT_EQ(other.takeLock(), ZAVE_OK);

    EXPECT_EQ(m_db.Lock(m_csv, QStringLiteral("CheckNG.csvはロックされています。")), 0);
    EXPECT_EQ(m_db.Lock(m_csv), 0);
    ASSERT_EQ(MessageBoxScript::shown().size(), 2);
    EXPECT_EQ(shownTexts(), (QStringList{QStringLiteral("CheckNG.csvはロックされています。"), kDefaultRefusal}));
    for (const ShownMessage& m : MessageBoxScript::shown()) {
        EXPECT_EQ(m.icon(), unsigned(MB_ICONINFORMATION));
        EXPECT_EQ(m.buttons(), unsigned(MB_OK));
    }
    // Releasing someone else's lock fails and leaves it with them.
    MessageBoxScript::clearShown();
    EXPECT_EQ(m_db.Unlock(m_csv), 0);
    EXPECT_TRUE(MessageBoxScript::shown().isEmpty());
    // Still refused, which proves that the failed Unlock did not free the other user's lock.
    EXPECT_EQ(m_db.Lock(m_csv, QStringLiteral("x")), 0);

    ASSERT_EQ(other.releaseLock(), ZAVE_OK);
    EXPECT_EQ(m_db.Lock(m_csv), 1);
    EXPECT_EQ(other.takeLock(), ZAVE_LOCKED);
}

TEST_F(UserCommonDB, CheckedOutBookRefusesTheLockWithoutTouchingTheServer)
{
    // An empty value counts as checked out just like "1". A value that is missing altogether is a
    // different case, tested below.
    for (const QString& carrying : {QStringLiteral("1"), QString()}) {
        SCOPED_TRACE(carrying.toStdString());
        MessageBoxScript::clearShown();
        ASSERT_EQ(ZaVESetRegData(QStringLiteral("bCarrying"), carrying), ZAVE_OK);
        EXPECT_EQ(m_db.Lock(m_csv), 0);
        ASSERT_EQ(MessageBoxScript::shown().size(), 1);
        EXPECT_EQ(MessageBoxScript::shown().first().text, kCheckedOut);
        EXPECT_EQ(MessageBoxScript::shown().first().icon(), unsigned(MB_ICONINFORMATION));
        // Unlock reports success on a checked-out book and adds no message: the count stays at the
        // one from Lock.
        EXPECT_EQ(m_db.Unlock(m_csv), 1);
        EXPECT_EQ(MessageBoxScript::shown().size(), 1);
    }
    // No lock was taken: another user gets it.
    LockHolderProcess other;
    ASSERT_TRUE(other.start(m_path, 31, QStringLiteral("CheckNG.csv")));
    EXPECT_EQ(other.takeLock(), ZAVE_OK);
}

// Whether the book is out is not known when its value cannot be read: the refusal says why (the
// server folder away, or no value), never that the book is out, and the next try asks again.
TEST_F(UserCommonDB, ACarryingValueThatCouldNotBeReadIsSaidSoAndNeverTakenForCheckedOut)
{
    // Deletes the row directly in the server database, because storing an empty value would mean
    // checked out. The ASSERT leaves just this lambda, not the test.
    const auto dropValue = [] {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((TestEnv::serverFolder() + QStringLiteral("/ZaVEServer.sqlite")).toUtf8().constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "DELETE FROM launcher_values WHERE name = 'bCarrying'", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    };
    const QString retry = QStringLiteral("\nサーバーを確かめた上で、もう一度操作して下さい。");

    // The server folder away when the program started (a share mounted late), then back.
    ZaVEEnd();
    // ZaVEEnd comes before the rename because an open database file can keep its folder from being
    // renamed on Windows.
    const QString away = TestEnv::root() + QStringLiteral("/server-away");
    ASSERT_TRUE(QDir().rename(TestEnv::serverFolder(), away));
    ASSERT_EQ(ZaVESetMenuRegPath(m_path), ZAVE_NO_SERVER);
    EXPECT_EQ(m_db.Lock(m_csv), 0);
    ASSERT_EQ(MessageBoxScript::shown().size(), 1);
    EXPECT_EQ(MessageBoxScript::shown().first().text,
              QStringLiteral("サーバーに接続できないため、この操作を実行できません。\nサーバーのフォルダー「%1」が見つかりません。")
                      .arg(QDir::toNativeSeparators(TestEnv::serverFolder())) +
                  retry);
    EXPECT_EQ(MessageBoxScript::shown().first().icon(), unsigned(MB_ICONWARNING));
    ASSERT_TRUE(QDir().rename(away, TestEnv::serverFolder()));
    MessageBoxScript::clearShown();
    // ZaVESetMenuRegPath is not called again, so Lock itself has to find the server once the
    // folder is back.
    EXPECT_EQ(m_db.Lock(m_csv), 1);
    EXPECT_TRUE(MessageBoxScript::shown().isEmpty()) << shownTexts().join(u'|').toStdString();

    // A lock taken before the value went is given back, not kept as a checked-out book's.
    dropValue();
    EXPECT_EQ(m_db.Unlock(m_csv), 1);
    LockHolderProcess other;
    ASSERT_TRUE(other.start(m_path, 31, QStringLiteral("CheckNG.csv")));
    EXPECT_EQ(other.takeLock(), ZAVE_OK);
    ASSERT_EQ(other.releaseLock(), ZAVE_OK);

    // The server there, the value not.
    EXPECT_EQ(m_db.Lock(m_csv), 0);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("本が持ち出し中かどうかを読み込めないため、この操作を実行できません。") + retry});
    // The refused Lock left nothing behind, or the other user would get ZAVE_LOCKED here.
    EXPECT_EQ(other.takeLock(), ZAVE_OK);
}

TEST_F(UserCommonDB, FailedCloseIsShownWithItsCode)
{
    // Without a connection every call fails; the close reports "not open" (5).
    ZaVEEnd();
    // With "0" stored, Lock gets past the checked-out test and goes on to the database, where the
    // missing connection shows.
    ZaVESetRegData(QStringLiteral("bCarrying"), QStringLiteral("0"));  // the per-user place
    EXPECT_EQ(m_db.Lock(m_csv), 0);
    // Lock shows two boxes, the failed close and then the refusal; Unlock below shows the close
    // failure alone.
    ASSERT_EQ(MessageBoxScript::shown().size(), 2);
    EXPECT_EQ(MessageBoxScript::shown().at(0).text, QStringLiteral("UserDBのクローズに失敗しました<DB_COMMIT>(5)"));
    EXPECT_EQ(MessageBoxScript::shown().at(0).icon(), unsigned(MB_ICONERROR));
    EXPECT_EQ(MessageBoxScript::shown().at(1).text, kDefaultRefusal);

    MessageBoxScript::clearShown();
    EXPECT_EQ(m_db.Unlock(m_csv), 0);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("UserDBのクローズに失敗しました<DB_COMMIT>(5)")});
    EXPECT_NE(m_db.DownloadFile(m_csv), 0);
    EXPECT_NE(m_db.UploadFile(m_csv), 0);
    // The failed download must leave the local file as it was.
    EXPECT_EQ(read(), QByteArray("local"));
}
