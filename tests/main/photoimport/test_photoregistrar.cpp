// The photo registrar over a real album: what a registration leaves, the roll-back of every
// step, the small-image rule, the EXIF dates of damaged files, duplicates and replacement.
#include "electboardreader.h"
#include "importfixture.h"
#include "largepicturefixture.h"
#include "messagebox.h"
#include "pictureinfo.h"

#include <QBuffer>
#include <cstring>
#include <QImageReader>
#include <QRegularExpression>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace importtest;

namespace {

// Registers real picture files into a temporary album and checks what is left in three places: the
// photo rows, the stored P<id>_<slot> files and their small images under small/. The registrar
// takes the album's store and settings, copies a source, makes its small image and fills the row;
// the tests then read the database and the folder directly rather than trust its return value.
// Slot 1 is the photo's own picture and reference figures start at slot 2. Message boxes are
// answered by a script shared by the whole process. Within a test the album carries over from step
// to step, so the order of the calls decides the ids and names expected.
QSize imageSize(const QString& path) { return QImageReader(path).size(); }

// Answers message boxes by script for as long as it lives and gives back the texts shown since it
// was made. The script is static state, so the recorder has to exist before the call that might
// show a box, and its destructor takes the script away again for the next test.
struct MessageRecorder {
    MessageRecorder() { MessageBoxScript::set(MessageBoxScript::defaultAnswer); MessageBoxScript::clearShown(); }
    ~MessageRecorder() { MessageBoxScript::clear(); }
    QStringList texts() const
    {
        QStringList out;
        for (const auto& m : MessageBoxScript::shown()) out << m.text;
        return out;
    }
};

}  // namespace

TEST(SmallImageRule, SizesByTable)
{
    // A picture is scaled only when it has more than 160000 pixels, and then its longer side
    // becomes 400. 401 x 400 is 160400 pixels, just over, so the height becomes 400 * 400 / 401.
    // For 3000 x 4000 the height is the longer side, and the width becomes 3000 * 400 / 4000 =
    // 300.
    struct Case {
        int w, h, sw, sh;
    } cases[] = {
        {400, 400, 400, 400},   // exactly the pixel limit: kept
        {401, 400, 400, 399},   // 399.002 rounds down
        {3000, 4000, 300, 400}, // portrait
        {4000, 3000, 400, 300}, // landscape
        {4000, 4000, 400, 400}, // square: the width decides
        {200, 100, 200, 100},   // small pictures are never enlarged
        {4000, 50, 400, 5},     // a sliver keeps its ratio
    };
    for (const Case& c : cases) EXPECT_EQ(SmallImageSize(c.w, c.h, 160000, 400), QSize(c.sw, c.sh)) << c.w << "x" << c.h;
    // A negative side scales to about the pixel limit.
    EXPECT_EQ(SmallImageSize(800, 800, 160000, -1), QSize(400, 400));
}

// Pictures above the readers' 128 MB limit get their small image all the same; a header that
// claims more than its file can hold gets none, with the reason.
TEST(SmallImageRule, LargePngAndTiffGetTheirSmallImage)
{
    // 7000 x 5000 is 35,000,000 pixels, which at four bytes each take 140,000,000 bytes, more than
    // the 134,217,728 of 128 MB.
    const QSize large(7000, 5000);
    struct Case {
        const char* name;
        QString path;
    } cases[] = {
        {"png", largepicture::quadrantsPng(large)},
        {"tiff", largepicture::quadrantsTiff(large, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PreparedSmallImage p = PrepareSmallImage(c.path, 160000, 400);
        ASSERT_TRUE(p.picture) << p.why.toStdString();
        EXPECT_EQ(p.pixelCount, 7000LL * 5000);
        QImage small;
        ASSERT_TRUE(small.loadFromData(p.bytes));
        // 5000 * 400 / 7000 is 285.7, so the shorter side is rounded to the nearest pixel and not
        // cut down to 285.
        EXPECT_EQ(small.size(), QSize(400, 286));
        // The two points lie near the middle of the top-left and the bottom-right quarter, away
        // from the edges where scaling mixes neighbouring colours. They also show that the picture
        // was neither turned nor mirrored.
        EXPECT_EQ(small.pixelColor(100, 70).rgb(), QColor(Qt::red).rgb());
        EXPECT_EQ(small.pixelColor(300, 210).rgb(), QColor(Qt::yellow).rgb());
    }
    const QString bomb = largepicture::pngClaiming(TestEnv::makeFolder(QStringLiteral("bomb")) + QStringLiteral("bomb.png"), QSize(20000, 15000), 1000);
    const PreparedSmallImage p = PrepareSmallImage(bomb, 160000, 400);
    // A refused picture reports no pixel count either: the size its header claims may appear in
    // the reason but must not reach the number kept for the photo.
    EXPECT_FALSE(p.picture);
    EXPECT_EQ(p.pixelCount, 0);
    EXPECT_EQ(p.why, QStringLiteral("ヘッダーの示す大きさ（20000 × 15000 画素）の画像が %1 バイトのファイルに収まりません").arg(QFileInfo(bomb).size()));
}

// A two-colour photo's small image has its colours, made at the small size or at its own.
TEST(SmallImageRule, ATwoColourPictureKeepsItsColours)
{
    const QString folder = TestEnv::makeFolder(QStringLiteral("twocolours"));
    // 900 x 700 has to be scaled, and 700 * 400 / 900 = 311.1 gives the height 311. 300 x 200 is
    // only 60000 pixels and keeps its size, which takes the path without scaling.
    struct Case {
        const char* name;
        QSize size;
        const char* format;
        QSize small;
    } cases[] = {
        {"png made smaller", QSize(900, 700), "PNG", QSize(400, 311)},
        {"bmp made smaller", QSize(900, 700), "BMP", QSize(400, 311)},
        {"png within the small size", QSize(300, 200), "PNG", QSize(300, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder + QStringLiteral("/two.") + QString::fromLatin1(c.format).toLower();
        ASSERT_TRUE(picturetest::twoColours(c.size).save(path, c.format));
        const PreparedSmallImage p = PrepareSmallImage(path, 160000, 400);
        ASSERT_TRUE(p.picture) << p.why.toStdString();
        QImage small;
        ASSERT_TRUE(small.loadFromData(p.bytes));
        ASSERT_EQ(small.size(), c.small);
        // Three heights are probed, near the top, in the middle and near the bottom, so that a
        // picture damaged in only some rows is noticed. For the height 311 these are the rows 10,
        // 155 and 297.
        for (int y : {10, c.small.height() / 2, c.small.height() - 14}) {
            // The colour is averaged around a point a quarter and three quarters of the way
            // across, because a single pixel of the small image may differ from its surroundings.
            // The right half is judged by its mean colour alone.
            const QColor left = picturetest::meanAround(small, c.small.width() / 4, y), right = picturetest::meanAround(small, c.small.width() * 3 / 4, y);
            EXPECT_TRUE(picturetest::near(left.rgb(), picturetest::kTwoColourLeft)) << left.name().toStdString();
            EXPECT_TRUE(picturetest::near(right.rgb(), picturetest::kTwoColourMean)) << right.name().toStdString();
        }
    }
}

// The icon made for want of room is told from its own comment among the segments before its
// scan, and from nothing else: the plain icon, a real small image, a comment that only begins
// with the mark, the mark's bytes inside a picture's data or beyond a cut are not it.
TEST(SmallImageRule, TheIconMadeForWantOfRoomIsToldByItsMarkAlone)
{
    const QByteArray marked = AwaitingRoomSmallImage(), mark = AwaitingRoomMark();
    ASSERT_FALSE(QImage::fromData(marked).isNull()) << "the marked icon reads as a picture";
    const QString folder = TestEnv::makeFolder(QStringLiteral("awaiting"));
    QImage photo(640, 480, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    ASSERT_TRUE(photo.save(folder + QStringLiteral("/P.JPG"), "JPG"));
    const PreparedSmallImage real = PrepareSmallImage(folder + QStringLiteral("/P.JPG"), 160000, 400);
    ASSERT_TRUE(real.picture && !real.awaitingRoom);
    // Builds a JPEG comment segment: the marker FF FE, a two-byte length with the high byte first,
    // then the text. The length counts its own two bytes, so "other" with its five letters gets 00
    // 07.
    const auto comment = [](const QByteArray& text) {
        return QByteArray("\xFF\xFE", 2) + char((text.size() + 2) >> 8) + char((text.size() + 2) & 0xFF) + text;
    };
    const QByteArray soi("\xFF\xD8", 2);
    // The true cases show that the mark may stand behind other segments but has to be a comment's
    // whole text. The false ones hold the mark's bytes, or part of them, where a plain search
    // would be fooled: in a longer comment, behind the scan, behind a segment whose length of FF
    // FF runs past the end, or in data that does not start as a JPEG. Empty data must be answered
    // as well.
    struct Case {
        const char* what;
        QByteArray bytes;
        bool awaiting;
    } cases[] = {
        {"the marked icon", marked, true},
        {"the mark after other segments", real.bytes.left(2) + comment("other") + comment(mark) + real.bytes.mid(2), true},
        {"the plain icon", IconSmallImage(QStringLiteral("P.JPG")), false},
        {"a real small image", real.bytes, false},
        {"a comment that begins with the mark", soi + comment(mark + " and more") + real.bytes.mid(2), false},
        {"the mark's bytes after the scan", real.bytes + comment(mark), false},
        {"cut inside the mark", marked.left(marked.indexOf(mark) + 4), false},
        {"a segment length running past the end", soi + QByteArray("\xFF\xE1\xFF\xFF", 4) + comment(mark), false},
        {"no JPEG", comment(mark), false},
        {"empty", QByteArray(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsAwaitingRoomSmallImage(c.bytes), c.awaiting) << c.what;
        QFile f(folder + QStringLiteral("/S_P.JPG"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Leaves the descriptor at the end of the file. A check that read on from there would get
        // no bytes and would miss the mark in the first two cases.
        f.seek(f.size());
        EXPECT_EQ(IsAwaitingRoomSmallImage(f.handle()), c.awaiting) << c.what << " (from the file, whatever its offset)";
    }
}

TEST(PhotoRegistrar, RegistersCopySmallImageAndRow)
{
    ImportAlbum album;
    MessageRecorder messages;
    // The odd case of the extension is deliberate: the stored photo keeps "JpG" as the source has
    // it, while the small image is a JPEG of the registrar's own and ends in ".jpg".
    const QString source = cameraJpeg(TestEnv::makeFolder(QStringLiteral("camera")) + QStringLiteral("/IMG_0001.JpG"), QSize(800, 600));
    CPhotoRegistrar registrar(album.store.get(), album.settings());
    ASSERT_TRUE(registrar.EnsureSmallFolder());
    ASSERT_TRUE(registrar.RegisterPhotoFile(source)) << registrar.LastFailure().toStdString();

    // The id is read back from the newest row, and the file names expected below are built from
    // it: for id 1 they are P1_1.JpG and small/S_P1_1.jpg.
    const qint32 id = album.scalar(QStringLiteral("SELECT MAX(PhotoID) FROM TBL_PHOTO_MAIN")).toInt();
    EXPECT_EQ(album.storedFiles(), QStringList({QStringLiteral("P%1_1.JpG").arg(id), QStringLiteral("small/S_P%1_1.jpg").arg(id)}));
    EXPECT_EQ(imageSize(album.folder + QStringLiteral("small/S_P%1_1.jpg").arg(id)), QSize(400, 300));
    auto rs = album.database()->openRecordset(QStringLiteral("SELECT * FROM TBL_PHOTO_MAIN WHERE PhotoID = %1").arg(id), db::RecordsetType::Snapshot);
    ASSERT_FALSE(rs->isEOF());
    EXPECT_EQ(rs->value(QStringLiteral("MasterFileName")).toString(), QStringLiteral("IMG_0001.JpG"));
    EXPECT_EQ(rs->value(QStringLiteral("MasterFilePath")).toString(), QFileInfo(source).absolutePath());
    EXPECT_EQ(rs->value(QStringLiteral("PhotoFileName")).toString(), QStringLiteral("P%1_1.JpG").arg(id));
    EXPECT_EQ(rs->value(QStringLiteral("ThumbnailFileName")).toString(), QStringLiteral("S_P%1_1.jpg").arg(id));
    // The count is that of the source, 800 * 600 = 480000, and not that of the 400 x 300 small
    // image.
    EXPECT_EQ(rs->value(QStringLiteral("MasterFileNumberOfPixels")).toInt(), 480000);
    // -1 in both folder columns is what a finished, visible photo has. A row that stopped short of
    // this would exist without being shown, which is why the registration has a step of its own
    // for it.
    EXPECT_EQ(rs->value(QStringLiteral("FolderIDAssort")).toInt(), -1);
    EXPECT_EQ(rs->value(QStringLiteral("FolderIDCustom")).toInt(), -1);
    // The photo's name item is the source's file name without its extension, while MasterFileName
    // above keeps the extension.
    EXPECT_EQ(rs->value(QStringLiteral("ID_1017")).toString(), QStringLiteral("IMG_0001"));
    // The flags the standard requires of every photo get their defaults.
    EXPECT_EQ(rs->value(QStringLiteral("ID_1085")).toString(), QStringLiteral("0"));
    EXPECT_EQ(rs->value(QStringLiteral("ID_1412")).toString(), QStringLiteral("1"));
    EXPECT_TRUE(rs->value(QStringLiteral("ID_6")).toString().startsWith(QStringLiteral("2024-05-03"))) << rs->value(QStringLiteral("ID_6")).toString().toStdString();
    QList<qint32> ids;
    registrar.CopyRegisteredIds(ids);
    EXPECT_EQ(ids, QList<qint32>({id}));
    QStringList files;
    registrar.CopyImportedList(files);
    registrar.CopyImportedList(files);  // handed twice: the list stays
    EXPECT_EQ(files.size(), 2);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
}

TEST(PhotoRegistrar, SmallImageIsUprightByTheExifOrientation)
{
    const QString camera = TestEnv::makeFolder(QStringLiteral("turned")) + u'/';
    // The file holds the same 800 x 600 quadrants in each case: red and green on top, blue and
    // yellow below. Only the tag differs, so a wrong turn shows in the colour that reaches the
    // top-left corner, and a missing quarter turn shows in the size as well.
    struct Case {
        const char* orientation;
        QSize size;
        QColor topLeft;
    } cases[] = {
        {"1", QSize(800, 600), Qt::red},
        {"6", QSize(600, 800), Qt::blue},     // a quarter turn clockwise: bottom-left comes up
        {"8", QSize(600, 800), Qt::green},    // counter-clockwise: top-right comes round
        {"3", QSize(800, 600), Qt::yellow},   // half a turn
    };
    for (const Case& c : cases) {
        const QString path = picturetest::makeJpeg(camera + QStringLiteral("o%1.jpg").arg(QLatin1String(c.orientation)), QSize(800, 600),
                                                   {{"Exif.Image.Orientation", c.orientation}});
        const PreparedSmallImage p = PrepareSmallImage(path, 160000, 400);
        ASSERT_TRUE(p.picture) << c.orientation;
        // The count does not depend on the turn, as 800 * 600 and 600 * 800 are the same.
        EXPECT_EQ(p.pixelCount, 480000);
        QImage small = QImage::fromData(p.bytes);
        // The expected size is worked out from the upright sides. With orientation 6 that is 600 x
        // 800, which gives 300 x 400 and not 400 x 300.
        EXPECT_EQ(small.size(), SmallImageSize(c.size.width(), c.size.height(), 160000, 400)) << c.orientation;
        const QColor got = small.pixelColor(10, 10);
        // JPEG changes colours slightly, so the differences of the three channels are added up and
        // may come to 59 at most. Two different quadrant colours are much further apart than that.
        EXPECT_LT(qAbs(got.red() - c.topLeft.red()) + qAbs(got.green() - c.topLeft.green()) + qAbs(got.blue() - c.topLeft.blue()), 60)
            << c.orientation << " " << got.name().toStdString();
    }
}

TEST(PhotoRegistrar, EveryFailingStepLeavesNoRowAndNoFile)
{
    // Pairs each step with the message its failure shows. An empty text means the step fails
    // silently, and a box shown all the same fails the comparison below.
    const std::pair<CPhotoRegistrar::Step, const char*> steps[] = {
        {CPhotoRegistrar::kStepRow, ""},
        {CPhotoRegistrar::kStepCopy, "ファイルのコピーに失敗しました。"},
        {CPhotoRegistrar::kStepSmall, "SMALLファイル作成時のファイルの取り込みに失敗しました。"},
        {CPhotoRegistrar::kStepFiles, ""},
        {CPhotoRegistrar::kStepDate, ""},
        {CPhotoRegistrar::kStepFlags, ""},
        {CPhotoRegistrar::kStepVisible, ""},
    };
    ImportAlbum album;
    const QString camera = TestEnv::makeFolder(QStringLiteral("camera"));
    const QString source = cameraJpeg(camera + QStringLiteral("/IMG_0002.JPG"), QSize(640, 480));
    // The album is shared by all the steps while the registrar is new for each, so a row or file
    // that one roll-back leaves behind also fails the checks of the steps after it.
    for (const auto& [step, message] : steps) {
        MessageRecorder messages;
        CPhotoRegistrar registrar(album.store.get(), album.settings());
        // The step is copied into the lambda under its own name because a structured binding
        // cannot be captured directly before C++20. The hook answers true for this one step, so
        // the steps before it really run and have something to undo.
        registrar.failAt = [step = step](CPhotoRegistrar::Step s) { return s == step; };
        EXPECT_FALSE(registrar.RegisterPhotoFile(source)) << step;
        EXPECT_EQ(album.photoCount(), 0) << step;
        EXPECT_EQ(album.storedFiles(), QStringList()) << step;
        EXPECT_EQ(messages.texts(), QString::fromUtf8(message).isEmpty() ? QStringList() : QStringList{QString::fromUtf8(message)}) << step;
        QList<qint32> ids;
        registrar.CopyRegisteredIds(ids);
        // After a failed registration the list holds the single entry -9999 and is not empty. A
        // caller must look for that value and not for an empty list.
        EXPECT_EQ(ids, QList<qint32>({-9999})) << step;
    }
    // The PhotoID given back is given again.
    CPhotoRegistrar registrar(album.store.get(), album.settings());
    ASSERT_TRUE(registrar.RegisterPhotoFile(source));
    // The seven failed attempts used up no number, so the first photo that succeeds is photo 1.
    EXPECT_EQ(album.ints(QStringLiteral("SELECT PhotoID FROM TBL_PHOTO_MAIN")), QList<qint32>({1}));
}

TEST(PhotoRegistrar, MissingSourceLeavesNothing)
{
    ImportAlbum album;
    MessageRecorder messages;
    CPhotoRegistrar registrar(album.store.get(), album.settings());
    // A source that is not there fails without a message, unlike a failure in the copy step, which
    // shows one. The caller learns of it from the return value only.
    EXPECT_FALSE(registrar.RegisterPhotoFile(album.folder + QStringLiteral("../nowhere/IMG.JPG")));
    EXPECT_EQ(album.photoCount(), 0);
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST(PhotoRegistrar, BadFilesAreRegisteredWithIconSmallImagesAndNamedInTheSummary)
{
    ImportAlbum album;
    MessageRecorder messages;
    const QString camera = TestEnv::makeFolder(QStringLiteral("camera")) + u'/';
    const QString good = cameraJpeg(camera + QStringLiteral("good.jpg"), QSize(300, 200));
    QByteArray bytes = picturetest::readFile(good);
    // Half of a good JPEG still has its header, so it is recognised as a picture and fails only
    // when its data runs out. That is why the reason expected below is that it was cut off, and
    // not that it is no picture.
    picturetest::writeFile(camera + QStringLiteral("truncated.jpg"), bytes.left(bytes.size() / 2));
    picturetest::writeFile(camera + QStringLiteral("text-named.jpg"), QByteArray("this is no picture\n"));
    // A phone's HEIC under the name of a JPEG, as some transfers name it.
    picturetest::writeFile(camera + QStringLiteral("phone.JPG"), QByteArray("\x00\x00\x00\x18" "ftypheic" "\x00\x00\x00\x00" "mif1heic" "\x00\x00\x00\x0c" "meta\x00\x00\x00\x00", 36));
    // JPEG XL under that name: its bare codestream, and its container.
    picturetest::writeFile(camera + QStringLiteral("xl.JPG"), QByteArray("\xFF\x0A\xFA\x7F\x01\x90\x08\x06\x01\x00\x48\x00", 12));
    picturetest::writeFile(camera + QStringLiteral("xl boxed.JPG"),
                           QByteArray("\x00\x00\x00\x0CJXL \x0D\x0A\x87\x0A\x00\x00\x00\x14" "ftypjxl \x00\x00\x00\x00" "jxl ", 32));
    // The target of the drawing's link. It only needs a name that can be looked for in the stored
    // drawing afterwards.
    picturetest::writeFile(camera + QStringLiteral("secret.png"), QByteArray(2000, 'q'));
    picturetest::writeFile(camera + QStringLiteral("linked.svg"),
                           "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='100' height='100'>"
                           "<image width='100' height='100' xlink:href='" + QFile::encodeName(camera) + "secret.png'/></svg>");
    CPhotoRegistrar registrar(album.store.get(), album.settings());
    // An unreadable picture does not fail its registration: the photo gets its row and its copy, a
    // pixel count of 0 and a 32 x 32 icon as its small image. The drawing starts with the same
    // icon.
    for (const QString& name : {QStringLiteral("truncated.jpg"), QStringLiteral("text-named.jpg"), QStringLiteral("phone.JPG"), QStringLiteral("xl.JPG"),
                                QStringLiteral("xl boxed.JPG"), QStringLiteral("linked.svg")}) {
        ASSERT_TRUE(registrar.RegisterPhotoFile(camera + name)) << name.toStdString();
        const qint32 id = album.scalar(QStringLiteral("SELECT MAX(PhotoID) FROM TBL_PHOTO_MAIN")).toInt();
        EXPECT_EQ(album.scalar(QStringLiteral("SELECT MasterFileNumberOfPixels FROM TBL_PHOTO_MAIN WHERE PhotoID = ?"), {id}).toInt(), 0);
        EXPECT_EQ(imageSize(album.folder + QStringLiteral("small/S_P%1_1.jpg").arg(id)), QSize(32, 32));
    }
    // A drawing is no unreadable picture: its small image is drawn from its text after the import.
    EXPECT_EQ(registrar.UnreadablePictures().size(), 5);
    // Each file is named with why, in the summary's own language.
    const QString summary = registrar.ImportSummaryText();
    EXPECT_TRUE(summary.contains(QStringLiteral("truncated.jpg: 画像が途中で切れています"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("text-named.jpg: 画像ではありません"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("phone.JPG: 読み込めない種類の画像です（HEIC）"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("xl.JPG: 読み込めない種類の画像です（JPEG XL）"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("xl boxed.JPG: 読み込めない種類の画像です（JPEG XL）"))) << summary.toStdString();
    // The summary's paragraphs are parted by blank lines. Only the first one, with the unreadable
    // pictures, is searched here, since the drawing is rightly named in a later paragraph.
    EXPECT_FALSE(summary.section(QStringLiteral("\n\n"), 0, 0).contains(QStringLiteral("linked.svg"))) << summary.toStdString();
    // The drawing is stored with its own text only, and named for what was taken out.
    EXPECT_TRUE(summary.contains(QStringLiteral("図面からほかのファイルやアドレスを参照する記述を取り除いて取り込みました。\nlinked.svg")))
        << summary.toStdString();
    // linked.svg was the last name in the loop, so the highest PhotoID is its row.
    const QString stored = album.scalar(QStringLiteral("SELECT PhotoFileName FROM TBL_PHOTO_MAIN WHERE PhotoID = ?"),
                                        {album.scalar(QStringLiteral("SELECT MAX(PhotoID) FROM TBL_PHOTO_MAIN")).toInt()}).toString();
    const QByteArray text = picturetest::readFile(album.folder + stored);
    EXPECT_TRUE(text.contains("<svg") && !text.contains("secret.png")) << text.toStdString();
    // In the user's words (a kind of picture goes by its own name).
    for (const QString& line : summary.split(u'\n'))
        EXPECT_FALSE(line.section(QStringLiteral(": "), 1).remove(QRegularExpression(QStringLiteral("（(HEIC|JPEG XL)）"))).contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}"))))
            << line.toStdString();
}

// Drawings whose images name a pipe, a device that never ends or a picture elsewhere, and a pipe
// under a picture's name, read ahead and registered as 画像取込 does: every registration ends,
// nothing outside is opened, and each file is named with why.
TEST(PhotoRegistrar, DrawingsNamingPipesAndDevicesNeverHoldTheRegistration)
{
    ImportAlbum album;
    MessageRecorder messages;
    const QString camera = TestEnv::makeFolder(QStringLiteral("camera")) + u'/';
    const QString pipe = camera + QStringLiteral("pipe.png");
    // Opening a named pipe for reading waits until somebody writes to it, and nobody does here.
    // Code that opened it would therefore hang the test instead of failing a check.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const auto drawing = [](const QByteArray& href) {
        return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='100' height='80'>"
               "<rect width='100' height='80' fill='green'/><image width='10' height='10' xlink:href='" + href + "'/></svg>";
    };
    picturetest::writeFile(camera + QStringLiteral("pipe.svg"), drawing(QFile::encodeName(pipe)));
    // /dev/zero opens at once but never comes to an end, so following this link would read without
    // limit. It covers the case a check against waiting pipes alone would pass.
    picturetest::writeFile(camera + QStringLiteral("zero.svg"), drawing("/dev/zero"));
    // A drawing under a picture's name, whose link is written as a file: address and not as a bare
    // path. It has to be recognised by its content.
    picturetest::writeFile(camera + QStringLiteral("drawing-named.jpg"), drawing("file://" + QFile::encodeName(pipe)));
    ASSERT_EQ(::mkfifo(QFile::encodeName(camera + QStringLiteral("fifo.jpg")).constData(), 0600), 0);
    // A link whose name looks like a picture but which leads to a device, so the kind of file has
    // to be judged by the target.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), camera + QStringLiteral("zero.jpg")));
    const QStringList drawings = {camera + QStringLiteral("pipe.svg"), camera + QStringLiteral("zero.svg"), camera + QStringLiteral("drawing-named.jpg")};
    const QStringList devices = {camera + QStringLiteral("fifo.jpg"), camera + QStringLiteral("zero.jpg")};
    CPhotoRegistrar registrar(album.store.get(), album.settings());
    // The two files that will be refused are read ahead as well, because reading ahead must not
    // wait on them either. The registrations below then follow in the order an import uses.
    registrar.Prefetch(drawings + devices);
    for (const QString& f : drawings) EXPECT_TRUE(registrar.RegisterPhotoFile(f)) << f.toStdString();
    for (const QString& f : devices) {
        // Here the registration itself is refused, unlike that of an unreadable picture, which is
        // kept with an icon. Only the three drawings leave a row.
        EXPECT_FALSE(registrar.RegisterPhotoFile(f)) << f.toStdString();
        EXPECT_EQ(PrepareSmallImage(f, 160000, 400).why, QStringLiteral("通常のファイルではありません"));
    }
    EXPECT_EQ(album.scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN")).toInt(), 3);
    const QString summary = registrar.ImportSummaryText();
    // Drawings are not said to be shown as icons (they are drawn after the import); the one under
    // a picture's name is named for what it holds.
    EXPECT_FALSE(summary.contains(QStringLiteral("アイコン"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("drawing-named.jpg: 内容は図面（SVG）です"))) << summary.toStdString();
}

TEST(PhotoRegistrar, DrawingsAreDrawnOnlyUnderTheirOwnExtension)
{
    ImportAlbum album;
    MessageRecorder messages;
    const QString camera = TestEnv::makeFolder(QStringLiteral("drawings")) + u'/';
    // Both files get the same bytes, so nothing but the spelling of the extension decides between
    // the 150 x 150 drawing and the 32 x 32 icon.
    struct Case {
        const char* name;
        QSize small;
    } cases[] = {
        {"plan.fkz", QSize(150, 150)},  // drawn by the drawing renderer
        {"PLAN2.FKZ", QSize(32, 32)},   // the extension is compared with case: an icon
    };
    CPhotoRegistrar registrar(album.store.get(), album.settings());
    for (const Case& c : cases) {
        const QString path = camera + QString::fromLatin1(c.name);
        picturetest::writeFile(path, QByteArray("FKZ drawing of the maker's format\n"));
        ASSERT_TRUE(registrar.RegisterPhotoFile(path)) << c.name;
        const qint32 id = album.scalar(QStringLiteral("SELECT MAX(PhotoID) FROM TBL_PHOTO_MAIN")).toInt();
        EXPECT_EQ(album.scalar(QStringLiteral("SELECT MasterFileNumberOfPixels FROM TBL_PHOTO_MAIN WHERE PhotoID = ?"), {id}).toInt(), 0);
        EXPECT_EQ(imageSize(album.folder + QStringLiteral("small/S_P%1_1.jpg").arg(id)), c.small) << c.name;
        // Makes the small image again from the stored copy. The copy keeps the spelling of its
        // suffix, so the same choice between drawing and icon must come out a second time.
        EXPECT_EQ(registrar.MakeSmallImage(album.folder + QStringLiteral("P%1_1.").arg(id) + QFileInfo(path).suffix()), true);
        EXPECT_EQ(imageSize(album.folder + QStringLiteral("small/S_P%1_1.jpg").arg(id)), c.small) << c.name;
    }
    // Only the icon one counts as a file that could not be shown.
    EXPECT_EQ(registrar.UnreadablePictures().size(), 2);
    // The search heeds case, so a line about PLAN2.FKZ passes and one about plan.fkz does not. The
    // two lines counted above are therefore from the icon file, once for its registration and once
    // for the small image made again.
    for (const QString& line : registrar.UnreadablePictures()) EXPECT_FALSE(line.contains(QStringLiteral(".fkz"))) << line.toStdString();
}

// A small drawing is read in what memory its own size needs: a child process allowed 16 MiB more
// than it holds checks one (an allocation of the read's whole bound would fail there).
TEST(PhotoRegistrar, ADrawingsCheckTakesTheMemoryOfItsSizeOnly)
{
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    GTEST_SKIP() << "the sanitizers' runtimes reserve address space beyond any limit";
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' runtimes reserve address space beyond any limit";
#endif
    const QString path = TestEnv::makeFolder(QStringLiteral("drawings")) + QStringLiteral("/plan.svg");
    picturetest::writeFile(path, "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='80'><rect width='100' height='80'/></svg>");
    // The drawing reader is loaded before the limit.
    ASSERT_EQ(DrawingRefusal(path), QString());
    // The limit set below cannot be raised again by an ordinary process, so it is tried in a
    // child, which reports its result through its exit code alone.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Linux gives the address space in use as a line such as "VmSize:   204800 kB". The part
        // behind the colon is trimmed, its first word is taken and multiplied by 1024, which gives
        // 209715200 bytes here.
        QFile status(QStringLiteral("/proc/self/status"));
        qint64 inUse = -1;
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("VmSize:")) inUse = line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
        // The child leaves by _exit on every path. A return or a failed assertion would let it go
        // on with the parent's remaining tests, and a plain exit would run the handlers and flush
        // the buffers it inherited.
        if (inUse <= 0) ::_exit(3);
        // The limit is on address space, so what the child already holds has to be counted in; 16
        // MiB alone would make the very first allocation fail.
        const rlimit limit{rlim_t(inUse + 16 * 1024 * 1024), rlim_t(inUse + 16 * 1024 * 1024)};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(4);
        // An allocation beyond the limit throws std::bad_alloc. It is caught here and becomes exit
        // code 2, so that running out of memory can be told from a refused drawing.
        try {
            ::_exit(DrawingRefusal(path).isEmpty() ? 0 : 1);
        } catch (...) {
            ::_exit(2);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The exit code means something only when the child ended by itself, so a death by signal has
    // to be ruled out first.
    ASSERT_TRUE(WIFEXITED(status)) << "the check ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: refused, 2: out of memory, 3 and 4: no limit set";
}

TEST(PhotoRegistrar, ExifDatesOfDamagedAndOddFiles)
{
    const QString camera = TestEnv::makeFolder(QStringLiteral("exif")) + u'/';
    // The two flags are the answers of two readers. ReadExifDateTime needs a complete date and
    // time, while ReadExifShootingDate is content with a date, so "2024:05:03" gives false and
    // true. Month 13 fails both. The extension decides too: .JPEG is read in capitals, but the
    // same tag in a .jpe file is not.
    struct Case {
        const char* name;
        std::string dateTime;
        bool full;
        bool date;
    } cases[] = {
        {"plain.jpg", "2024:05:03 10:20:30", true, true},
        {"upper.JPEG", "2024:05:03 10:20:30", true, true},
        {"other-ext.jpe", "2024:05:03 10:20:30", false, false},
        {"no-clock.jpg", "0000:00:00 00:00:00", false, false},
        {"blank.jpg", "    :  :     :  :  ", false, false},
        {"short.jpg", "2024:05", false, false},
        {"date-only.jpg", "2024:05:03", false, true},
        {"bad-month.jpg", "2024:13:03 10:20:30", false, false},
        {"none.jpg", "", false, false},
    };
    for (const Case& c : cases) {
        const QString path = cameraJpeg(camera + QString::fromUtf8(c.name), QSize(64, 48), c.dateTime);
        ExifDateTime t;
        QDate d;
        EXPECT_EQ(CPhotoRegistrar::ReadExifDateTime(path, &t), c.full) << c.name;
        EXPECT_EQ(CPhotoRegistrar::ReadExifShootingDate(path, &d), c.date) << c.name;
        if (c.full) EXPECT_EQ(t, (ExifDateTime{2024, 5, 3, 10, 20, 30})) << c.name;
    }
    // Damaged EXIF blocks read as no metadata at all.
    const QString good = cameraJpeg(camera + QStringLiteral("good.jpg"), QSize(64, 48));
    QByteArray bytes = picturetest::readFile(good);
    // Offsets inside an EXIF block count from its TIFF header, which follows the four letters and
    // two zero bytes, hence the 6. If nothing is found, -1 + 6 = 5 fails the assertion below
    // before any byte is changed.
    const int tiff = bytes.indexOf("Exif\0\0", 0) + 6;
    ASSERT_GT(tiff, 6);
    QByteArray loop = bytes;
    // The first IFD's offset pointing at its own header: an offset loop.
    loop[tiff + 4] = 0;
    loop[tiff + 5] = 0;
    loop[tiff + 6] = 0;
    loop[tiff + 7] = 0;
    picturetest::writeFile(camera + QStringLiteral("offset-loop.jpg"), loop);
    EXPECT_FALSE(CPhotoRegistrar::ReadExifDateTime(camera + QStringLiteral("offset-loop.jpg"), nullptr));
    QByteArray counted = bytes;
    const bool little = bytes.mid(tiff, 2) == "II";
    // The header starts with "II" for low byte first and stores the first directory's offset in
    // its bytes 4 to 7. Only the low 16 bits are put together, which is enough for a directory
    // near the start: 08 00 00 00 and, the other way round, 00 00 00 08 both give 8.
    const int ifd = little ? int(quint8(bytes[tiff + 4])) | int(quint8(bytes[tiff + 5])) << 8 : int(quint8(bytes[tiff + 7])) | int(quint8(bytes[tiff + 6])) << 8;
    counted[tiff + ifd] = char(0xFF);  // a tag count far past the end
    // The directory starts with its two-byte number of entries. FF FF reads as 65535 in either
    // byte order, and at 12 bytes an entry that would take 786420 bytes, far more than this small
    // file has.
    counted[tiff + ifd + 1] = char(0xFF);
    picturetest::writeFile(camera + QStringLiteral("count-past-end.jpg"), counted);
    EXPECT_FALSE(CPhotoRegistrar::ReadExifDateTime(camera + QStringLiteral("count-past-end.jpg"), nullptr));
}

TEST(PhotoRegistrar, ShootingDateItemBySource)
{
    ImportAlbum album;
    const QString camera = TestEnv::makeFolder(QStringLiteral("camera")) + u'/';
    const QString withDate = cameraJpeg(camera + QStringLiteral("a.jpg"), QSize(64, 48), "2021:02:03 04:05:06");
    const QString noClock = cameraJpeg(camera + QStringLiteral("b.jpg"), QSize(64, 48), "0000:00:00 00:00:00");
    QFile(noClock).open(QIODevice::ReadWrite);
    {
        QFile f(noClock);
        f.open(QIODevice::ReadWrite);
        // Gives the file a day that is neither today nor the EXIF day of the other photo, so the
        // date stored shows which source it came from.
        f.setFileTime(QDateTime(QDate(2019, 7, 8), QTime(12, 0)), QFileDevice::FileModificationTime);
    }
    // Source 1 takes the EXIF date and falls back on the file's time, 0 takes today's date and 2
    // leaves the item empty. The EXIF date must not slip in for 0 or 2, which is why both use the
    // file that has one.
    struct Case {
        int source;
        QString file;
        QString date;  // ID_6 as stored, "" for none
    } cases[] = {
        {1, withDate, QStringLiteral("2021-02-03")},
        {1, noClock, QStringLiteral("2019-07-08")},   // no EXIF date: the file's time
        {0, withDate, QDate::currentDate().toString(Qt::ISODate)},
        {2, withDate, QString()},
    };
    for (const Case& c : cases) {
        RegistrarSettings s = album.settings();
        s.dateSource = c.source;
        CPhotoRegistrar registrar(album.store.get(), s);
        // The same file is registered several times into one album. Registering does not look for
        // duplicates; that is left to CheckDuplicate and FindDuplicatePhoto.
        ASSERT_TRUE(registrar.RegisterPhotoFile(c.file));
        const qint32 id = album.scalar(QStringLiteral("SELECT MAX(PhotoID) FROM TBL_PHOTO_MAIN")).toInt();
        // The first ten characters are the day, which cuts off a time stored behind it. An item
        // without a value gives an empty text and matches the last case.
        EXPECT_EQ(album.scalar(QStringLiteral("SELECT ID_6 FROM TBL_PHOTO_MAIN WHERE PhotoID = ?"), {id}).toString().left(10), c.date)
            << c.source << " " << c.file.toStdString();
    }
}

TEST(PhotoRegistrar, DuplicatesByExactNameAndShootingTime)
{
    ImportAlbum album;
    MessageRecorder messages;
    const QString first = TestEnv::makeFolder(QStringLiteral("first")) + u'/';
    const QString second = TestEnv::makeFolder(QStringLiteral("second")) + u'/';
    CPhotoRegistrar registrar(album.store.get(), album.settings());
    // Becomes photo 1, the id that the cases below expect as the duplicate.
    ASSERT_TRUE(registrar.RegisterPhotoFile(cameraJpeg(first + QStringLiteral("IMG_1.JPG"), QSize(64, 48), "2024:05:03 10:20:30")));

    struct Case {
        const char* name;
        std::string dateTime;
        int duplicateOf;
    } cases[] = {
        {"IMG_1.JPG", "2024:05:03 10:20:30", 1},   // other pixels, same name and second
        {"IMG_1.JPG", "2024:05:03 10:20:31", -1},  // a second apart
        {"img_1.JPG", "2024:05:03 10:20:30", -1},  // the name differs in case
        {"IMG_1.JPG", "", -1},                     // no EXIF date: never a duplicate
    };
    for (const Case& c : cases) {
        const QString path = second + QString::fromUtf8(c.name);
        // Most cases use the same path, so the file is made anew and no tag of the case before
        // stays in it. The undated cases below depend on this too, since QFile::copy does not
        // write over an existing file.
        QFile::remove(path);
        // The picture differs from photo 1 in size and content. The first case must still be a
        // duplicate, which shows that name and shooting second decide and not the pixels.
        picturetest::saveJpeg(picturetest::quadrants(QSize(80, 60)).mirrored(), path);
        if (!c.dateTime.empty()) picturetest::tagExif(path, {{"Exif.Photo.DateTimeOriginal", c.dateTime}});
        EXPECT_EQ(registrar.FindDuplicatePhoto(path), c.duplicateOf) << c.name << " " << c.dateTime;
    }

    // Neither file with an EXIF date: the same name is a duplicate when it is the same file.
    const QString undated = first + QStringLiteral("IMG_2.JPG");
    // Saved without any tag, so there is no shooting time to compare, and equality of the files
    // themselves has to decide.
    picturetest::saveJpeg(picturetest::quadrants(QSize(64, 48)), undated);
    ASSERT_TRUE(registrar.RegisterPhotoFile(undated));
    const int undatedId = album.scalar(QStringLiteral("SELECT MAX(PhotoID) FROM TBL_PHOTO_MAIN")).toInt();
    struct Undated {
        const char* name;
        QImage picture;  // null: a copy of the registered file
        int duplicateOf;
    } undatedCases[] = {
        {"IMG_2.JPG", QImage(), undatedId},
        {"IMG_2.JPG", picturetest::quadrants(QSize(64, 48)).mirrored(), -1},  // other bytes
        {"IMG_2x.JPG", QImage(), -1},                                          // other name
    };
    for (const Undated& c : undatedCases) {
        const QString path = second + QString::fromUtf8(c.name);
        QFile::remove(path);
        if (c.picture.isNull()) ASSERT_TRUE(QFile::copy(undated, path));
        else picturetest::saveJpeg(c.picture, path);
        EXPECT_EQ(registrar.FindDuplicatePhoto(path), c.duplicateOf) << c.name;
    }

    // The question: its answer, and the answer remembered for the rest of the run.
    const QString dup = second + QStringLiteral("IMG_1.JPG");
    // The loop left IMG_1.JPG as its last case, without a date. The tag makes it a duplicate of
    // photo 1 again, without which no question would be asked.
    picturetest::tagExif(dup, {{"Exif.Photo.DateTimeOriginal", "2024:05:03 10:20:30"}});
    QList<DuplicateQuestion> asked;
    // Stands in for the dialog: it records the question, answers 2 and sets the flag that keeps
    // the answer for later files. Without that flag the second call below would have to ask again.
    registrar.askDuplicate = [&](const DuplicateQuestion& q, int* later) {
        asked << q;
        *later = 1;
        return 2;
    };
    int id = 0;
    EXPECT_EQ(registrar.CheckDuplicate(dup, &id), 2);
    EXPECT_EQ(id, 1);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].existingPath, album.folder + QStringLiteral("P1_1.JPG"));
    EXPECT_EQ(asked[0].classification.size(), 5);
    EXPECT_EQ(registrar.CheckDuplicate(dup, &id), 2);
    // Still one question after two calls, so the second answer came from the one remembered.
    EXPECT_EQ(asked.size(), 1);

    // Replacing: the stored file takes the new picture, the row its source.
    const QSize before = imageSize(album.folder + QStringLiteral("small/S_P1_1.jpg"));
    // Photo 1 was 64 x 48 and both pictures are too small to be scaled. The new 60 x 80 therefore
    // shows in the small image as well, and comparing the sizes proves that it was made again.
    picturetest::saveJpeg(picturetest::quadrants(QSize(60, 80)), second + QStringLiteral("IMG_R.JPG"));
    EXPECT_TRUE(registrar.ReplacePhotoFile(second + QStringLiteral("IMG_R.JPG"), 1));
    EXPECT_EQ(imageSize(album.folder + QStringLiteral("P1_1.JPG")), QSize(60, 80));
    EXPECT_NE(imageSize(album.folder + QStringLiteral("small/S_P1_1.jpg")), before);
    EXPECT_EQ(album.scalar(QStringLiteral("SELECT MasterFileName FROM TBL_PHOTO_MAIN WHERE PhotoID = 1")).toString(), QStringLiteral("IMG_R.JPG"));
    // The stored file itself is no source for its own replacement.
    EXPECT_FALSE(registrar.ReplacePhotoFile(album.folder + QStringLiteral("p1_1.jpg"), 1));
}

TEST(PhotoRegistrar, ReplacingAFileKeepsThePhotosNamesAndItems)
{
    ImportAlbum album;
    MessageRecorder messages;
    const QString camera = TestEnv::makeFolder(QStringLiteral("camera")) + u'/';
    const QString other = TestEnv::makeFolder(QStringLiteral("other")) + u'/';
    RegistrarSettings settings = album.settings();
    settings.japaneseNameSuppression = 1;  // a new name would be empty: the old one must stay
    CPhotoRegistrar registrar(album.store.get(), settings);
    ASSERT_TRUE(registrar.RegisterPhotoFile(cameraJpeg(camera + QStringLiteral("IMG_1.JPG"), QSize(64, 48))));
    // Puts in values as a user would have typed them. The name has a dot in the middle, so it
    // would come back shortened if it were handled like a file name with an extension.
    ASSERT_EQ(album.database()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET ID_1017 = ?, ID_4 = ? WHERE PhotoID = 1"),
                                        {QStringLiteral("橋台.第2回"), QStringLiteral("配筋状況")}),
              1);
    // Replacing changes what describes the source, namely its name, folder and pixel count of 900
    // * 300 = 270000. The stored file keeps the name P1_1.JPG, and the items entered by the user
    // stay.
    ASSERT_TRUE(registrar.ReplacePhotoFile(cameraJpeg(other + QStringLiteral("NEW.JPG"), QSize(900, 300)), 1));
    auto rs = album.database()->openRecordset(QStringLiteral("SELECT * FROM TBL_PHOTO_MAIN WHERE PhotoID = 1"), db::RecordsetType::Snapshot);
    ASSERT_FALSE(rs->isEOF());
    EXPECT_EQ(rs->value(QStringLiteral("MasterFileName")).toString(), QStringLiteral("NEW.JPG"));
    EXPECT_EQ(rs->value(QStringLiteral("MasterFilePath")).toString(), QFileInfo(other + QStringLiteral("NEW.JPG")).absolutePath());
    EXPECT_EQ(rs->value(QStringLiteral("MasterFileNumberOfPixels")).toInt(), 270000);
    EXPECT_EQ(rs->value(QStringLiteral("PhotoFileName")).toString(), QStringLiteral("P1_1.JPG"));
    EXPECT_EQ(rs->value(QStringLiteral("ID_1017")).toString(), QStringLiteral("橋台.第2回"));
    EXPECT_EQ(rs->value(QStringLiteral("ID_4")).toString(), QStringLiteral("配筋状況"));
    EXPECT_EQ(rs->value(QStringLiteral("FolderIDAssort")).toInt(), -1);
    // 300 * 400 / 900 is 133.3, hence the height of 133.
    EXPECT_EQ(imageSize(album.folder + QStringLiteral("small/S_P1_1.jpg")), QSize(400, 133));
    // A photo that is not there: nothing copied.
    EXPECT_FALSE(registrar.ReplacePhotoFile(other + QStringLiteral("NEW.JPG"), 77));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
}

TEST(PhotoRegistrar, ReferenceFiguresAreCopiedRecordedAndReplaced)
{
    ImportAlbum album;
    MessageRecorder messages;
    const QString camera = TestEnv::makeFolder(QStringLiteral("figures")) + u'/';
    CPhotoRegistrar registrar(album.store.get(), album.settings());
    ASSERT_TRUE(registrar.RegisterPhotoFile(cameraJpeg(camera + QStringLiteral("IMG_1.JPG"), QSize(64, 48))));
    picturetest::saveJpeg(picturetest::quadrants(QSize(500, 400)), camera + QStringLiteral("plan.jpeg"));
    QImage(QSize(30, 20), QImage::Format_RGB32).save(camera + QStringLiteral("detail.png"));
    // Reads one figure back. PhotoID and Slot are the key the caller fills in, the store fills the
    // rest, and 0 means success.
    auto figure = [&](int slot) {
        PictureInfo info;
        info.PhotoID = QStringLiteral("1");
        info.Slot = slot;
        EXPECT_EQ(album.store->ReadPictureInfo(&info), 0);
        return info;
    };
    // The Japanese names are repeated values of item 1141 counted from 0 per slot, so slot 2 is
    // index 1.
    auto japaneseName = [&](int slot) {
        QString text;
        album.store->ItemValues()->GetPhotoItemValue(QStringLiteral("1"), QStringLiteral("1141"), &text, 0, slot - 1);
        return text;
    };

    // Figure 2 without a title, figure 3 with one: the row number, the file under the photo's number.
    EXPECT_EQ(registrar.AddReferenceFigure(camera + QStringLiteral("plan.jpeg"), 1, QString()), 1);
    // The return value is the row number, one less than the slot: 1 for slot 2 and 2 for slot 3.
    // The file name uses the slot, so this number must not be put into it unchanged.
    EXPECT_EQ(registrar.AddReferenceFigure(camera + QStringLiteral("detail.png"), 1, QStringLiteral("配筋図")), 2);
    PictureInfo second = figure(2), third = figure(3);
    EXPECT_EQ(second.File, QStringLiteral("P1_2.jpeg"));
    // Without a title the source's file name stands in MasterName and its base name in the
    // Japanese name. With a title, as in figure 3, the title goes into both.
    EXPECT_EQ(second.MasterName, QStringLiteral("plan.jpeg"));
    EXPECT_EQ(second.MasterPath, QFileInfo(camera + QStringLiteral("plan.jpeg")).absolutePath());
    EXPECT_EQ(japaneseName(2), QStringLiteral("plan"));
    EXPECT_EQ(second.PixelCount, 200000);
    EXPECT_EQ(third.File, QStringLiteral("P1_3.png"));
    EXPECT_EQ(third.MasterName, QStringLiteral("配筋図"));
    EXPECT_EQ(japaneseName(3), QStringLiteral("配筋図"));
    EXPECT_EQ(imageSize(album.folder + QStringLiteral("small/S_P1_2.jpg")), QSize(400, 320));
    EXPECT_TRUE(QFileInfo::exists(album.folder + QStringLiteral("small/S_P1_3.jpg")));

    // Replaced by a file of another kind: the old file goes, the new one takes the number.
    picturetest::writeFile(album.folder + QStringLiteral("P1_3.ole"), QByteArray("embedded object"));
    // The record is read in full, changed in one field and written back, so that the file and
    // source names set above are not lost by the write.
    PictureInfo titled = figure(3);
    titled.Title = QStringLiteral("配筋図その2");
    ASSERT_EQ(album.store->WritePictureInfo(titled), 0);
    // The return value is the slot, 3, and not the row number that AddReferenceFigure gives. The
    // call with a missing source further down returns 3 as well, so it does not tell whether the
    // file was replaced.
    EXPECT_EQ(registrar.ReplaceReferenceFigure(camera + QStringLiteral("plan.jpeg"), 1, 3, QString()), 3);
    EXPECT_FALSE(QFileInfo::exists(album.folder + QStringLiteral("P1_3.png")));
    // The embedded object with the same number goes too, although its extension is neither that of
    // the old picture nor that of the new one. Left behind, it would be a second file for slot 3.
    EXPECT_FALSE(QFileInfo::exists(album.folder + QStringLiteral("P1_3.ole")));
    EXPECT_TRUE(QFileInfo::exists(album.folder + QStringLiteral("P1_3.jpeg")));
    EXPECT_EQ(figure(3).File, QStringLiteral("P1_3.jpeg"));
    EXPECT_EQ(figure(3).MasterName, QStringLiteral("plan.jpeg"));
    EXPECT_EQ(figure(3).Title, QStringLiteral("配筋図その2"));  // the user's title stays
    // A source that cannot be copied keeps the figure as it was.
    EXPECT_EQ(registrar.ReplaceReferenceFigure(camera + QStringLiteral("gone.png"), 1, 3, QString()), 3);
    // The old file must still be there after the failed copy, so it may not be removed before the
    // new one is known to be readable.
    EXPECT_TRUE(QFileInfo::exists(album.folder + QStringLiteral("P1_3.jpeg")));
    EXPECT_EQ(figure(3).File, QStringLiteral("P1_3.jpeg"));

    // A file a data link already put into the album folder.
    const int row = album.store->AddReferenceFigure(QStringLiteral("1"), QString());
    // The store has added the row by itself, without a file. Row 3 belongs to slot 4, the number
    // used for the file and for the call below.
    ASSERT_EQ(row, 3);
    QFile::copy(camera + QStringLiteral("detail.png"), album.folder + QStringLiteral("P1_4.png"));
    // The file already lies in its place, so this call only records it and makes its small image.
    // The first path supplies the source's name, "detail", and the second is the file in the
    // album.
    EXPECT_TRUE(registrar.RegisterImportedFigureFile(camera + QStringLiteral("detail.png"), album.folder + QStringLiteral("P1_4.png"),
                                                     QStringLiteral("1"), 4, QString()));
    EXPECT_EQ(figure(4).File, QStringLiteral("P1_4.png"));
    EXPECT_EQ(japaneseName(4), QStringLiteral("detail"));
    EXPECT_EQ(figure(4).PixelCount, 600);
    EXPECT_TRUE(QFileInfo::exists(album.folder + QStringLiteral("small/S_P1_4.jpg")));
    QStringList imported;
    registrar.CopyImportedList(imported);
    EXPECT_TRUE(imported.contains(album.folder + QStringLiteral("P1_4.png")));
    EXPECT_EQ(album.scalar(QStringLiteral("SELECT ExistReferencePic FROM TBL_PHOTO_MAIN WHERE PhotoID = 1")).toInt(), 1);
}

TEST(PhotoRegistrar, InsertedFiguresMoveForwardToTheirPlace)
{
    ImportAlbum album;
    MessageRecorder messages;
    const QString camera = TestEnv::makeFolder(QStringLiteral("figures")) + u'/';
    CPhotoRegistrar registrar(album.store.get(), album.settings());
    ASSERT_TRUE(registrar.RegisterPhotoFile(cameraJpeg(camera + QStringLiteral("IMG_1.JPG"), QSize(64, 48))));
    for (const char* name : {"a.png", "b.png", "c.jpeg", "d.png"}) QImage(QSize(10, 10), QImage::Format_RGB32).save(camera + QString::fromLatin1(name));
    ASSERT_EQ(registrar.AddReferenceFigure(camera + QStringLiteral("a.png"), 1, QString()), 1);
    ASSERT_EQ(registrar.AddReferenceFigure(camera + QStringLiteral("b.png"), 1, QString()), 2);
    // Inserting returns 1 for success and not a row number, as the call for slot 9 shows by
    // returning 1 as well. The new figure takes slot 2, and a.png and b.png move to 3 and 4.
    EXPECT_EQ(registrar.InsertReferenceFigure(camera + QStringLiteral("c.jpeg"), 1, 2, QStringLiteral("新図")), 1);
    // Beyond the last figure: it stays last.
    EXPECT_EQ(registrar.InsertReferenceFigure(camera + QStringLiteral("d.png"), 1, 9, QString()), 1);
    // The order expected in slots 2 to 5. Slot 9 was asked for d.png, but it lands in 5, so the
    // numbers stay without a gap.
    const QStringList masters{QStringLiteral("新図"), QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("d.png")};
    for (int slot = 2; slot <= 5; ++slot) {
        PictureInfo info;
        info.PhotoID = QStringLiteral("1");
        info.Slot = slot;
        ASSERT_EQ(album.store->ReadPictureInfo(&info), 0);
        EXPECT_EQ(info.MasterName, masters[slot - 2]) << slot;
        // The files are renamed along with their rows. A row that moved without its file would
        // show another figure's picture, so both the name in the record and the file on the disk
        // are checked.
        EXPECT_TRUE(info.File.startsWith(QStringLiteral("P1_%1.").arg(slot))) << info.File.toStdString();
        EXPECT_TRUE(QFileInfo::exists(album.folder + info.File)) << info.File.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(album.folder + QStringLiteral("P1_2.jpeg")));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
}

TEST(PhotoRegistrar, EmbeddedObjectsBecomeJpegPictures)
{
    const QString dir = TestEnv::makeFolder(QStringLiteral("objects")) + u'/';
    QImage picture(QSize(120, 90), QImage::Format_ARGB32);
    // Wholly transparent on purpose. JPEG has no transparency, so the picture has to be laid on a
    // ground colour before it is saved, and the check at the end looks for white.
    picture.fill(Qt::transparent);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    picture.save(&png, "PNG");
    picturetest::writeFile(dir + QStringLiteral("picture.ole"), png.data());
    picturetest::writeFile(dir + QStringLiteral("letter.ole"), QByteArray("%!PS plain document text"));
    picturetest::writeFile(dir + QStringLiteral("drawing.ole"),
                           "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='30'><rect width='40' height='30' fill='red'/></svg>");
    // The objects share the extension .ole, so their content decides: a picture keeps its own 120
    // x 90, text that cannot be drawn gets a 320 x 240 card, and the 40 x 30 drawing is rendered
    // ten times as large.
    struct Case {
        const char* source;
        const char* target;  // empty: beside the source
        const char* written;
        QSize size;
    } cases[] = {
        {"picture.ole", "", "picture.jpg", QSize(120, 90)},     // the object is a picture
        {"letter.ole", "out/letter.jpg", "out/letter.jpg", QSize(320, 240)},  // a card with its name
        {"drawing.ole", "", "drawing.jpg", QSize(400, 300)},    // a drawing, rendered
    };
    QDir().mkpath(dir + QStringLiteral("out"));
    for (const Case& c : cases) {
        // An empty target means the source's own path with .jpg as its extension.
        const QString target = *c.target ? dir + QString::fromLatin1(c.target) : QString();
        EXPECT_TRUE(CPhotoRegistrar::RenderOleFileToJpeg(dir + QString::fromLatin1(c.source), target)) << c.source;
        QImageReader written(dir + QString::fromLatin1(c.written));
        // The format is read from the file's content, so a PNG merely copied under the name .jpg
        // would fail.
        EXPECT_EQ(written.format(), QByteArray("jpeg")) << c.source;
        EXPECT_EQ(written.size(), c.size) << c.source;
    }
    // The transparent picture lies on white.
    EXPECT_GT(qGray(QImage(dir + QStringLiteral("picture.jpg")).pixel(60, 45)), 240);
    // A missing object fails and must not leave an empty or partial JPEG that would pass for a
    // rendered one.
    EXPECT_FALSE(CPhotoRegistrar::RenderOleFileToJpeg(dir + QStringLiteral("gone.ole"), QString()));
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("gone.jpg")));
}

TEST(PhotoRegistrar, BoardInformationHidesAPhotoWhoseFileIsGone)
{
    ImportAlbum album;
    MessageRecorder messages;
    CPhotoRegistrar registrar(album.store.get(), album.settings());
    const QString camera = TestEnv::makeFolder(QStringLiteral("camera")) + u'/';
    ASSERT_TRUE(registrar.RegisterPhotoFile(cameraJpeg(camera + QStringLiteral("A.JPG"), QSize(64, 48))));
    ASSERT_TRUE(registrar.RegisterPhotoFile(cameraJpeg(camera + QStringLiteral("B.JPG"), QSize(64, 48))));
    // Only the file goes, while the row of photo 2 stays. The registrar can notice the loss only
    // by looking at the disk.
    ASSERT_TRUE(QFile::remove(album.folder + QStringLiteral("P2_1.JPG")));
    ElectBoardInfo info{};
    std::strcpy(info.title, "\x8f\xf3\x8b\xb5");  // "状況" in code page 932
    // Tells which fields of the record are filled in, here the title only.
    info.flags = kBoardTitle;
    // Both calls return 1, so the missing file is not reported as a failure. It shows only in the
    // folder column, where photo 2 no longer has -1; its text is taken over all the same.
    for (int id : {1, 2}) EXPECT_EQ(registrar.ApplyElectBoardInfo(id, &info), 1) << id;
    EXPECT_EQ(album.ints(QStringLiteral("SELECT PhotoID FROM TBL_PHOTO_MAIN WHERE FolderIDAssort = -1 ORDER BY PhotoID")), QList<qint32>({1}));
    EXPECT_EQ(album.scalar(QStringLiteral("SELECT ID_4 FROM TBL_PHOTO_MAIN WHERE PhotoID = 2")).toString(), QStringLiteral("状況"));
}

TEST(PhotoRegistrar, SummaryParagraphsInOrder)
{
    ImportAlbum album;
    CPhotoRegistrar registrar(album.store.get(), album.settings());
    EXPECT_EQ(registrar.ImportSummaryText(), QString());
    // The three flags are set in another order than their paragraphs come out: replaced characters
    // first, then partial information, then shortened text. The order is fixed by the summary and
    // not by what happened first.
    registrar.textShortened = 1;
    registrar.forbiddenReplaced = 1;
    registrar.infoPartial = 1;
    const QStringList parts = registrar.ImportSummaryText().split(QStringLiteral("\n\n"));
    ASSERT_EQ(parts.size(), 3);
    EXPECT_TRUE(parts[0].startsWith(QStringLiteral("禁則文字")));
    EXPECT_TRUE(parts[1].startsWith(QStringLiteral("写真情報の全て")));
    EXPECT_TRUE(parts[2].startsWith(QStringLiteral("有効文字数")));
}

TEST(WorkPhotoStore, CreatePhotoRowGivesAHiddenPhotoWithItsFileName)
{
    ImportAlbum album;
    const QString first = album.store->CreatePhotoRow(QStringLiteral("picture.jpg"));
    const QString second = album.store->CreatePhotoRow(QStringLiteral("other.png"));
    EXPECT_EQ(first, QStringLiteral("1"));
    EXPECT_EQ(second, QStringLiteral("2"));
    // The name is stored with its extension here, unlike in a registration through the registrar,
    // which cuts it off.
    EXPECT_EQ(album.scalar(QStringLiteral("SELECT ID_1017 FROM TBL_PHOTO_MAIN WHERE PhotoID = 2")).toString(), QStringLiteral("other.png"));
    // Hidden: in no folder of either order.
    EXPECT_TRUE(album.ints(QStringLiteral("SELECT PhotoID FROM TBL_PHOTO_MAIN WHERE FolderIDAssort = -1 OR FolderIDCustom = -1")).isEmpty());
}

TEST(WorkPhotoStore, TextLinkWalkRepeatsCategoryTwoItems)
{
    ImportAlbum album;
    // Walk every link number once without repeats, then with three repeats: each category-2
    // item comes three times with the ids and names counted on.
    QList<std::pair<QString, int>> plain;
    int counter = 0;
    for (qint16 n = 1;; ++n) {
        QString name, id;
        // A negative result marks the end of the link numbers and is the only way out of the loop.
        // Other results are the item's category, kept beside its id for the comparison with the
        // second walk.
        const int r = album.store->ResolveTextLinkValue(n, &name, &id, nullptr, 0, counter);
        if (r < 0) break;
        plain << std::pair{id, r};
    }
    ASSERT_FALSE(plain.isEmpty());
    QStringList repeated;
    // Set back because the second walk starts at link 1 again and must not carry on from the first
    // one's count.
    counter = 0;
    for (qint16 n = 1;; ++n) {
        QString name, id;
        if (album.store->ResolveTextLinkValue(n, &name, &id, nullptr, 3, counter) < 0) break;
        repeated << id;
    }
    int expected = 0;
    // An item of category 2 counts three times and any other once, so categories 1, 2, 1 would
    // give 1 + 3 + 1 = 5 entries.
    for (const auto& [id, r] : plain) expected += r == 2 ? 3 : 1;
    EXPECT_EQ(repeated.size(), expected);
    // i runs over the plain walk and k over the repeated one. They drift apart by two with each
    // item of category 2, so k has to move on by 3 there and by 1 elsewhere.
    for (qsizetype i = 0, k = 0; i < plain.size(); ++i) {
        if (plain[i].second != 2) {
            ++k;
            continue;
        }
        EXPECT_EQ(repeated[k], plain[i].first);
        // The repeats count on from the plain id: an id of 100 would be followed by 101 and 102.
        EXPECT_EQ(repeated[k + 1], QString::number(plain[i].first.toInt() + 1));
        EXPECT_EQ(repeated[k + 2], QString::number(plain[i].first.toInt() + 2));
        k += 3;
    }
    // The title is the name that the walk gives for the same item with a colon added. An id that
    // no item has gives an empty text and not a lone colon.
    EXPECT_EQ(album.store->FindItemTitle(plain.first().first), [&] {
        QString name;
        qint16 n = 1;
        int c = 0;
        album.store->ResolveTextLinkValue(n, &name, nullptr, nullptr, 0, c);
        return name + u':';
    }());
    EXPECT_EQ(album.store->FindItemTitle(QStringLiteral("999999")), QString());
}

TEST(PhotoRegistrar, FileTimesTakeTheDayAndKeepTheTimeOfDay)
{
    const QString folder = TestEnv::makeFolder(QStringLiteral("filetimes"));
    const QTime clock(14, 25, 36);
    for (const char* name : {"a.jpg", "b.jpg", "locked.jpg"}) {
        QFile f(folder + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();  // the write lands before the time is set
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2020, 1, 2), clock), QFileDevice::FileModificationTime));
    }
    // Takes away the right to write but not the ownership. On Unix the owner may set the times of
    // a file that is read-only, so this one still has to be counted as set.
    QFile::setPermissions(folder + "locked.jpg", QFileDevice::ReadOwner | QFileDevice::ReadUser);
    RegistrarSettings settings;
    settings.albumFolder = folder;
    // There is no store here: setting file times works on the album folder alone, and the names
    // passed in are looked up in it.
    CPhotoRegistrar registrar(nullptr, settings);

    // The cases build on each other, since a.jpg keeps the day of the last one that worked. The
    // two bad dates therefore expect 2024-05-03 from the first case. The missing file is passed
    // over and not counted, which leaves 2 of 3 names.
    struct Case {
        const char* date;
        QStringList names;
        int set;
        QDate day;  // of a.jpg afterwards
    };
    const Case cases[] = {
        {"2024/5/3", {"a.jpg", "missing.jpg", "locked.jpg"}, 2, QDate(2024, 5, 3)},
        {"2024/02/30", {"a.jpg"}, 0, QDate(2024, 5, 3)},  // no such day: nothing changes
        {"2024/5", {"a.jpg"}, 0, QDate(2024, 5, 3)},
        {"2023/12/31", {"b.jpg", "a.jpg"}, 2, QDate(2023, 12, 31)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(registrar.ApplyFileTimes(c.names, QString::fromLatin1(c.date)), c.set);
        const QDateTime a = QFileInfo(folder + "a.jpg").lastModified();
        EXPECT_EQ(a.date(), c.day);
        // Compared as text, which goes down to the second, so fractions of a second that a file
        // system stores differently do not matter.
        EXPECT_EQ(a.time().toString(), clock.toString()) << "the time of day stays";
    }
    EXPECT_EQ(QFileInfo(folder + "locked.jpg").lastModified().date(), QDate(2024, 5, 3));
    // The date could also have been set by making the file writable for a moment. This makes sure
    // that no such change is left behind.
    EXPECT_FALSE(QFile::permissions(folder + "locked.jpg") & QFileDevice::WriteOwner) << "its mode is not changed";
}

// A stop asked for while a large photo's file is being copied (画像取込's 中断) ends the copy at the
// next megabyte: the registration fails without a message, and neither the photo's row nor any of
// its file is left in the album.
TEST(PhotoRegistrar, AStopDuringALargeFilesCopyEndsTheCopyThere)
{
    ImportAlbum album;
    MessageRecorder messages;
    const QString camera = TestEnv::makeFolder(QStringLiteral("camera")) + u'/';
    const QString path = camera + QStringLiteral("LARGE.png");
    // Noise hardly compresses, so the PNG stays near 2000 * 1500 * 3 = 9,000,000 bytes. The copy
    // then has megabytes left when the stop comes. The fixed seed gives the same picture in each
    // run.
    QImage noise(2000, 1500, QImage::Format_RGB32);
    quint32 seed = 7;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, (seed = seed * 1664525u + 1013904223u) >> 8);
    ASSERT_TRUE(noise.save(path, "PNG", 0));
    // The copy asks about a stop between megabytes, so a file that fitted into one would prove
    // nothing. 4 << 20 is 4,194,304 bytes.
    ASSERT_GT(QFileInfo(path).size(), 4 << 20);
    const int before = album.photoCount();
    CPhotoRegistrar registrar(album.store.get(), album.settings());
    QString why;
    ASSERT_TRUE(registrar.HoldSource(path, &why)) << why.toStdString();
    // Asked by the copy only (nothing is read ahead): the stop comes at its first question.
    int asked = 0;
    // Set only after the source is held, so that the count starts with the registration. It says
    // yes from the first question on.
    registrar.stopRequested = [&asked] { return ++asked >= 1; };
    EXPECT_FALSE(registrar.RegisterPhotoFile(path));
    // Tells a stop from a real failure, since RegisterPhotoFile returns false for both and shows
    // no message here.
    EXPECT_TRUE(registrar.WasStopped());
    EXPECT_EQ(asked, 1) << "the copy went on after the stop";
    EXPECT_EQ(album.photoCount(), before);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    // Looks at the folder itself, because a partly written copy would have no row to find it by.
    // Both the final extension and .part are searched for, so a temporary file left over is
    // noticed too.
    for (const QString& name : QDir(album.folder).entryList(QDir::Files))
        EXPECT_FALSE(name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) || name.endsWith(QLatin1String(".part"))) << name.toStdString();
}
