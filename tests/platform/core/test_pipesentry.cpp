// The tests' pipe sentry: it tells an opening of the pipe to read, and nothing else, whatever the
// code under test does to the pipe's name meanwhile.
#include "pipesentry.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <functional>
#include <future>

namespace {
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// Opens path to read as code under test does (waiting for a writer) and reads to the end; if no
// writer comes, a writer of our own lets it go and the reading counts as not answered.
bool readToTheEnd(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    auto reading = std::async(std::launch::async, [name] {
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        char c;
        while (::read(fd, &c, 1) > 0) {
        }
        ::close(fd);
        return true;
    });
    if (reading.wait_for(std::chrono::seconds(20)) == std::future_status::ready) return reading.get();
    const int release = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    reading.wait();
    if (release >= 0) ::close(release);
    return false;
}
}  // namespace

// The pipe moved aside and something else put at its name at once, before the sentry's thread may
// have run (as a start that sets a damaged file aside and restores its backup does): the sentry
// opens nothing at that name and reports no opening. Many rounds, since the thread's start is
// where the fault lay.
TEST(PipeSentry, WhatTakesThePipesNameIsNeverCountedAsAnOpening)
{
    const QString dir = TestEnv::makeFolder(QStringLiteral("sentry"));
    struct Case {
        const char* name;
        std::function<void(const QString&)> replace;
    };
    const Case cases[] = {
        {"a regular file", [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("restored");
         }},
        {"a folder", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); }},
        {"nothing", [](const QString&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 40; ++round) {
            const QString path = dir + QStringLiteral("ALBUM00.DAT");
            const QString aside = path + QStringLiteral(".damaged");
            PipeSentry sentry(path);
            ASSERT_TRUE(sentry.made());
            ASSERT_TRUE(QFile::rename(path, aside));
            ASSERT_NO_FATAL_FAILURE(c.replace(path));
            sentry.stop();
            EXPECT_FALSE(sentry.opened()) << "round " << round;
            if (c.replace && QFileInfo(path).isFile()) EXPECT_EQ(bytesOf(path), QByteArray("restored"));
            QFile::remove(aside);
            QFile::remove(path);
            QDir(path).removeRecursively();
            if (sentry.opened()) break;
        }
    }
}

// A reading of the pipe is counted wherever the pipe is by then: at its name, moved aside, or
// removed after the reader opened it; the reader always gets the end of the file.
TEST(PipeSentry, AReadingIsCountedWhereverThePipeWasMoved)
{
    const QString dir = TestEnv::makeFolder(QStringLiteral("sentryread"));
    const QString path = dir + QStringLiteral("Photo.mdb");
    {
        PipeSentry sentry(path);
        ASSERT_TRUE(sentry.made());
        ASSERT_TRUE(readToTheEnd(path));
        sentry.stop();
        EXPECT_TRUE(sentry.opened());
    }
    QFile::remove(path);
    {
        PipeSentry sentry(path);
        ASSERT_TRUE(sentry.made());
        const QString aside = path + QStringLiteral(".damaged");
        ASSERT_TRUE(QFile::rename(path, aside));
        ASSERT_TRUE(readToTheEnd(aside));
        ASSERT_TRUE(QFile::remove(aside));
        sentry.stop();  // returns though the pipe has no name any more
        EXPECT_TRUE(sentry.opened());
    }
    {
        PipeSentry sentry(path);
        ASSERT_TRUE(sentry.made());
        sentry.stop();
        EXPECT_FALSE(sentry.opened()) << "the sentry's own stop was counted";
    }
}
