/*
 * Runs CInstanceProtocol in the test process against a separate peer program, where each side
 * finds the other through a socket in a folder below RZ_RUNTIME_DIR. The fixture points that
 * variable at a test folder, starts peers with it and ends them after each test. Peers report on
 * standard output, one line per event or result, and the tests compare those lines with the
 * handlers given to Start(). Queries go out from the calling thread, while answering a peer needs
 * a running event loop or a query that is itself waiting. The last test repeats the exchange with
 * a started main window in place of bare handlers.
 */
#include "instanceprotocol.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTimer>

namespace {
class InstanceProtocol : public ::testing::Test {
protected:
    void SetUp() override
    {
        runtime = TestEnv::root() + QStringLiteral("/run");
        QDir().mkpath(runtime);
        qputenv("RZ_RUNTIME_DIR", runtime.toLocal8Bit());
    }
    void TearDown() override
    {
        // Closing the write channel gives a peer that reads standard input its end of file, so it
        // can leave by itself; kill() comes only after 10 seconds. For a peer that has already
        // ended, waitForFinished() returns false at once and kill() has nothing left to stop.
        for (QProcess* p : peers) {
            p->closeWriteChannel();
            if (!p->waitForFinished(10000)) p->kill();
            delete p;
        }
        qunsetenv("RZ_RUNTIME_DIR");
    }
    // Starts the peer program; for "serve" returns once it listens.
    QProcess* startPeer(const QStringList& args)
    {
        auto* p = new QProcess;
        peers.append(p);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RZ_RUNTIME_DIR"), runtime);
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(RZ_SHELL_PEER), args);
        EXPECT_TRUE(p->waitForStarted());
        // The "ready" line is consumed here, so the next readLine() on these peers returns their
        // first real report. Peers started in other modes keep their whole output for the test.
        if (args.value(0) == QLatin1String("serve") || args.value(0) == QLatin1String("crossquery")) EXPECT_EQ(readLine(p), QByteArray("ready"));
        return p;
    }
    // Blocks until a whole line is there, waiting up to 10 seconds for each new piece of output,
    // and returns an empty array on timeout or when the peer ends. It does not run this process's
    // event loop.
    static QByteArray readLine(QProcess* p)
    {
        while (!p->canReadLine())
            if (!p->waitForReadyRead(10000)) return {};
        return p->readLine().trimmed();
    }
    // The album handler compares exact UTF-8 bytes. The refresh handler keeps only the pointer, so
    // the counter must outlive the protocol object; the tests declare it first for that reason.
    static CInstanceProtocol::Handlers answers(bool busy, const QString& album, int* refreshes = nullptr)
    {
        return {[busy] { return busy; }, [album](const QByteArray& path) { return path == album.toUtf8(); },
                [refreshes] {
                    if (refreshes) ++*refreshes;
                }};
    }

    QString runtime;
    // Owned by the fixture; TearDown() deletes them, so tests must not.
    QList<QProcess*> peers;
};
}  // namespace

TEST_F(InstanceProtocol, AloneThereIsNoOtherCopy)
{
    CInstanceProtocol self;
    // Busy and holding the very album asked for below: if the copy counted itself, the checks
    // would fail.
    ASSERT_TRUE(self.Start(answers(true, "/a.zaz")));
    EXPECT_FALSE(self.IsAnotherInstanceRunning());
    EXPECT_FALSE(self.IsAnotherInstanceBusy());
    EXPECT_TRUE(self.FindInstanceWithAlbum("/a.zaz").isEmpty());
    // The socket sits in a folder only this user can enter.
    const QFileInfo folder(CInstanceProtocol::InstanceFolder());
    // The mask must come out empty: mode 0700 gives 0, while 0755 would leave all four bits set.
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther), QFile::Permissions());
}

TEST_F(InstanceProtocol, AnotherCopyAnswersTheQueriesAndTakesTheRefreshNotice)
{
    const QString album = QStringLiteral("/data/工事 1/アルバム.zaz");
    QProcess* peer = startPeer({"serve", "1", album});
    CInstanceProtocol self;
    // Not busy and with a different album, so each positive answer below can only come from the
    // peer.
    ASSERT_TRUE(self.Start(answers(false, "/mine.zaz")));
    EXPECT_TRUE(self.IsAnotherInstanceRunning());
    EXPECT_TRUE(self.IsAnotherInstanceBusy());
    EXPECT_FALSE(self.FindInstanceWithAlbum(album).isEmpty());
    // Letter case counts, as does every byte.
    EXPECT_TRUE(self.FindInstanceWithAlbum(QStringLiteral("/data/工事 1/アルバム.ZAZ")).isEmpty());
    EXPECT_TRUE(self.FindInstanceWithAlbum(QStringLiteral("/data/工事 1")).isEmpty());
    self.BroadcastRefreshAlbum();
    EXPECT_EQ(readLine(peer), QByteArray("refresh"));
    EXPECT_TRUE(CInstanceProtocol::ActivateInstance(self.FindInstanceWithAlbum(album)));
    EXPECT_EQ(readLine(peer), QByteArray("activate"));
    // A COPYDATA request of another kind is not answered by the protocol.
    const QString socket = self.OtherInstances().value(0);
    // Without a real socket, the 0 expected below would prove nothing about the kind 7.
    ASSERT_FALSE(socket.isEmpty());
    EXPECT_EQ(CInstanceProtocol::SendRequest(socket, CInstanceProtocol::WM_COPYDATA, 7, album.toUtf8(), true), 0);
}

TEST_F(InstanceProtocol, ThisCopyAnswersAnotherOne)
{
    int refreshes = 0;
    CInstanceProtocol self;
    ASSERT_TRUE(self.Start(answers(false, "/works/album.zaz", &refreshes)));
    QProcess* peer = startPeer({"query", "/works/album.zaz"});
    // Keep answering while the other copy asks.
    QEventLoop loop;
    QObject::connect(peer, &QProcess::finished, &loop, &QEventLoop::quit);
    // A peer that has already finished will not emit finished() again, and exec() would then never
    // return.
    if (peer->state() != QProcess::NotRunning) loop.exec();
    EXPECT_EQ(peer->readAllStandardOutput().trimmed(), QByteArray("running=1 busy=0 album=1"));
}

TEST_F(InstanceProtocol, TwoCopiesAskingEachOtherAtOnceBothGetTheirAnswers)
{
    int refreshes = 0;
    CInstanceProtocol self;
    ASSERT_TRUE(self.Start(answers(true, "/mine.zaz", &refreshes)));
    QProcess* peer = startPeer({"crossquery"});
    // The other copy sends a refresh notice and starts asking now; this one asks too without
    // going back to its event loop, so each is waiting for the other: only answering while
    // waiting gets both through.
    peer->write("go\n");
    ASSERT_TRUE(peer->waitForBytesWritten(5000));
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(self.IsAnotherInstanceBusy());
    // An answer that came only by running into the timeout would take at least this long.
    EXPECT_LT(clock.elapsed(), CInstanceProtocol::kAnswerTimeoutMs);
    // The notice runs after the wait, not inside it.
    EXPECT_EQ(refreshes, 0);
    // Back in the event loop this copy answers whatever the other still asks.
    QEventLoop loop;
    QObject::connect(peer, &QProcess::readyReadStandardOutput, &loop, [&] {
        if (peer->canReadLine()) loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    if (!peer->canReadLine()) loop.exec();
    EXPECT_EQ(peer->readLine().trimmed(), QByteArray("busy=1"));
    // The notice may still be queued for this object; this delivers its posted events now, so the
    // count is final before it is compared.
    if (refreshes == 0) QCoreApplication::sendPostedEvents(&self);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(InstanceProtocol, AnotherProgramsSocketIsNeverTakenForACopy)
{
    CInstanceProtocol self;
    ASSERT_TRUE(self.Start(answers(false, "/a.zaz")));
    // A socket with our name pattern whose owner speaks something else.
    QProcess* foreign = startPeer({"foreign", CInstanceProtocol::InstanceFolder() + "/rovezeru-1"});
    EXPECT_EQ(readLine(foreign), QByteArray("ready"));
    EXPECT_FALSE(self.IsAnotherInstanceRunning());
    EXPECT_FALSE(self.IsAnotherInstanceBusy());
    EXPECT_TRUE(self.FindInstanceWithAlbum("/a.zaz").isEmpty());
}

TEST_F(InstanceProtocol, AFolderOthersCanEnterIsNotUsed)
{
    const QString folder = runtime + QStringLiteral("/Rovezeru-instances");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Set explicitly, so the open bits don't depend on the umask mkpath() ran under.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    EXPECT_TRUE(CInstanceProtocol::InstanceFolder().isEmpty());
    CInstanceProtocol self;
    EXPECT_FALSE(self.Start(answers(false, {})));
    EXPECT_FALSE(self.IsAnotherInstanceRunning());
}

TEST_F(InstanceProtocol, ASocketLeftByAnEndedCopyIsCleanedUp)
{
    CInstanceProtocol self;
    ASSERT_TRUE(self.Start(answers(false, {})));
    QString left;
    {
        // A copy that ended without removing its socket: the file stays, nobody listens.
        QProcess* peer = startPeer({"serve", "0", "/x.zaz"});
        left = self.OtherInstances().value(0);
        ASSERT_FALSE(left.isEmpty());
        // kill() leaves the peer no chance to remove its socket; the path was fetched before,
        // while it could still be listed.
        peer->kill();
        peer->waitForFinished();
    }
    ASSERT_TRUE(QFileInfo::exists(left));
    // The query does the cleaning: finding nobody behind the socket, it removes the file, which
    // the next check relies on.
    EXPECT_FALSE(self.IsAnotherInstanceRunning());
    EXPECT_FALSE(QFileInfo::exists(left));
}

#include "apptestfixture.h"
#include "vidavuview.h"

using RunningMainWindow = StartedApp;

TEST_F(RunningMainWindow, AnswersWithItsDocumentsBusyFlagAndAlbumPath)
{
    ASSERT_TRUE(start());
    doc()->SetBusy(true);
    doc()->SetPathName(QStringLiteral("/works/橋梁/album.zaz"));
    QProcess peer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RZ_RUNTIME_DIR"), TestEnv::root() + QStringLiteral("/run"));
    peer.setProcessEnvironment(env);
    peer.start(QStringLiteral(RZ_SHELL_PEER), {"query", "/works/橋梁/album.zaz"});
    ASSERT_TRUE(peer.waitForStarted());
    QEventLoop loop;
    QObject::connect(&peer, &QProcess::finished, &loop, &QEventLoop::quit);
    if (peer.state() != QProcess::NotRunning) loop.exec();
    EXPECT_EQ(peer.readAllStandardOutput().trimmed(), QByteArray("running=1 busy=1 album=1"));

    // A copy that finds the album here brings this window back to the front.
    frame()->showMinimized();
    ASSERT_TRUE(frame()->isMinimized());
    // The same QProcess can start again because its first run has finished, and its finished()
    // signal is still connected to the loop.
    peer.start(QStringLiteral(RZ_SHELL_PEER), {"activate", "/works/橋梁/album.zaz"});
    ASSERT_TRUE(peer.waitForStarted());
    if (peer.state() != QProcess::NotRunning) loop.exec();
    EXPECT_EQ(peer.readAllStandardOutput().trimmed(), QByteArray("activated=1"));
    EXPECT_FALSE(frame()->isMinimized());

    // A refresh notice completes a pending cut in the album view.
    CInstanceProtocol other;
    // Empty handlers are enough here, as this copy only sends.
    ASSERT_TRUE(other.Start({}));

    // Taken before the broadcast, so calls made during startup don't count; the loop below then
    // runs events until the notice arrives.
    const int before = frame()->GetAlbumView()->completePendingCutCalls();
    other.BroadcastRefreshAlbum();
    while (frame()->GetAlbumView()->completePendingCutCalls() == before) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(frame()->GetAlbumView()->completePendingCutCalls(), before + 1);
}
