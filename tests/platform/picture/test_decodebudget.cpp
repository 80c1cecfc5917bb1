// The process's one budget for large decodes: shares taken by many threads at once never hold
// more than the budget together, a share beyond the whole budget is refused, small ones never wait.
#include "decodebudget.h"
#include "picturesource.h"
#include "testenv.h"

#include <QColor>
#include <QImage>

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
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

TEST(DecodeBudget, TheProcessBudgetIsAQuarterOfTheMachineWithinBounds)
{
    constexpr qint64 kGiB = 1024LL * 1024 * 1024;
    EXPECT_EQ(CDecodeBudget::ProcessTotalFor(24 * kGiB), 704LL * 1024 * 1024);
    EXPECT_EQ(CDecodeBudget::ProcessTotalFor(2 * kGiB), kGiB / 2);
    EXPECT_EQ(CDecodeBudget::ProcessTotalFor(0), kGiB / 4);
    EXPECT_GE(CDecodeBudget::Process().Total(), kGiB / 4);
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
