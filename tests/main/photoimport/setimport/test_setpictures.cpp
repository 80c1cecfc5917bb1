// Pictures of a delivered set that the import cannot take as they are: broken pictures, drawings
// naming pipes and devices, small images that cannot be written. The run ends, and each is named
// in the findings with its file and why.
#include "setimportfixture.h"
#include "outsidedrawing.h"

#include <QDirIterator>
#include <QProcess>
#include "picturesource.h"
#include <QtEndian>
#include <sys/stat.h>

using namespace setimporttest;

namespace setpictures {

const QString kEdition = QStringLiteral("令和5年3月");

quint32 crc32Of(const QByteArray& bytes)
{
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

void appendChunk(QByteArray& out, const char* type, const QByteArray& data)
{
    char word[4];
    qToBigEndian<quint32>(quint32(data.size()), word);
    out.append(word, 4);
    const QByteArray body = QByteArray(type, 4) + data;
    out += body;
    qToBigEndian<quint32>(crc32Of(body), word);
    out.append(word, 4);
}

// A PNG whose header claims 30000 x 30000 pixels over a few bytes of nothing.
QByteArray pngBomb()
{
    QByteArray ihdr(13, '\0');
    qToBigEndian<quint32>(30000, ihdr.data());
    qToBigEndian<quint32>(30000, ihdr.data() + 4);
    ihdr[8] = 8;
    ihdr[9] = 2;
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    appendChunk(out, "IHDR", ihdr);
    appendChunk(out, "IDAT", QByteArray(200, '\0'));
    appendChunk(out, "IEND", {});
    return out;
}

QByteArray randomBytes(int n)
{
    QByteArray out(n, '\0');
    quint32 x = 2463534242u;
    for (char& c : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    return out;
}

// A drawing whose images name a pipe, a device that never ends and a picture outside the set.
QByteArray drawingNaming(const QString& pipe, const QString& outside)
{
    return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='100' height='80'>"
           "<rect width='100' height='80' fill='green'/>"
           "<image width='10' height='10' xlink:href='" + QFile::encodeName(pipe) + "'/>"
           "<image width='10' height='10' href='/dev/zero'/>"
           "<image width='10' height='10' xlink:href='file://" + QFile::encodeName(outside) + "'/></svg>";
}

// Runs tools/importset as a user does; the run must end by itself.
struct ToolRun {
    bool ended = false;
    int exitCode = -1;
    QString output;
};

// programFolder: as the user names it (from TestEnv::root(), the folder the tool starts in).
ToolRun runTool(const QString& album, const QStringList& set, const QString& programFolder = TestEnv::programFolder())
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(TestEnv::root());
    p.start(QStringLiteral(IMPORTSET_EXE), QStringList{QStringLiteral("--program-folder"), programFolder, album} + set);
    ToolRun r;
    r.ended = p.waitForFinished(60000);
    if (!r.ended) {
        p.kill();
        p.waitForFinished();
    }
    r.exitCode = p.exitCode();
    r.output = QString::fromUtf8(p.readAll());
    return r;
}

// Broken pictures come in as photos with the icon, and each gets a finding that names its file
// and why; drawings naming a pipe, /dev/zero or an outside picture neither hang the run nor are
// read outside the set.
TEST(SetPictures, BrokenPicturesAreNamedAndHostileDrawingsNeverHang)
{
    const QStringList set = smallSet(kEdition, QStringLiteral("set"));
    const QString pic = set[0] + QStringLiteral("/PHOTO/PIC/");
    const QByteArray whole = readAll(pic + QStringLiteral("P0000001.JPG"));
    ASSERT_GT(whole.size(), 600);
    ASSERT_TRUE(picturetest::writeFile(pic + QStringLiteral("P0000001.JPG"), whole.left(whole.size() / 3)));
    ASSERT_TRUE(picturetest::writeFile(pic + QStringLiteral("P0000002.JPG"), randomBytes(5000)));
    ASSERT_TRUE(picturetest::writeFile(pic + QStringLiteral("P0000003.JPG"), pngBomb()));
    const QString outside = TestEnv::makeFolder(QStringLiteral("outside"));
    const QString pipe = outside + QStringLiteral("pipe.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(picturetest::writeFile(set[0] + QStringLiteral("/PHOTO/DRA/D0000001.JPG"), drawingNaming(pipe, pipe)));
    // A drawing that is itself a device's link inside the set.
    QFile::remove(set[0] + QStringLiteral("/PHOTO/DRA/D0000002.JPG"));
    ASSERT_TRUE(picturetest::writeFile(set[0] + QStringLiteral("/PHOTO/DRA/D0000002.JPG"), drawingNaming(QStringLiteral("/dev/zero"), pipe)));

    const ToolRun r = runTool(TestEnv::makeFolder(QStringLiteral("work")), set);
    ASSERT_TRUE(r.ended) << "the import hangs\n" << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QStringLiteral("photos 3, findings 5"))) << r.output.toStdString();
    // The drawings are kept with their own text only.
    for (const char* drawing : {"D0000001.JPG", "D0000002.JPG"}) {
        const QString line = QStringLiteral("参考図ファイル\"%1\"が図面の外のファイルやアドレスを参照していたため、その参照（3 件）を取り除いて取り込みました。")
                                 .arg(QLatin1String(drawing));
        EXPECT_TRUE(r.output.contains(line)) << line.toStdString() << "\n" << r.output.toStdString();
    }
    const struct {
        const char* file;
        QString why;
    } named[] = {
        {"P0000001.JPG", QString()},
        {"P0000002.JPG", QStringLiteral("画像ではありません")},
        {"P0000003.JPG", QStringLiteral("ヘッダーの示す大きさ（30000 × 30000 画素）が読込める上限を超えています")},
    };
    for (const auto& n : named) {
        const QString line = QStringLiteral("写真ファイル\"%1\"を画像として読み込めません（").arg(QLatin1String(n.file)) + n.why;
        EXPECT_TRUE(r.output.contains(line)) << line.toStdString() << "\n" << r.output.toStdString();
    }
}

// A small image that cannot be written (the disk refuses the write) is a finding, and no row
// names a small image that is not there.
TEST(SetPictures, ASmallImageThatCannotBeWrittenIsAFinding)
{
    const QStringList set = smallSet(kEdition, QStringLiteral("set"));
    const QString album = TestEnv::makeFolder(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkpath(album + QStringLiteral("small")));
    // Writes into /dev/full fail with "no space left on the device".
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), album + QStringLiteral("small/S_P2_1.jpg.part")));
    QString log;
    const ImportSetRunResult r = importSet(album, set, kEdition, &log);
    ASSERT_TRUE(r.ok) << r.error.toStdString() << "\n" << log.toStdString();
    EXPECT_EQ(r.photos, 3) << log.toStdString();
    EXPECT_TRUE(r.findingTexts.contains(QStringLiteral("写真情報|P0000002.JPG||縮小版写真が登録できませんでした。"))) << log.toStdString();
    OpenedWork w(kEdition, album);
    CDaoDatabase* photos = w.pool->GetDatabase(w.folder + QStringLiteral("Photo.mdb"));
    ASSERT_TRUE(photos);
    auto rs = photos->openRecordset(QStringLiteral("SELECT PhotoFileName FROM TBL_PHOTO_MAIN ORDER BY PhotoID"), db::RecordsetType::Snapshot);
    QStringList files;
    for (; !rs->isEOF(); rs->moveNext()) files << rs->value(0).toString();
    EXPECT_EQ(files.size(), 3);
    for (const QString& f : std::as_const(files)) {
        if (f.isEmpty()) continue;
        EXPECT_TRUE(QFileInfo(album + f).isFile()) << f.toStdString();
        EXPECT_TRUE(QFileInfo(album + QStringLiteral("small/S_") + QFileInfo(f).completeBaseName() + QStringLiteral(".jpg")).isFile()) << f.toStdString();
    }
    EXPECT_FALSE(files.contains(QStringLiteral("P2_1.JPG")));
    EXPECT_FALSE(QFileInfo::exists(album + QStringLiteral("P2_1.JPG")));
}

// A drawing's inline images that are drawings themselves (naming an outside picture, a pipe, two
// deep), and a first photo that is SVG text named ".JPG", come in with their own text only and a
// finding each; a photo of 0 bytes is said to be empty; the programs' folder may be given relative.
TEST(SetPictures, DrawingsInsideDrawingsAndDrawingPhotosComeInCleaned)
{
    const QStringList set = smallSet(kEdition, QStringLiteral("set"));
    const QString outside = TestEnv::makeFolder(QStringLiteral("outside"));
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(outside + QStringLiteral("secret.png")));
    const QString pipe = outside + QStringLiteral("pipe.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const auto svg = [](const QByteArray& body) { return outsidedrawing::Drawing(body, 100, 80, "green"); };
    const auto image = [](const QByteArray& href) { return outsidedrawing::ImageOf(href, 100, 80); };
    const auto inlined = outsidedrawing::Inlined;
    const QByteArray secret = QFile::encodeName(outside + QStringLiteral("secret.png"));
    const QString pic = set[0] + QStringLiteral("/PHOTO/PIC/");
    const QString dra = set[0] + QStringLiteral("/PHOTO/DRA/");
    ASSERT_TRUE(picturetest::writeFile(pic + QStringLiteral("P0000001.JPG"), svg(image(secret) + image(QFile::encodeName(pipe)))));
    ASSERT_TRUE(picturetest::writeFile(pic + QStringLiteral("P0000002.JPG"), {}));
    ASSERT_TRUE(picturetest::writeFile(dra + QStringLiteral("D0000001.JPG"), svg(image(inlined(svg(image(secret)))))));
    ASSERT_TRUE(picturetest::writeFile(dra + QStringLiteral("D0000002.JPG"),
                                       svg(image(inlined(svg(image(inlined(svg(image(QFile::encodeName(pipe)) + image(secret))))))))));

    const QString album = TestEnv::makeFolder(QStringLiteral("work"));
    const ToolRun r = runTool(album, set, QDir(TestEnv::root()).relativeFilePath(TestEnv::programFolder()));
    ASSERT_TRUE(r.ended) << "the import hangs\n" << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_FALSE(r.output.contains(QStringLiteral("要領・基準が判別できません"))) << r.output.toStdString();
    const QStringList lines = {
        QStringLiteral("写真ファイル\"P0000001.JPG\"が図面の外のファイルやアドレスを参照していたため、その参照（2 件）を取り除いて取り込みました。"),
        QStringLiteral("写真ファイル\"P0000002.JPG\"が空です（0 バイト）。"),
        QStringLiteral("参考図ファイル\"D0000001.JPG\"が図面の外のファイルやアドレスを参照していたため、その参照（1 件）を取り除いて取り込みました。"),
        QStringLiteral("参考図ファイル\"D0000002.JPG\"が図面の外のファイルやアドレスを参照していたため、その参照（2 件）を取り除いて取り込みました。"),
    };
    for (const QString& line : lines) EXPECT_TRUE(r.output.contains(line)) << line.toStdString() << "\n" << r.output.toStdString();
    // Nothing stored names an outside file at any depth, and no outside pixel is in a small image.
    int checked = 0;
    QDirIterator it(album, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The set's own photos may hold red; the first photo and the drawings hold none of theirs.
        const QString name = QFileInfo(file).fileName();
        if (!file.endsWith(QLatin1String(".JPG"), Qt::CaseInsensitive) || !(name.startsWith(QLatin1String("P1_")) || name.startsWith(QLatin1String("S_P1_"))))
            continue;
        ++checked;
        CPictureSource source(file);
        if (source.IsDrawing()) {
            EXPECT_EQ(source.OutsideReferences(), 0) << file.toStdString();
            continue;
        }
        const QImage shown = ReadPicture(file).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb p = shown.pixel(x, y);
                ASSERT_FALSE(qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80) << file.toStdString();
            }
    }
    EXPECT_GE(checked, 4);  // the photo, two drawings and their small images

    // Delivered again by tools/deliver: it ends by itself, and no picture it writes holds a pixel
    // of the outside picture.
    QProcess deliver;
    deliver.setProcessChannelMode(QProcess::MergedChannels);
    const QString out = TestEnv::makeFolder(QStringLiteral("delivered"));
    deliver.start(QStringLiteral(DELIVER_EXE), {QStringLiteral("--program-folder"), TestEnv::programFolder(), album, out});
    ASSERT_TRUE(deliver.waitForFinished(60000)) << "the delivery hangs";
    const QString said = QString::fromUtf8(deliver.readAll());
    int pictures = 0;
    for (QDirIterator d(out, {QStringLiteral("*.JPG"), QStringLiteral("*.jpg")}, QDir::Files, QDirIterator::Subdirectories); d.hasNext();) {
        const QString file = d.next();
        if (!file.contains(QLatin1String("/DRA/")) && !QFileInfo(file).fileName().startsWith(QLatin1String("P0000001"))) continue;
        const QImage shown = QImage(file).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(shown.isNull()) << file.toStdString();
        ++pictures;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb p = shown.pixel(x, y);
                ASSERT_FALSE(qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80) << file.toStdString();
            }
    }
    EXPECT_GE(pictures, 3) << said.toStdString();
}

}  // namespace setpictures
