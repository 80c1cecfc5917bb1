// The server folder on a small disk of the test's own: a tmpfs in a mount namespace of the test
// (the test runs itself again inside "unshare -m", where it may mount). A save that found the
// server's disk full is kept and sent by the next start that can; a read-only server folder
// refuses the lock saying the lock could not be taken, and why.
#include "layoutfixture.h"
#include "qstringprint.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStorageInfo>

#include <cstdio>

namespace {
const char* const kServerDiskInner = "RZ_LAYOUT_SERVER_DISK_INNER";

class LayoutServerOnOwnDisk : public LayoutRun {
protected:
    void SetUp() override
    {
        if (!inner()) return;  // the outer run starts the inner one
        const QString disk = TestEnv::serverFolder();
        ASSERT_TRUE(QDir().mkpath(disk));
        if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                        QStringLiteral("size=4m"), QStringLiteral("tmpfs"), disk}) != 0) {
            std::puts("cannot mount a tmpfs here");
            FAIL();
        }
        mounted = true;
        LayoutRun::SetUp();
    }
    void TearDown() override
    {
        if (!inner()) return;
        LayoutRun::TearDown();
        if (mounted) QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), TestEnv::serverFolder()});
    }
    static bool inner() { return qEnvironmentVariableIsSet(kServerDiskInner); }
    // The outer run: this test again in a mount namespace of its own.
    static void runInside()
    {
        if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}) != 0)
            GTEST_SKIP() << "no mount namespace here";
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("GTEST_FILTER"));
        env.insert(QString::fromLatin1(kServerDiskInner), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("unshare"), {QStringLiteral("-m"), QCoreApplication::applicationFilePath(),
                                            QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(test->test_suite_name()),
                                                                                      QLatin1String(test->name()))});
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString output = QString::fromUtf8(p.readAll());
        if (output.contains(QStringLiteral("cannot mount a tmpfs here"))) GTEST_SKIP() << output.toStdString();
        EXPECT_EQ(p.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    }
    // All but `leave` bytes of the server's disk taken by another file.
    static void fillDiskLeaving(qint64 leave)
    {
        const qint64 available = QStorageInfo(TestEnv::serverFolder()).bytesAvailable();
        ASSERT_GT(available, leave);
        QFile f(filler());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray block(1 << 16, 'x');
        for (qint64 left = available - leave; left > 0; left -= block.size())
            ASSERT_EQ(f.write(block.constData(), qMin<qint64>(left, block.size())), qMin<qint64>(left, block.size()));
    }
    static QString filler() { return TestEnv::serverFolder() + QStringLiteral("/other.bin"); }
    static QStringList layoutNames(Layout& l)
    {
        QStringList names;
        l.GetLayoutNM(names);
        return names;
    }

    bool mounted = false;
};
}  // namespace

// A run saves; the next saves while the server's disk is full: it is told once what happened,
// what comes next and what to do. The start after it (disk still full) keeps the local library
// and says the save is not on the server yet; once there is room the next start sends it.
TEST_F(LayoutServerOnOwnDisk, ASaveThatFoundTheServerFullIsKeptAndSentByTheNextStartThatCan)
{
    if (!inner()) return runInside();
    const QString ten = QStringLiteral("十回目"), full = QStringLiteral("満杯");
    {
        Layout l;
        ASSERT_TRUE(l.OpenLayoutDB());
        ASSERT_TRUE(l.SetLayoutDBLock());
        writeLayout(l, 100, ten, 1);
        l.setSaveFlg(true);
        l.CloseLayoutDB();
    }
    const QByteArray older = serverFile(QStringLiteral("Layout2.pho"));
    ASSERT_FALSE(older.isEmpty());
    MessageBoxScript::clearShown();
    {
        Layout l;
        ASSERT_TRUE(l.OpenLayoutDB());
        ASSERT_TRUE(l.SetLayoutDBLock());
        writeLayout(l, 101, full, 1);
        l.setSaveFlg(true);
        ASSERT_NO_FATAL_FAILURE(fillDiskLeaving(8 * 1024));
        EXPECT_FALSE(l.KeepSaved());
        l.CloseLayoutDB();
    }
    const QStringList told = shownTexts();
    ASSERT_EQ(told.size(), 1) << told.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("レイアウトDBをサーバーへ保存できませんでした。(8)\r\n"))) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("のディスクに空きがありません"))) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("次にレイアウト作成を起動したときに、サーバーへ保存し直します。"))) << told[0].toStdString();
    EXPECT_EQ(serverFile(QStringLiteral("Layout2.pho")), older);

    // The disk is still full: the save stays, and the start says so.
    MessageBoxScript::clearShown();
    {
        Layout l;
        ASSERT_TRUE(l.OpenLayoutDB());
        EXPECT_TRUE(layoutNames(l).contains(full)) << "the save that did not reach the server was undone";
        l.CloseLayoutDB();
    }
    ASSERT_EQ(shownTexts().size(), 1) << shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(shownTexts()[0].startsWith(QStringLiteral("前回保存したレイアウトDBは、まだサーバーへ保存されていません。"))) << shownTexts()[0].toStdString();

    // Room again: the next start sends it, silently; a start without the local file then gets it.
    ASSERT_TRUE(QFile::remove(filler()));
    MessageBoxScript::clearShown();
    {
        Layout l;
        ASSERT_TRUE(l.OpenLayoutDB());
        EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(QLatin1Char('|')).toStdString();
        l.CloseLayoutDB();
    }
    EXPECT_EQ(serverFile(QStringLiteral("Layout2.pho")), readFile(userFile()));
    ASSERT_TRUE(QFile::remove(userFile()));
    Layout l;
    ASSERT_TRUE(l.OpenLayoutDB());
    EXPECT_TRUE(layoutNames(l).contains(full));
    EXPECT_TRUE(layoutNames(l).contains(ten));
    l.CloseLayoutDB();
}

// A server folder that became read-only: the lock could not be taken, and the message says so and
// why, each time it is asked for in the run; nobody is said to hold it.
TEST_F(LayoutServerOnOwnDisk, AReadOnlyServerSaysTheLockCouldNotBeTaken)
{
    if (!inner()) return runInside();
    // Made read-only between two runs, as an administrator would; the program then starts.
    ZaVEEnd();
    ASSERT_EQ(QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), TestEnv::serverFolder()}), 0);
    ASSERT_EQ(ZaVESetMenuRegPath(launchPath), ZAVE_OK);
    Layout l;
    ASSERT_TRUE(l.OpenLayoutDB()) << shownTexts().join(QLatin1Char('|')).toStdString();
    MessageBoxScript::clearShown();
    EXPECT_FALSE(l.SetLayoutDBLock());
    EXPECT_FALSE(l.SetLayoutDBLock());
    const QList<ShownMessage> shown = MessageBoxScript::shown();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].text, shown[1].text);
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("DBのロックに失敗しました！\r\n"))) << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("」は読み取り専用か、書き込む権限がありません。"))) << shown[0].text.toStdString();
    EXPECT_EQ(shown[0].caption, QStringLiteral("SetLayoutDBLock"));
    l.CloseLayoutDB();
}
