// Photos as cameras, other programs and users bring them, imported through the folder import
// (tools/importfolder's run) and delivered by tools/deliver, as a set and as the building-works
// output: SVG text after blanks under a ".JPG" name, a PNG under a ".JPG" name and a 48
// megapixel PNG. Each is taken for what its content is, at the import and at the delivery.
#include "deliveryfixture.h"
#include "outsidedrawing.h"
#include "memorygroup.h"
#include "quadrantpictures.h"
#include "sanitized.h"

#include <QImageReader>
#include <QMap>

using namespace deliverytest;

namespace {

struct Delivered {
    QByteArray head;
    QSize size;
    QImage picture;  // only for the small ones
};

// Every ".JPG" below folder (the set's photo folder or the building-works volume).
QList<Delivered> deliveredUnder(const QString& folder)
{
    QList<Delivered> all;
    for (QDirIterator it(folder, {QStringLiteral("*.JPG")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        Delivered d;
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) d.head = f.read(4);
        d.size = QImageReader(file).size();
        if (qint64(d.size.width()) * d.size.height() < 4000000) d.picture = QImage(file);
        all << d;
    }
    return all;
}

// The folder import of pictures into a new album folder, as importfolder runs it.
ImportRunOptions importOptions(const QString& pictures)
{
    ImportRunOptions o;
    o.albumFolder = TestEnv::makeFolder(QStringLiteral("album")) + u'/';
    o.pictureFolder = pictures;
    o.edition = QStringLiteral("令和5年3月");
    o.prefetch = 0;
    return o;
}

}  // namespace

TEST(DeliveryPictures, PhotosAreTakenForWhatTheirContentIsAtTheImportAndTheDelivery)
{
    TestEnv::seedProgramFolder();
    const QString elsewhere = TestEnv::makeFolder(QStringLiteral("elsewhere"));
    QImage green(80, 60, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(elsewhere + QStringLiteral("secret.png")));
    const QString pictures = TestEnv::makeFolder(QStringLiteral("pictures")) + QStringLiteral("土工");
    QDir().mkpath(pictures);
    picturetest::makeJpeg(pictures + QStringLiteral("/A_camera.JPG"), QSize(64, 48), {{"Exif.Photo.DateTimeOriginal", "2024:05:01 10:00:00"}});
    // A drawing saved by a program that puts blanks before its text, naming an outside picture.
    const QByteArray drawing = QByteArray(40, ' ') +
                               "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='400' height='300'>"
                               "<rect width='400' height='300' fill='#0000ff'/><image width='400' height='300' xlink:href='" +
                               QFile::encodeName(elsewhere + QStringLiteral("secret.png")) + "'/></svg>";
    ASSERT_TRUE(picturetest::writeFile(pictures + QStringLiteral("/B_drawing.JPG"), drawing));
    QImage red(64, 48, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(pictures + QStringLiteral("/C_png.JPG"), "PNG"));
    {
        // 48 megapixels: more than the readers decode whole.
        QImage large(8000, 6000, QImage::Format_RGB888);
        large.fill(QColor(200, 120, 40));
        ASSERT_TRUE(large.save(pictures + QStringLiteral("/D_large.PNG"), "PNG", 100));
    }

    const ImportRunOptions o = importOptions(pictures);
    const QString album = o.albumFolder;
    QString log;
    QTextStream out(&log);
    const ImportRunResult imported = RunFolderImport(o, out);
    ASSERT_TRUE(imported.ok) << imported.error.toStdString();
    EXPECT_EQ(imported.imported, 4) << log.toStdString();
    // The import names the PNG under a ".JPG" name and the drawing; the drawing is no
    // unreadable picture, and its small image is drawn from its own text, not an icon.
    EXPECT_TRUE(log.contains(QStringLiteral("名前の拡張子と内容の種類が違うファイルがあります。"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("C_png.JPG: 内容は PNG の画像です"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("B_drawing.JPG: 内容は図面（SVG）です"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("アイコンを縮小画像とした"))) << log.toStdString();
    // The album names its photos in import order: the drawing is the second.
    const QImage drawnSmall(album + QStringLiteral("small/S_P2_1.jpg"));
    ASSERT_FALSE(drawnSmall.isNull()) << QDir(album + QStringLiteral("small")).entryList(QDir::Files).join(u' ').toStdString();
    EXPECT_GT(drawnSmall.width(), 32);
    EXPECT_EQ(outsidedrawing::OutsidePixels(drawnSmall), 0);
    const QStringList albumFiles = QDir(album).entryList({QStringLiteral("*.JPG"), QStringLiteral("*.PNG")}, QDir::Files);
    EXPECT_EQ(albumFiles.size(), 4) << albumFiles.join(u' ').toStdString();

    ASSERT_EQ(CAlbumDatabaseCreator::EnsureConstructionDatabase(album, TestEnv::shippedStandardFolder(o.edition), kStandardName + o.edition), 1);
    // The set: every photo a JPEG of its own, at its own size, with no word of a stand-in.
    const QString set = TestEnv::makeFolder(QStringLiteral("set"));
    const DeliverRun run = runDeliver({album, set});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("photos 4"))) << run.output.toStdString();
    for (const char* untrue : {"縮小画像を変換して出力します", "内容が画像ではない", "変換せずに出力します"})
        EXPECT_FALSE(run.output.contains(QString::fromUtf8(untrue))) << run.output.toStdString();
    const QString buildingRoot = TestEnv::makeFolder(QStringLiteral("building"));
    const DeliverRun building = runDeliver({QStringLiteral("--building-tree"), QStringLiteral("0"), album, buildingRoot});
    ASSERT_TRUE(building.finished);
    EXPECT_EQ(building.exitCode, 0) << building.output.toStdString();
    EXPECT_FALSE(building.output.contains(QStringLiteral("error:"))) << building.output.toStdString();
    EXPECT_TRUE(building.output.contains(QStringLiteral("photos 4"))) << building.output.toStdString();

    for (const QString& root : {set, buildingRoot}) {
        SCOPED_TRACE(root.toStdString());
        const QList<Delivered> all = deliveredUnder(root);
        ASSERT_EQ(all.size(), 4);
        QList<QSize> sizes;
        int blue = 0;
        for (const Delivered& d : all) {
            EXPECT_TRUE(d.head.startsWith("\xFF\xD8\xFF"));
            sizes << d.size;
            if (d.size != QSize(400, 300)) continue;
            // The drawing: its own blue, nothing of the outside picture.
            EXPECT_EQ(outsidedrawing::OutsidePixels(d.picture), 0);
            const QRgb centre = d.picture.pixel(d.picture.width() / 2, d.picture.height() / 2);
            blue += qBlue(centre) > 200 && qRed(centre) < 80 && qGreen(centre) < 80;
        }
        EXPECT_TRUE(sizes.contains(QSize(8000, 6000)));
        EXPECT_TRUE(sizes.contains(QSize(400, 300)));  // the drawing, drawn at its own size
        EXPECT_FALSE(sizes.contains(QSize(32, 32)));
        EXPECT_EQ(blue, 1);
    }
}

// Photos of the kinds the import takes besides JPEG, above the 16.7 megapixels a reader decodes
// whole and below, TIFFs with an orientation tag: imported with their own small images (upright),
// judged whole by the data check's judgement, and delivered, as a set and as the building-works
// output, each as a JPEG of its own size, turned as the album shows it and carrying no tag.
TEST(DeliveryPictures, LargeAndSmallPicturesOfEveryKindGoOutUpright)
{
    TestEnv::seedProgramFolder();
    const QString pictures = TestEnv::makeFolder(QStringLiteral("pictures")) + QStringLiteral("土工");
    QDir().mkpath(pictures);
    struct Photo {
        const char* name;
        QSize size;
        int orientation;  // TIFF only
    } photos[] = {
        {"1_large.TIF", QSize(5000, 3400), 6},  // 17 MP, a quarter turn (every turn: LargeBmp)
        {"2_large.BMP", QSize(5002, 3400), 0},
        {"3_large.PNG", QSize(5004, 3400), 0},
        {"4_small.TIF", QSize(2000, 1500), 6},  // the twin below the bound
        {"5_small.BMP", QSize(2002, 1500), 0},
        {"6_small.PNG", QSize(2004, 1500), 0},
    };
    QMap<QString, QImage> uprightBySize;  // the upright size of each photo (all differ): its decode
    for (const Photo& p : photos) {
        const QString path = pictures + u'/' + QLatin1String(p.name);
        const QString name = QLatin1String(p.name);
        if (name.endsWith(QLatin1String(".TIF"))) ASSERT_TRUE(quadrants::writeTiff(path, p.size, p.orientation));
        else if (name.endsWith(QLatin1String(".BMP"))) ASSERT_TRUE(quadrants::writeBmp(path, p.size));
        else ASSERT_TRUE(quadrants::image(p.size).save(path, "PNG", 100));
        const QImage upright = quadrants::uprightDecode(path);
        ASSERT_FALSE(upright.isNull()) << p.name;
        uprightBySize.insert(QStringLiteral("%1x%2").arg(upright.width()).arg(upright.height()), upright);
    }
    ASSERT_EQ(uprightBySize.size(), int(std::size(photos)));

    const ImportRunOptions o = importOptions(pictures);
    const QString album = o.albumFolder;
    QString log;
    QTextStream out(&log);
    const ImportRunResult imported = RunFolderImport(o, out);
    ASSERT_TRUE(imported.ok) << imported.error.toStdString();
    EXPECT_EQ(imported.imported, int(std::size(photos))) << log.toStdString();
    // Every one read as the picture it is: no icon, no words of one.
    EXPECT_FALSE(log.contains(QStringLiteral("アイコン"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("画像として読め"))) << log.toStdString();
    for (int i = 0; i < int(std::size(photos)); ++i) {
        SCOPED_TRACE(photos[i].name);
        const QStringList stored = QDir(album).entryList({QStringLiteral("P%1_1.*").arg(i + 1)}, QDir::Files);
        ASSERT_EQ(stored.size(), 1);
        // The data check's judgement of the photo: whole.
        EXPECT_EQ(CDeliveryXmlWriter::PictureKindOf(album + stored[0], true, 0), 1);
        const QImage small(album + QStringLiteral("small/S_P%1_1.jpg").arg(i + 1));
        const QImage upright = quadrants::uprightDecode(pictures + u'/' + QLatin1String(photos[i].name));
        ASSERT_FALSE(small.isNull());
        QString unlike;
        EXPECT_TRUE(quadrants::sameQuadrants(small, upright.scaled(small.size()), &unlike)) << unlike.toStdString();
        EXPECT_EQ(std::max(small.width(), small.height()), 400);
    }

    ASSERT_EQ(CAlbumDatabaseCreator::EnsureConstructionDatabase(album, TestEnv::shippedStandardFolder(o.edition), kStandardName + o.edition), 1);
    const QString set = TestEnv::makeFolder(QStringLiteral("set"));
    const DeliverRun run = runDeliver({album, set});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("photos %1").arg(std::size(photos)))) << run.output.toStdString();
    for (const char* untrue : {"縮小画像", "変換せずに出力します", "壊れて"})
        EXPECT_FALSE(run.output.contains(QString::fromUtf8(untrue))) << run.output.toStdString();
    const QString buildingRoot = TestEnv::makeFolder(QStringLiteral("building"));
    const DeliverRun building = runDeliver({QStringLiteral("--building-tree"), QStringLiteral("0"), album, buildingRoot});
    ASSERT_TRUE(building.finished);
    EXPECT_EQ(building.exitCode, 0) << building.output.toStdString();
    EXPECT_FALSE(building.output.contains(QStringLiteral("error:"))) << building.output.toStdString();

    for (const QString& root : {set, buildingRoot}) {
        SCOPED_TRACE(root.toStdString());
        QStringList sizes;
        for (QDirIterator it(root, {QStringLiteral("*.JPG")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString file = it.next();
            QImageReader reader(file);
            ASSERT_EQ(reader.format(), "jpeg") << file.toStdString();
            EXPECT_EQ(reader.transformation(), QImageIOHandler::TransformationNone) << file.toStdString();
            const QImage delivered = quadrants::uprightDecode(file);
            const QString size = QStringLiteral("%1x%2").arg(delivered.width()).arg(delivered.height());
            sizes << size;
            ASSERT_TRUE(uprightBySize.contains(size)) << "not the size of any photo upright: " << file.toStdString() << " " << size.toStdString();
            QString unlike;
            EXPECT_TRUE(quadrants::sameQuadrants(delivered, uprightBySize.value(size), &unlike)) << file.toStdString() << ": " << unlike.toStdString();
        }
        sizes.sort();
        QStringList all = uprightBySize.keys();
        all.sort();
        EXPECT_EQ(sizes, all);
    }
}

// A photo whose whole read the memory limit has no room for while the delivery runs (the tool
// started in a memory group a neighbour fills): the run stops, names the want of room, puts
// nothing in place and sends nothing in the photo's place; once the room is back the photo goes
// out as itself.
TEST(DeliveryPictures, APhotoWithoutRoomNowIsNamedForTheRoomNotPassedOff)
{
    if (kUnderAddressSanitizer) GTEST_SKIP() << "the room in the group is the sanitizer's";
    constexpr qint64 kMiB = 1024 * 1024;
    MemoryGroup group(QStringLiteral("deliver-room"), 400 * kMiB);
    if (!group.Ready()) GTEST_SKIP() << "no memory group can be made here";
    TestEnv::seedProgramFolder();
    const QString pictures = TestEnv::makeFolder(QStringLiteral("pictures")) + QStringLiteral("土工");
    QDir().mkpath(pictures);
    // 9 megapixels: read whole, 36 MB, a share of the budget; the neighbour leaves the tool 38 MB
    // less what it holds itself.
    const QSize size(3000, 3000);
    ASSERT_TRUE(quadrants::image(size).save(pictures + QStringLiteral("/P.PNG"), "PNG", 100));
    const ImportRunOptions o = importOptions(pictures);
    const QString album = o.albumFolder;
    QString log;
    QTextStream out(&log);
    ASSERT_TRUE(RunFolderImport(o, out).ok) << log.toStdString();
    ASSERT_EQ(CAlbumDatabaseCreator::EnsureConstructionDatabase(album, TestEnv::shippedStandardFolder(o.edition), kStandardName + o.edition), 1);

    QProcess neighbour;
    group.Start(neighbour, QStringLiteral("python3"),
                {QStringLiteral("-c"), QStringLiteral("import sys; b = bytearray(b'\\x01') * %1; print('held', flush=True); sys.stdin.read()").arg(330 * kMiB)});
    ASSERT_TRUE(neighbour.waitForReadyRead(60000) && neighbour.readAllStandardOutput().contains("held")) << "the neighbour could not be started";
    const QString set = TestEnv::makeFolder(QStringLiteral("set"));
    QProcess deliver;
    deliver.setProcessChannelMode(QProcess::MergedChannels);
    group.Start(deliver, QStringLiteral(DELIVER_EXE), {QStringLiteral("--program-folder"), TestEnv::programFolder(), album, set});
    ASSERT_TRUE(deliver.waitForFinished(120000));
    // The building-works output beside the same neighbour: the photo left out, named for the room.
    const QString buildingRoot = TestEnv::makeFolder(QStringLiteral("building"));
    QProcess building;
    building.setProcessChannelMode(QProcess::MergedChannels);
    group.Start(building, QStringLiteral(DELIVER_EXE),
                {QStringLiteral("--program-folder"), TestEnv::programFolder(), QStringLiteral("--building-tree"), QStringLiteral("0"), album, buildingRoot});
    ASSERT_TRUE(building.waitForFinished(120000));
    neighbour.closeWriteChannel();
    neighbour.waitForFinished(30000);
    const QString buildingSaid = QString::fromUtf8(building.readAll());
    EXPECT_TRUE(buildingSaid.contains(QStringLiteral("メモリの上限に空きが足りないため、主画像をJPEGに変換できませんでした。"))) << buildingSaid.toStdString();
    EXPECT_EQ(QDirIterator(buildingRoot, {QStringLiteral("*.JPG")}, QDir::Files, QDirIterator::Subdirectories).hasNext(), false)
        << buildingSaid.toStdString();
    const QString said = QString::fromUtf8(deliver.readAll());
    EXPECT_EQ(deliver.exitCode(), 1) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("メモリに空きが足りない"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("メモリの上限"))) << said.toStdString();
    for (const char* untrue : {"縮小画像", "壊れて", "切れて"}) EXPECT_FALSE(said.contains(QString::fromUtf8(untrue))) << said.toStdString();
    EXPECT_TRUE(QDir(set).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty()) << "something was put in place";

    // The room back: the photo itself.
    const DeliverRun again = runDeliver({album, set});
    ASSERT_TRUE(again.finished);
    EXPECT_EQ(again.exitCode, 0) << again.output.toStdString();
    QStringList delivered;
    for (QDirIterator it(set, {QStringLiteral("*.JPG")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) delivered << it.next();
    ASSERT_EQ(delivered.size(), 1);
    QString unlike;
    EXPECT_TRUE(quadrants::sameQuadrants(QImage(delivered[0]), quadrants::image(size), &unlike)) << unlike.toStdString();
}
