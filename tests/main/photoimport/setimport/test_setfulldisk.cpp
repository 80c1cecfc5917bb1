// tools/importset as users run it, onto disks of several sizes (a small tmpfs in a mount namespace
// of its own) that fill at different steps: the databases, the XML copy, a photo copy, the save.
// Every failure names the full disk; no raw engine text is shown; the next run on the same disk,
// with room made, opens the work.
#include "fileutils.h"
#include "setimportfixture.h"

#include <QProcess>

using namespace setimporttest;

namespace {

const QString kFullEdition = QStringLiteral("令和5年3月");

TEST(SetFullDisk, EveryFailureSaysTheDiskIsFull)
{
    TestEnv::seedProgramFolder();
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "no mount namespace here";
    const QStringList set = smallSet(kFullEdition, QStringLiteral("set"), 6);
    // The failures a user reads: the tool's error line and the messages that report an error.
    const auto isFailure = [](const QString& line) {
        return line.startsWith(QStringLiteral("importset: ")) || (line.startsWith(QStringLiteral("message: ")) && line.contains(QStringLiteral("エラー")));
    };
    QStringList seen;
    int failed = 0;
    for (const char* size : {"100k", "200k", "300k", "450k", "600k", "700k", "800k", "900k", "1200k"}) {
        SCOPED_TRACE(size);
        const QString disk = TestEnv::makeFolder(QStringLiteral("disk-%1").arg(QLatin1String(size)));
        const QString script = QStringLiteral("mount -t tmpfs -o size=%1 tmpfs \"$1\" || exit 99; shift; exec \"$@\"").arg(QLatin1String(size));
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("unshare"), QStringList{QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"), disk,
                                                       QStringLiteral(IMPORTSET_EXE), QStringLiteral("--program-folder"), TestEnv::programFolder(),
                                                       disk + QStringLiteral("album")} +
                                               set);
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString output = QString::fromUtf8(p.readAll());
        if (p.exitCode() == 99) GTEST_SKIP() << "cannot mount a tmpfs here: " << output.toStdString();
        seen << QStringLiteral("== %1 (exit %2)\n").arg(QLatin1String(size), QString::number(p.exitCode())) + output;
        if (p.exitCode() != 0) ++failed;
        EXPECT_FALSE(output.contains(QStringLiteral("database or disk is full"))) << output.toStdString();
        EXPECT_FALSE(output.contains(QStringLiteral("cannot make the album databases"))) << output.toStdString();
        for (const QString& line : output.split(u'\n')) {
            if (!isFailure(line)) continue;
            const bool named = line.contains(QStringLiteral("空き容量が不足")) || line.contains(QStringLiteral(" is full"));
            EXPECT_TRUE(named) << "a failure that does not name the full disk: " << line.toStdString() << "\n" << output.toStdString();
        }
    }
    EXPECT_GT(failed, 0) << seen.join(u'\n').toStdString();
    RecordProperty("runs", seen.join(u'\n').toStdString());
}

// On the system's disk the import keeps a reserve: a photo refused for want of room ends the run
// with the disk's folder, the room left and what the photo needed, not the photo's name alone.
TEST(SetFullDisk, APhotoWithoutRoomNamesTheFolderAndTheRoomLeft)
{
    const QStringList set = smallSet(kFullEdition, QStringLiteral("set"));
    const QString album = TestEnv::makeFolder(QStringLiteral("work"));
    SetDiskSpaceQuery([](const QString&) {
        DiskSpaceInfo d;
        d.valid = true;
        d.volume = QStringLiteral("system");
        d.bytesTotal = qint64(1) << 40;
        d.bytesFree = d.bytesAvailable = qint64(100) << 20;
        d.clusterSize = 4096;
        return d;
    });
    QString log;
    const ImportSetRunResult r = importSet(album, set, kFullEdition, &log);
    SetDiskSpaceQuery({});
    EXPECT_FALSE(r.ok) << log.toStdString();
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("納品データ読込み処理中にエラーが発生しました。"))) << r.error.toStdString();
    const QString named = QStringLiteral("ドライブの空き容量が不足しています。（%1：空き 104857600 バイト、\"P0000001.JPG\" は ").arg(album);
    EXPECT_TRUE(r.error.contains(named)) << r.error.toStdString() << "\n" << log.toStdString();
}

}  // namespace
