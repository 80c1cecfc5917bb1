// A layout program open on the build's program folder (a developer's, run from it while the tests
// run) holds its library's lock there: a test's program folder, seeded from that folder, is the
// test's own, and its layout library is free for the test's run.
#include "layoutfixture.h"

#include <QLockFile>
#include <QProcess>

#include <cstdio>

namespace {
const char* const kHolderVar = "RZ_SHIPPED_LIBRARY_HOLDER";
}

TEST_F(LayoutRun, AProgramHoldingTheShippedLibraryLeavesATestsOwnCopyFree)
{
    if (const QString held = qEnvironmentVariable(kHolderVar); !held.isEmpty()) {
        // The other program: it holds the library as the layout program does, until its parent
        // closes its input.
        QLockFile lock(held);
        ASSERT_TRUE(lock.tryLock(0));
        std::fputs("held\n", stdout);
        std::fflush(stdout);
        char c;
        while (std::fread(&c, 1, 1, stdin) == 1) {
        }
        return;
    }
    // A shipped folder of the test's own, its library held by the other program.
    const QString shippedBefore = qEnvironmentVariable("RZ_SHIPPED_PROGRAM_DIR");
    const QString shipped = TestEnv::root() + QStringLiteral("/shipped");
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-R"), shippedBefore, shipped}), 0);
    QFile::remove(shipped + QStringLiteral("/User/Layout2.pho.lock"));  // a developer's program's, copied along
    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kHolderVar), shipped + QStringLiteral("/User/Layout2.pho.lock"));
    TestEnv::startThisTestInChild(holder, env);
    ASSERT_TRUE(holder.waitForStarted(30000));
    QByteArray said;
    while (!said.contains("held\n") && holder.waitForReadyRead(120000)) said += holder.readAllStandardOutput();
    ASSERT_TRUE(said.contains("held\n")) << said.toStdString() << holder.readAllStandardError().toStdString();

    QDir(TestEnv::programFolder()).removeRecursively();
    qputenv("RZ_SHIPPED_PROGRAM_DIR", shipped.toLocal8Bit());
    ASSERT_NO_FATAL_FAILURE(TestEnv::seedProgramFolder());
    qputenv("RZ_SHIPPED_PROGRAM_DIR", shippedBefore.toLocal8Bit());
    {
        Layout l;
        ASSERT_TRUE(l.OpenLayoutDB()) << shownTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(l.SetLayoutDBLock()) << shownTexts().join(QLatin1Char('|')).toStdString();
        l.CloseLayoutDB();
    }
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(QLatin1Char('|')).toStdString();
    holder.closeWriteChannel();
    EXPECT_TRUE(holder.waitForFinished(60000));
}
