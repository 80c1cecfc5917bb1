// The process's one budget for large decodes: shares taken by many threads at once never hold
// more than the budget together, a share beyond the whole budget is refused, small ones never wait.
#include "decodebudget.h"
#include "jpegdecode.h"
#include "largejpeg.h"
#include "memorygroup.h"
#include "picturesource.h"
#include "testenv.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>

#include <QColor>
#include <QImage>

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

TEST(DecodeBudget, LargeDecodesOnManyThreadsWaitForEachOtherWithinTheOneBudget)
{
    constexpr qint64 kMiB = 1024 * 1024;
    CDecodeBudget budget(1000 * kMiB);
    std::atomic<int> inside{0}, mostInside{0}, done{0};
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back(QThread::create([&] {
            CDecodeShare share(budget);
            ASSERT_TRUE(share.Take(400 * kMiB));
            const int now = ++inside;
            for (int seen = mostInside; now > seen && !mostInside.compare_exchange_weak(seen, now);) {}
            QThread::yieldCurrentThread();
            --inside;
            ++done;
        }));
        threads.back()->start();
    }
    for (auto& t : threads) ASSERT_TRUE(t->wait(60000));
    EXPECT_EQ(done, 8);
    EXPECT_LE(mostInside, 2) << "two shares of 400 fit in 1000, a third waits";
    EXPECT_LE(budget.MostInUse(), 1000 * kMiB);
    EXPECT_EQ(budget.InUse(), 0) << "every share given back";

    // More than the whole budget is refused at once, holding nothing.
    CDecodeShare beyond(budget);
    EXPECT_FALSE(beyond.Take(1001 * kMiB));
    EXPECT_EQ(beyond.Held(), 0);

    // The budget taken whole: a small decode does not wait for it, a large one waits until it is
    // given back.
    auto whole = std::make_unique<CDecodeShare>(budget);
    ASSERT_TRUE(whole->Take(1000 * kMiB));
    CDecodeShare small(budget);
    EXPECT_TRUE(small.Take(kUnbudgetedDecodeBytes - 1));
    std::atomic<bool> taken{false};
    std::unique_ptr<QThread> waiting(QThread::create([&] {
        CDecodeShare share(budget);
        taken = share.Take(100 * kMiB);
    }));
    waiting->start();
    EXPECT_FALSE(waiting->wait(200)) << "waits while the budget is taken";
    EXPECT_FALSE(taken);
    whole.reset();
    ASSERT_TRUE(waiting->wait(60000));
    EXPECT_TRUE(taken);
}

namespace {
constexpr qint64 kMiB = 1024 * 1024, kGiB = 1024 * kMiB;

bool writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// Waits (yielding, never sleeping) until done() holds; false after a minute.
bool until(const std::function<bool()>& done)
{
    for (QDeadlineTimer deadline(60000); !done();) {
        if (deadline.hasExpired()) return false;
        QThread::yieldCurrentThread();
    }
    return true;
}

// A JPEG read from memory that gives its first 64 KB (the header, the start of the scan) at once
// and the rest only once open() holds: a decode stands at a row of its choosing.
class GatedJpeg : public QBuffer {
public:
    GatedJpeg(const QByteArray& bytes, std::function<bool()> open) : m_bytes(bytes), m_open(std::move(open))
    {
        setBuffer(&m_bytes);
        QBuffer::open(QIODevice::ReadOnly);
    }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        if (pos() >= 64 * 1024) until(m_open);
        return QBuffer::readData(data, max);
    }

private:
    QByteArray m_bytes;
    std::function<bool()> m_open;
};

// A progressive photo in full colour resolution whose decode takes a share (38 MB of
// coefficients), drawn once for the suite.
const QByteArray& progressivePhoto()
{
    static const QByteArray bytes = [] {
        const QString path = TestEnv::makeFolder(QStringLiteral("progressive")) + QStringLiteral("/P.JPG");
        writeLargeJpeg(path, 3200, 2000, true);
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    return bytes;
}
}  // namespace

// The budget follows the process's memory limit where one is set: never more than the limit
// less what the program needs to go on, whatever the group held as the program started; what
// the limit leaves is judged when a share is asked for, with the shares taken counted once.
TEST(DecodeBudget, TheProcessBudgetIsWhatTheMachineOrTheProcesssLimitLeaves)
{
    struct Case {
        qint64 machine, limit, total;
    } cases[] = {
        {24 * kGiB, 0, 704 * kMiB},               // the machine alone, at the most
        {2 * kGiB, 0, kGiB / 2},                  //
        {0, 0, kGiB / 4},                         // unknown: the least
        {24 * kGiB, kGiB, 704 * kMiB},            // a 1 GiB container: a 64 MP progressive 4:4:4 photo's 640 MiB fit
        {24 * kGiB, 512 * kMiB, 480 * kMiB},      // what the program needs to go on kept beside
        {24 * kGiB, 80 * kMiB, 64 * kMiB},        // the least
        {2 * kGiB, 8 * kGiB, kGiB / 2},           // a limit above the machine changes nothing
        {24 * kGiB, 4 * kGiB, 704 * kMiB},        //
    };
    for (const Case& c : cases) EXPECT_EQ(CDecodeBudget::ProcessTotalFor(c.machine, c.limit), c.total) << c.machine << " " << c.limit;
    EXPECT_GE(CDecodeBudget::Process().Total(), 64 * kMiB);

    const qint64 kept = CDecodeBudget::KeptBesidesDecodes();
    EXPECT_LE(kept, 64 * kMiB) << "what the program needs to go on, not a part of the limit";
    struct Room {
        const char* what;
        qint64 limit, groupHeld, sharesTaken, grownSince, room;
    } rooms[] = {
        {"a neighbour holds 880 MiB of 1 GiB: a 70 MB decode fits", kGiB, 880 * kMiB, 0, 0, 144 * kMiB - kept},
        {"a share already held is in the group's usage: not taken off again", kGiB, 600 * kMiB, 300 * kMiB, 300 * kMiB, 424 * kMiB - kept},
        {"the part of a share not yet held is taken off", kGiB, 400 * kMiB, 300 * kMiB, 100 * kMiB, 424 * kMiB - kept},
        {"the process shrank since: the whole share is taken off", kGiB, 400 * kMiB, 300 * kMiB, -50 * kMiB, 324 * kMiB - kept},
        {"grown beyond the shares: other memory, in the group's usage", kGiB, 700 * kMiB, 100 * kMiB, 400 * kMiB, 324 * kMiB - kept},
        {"unread usage", kGiB, -1, 0, 0, kGiB - kept},
    };
    for (const Room& r : rooms) EXPECT_EQ(CDecodeBudget::RoomUnderLimit(r.limit, r.groupHeld, r.sharesTaken, r.grownSince), r.room) << r.what;
}

// A refusal for room names the memory limit, not the photo's size.
TEST(DecodeBudget, ARefusalForRoomNamesTheMemoryLimit)
{
    const QString text = CDecodeBudget::RefusalText();
    const qint64 limit = CDecodeBudget::MemoryLimit();
    if (limit > 0) EXPECT_TRUE(text.contains(QStringLiteral("メモリの上限（%1 MB）").arg(limit / kMiB))) << text.toStdString();
    else EXPECT_TRUE(text.contains(QStringLiteral("作業領域の上限"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("大きすぎ"))) << text.toStdString();
}

// A share held by the window thread itself (a picture being turned) is never waited for by the
// same thread: what does not fit beside it is refused at once, for room.
TEST(DecodeBudget, AWindowThreadShareBesideOneItHoldsIsRefusedNotWaitedFor)
{
    CDecodeBudget budget(1000 * kMiB, [](qint64 taken) { return 300 * kMiB - taken; });
    CDecodeShare held(budget);
    ASSERT_TRUE(held.Take(200 * kMiB));
    CDecodeShare beside(budget);
    EXPECT_FALSE(beside.Take(200 * kMiB));
    EXPECT_TRUE(beside.NoRoom());
    EXPECT_TRUE(beside.Take(64 * kMiB)) << "what fits beside it is given";
}

// Under a limit a share is taken only while the limit leaves room for it beside what the process
// holds now (an edit's photo, a shown one): with other shares held it waits for them, asking the
// background ones back; with none held it is refused at once.
TEST(DecodeBudget, AShareIsTakenOnlyWhileTheLimitLeavesRoomForIt)
{
    std::atomic<qint64> room{300 * kMiB};
    // What the limit leaves, the shares taken not yet held.
    CDecodeBudget budget(1000 * kMiB, [&room](qint64 taken) { return room.load() - taken; });
    {
        CDecodeShare beyond(budget);
        EXPECT_FALSE(beyond.Take(400 * kMiB));
        EXPECT_TRUE(beyond.TooLarge());
    }
    std::atomic<bool> running{false}, askedBack{false};
    std::unique_ptr<QThread> holder(QThread::create([&] {
        CDecodeShare share(budget);
        ASSERT_TRUE(share.Take(200 * kMiB));
        running = true;
        askedBack = until([&] { return share.AskedBack(); });
    }));
    holder->start();
    ASSERT_TRUE(until([&] { return running.load(); }));
    {
        // Within the budget, but not beside the share held: given once it is given back.
        CDecodeShare mine(budget);
        ASSERT_TRUE(mine.Take(200 * kMiB));
        EXPECT_TRUE(askedBack);
    }
    ASSERT_TRUE(holder->wait(60000));
    // What the process came to hold meanwhile leaves less.
    room = 100 * kMiB;
    CDecodeShare after(budget);
    EXPECT_FALSE(after.Take(200 * kMiB));
    EXPECT_TRUE(after.TooLarge());
    std::unique_ptr<QThread> background(QThread::create([&] {
        CDecodeShare share(budget);
        EXPECT_FALSE(share.Take(200 * kMiB)) << "a background decode is refused too, not kept waiting";
        EXPECT_TRUE(share.TooLarge());
    }));
    background->start();
    ASSERT_TRUE(background->wait(60000));
    room = 300 * kMiB;
    EXPECT_TRUE(after.Take(200 * kMiB));
}

// The limit is read from the process's own group and those above it, in either hierarchy; "max",
// v1's unlimited and unreadable files set none.
TEST(DecodeBudget, TheMemoryLimitIsTheSmallestOfTheProcesssGroupAndThoseAboveIt)
{
    const QString root = TestEnv::makeFolder(QStringLiteral("cgroups"));
    struct Case {
        const char* name;
        QByteArray procCgroup;
        std::vector<std::pair<QString, QByteArray>> files;
        qint64 limit;
    };
    const QByteArray v1Unlimited = "9223372036854771712\n";
    const std::vector<Case> cases = {
        {"v2, own group", "0::/box\n", {{"box/memory.max", "536870912\n"}}, 512 * kMiB},
        {"v2, a slice above", "0::/user.slice/user-1000.slice/session-3.scope\n",
         {{"user.slice/user-1000.slice/session-3.scope/memory.max", "max\n"}, {"user.slice/user-1000.slice/memory.max", "1073741824\n"},
          {"user.slice/memory.max", "max\n"}},
         kGiB},
        {"v2, the smaller of two", "0::/a/b\n", {{"a/b/memory.max", "3221225472\n"}, {"a/memory.max", "2147483648\n"}}, 2 * kGiB},
        {"v2, none set", "0::/free\n", {{"free/memory.max", "max\n"}}, 0},
        {"v1", "12:cpuset:/\n5:memory:/docker/abc\n0::/\n",
         {{"memory/docker/abc/memory.limit_in_bytes", v1Unlimited}, {"memory/docker/memory.limit_in_bytes", "2147483648\n"}}, 2 * kGiB},
        {"v1, unlimited", "5:memory:/x\n", {{"memory/x/memory.limit_in_bytes", v1Unlimited}}, 0},
        {"v2 beside v1", "4:memory:/\n0::/box\n", {{"unified/box/memory.max", "805306368\n"}}, 768 * kMiB},
        {"no group files", "0::/gone\n", {}, 0},
        {"a path leading up is not followed", "0::/../../etc\n", {{"../memory.max", "1048576\n"}}, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = root + QStringLiteral("/case%1/").arg(++n);
        ASSERT_TRUE(writeText(dir + QStringLiteral("cgroup"), c.procCgroup));
        for (const auto& [file, text] : c.files) ASSERT_TRUE(writeText(dir + QStringLiteral("fs/") + file, text));
        EXPECT_EQ(CDecodeBudget::MemoryLimit(dir + QStringLiteral("cgroup"), dir + QStringLiteral("fs")), c.limit);
    }
    EXPECT_EQ(CDecodeBudget::MemoryLimit(root + QStringLiteral("/none"), root), 0);

    // What the group whose limit binds holds now, less the file cache the kernel gives back.
    struct Held {
        const char* name;
        QByteArray procCgroup;
        std::vector<std::pair<QString, QByteArray>> files;
        qint64 held;
    };
    const std::vector<Held> held = {
        {"v2", "0::/a/b\n",
         {{"a/b/memory.max", "max\n"}, {"a/memory.max", "1073741824\n"}, {"a/memory.current", "524288000\n"},
          {"a/memory.stat", "anon 100\nfile 300\nactive_file 104857600\ninactive_file 104857600\n"}, {"a/b/memory.current", "1\n"}},
         300 * kMiB},
        {"v1", "5:memory:/box\n",
         {{"memory/box/memory.limit_in_bytes", "1073741824\n"}, {"memory/box/memory.usage_in_bytes", "629145600\n"},
          {"memory/box/memory.stat", "active_file 1\ntotal_active_file 104857600\ntotal_inactive_file 209715200\n"}},
         300 * kMiB},
        {"unread", "0::/c\n", {{"c/memory.max", "1073741824\n"}}, -1},
    };
    for (const Held& c : held) {
        SCOPED_TRACE(c.name);
        const QString dir = root + QStringLiteral("/held%1/").arg(++n);
        ASSERT_TRUE(writeText(dir + QStringLiteral("cgroup"), c.procCgroup));
        for (const auto& [file, text] : c.files) ASSERT_TRUE(writeText(dir + QStringLiteral("fs/") + file, text));
        qint64 now = 0;
        EXPECT_EQ(CDecodeBudget::MemoryLimit(dir + QStringLiteral("cgroup"), dir + QStringLiteral("fs"), &now), kGiB);
        EXPECT_EQ(now, c.held);
    }
}

// What the user opened comes before background decodes: a window-thread share passes those
// waiting, and the background decode holding the room it needs is asked to give it back.
TEST(DecodeBudget, TheWindowThreadPassesBackgroundDecodesAndIsGivenTheirRoom)
{
    CDecodeBudget budget(1000 * kMiB);
    std::atomic<bool> running{false}, askedBack{false}, queuedTook{false};
    std::unique_ptr<QThread> holder(QThread::create([&] {
        CDecodeShare share(budget);
        ASSERT_TRUE(share.Take(600 * kMiB));
        running = true;
        // A decode going on row after row until its share is asked back.
        askedBack = until([&] { return share.AskedBack(); });
    }));
    holder->start();
    ASSERT_TRUE(until([&] { return running.load(); }));
    std::unique_ptr<QThread> queued(QThread::create([&] {
        CDecodeShare share(budget);
        queuedTook = share.Take(500 * kMiB);
    }));
    queued->start();
    EXPECT_FALSE(queued->wait(100)) << "the background decode waits for room";

    // Too much to take beside either of them.
    auto mine = std::make_unique<CDecodeShare>(budget);
    ASSERT_TRUE(mine->Take(600 * kMiB));
    EXPECT_TRUE(askedBack) << "the running decode was asked for its share";
    EXPECT_FALSE(queuedTook) << "the background decode asked before was passed over";
    ASSERT_TRUE(holder->wait(60000));
    mine.reset();
    ASSERT_TRUE(queued->wait(60000));
    EXPECT_TRUE(queuedTook);
    EXPECT_EQ(budget.InUse(), 0);
}

// A JPEG's decode asked for its share gives it back at its next row and starts again once there
// is room, reading its picture whole; the window thread does not wait for the decode to end.
TEST(DecodeBudget, ABackgroundJpegDecodeGivesItsShareBackAndStartsAgain)
{
    const QByteArray& photo = progressivePhoto();
    ASSERT_FALSE(photo.isEmpty());
    CDecodeBudget& budget = CDecodeBudget::Process();
    ASSERT_EQ(budget.InUse(), 0);
    // The scan's data comes once the window thread waits for its share (and from then on).
    std::atomic<bool> opened{false};
    GatedJpeg device(photo, [&] { return opened || budget.ForegroundWaiting() > 0; });
    QImage read;
    JpegDecode result = JpegDecode::Failed;
    std::unique_ptr<QThread> background(QThread::create([&] { result = DecodeJpeg(device, QSize(320, 200), &read); }));
    background->start();
    ASSERT_TRUE(until([&] { return budget.InUse() > 0; }));
    {
        CDecodeShare whole;
        ASSERT_TRUE(whole.Take(budget.Total()));
        opened = true;
        EXPECT_FALSE(background->wait(200)) << "the decode ended before the window thread took the budget";
    }
    ASSERT_TRUE(background->wait(60000));
    EXPECT_EQ(result, JpegDecode::Decoded);
    ASSERT_EQ(read.size(), QSize(320, 200));
    const QColor corner = read.pixelColor(2, 2);
    EXPECT_NEAR(corner.red(), 60, 8);
    EXPECT_NEAR(corner.blue(), 90, 8);
    EXPECT_EQ(budget.InUse(), 0);
}

// A stop ends a running decode at its next row, and takes a waiting one out of the queue: both
// give back their share at once, read nothing more and keep nothing.
TEST(DecodeBudget, AStoppedDecodeEndsAtItsNextRowAndAWaitingOneLeavesTheQueue)
{
    const QByteArray& photo = progressivePhoto();
    ASSERT_FALSE(photo.isEmpty());
    CDecodeBudget& budget = CDecodeBudget::Process();
    {
        SCOPED_TRACE("running");
        auto stop = std::make_shared<CDecodeStop>();
        GatedJpeg device(photo, [stop] { return stop->Stopped(); });
        QImage read;
        JpegDecode result = JpegDecode::Decoded;
        std::unique_ptr<QThread> background(QThread::create([&] {
            CDecodeStopScope scope(stop);
            result = DecodeJpeg(device, QSize(320, 200), &read);
        }));
        background->start();
        ASSERT_TRUE(until([&] { return budget.InUse() > 0; }));
        stop->Stop();
        ASSERT_TRUE(background->wait(60000));
        EXPECT_EQ(result, JpegDecode::Failed);
        EXPECT_TRUE(read.isNull());
        EXPECT_LT(device.pos(), photo.size()) << "read to its end";
        EXPECT_EQ(budget.InUse(), 0);
    }
    {
        SCOPED_TRACE("waiting");
        CDecodeShare whole;
        ASSERT_TRUE(whole.Take(budget.Total()));
        auto stop = std::make_shared<CDecodeStop>();
        QBuffer device;
        device.setData(photo);
        device.open(QIODevice::ReadOnly);
        QImage read;
        JpegDecode result = JpegDecode::Decoded;
        std::unique_ptr<QThread> background(QThread::create([&] {
            CDecodeStopScope scope(stop);
            result = DecodeJpeg(device, QSize(320, 200), &read);
        }));
        background->start();
        EXPECT_FALSE(background->wait(100)) << "waits while the budget is taken";
        stop->Stop();
        EXPECT_TRUE(background->wait(10000)) << "still waiting after its stop";
        EXPECT_EQ(result, JpegDecode::Failed);
        EXPECT_EQ(budget.InUse(), budget.Total());
    }
}


// A large picture of another kind than JPEG (a PNG of 48 MB decoded) takes its share of the
// process's budget as well: with the budget taken but for less than it needs, its read waits until
// the budget is given back, and then reads it whole.
TEST(DecodeBudget, ALargePictureOfAnotherKindWaitsForItsShare)
{
    const QString png = TestEnv::makeFolder(QStringLiteral("largepng")) + QStringLiteral("/large.png");
    QImage drawn(4000, 3000, QImage::Format_RGB32);
    drawn.fill(QColor(40, 90, 160));
    ASSERT_TRUE(drawn.save(png, "PNG", 0));
    CDecodeBudget& budget = CDecodeBudget::Process();
    auto held = std::make_unique<CDecodeShare>(budget);
    ASSERT_TRUE(held->Take(budget.Total() - 16 * 1024 * 1024));
    QImage read;
    QString why;
    std::unique_ptr<QThread> reading(QThread::create([&] { read = ReadPicture(png, QString(), &why); }));
    reading->start();
    EXPECT_FALSE(reading->wait(300)) << "read while the budget was taken";
    held.reset();
    ASSERT_TRUE(reading->wait(60000));
    EXPECT_EQ(read.size(), QSize(4000, 3000)) << why.toStdString();
}

// The program's end stops every background decode while it waits for the pools registered; the
// window thread's decodes go on.
TEST(DecodeBudget, AtTheEndEveryBackgroundDecodeStopsAndThePoolsAreWaitedFor)
{
    const auto stoppedOnAThread = [] {
        bool stopped = false;
        std::unique_ptr<QThread> thread(QThread::create([&stopped] { stopped = DecodeStopped(); }));
        thread->start();
        EXPECT_TRUE(thread->wait(60000));
        return stopped;
    };
    struct Seen {
        bool waited = false, backgroundStopped = false, windowStopped = true;
    };
    auto seen = std::make_shared<Seen>();
    OnEndOfBackgroundDecodes([seen, stoppedOnAThread] {
        seen->waited = true;
        seen->backgroundStopped = stoppedOnAThread();
        seen->windowStopped = DecodeStopped();
    });
    EXPECT_FALSE(stoppedOnAThread());
    EndBackgroundDecodes();
    EXPECT_TRUE(seen->waited);
    EXPECT_TRUE(seen->backgroundStopped) << "a background decode while the pools are waited for";
    EXPECT_FALSE(seen->windowStopped) << "the window thread's";
    EXPECT_FALSE(stoppedOnAThread()) << "after the end";
}

// A program started in a memory group (made for the test where the machine lets it) takes its
// budget from what the group's limit leaves, whatever the machine has, and within it decodes a
// progressive photo in full colour resolution that needs more than a quarter of the limit (as
// a 64 MP one needs in a 1 GiB container; smaller here, to the same proportion).
TEST(DecodeBudget, AProgramInAMemoryGroupTakesItsBudgetFromTheGroupsLimit)
{
    constexpr qint64 kLimit = 384 * kMiB;
    if (qEnvironmentVariableIsSet("RZ_BUDGET_IN_GROUP")) {
        // The child, started in the group.
        QFile file(qEnvironmentVariable("RZ_BUDGET_PHOTO"));
        QImage read;
        const JpegDecode result = file.open(QIODevice::ReadOnly) ? DecodeJpeg(file, QSize(400, 300), &read) : JpegDecode::Failed;
        std::printf("budget %lld limit %lld decoded %d\n", qint64(CDecodeBudget::Process().Total()), qint64(CDecodeBudget::MemoryLimit()),
                    int(result == JpegDecode::Decoded && read.size() == QSize(400, 300)));
        std::fflush(stdout);
        return;
    }
    QString limitFile;
    const QString own = ownMemoryGroup(&limitFile);
    const QString group = own + QStringLiteral("/budget-test-%1").arg(QCoreApplication::applicationPid());
    if (own.isEmpty() || !QDir().mkdir(group)) GTEST_SKIP() << "no memory group can be made here";
    struct Removed {
        QString group;
        ~Removed() { QDir().rmdir(group); }
    } removed{group};
    if (!writeText(group + u'/' + limitFile, QByteArray::number(kLimit))) GTEST_SKIP() << "the group takes no memory limit here";
    // 108 MB of coefficients: more than a quarter of the limit.
    const QString photo = TestEnv::makeFolder(QStringLiteral("ingroup")) + QStringLiteral("/P.JPG");
    writeLargeJpegApart(photo, 4800, 3750, true);
    // Put into the group before the program starts: its budget is set as it starts.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RZ_BUDGET_IN_GROUP"), QStringLiteral("1"));
    env.insert(QStringLiteral("RZ_BUDGET_PHOTO"), photo);
    env.insert(QStringLiteral("RZ_BUDGET_GROUP_PROCS"), group + QStringLiteral("/cgroup.procs"));
    env.remove(QStringLiteral("GTEST_FILTER"));
    child.setProcessEnvironment(env);
    child.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo $$ > \"$RZ_BUDGET_GROUP_PROCS\" && exec \"$0\" \"$1\""),
                                            QCoreApplication::applicationFilePath(),
                                            QStringLiteral("--gtest_filter=DecodeBudget.AProgramInAMemoryGroupTakesItsBudgetFromTheGroupsLimit")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray out = child.readAllStandardOutput();
    ASSERT_EQ(child.exitCode(), 0) << "the child could not be put into the group: " << child.readAllStandardError().toStdString();
    qint64 budget = 0, limit = 0;
    int decoded = 0;
    ASSERT_EQ(std::sscanf(out.mid(out.indexOf("budget ")).constData(), "budget %lld limit %lld decoded %d", &budget, &limit, &decoded), 3) << out.toStdString();
    EXPECT_EQ(limit, kLimit);
    EXPECT_GT(budget, kLimit / 4) << "more than a quarter of the limit";
    EXPECT_LE(budget, kLimit - CDecodeBudget::KeptBesidesDecodes()) << "never the whole limit";
    EXPECT_EQ(decoded, 1) << "the photo was refused within the limit";
}

namespace {
// A process of the group's holding bytes of its own (touched, not merely mapped) until its input
// ends; started in the group named by procs, or in its parent's.
std::unique_ptr<QProcess> startNeighbour(qint64 bytes, const QString& procs = {})
{
    auto p = std::make_unique<QProcess>();
    const QString hold = QStringLiteral("import sys; b = bytearray(b'\\x01') * %1; print('held', flush=True); sys.stdin.read()").arg(bytes);
    if (procs.isEmpty()) p->start(QStringLiteral("python3"), {QStringLiteral("-c"), hold});
    else p->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo $$ > \"$0\" && exec python3 -c \"$1\""), procs, hold});
    if (!p->waitForReadyRead(60000) || !p->readAllStandardOutput().contains("held")) return nullptr;
    return p;
}

void endNeighbour(QProcess& p)
{
    p.closeWriteChannel();
    if (!p.waitForFinished(30000)) p.kill(), p.waitForFinished(30000);
}

// The next line the process writes that starts with prefix (the test runner writes its own).
QByteArray lineStarting(QProcess& p, const QByteArray& prefix)
{
    for (;;) {
        while (!p.canReadLine())
            if (!p.waitForReadyRead(120000)) return {};
        const QByteArray line = p.readLine().trimmed();
        if (line.startsWith(prefix)) return line;
    }
}
}  // namespace

// A program started in a memory group while another process of the group held most of it reads a
// photo that needs more than that left once the other has ended: what the group held as the
// program started says nothing of what it holds later. And beside a neighbour holding all but a
// little more than the photo needs, the photo is read too: what is kept back is what the program
// needs to go on, and what the program holds is not counted twice.
TEST(DecodeBudget, AProgramStartedBesideABusyNeighbourReadsWhatTheGroupHasRoomForWhenAsked)
{
    constexpr qint64 kLimit = 640 * kMiB;
    // 108 MB of coefficients, decoded at 1/8.
    constexpr qint64 kNeed = 4800LL / 8 * 3752 / 8 * 3 * 128 + 600 * 469 * 4;
    if (qEnvironmentVariableIsSet("RZ_NEIGHBOUR_IN_GROUP")) {
        // The child, started in the group beside the busy neighbour.
        std::printf("started budget %lld\n", qint64(CDecodeBudget::Process().Total()));
        std::fflush(stdout);
        char go[16];
        if (!std::fgets(go, sizeof go, stdin)) return;
        const auto decode = [] {
            QFile file(qEnvironmentVariable("RZ_NEIGHBOUR_PHOTO"));
            QImage read;
            return file.open(QIODevice::ReadOnly) && DecodeJpeg(file, QSize(400, 300), &read) == JpegDecode::Decoded;
        };
        std::printf("after the neighbour ended %d\n", int(decode()));
        std::fflush(stdout);
        // A neighbour of its own leaves the photo what it needs and a margin smaller than an eighth
        // of the limit (what the budget kept back before) and larger than what it keeps now.
        qint64 held = -1;
        CDecodeBudget::MemoryLimit(QStringLiteral("/proc/self/cgroup"), QStringLiteral("/sys/fs/cgroup"), &held);
        const auto crowd = startNeighbour(kLimit - held - kNeed - 56 * kMiB);
        std::printf("crowded %d\n", int(crowd && decode()));
        std::fflush(stdout);
        if (crowd) endNeighbour(*crowd);
        return;
    }
    QString limitFile;
    const QString own = ownMemoryGroup(&limitFile);
    const QString group = own + QStringLiteral("/neighbour-test-%1").arg(QCoreApplication::applicationPid());
    if (own.isEmpty() || !QDir().mkdir(group)) GTEST_SKIP() << "no memory group can be made here";
    struct Removed {
        QString group;
        ~Removed() { QDir().rmdir(group); }
    } removed{group};
    if (!writeText(group + u'/' + limitFile, QByteArray::number(kLimit))) GTEST_SKIP() << "the group takes no memory limit here";
    const QString photo = TestEnv::makeFolder(QStringLiteral("neighbour")) + QStringLiteral("/P.JPG");
    writeLargeJpegApart(photo, 4800, 3750, true);
    const QString procs = group + QStringLiteral("/cgroup.procs");
    const auto busy = startNeighbour(480 * kMiB, procs);
    ASSERT_TRUE(busy) << "the neighbour could not be started in the group";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RZ_NEIGHBOUR_IN_GROUP"), QStringLiteral("1"));
    env.insert(QStringLiteral("RZ_NEIGHBOUR_PHOTO"), photo);
    env.insert(QStringLiteral("RZ_NEIGHBOUR_PROCS"), procs);
    env.remove(QStringLiteral("GTEST_FILTER"));
    child.setProcessEnvironment(env);
    child.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo $$ > \"$RZ_NEIGHBOUR_PROCS\" && exec \"$0\" \"$1\""),
                                            QCoreApplication::applicationFilePath(),
                                            QStringLiteral("--gtest_filter=DecodeBudget.AProgramStartedBesideABusyNeighbourReadsWhatTheGroupHasRoomForWhenAsked")});
    const QByteArray started = lineStarting(child, "started");
    ASSERT_TRUE(started.startsWith("started")) << started.toStdString() << child.readAllStandardError().toStdString();
    endNeighbour(*busy);
    child.write("go\n");
    const QByteArray after = lineStarting(child, "after"), crowded = lineStarting(child, "crowded");
    child.closeWriteChannel();
    ASSERT_TRUE(child.waitForFinished(120000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "killed within the limit";
    EXPECT_EQ(after, QByteArray("after the neighbour ended 1")) << started.toStdString();
    EXPECT_EQ(crowded, QByteArray("crowded 1")) << started.toStdString();
}
