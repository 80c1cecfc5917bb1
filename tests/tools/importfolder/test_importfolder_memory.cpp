// A folder of large progressive photos taken in by the folder import tool as a user starts it
// (its read-ahead decodes on every core): the decodes wait for each other within the process's
// one budget, so the tool's peak, read from the kernel, is no higher than with one such photo.
#include "decodebudget.h"
#include "jpegdecode.h"
#include "largejpeg.h"
#include "memorygroup.h"
#include "smallimage.h"
#include "sanitized.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdio>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

namespace {

// Under AddressSanitizer freed blocks are held back (its quarantine, 256 MB by default) before
// they are used again, so a process's peak holds them beside what it uses.
constexpr qint64 kHeldBack = kUnderAddressSanitizer ? 256LL * 1024 * 1024 : 0;

// The tool run on pictures into a new album; its exit code and the most it held at once (bytes).
struct Peak {
    int exitCode = -1;
    qint64 bytes = 0;
};
Peak runToolPeak(const QString& album, const QString& pictures)
{
    const QByteArray exe = IMPORTFOLDER_EXE, newAlbum = "--new-album", programArg = "--program-folder",
                     program = QFile::encodeName(TestEnv::programFolder()), quiet = "--quiet", a = QFile::encodeName(album),
                     p = QFile::encodeName(pictures);
    char* argv[] = {const_cast<char*>(exe.constData()), const_cast<char*>(newAlbum.constData()), const_cast<char*>(programArg.constData()),
                    const_cast<char*>(program.constData()), const_cast<char*>(quiet.constData()), const_cast<char*>(a.constData()),
                    const_cast<char*>(p.constData()), nullptr};
    pid_t child = 0;
    Peak r;
    if (::posix_spawn(&child, exe.constData(), nullptr, nullptr, argv, environ) != 0) return r;
    int status = 0;
    rusage used{};
    if (::wait4(child, &status, 0, &used) != child || !WIFEXITED(status)) return r;
    r.exitCode = WEXITSTATUS(status);
    r.bytes = qint64(used.ru_maxrss) * 1024;
    return r;
}

}  // namespace

// Three progressive photos each gathering 383 MB of coefficients (just under what a decode was
// allowed before the one budget, more than half the budget): the import decodes them one at a
// time, and peaks no higher than one decode above what it holds of three small photos, where
// decodes on every core at once took one photo's share on each (two at once are already past the
// margin: more photos only add decodes).
TEST(FolderImportMemory, LargeDecodesOfAFolderWaitForEachOtherWithinTheOneBudget)
{
    TestEnv::seedProgramFolder();
    constexpr int kWide = 8000, kHigh = 7990;  // 63.9 megapixels, 6 bytes a pixel
    constexpr int kPhotos = 3;
    const QString small = TestEnv::makeFolder(QStringLiteral("small")), large = TestEnv::makeFolder(QStringLiteral("large"));
    const QString first = large + QStringLiteral("/P0.JPG"), firstSmall = small + QStringLiteral("/P0.JPG");
    ASSERT_NO_FATAL_FAILURE(writeLargeJpegApart(first, kWide, kHigh, true));
    ASSERT_NO_FATAL_FAILURE(writeLargeJpegApart(firstSmall, 1000, 1000, true));
    for (int i = 1; i < kPhotos; ++i) {
        ASSERT_TRUE(QFile::copy(first, large + QStringLiteral("/P%1.JPG").arg(i)));
        ASSERT_TRUE(QFile::copy(firstSmall, small + QStringLiteral("/P%1.JPG").arg(i)));
    }
    const qint64 share = qint64(kWide) * kHigh * 6;
    ASSERT_LT(share, CDecodeBudget::Process().Total());
    ASSERT_GT(2 * share, CDecodeBudget::Process().Total()) << "two such decodes do not fit at once";

    const Peak held = runToolPeak(TestEnv::makeFolder(QStringLiteral("album1")) + u'/', small);
    ASSERT_EQ(held.exitCode, 0);
    const Peak all = runToolPeak(TestEnv::makeFolder(QStringLiteral("albumLarge")) + u'/', large);
    ASSERT_EQ(all.exitCode, 0);
    for (const char* album : {"album1", "albumLarge"}) EXPECT_FALSE(QDir(TestEnv::root() + u'/' + QLatin1String(album)).isEmpty()) << album;
    std::printf("peak with %d small photos %lld MB, with %d large %lld MB, one decode %lld MB, budget %lld MB\n", kPhotos, held.bytes >> 20,
                kPhotos, all.bytes >> 20, share >> 20, CDecodeBudget::Process().Total() >> 20);
    // One decode at a time; a margin for the rest of the decodes (their rows, the pictures they
    // give at an eighth, the small images read ahead: some 100 MB).
    EXPECT_LE(all.bytes, held.bytes + share + 160LL * 1024 * 1024 + kHeldBack)
        << kPhotos << " large photos: " << (all.bytes >> 20) << " MB; as many small: " << (held.bytes >> 20) << " MB";
}

// A photo the memory limit leaves no room to read, taken in by the tool started in a memory group
// as a user's session starts it: imported with the icon made for want of room, and its line and
// the summary say so, never that it does not read as a picture.
TEST(FolderImportMemory, APhotoWithoutRoomIsNamedForTheRoom)
{
    if (kUnderAddressSanitizer) GTEST_SKIP() << "the room in the group is the sanitizer's";
    TestEnv::seedProgramFolder();
    // 165 MiB of coefficients to read it at all, within the budget of a 400 MiB group; a neighbour
    // in the group holds all but 120 MiB of it while the tool runs.
    constexpr qint64 kMiB = 1024 * 1024;
    MemoryGroup group(QStringLiteral("import-room"), 400 * kMiB);
    if (!group.Ready()) GTEST_SKIP() << "no memory group can be made here";
    const QString pictures = TestEnv::makeFolder(QStringLiteral("camera"));
    ASSERT_NO_FATAL_FAILURE(writeLargeJpegApart(pictures + QStringLiteral("/P1.JPG"), 6000, 4800, true));
    const QString album = TestEnv::makeFolder(QStringLiteral("album")) + u'/';
    QProcess neighbour;
    group.Start(neighbour, QStringLiteral("python3"),
                {QStringLiteral("-c"), QStringLiteral("import sys; b = bytearray(b'\\x01') * %1; print('held', flush=True); sys.stdin.read()").arg(280 * kMiB)});
    ASSERT_TRUE(neighbour.waitForReadyRead(60000) && neighbour.readAllStandardOutput().contains("held")) << "the neighbour could not be started";
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    group.Start(tool, QStringLiteral(IMPORTFOLDER_EXE),
                {QStringLiteral("--new-album"), QStringLiteral("--program-folder"), TestEnv::programFolder(), album, pictures});
    ASSERT_TRUE(tool.waitForFinished(240000));
    neighbour.closeWriteChannel();
    neighbour.waitForFinished(30000);
    const QString out = QString::fromUtf8(tool.readAll());
    ASSERT_EQ(tool.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(tool.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("メモリの上限に空きが足りないため、縮小画像は仮のアイコンです"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("仮のアイコンを縮小画像としたファイルがあります"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("画像として読"))) << out.toStdString();
    QFile small(album + QStringLiteral("small/S_P1_1.jpg"));
    ASSERT_TRUE(small.open(QIODevice::ReadOnly)) << QDir(album + QStringLiteral("small")).entryList().join(u' ').toStdString();
    EXPECT_TRUE(IsAwaitingRoomSmallImage(small.handle())) << "not the icon made for want of room";
}
