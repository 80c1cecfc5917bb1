// Embedded objects of picture slots: which contents are taken in, drawn as themselves or as a
// card, and opened; the ".ole" and ".JPG" files of a slot in a real album with the notices to
// the photo lists; drawing fitted and filled.
#include "picturesource.h"
#include "oleclientitem.h"
#include "pagestorealbum.h"
#include "largepicturefixture.h"
#include "outsidedrawing.h"
#include "pipesentry.h"
#include "svgreferences.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

namespace pagestore {

namespace {

QByteArray redJpeg(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

QByteArray utf16(const char* s)
{
    QByteArray out;
    for (; *s; ++s) out.append(*s).append('\0');
    return out;
}

bool isRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }

}  // namespace

struct OleItemFiles : PageStore {
    QTemporaryDir sources;
    QString source(const QString& name, const QByteArray& bytes)
    {
        const QString path = sources.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
};

TEST_F(OleItemFiles, KindsOfEmbeddedObjects)
{
    const QByteArray svg = "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60\" height=\"40\">"
                           "<rect width=\"60\" height=\"40\" fill=\"#ff0000\"/></svg>";
    struct Case {
        const char* name;
        QByteArray content;
        CVidavuCntrItem::Kind kind;
        const char* suffix;
        bool taken, drawnAsItself, opened;
    } cases[] = {
        {"a photo", redJpeg({60, 40}), CVidavuCntrItem::KindPicture, "jpg", true, true, true},
        {"a drawing", svg, CVidavuCntrItem::KindSvg, "svg", true, true, true},
        {"a PDF", "%PDF-1.4\n1 0 obj << >> endobj\ntrailer << >>\n%%EOF\n", CVidavuCntrItem::KindPdf, "pdf", true, false, true},
        {"an office document", QByteArray("PK\x03\x04\x14\0\0\0", 8) + "[Content_Types].xml....word/document.xml....",
         CVidavuCntrItem::KindOffice, "docx", true, false, true},
        {"an old office document", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(64, '\0') + utf16("WordDocument"),
         CVidavuCntrItem::KindOffice, "doc", true, false, true},
        {"content of no known kind", "just some bytes\x01\x02\x03", CVidavuCntrItem::KindUnknown, "", true, false, false},
        {"a program", "\x7F" "ELF\x02\x01\x01\0", CVidavuCntrItem::KindRefused, "", false, false, false},
        {"a Windows program", "MZ\x90\0\x03\0", CVidavuCntrItem::KindRefused, "", false, false, false},
        {"a script", "#!/bin/sh\nrm -rf ~\n", CVidavuCntrItem::KindRefused, "", false, false, false},
        {"an archive", QByteArray("PK\x03\x04\x14\0\0\0", 8) + "payload/run.sh", CVidavuCntrItem::KindRefused, "", false, false, false},
        {"an empty file", "", CVidavuCntrItem::KindNone, "", false, false, false},
    };
    QStringList opened;
    CVidavuCntrItem::SetOpenerForTesting([&](const QString& file) {
        opened << file;
        return true;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString suffix;
        EXPECT_EQ(CVidavuCntrItem::KindOfContent(c.content, &suffix), c.kind);
        EXPECT_EQ(suffix, QString::fromLatin1(c.suffix));
        CVidavuCntrItem item(doc.get());
        EXPECT_EQ(item.LoadFromFile(source(QStringLiteral("object.ole"), c.content)), c.taken);
        if (!c.taken) {
            EXPECT_TRUE(item.RenderPicture().isNull()) << "nothing was taken in";
            EXPECT_FALSE(item.Open());
            continue;
        }
        const QImage picture = item.RenderPicture();
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(isRed(picture.pixel(picture.width() / 2, picture.height() / 2)), c.drawnAsItself);
        if (!c.drawnAsItself) {
            EXPECT_EQ(picture.size(), QSize(480, 360)) << "a card";
            // The card shows a page with dark outline on white, the name below it.
            EXPECT_EQ(QColor(picture.pixel(5, 5)), QColor(Qt::white));
            EXPECT_LT(qGray(picture.pixel(180, 120)), 128) << "the page's outline";
            QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
            picture.save(QStringLiteral(RZ_SCREENSHOT_DIR "/ole_card_") + QString::fromLatin1(c.suffix).leftJustified(1, u'x') +
                         QStringLiteral(".png"));
        }
        opened.clear();
        EXPECT_EQ(item.Open(), c.opened);
        if (c.opened) {
            ASSERT_EQ(opened.size(), 1);
            EXPECT_TRUE(opened[0].endsWith(QStringLiteral(".") + QString::fromLatin1(c.suffix)));
            QFile work(opened[0]);
            ASSERT_TRUE(work.open(QIODevice::ReadOnly));
            // A drawing goes out as it is kept: its own text after the cleaner.
            EXPECT_EQ(work.readAll(), c.kind == CVidavuCntrItem::KindSvg ? StripSvgExternalReferences(c.content) : c.content);
        } else {
            EXPECT_TRUE(opened.isEmpty());
        }
    }
    CVidavuCntrItem::SetOpenerForTesting(nullptr);
}

// An embedded drawing is drawn from its own text only (the picture it names outside itself,
// directly or through an inline drawing, is not drawn); a pipe chosen as an object is not opened.
TEST_F(OleItemFiles, ADrawingIsDrawnFromItsOwnTextAndAPipeIsNoObject)
{
    const QString red = source(QStringLiteral("red.jpg"), redJpeg({60, 40}));
    const QByteArray inner = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='60' height='40'>"
                             "<image width='60' height='40' xlink:href='" + QFile::encodeName(red) + "'/></svg>";
    for (const QByteArray& href : {QFile::encodeName(red), "data:image/svg+xml;base64," + inner.toBase64()}) {
        CVidavuCntrItem item(doc.get());
        ASSERT_TRUE(item.LoadFromFile(source(QStringLiteral("drawing.ole"),
                                             "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='60' height='40'>"
                                             "<rect width='60' height='40' fill='#0000ff'/><image width='60' height='40' xlink:href='" + href + "'/></svg>")));
        const QImage picture = item.RenderPicture();
        ASSERT_FALSE(picture.isNull());
        EXPECT_FALSE(isRed(picture.pixel(picture.width() / 2, picture.height() / 2))) << href.left(20).toStdString();
    }
    PipeSentry pipe(sources.filePath(QStringLiteral("pipe.ole")));
    ASSERT_TRUE(pipe.made());
    CVidavuCntrItem item(doc.get());
    EXPECT_FALSE(item.LoadFromFile(sources.filePath(QStringLiteral("pipe.ole"))));
    EXPECT_FALSE(pipe.opened());
}

// An object keeps its own text only: a drawing naming a picture outside itself is stored, handed
// to the desktop's program and taken back from it without the reference. A PNG of a few hundred
// KB claiming 12000 x 6000 pixels is drawn, decoded within a bound.
TEST_F(OleItemFiles, AnObjectKeepsItsOwnTextAndIsDecodedWithinABound)
{
    const QByteArray outside = QFile::encodeName(source(QStringLiteral("red.jpg"), redJpeg({60, 40})));
    const auto naming = [&](const QByteArray& fill) {
        return outsidedrawing::Drawing(outsidedrawing::ImageOf(outside, 60, 40), 60, 40, fill);
    };
    CVidavuCntrItem item(doc.get());
    ASSERT_TRUE(item.LoadFromFile(source(QStringLiteral("drawing.svg"), naming("#0000ff"))));
    EXPECT_EQ(item.GetKind(), CVidavuCntrItem::KindSvg);
    EXPECT_FALSE(item.GetContent().contains(outside));
    EXPECT_TRUE(item.GetContent().contains("#0000ff"));
    QByteArray handedOut;
    QString work;
    CVidavuCntrItem::SetOpenerForTesting([&](const QString& file) {
        QFile f(file);
        handedOut = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        work = file;
        return true;
    });
    ASSERT_TRUE(item.Open());
    CVidavuCntrItem::SetOpenerForTesting(nullptr);
    EXPECT_TRUE(handedOut.contains("#0000ff"));
    EXPECT_FALSE(handedOut.contains(outside));
    // The program saves a drawing naming the outside picture again.
    {
        QFile f(work);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(naming("#00ff00"));
    }
    EXPECT_TRUE(item.Close());
    EXPECT_TRUE(item.GetContent().contains("#00ff00"));
    EXPECT_FALSE(item.GetContent().contains(outside));

    const QString large = largepicture::quadrantsPng(QSize(12000, 6000));
    ASSERT_LT(QFileInfo(large).size(), 4 * 1024 * 1024);
    CVidavuCntrItem picture(doc.get());
    ASSERT_TRUE(picture.LoadFromFile(large));
    EXPECT_EQ(picture.GetKind(), CVidavuCntrItem::KindPicture);
    const QImage shown = picture.RenderPicture();
    ASSERT_FALSE(shown.isNull());
    EXPECT_LE(std::max(shown.width(), shown.height()), 2048);
    EXPECT_NEAR(double(shown.width()) / shown.height(), 2.0, 0.01);
    // The quadrants, not a card: red at the top left.
    EXPECT_TRUE(isRed(shown.pixel(shown.width() / 4, shown.height() / 4)));
}

// The slot's ".ole" holds the object and its ".JPG" a picture of it; the photo lists hear of a
// new picture (2), then of a changed one (1). A change notice raised while the files are being
// written does not write them again.
// A drawing chosen as an object is one whatever comes before its text, and one of a few bytes
// declaring a huge size is drawn within bounds, at once.
TEST_F(OleItemFiles, ADrawingIsToldByItsTextAndDrawnWithinBounds)
{
    struct Case {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"16000 x 12000 in 116 bytes", "<svg xmlns='http://www.w3.org/2000/svg' width='16000' height='12000'><rect width='100%' height='100%' fill='red'/></svg>"},
        {"84100 x 59400", "<svg xmlns='http://www.w3.org/2000/svg' width='84100' height='59400'><rect width='100%' height='100%' fill='red'/></svg>"},
        {"after blanks", QByteArray(40, ' ') + "<svg xmlns='http://www.w3.org/2000/svg' width='60' height='40'><rect width='60' height='40' fill='red'/></svg>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVidavuCntrItem item(doc.get());
        ASSERT_TRUE(item.LoadFromFile(source(QStringLiteral("drawing.ole"), c.text)));
        EXPECT_EQ(item.GetKind(), CVidavuCntrItem::KindSvg);
        const QImage picture = item.RenderPicture();
        ASSERT_FALSE(picture.isNull());
        EXPECT_LE(std::max(picture.width(), picture.height()), kMaxDrawingSide);
        EXPECT_LE(qint64(picture.width()) * picture.height(), kMaxDrawingPixels);
        EXPECT_TRUE(isRed(picture.pixel(2, 2)));
    }
}

TEST_F(OleItemFiles, TheSlotsFilesAreWrittenOnceForEachChange)
{
    ASSERT_EQ(s->AddFirstItem(102, 1), 1);
    QString xmlId;
    s->GetXmlIdText(1, xmlId);
    const QByteArray photo = redJpeg({90, 60});
    CVidavuCntrItem item(doc.get());
    ASSERT_TRUE(item.LoadFromFile(source(QStringLiteral("red.jpg"), photo)));
    item.SetSlot(1, 1);
    int nested = 0;
    QObject::connect(&item, &CVidavuCntrItem::slotPictureChanged, [&] {
        ++nested;
        item.OnChange(CVidavuCntrItem::NoticeChanged);
    });
    int views = 0;
    QObject::connect(&item, &CVidavuCntrItem::viewsChanged, [&] { ++views; });

    list.notices.clear();
    item.OnChange(CVidavuCntrItem::NoticeChanged);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(nested, 1);
    const QList<QPair<int, QString>> first{{2, xmlId + QStringLiteral(",")}};
    EXPECT_EQ(list.notices, first);
    QFile ole(s->GetItemFileWithExt(1, 1, QStringLiteral(".ole")).text());
    ASSERT_TRUE(ole.open(QIODevice::ReadOnly));
    EXPECT_EQ(ole.readAll(), photo);
    const QString jpg = s->GetItemFileWithExt(1, 1, QStringLiteral(".JPG")).text();
    QImageReader reader(jpg);
    EXPECT_EQ(QString::fromLatin1(reader.format()), QStringLiteral("jpeg"));
    EXPECT_EQ(reader.size(), QSize(90, 60));
    QString recorded;
    s->GetPictureFile(1, 1, recorded);
    EXPECT_EQ(recorded, QFileInfo(jpg).fileName());

    // Saved or closed without a change: nothing to write. Renamed: the views only.
    list.notices.clear();
    views = 0;
    item.OnChange(CVidavuCntrItem::NoticeSaved);
    item.OnChange(CVidavuCntrItem::NoticeRenamed);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(list.notices.isEmpty());
    EXPECT_EQ(views, 2);

    // The object's program changed its copy: taken back, written again, a changed picture.
    QByteArray changed;
    CVidavuCntrItem::SetOpenerForTesting([&](const QString& file) {
        QImage blue(30, 30, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        return blue.save(file, "PNG");
    });
    ASSERT_TRUE(item.Open());
    CVidavuCntrItem::SetOpenerForTesting(nullptr);
    ASSERT_TRUE(item.TakeBackChanges());
    EXPECT_EQ(item.GetTypeSuffix(), QStringLiteral("png"));
    QCoreApplication::sendPostedEvents();
    const QList<QPair<int, QString>> again{{1, xmlId + QStringLiteral(",")}};
    EXPECT_EQ(list.notices, again);
    EXPECT_EQ(QImageReader(jpg).size(), QSize(30, 30));
    EXPECT_FALSE(item.TakeBackChanges()) << "unchanged since";
}

TEST(OleItemGeometry, FittedKeepsTheShapeAndFilledCoversTheBox)
{
    struct Case {
        const char* name;
        QSize object;
        QRect box;
        bool centre;
        QRect fitted;
    } cases[] = {
        {"3:2 in 5:4, centred: full width, lower, half the rest above", {300, 200}, {10, 20, 500, 400}, true, {10, 53, 500, 333}},
        {"3:2 in 5:4: the rest below", {300, 200}, {10, 20, 500, 400}, false, {10, 20, 500, 333}},
        {"twice as high in 1:3: full width, lower", {100, 200}, {0, 0, 100, 300}, true, {0, 50, 100, 200}},
        {"tall in wide, centred: full height, half the rest each side", {100, 200}, {0, 0, 400, 100}, true, {175, 0, 50, 100}},
        {"tall in wide: the rest on the right", {100, 200}, {0, 0, 400, 100}, false, {0, 0, 50, 100}},
        {"the same shape fills the box", {200, 100}, {5, 5, 400, 200}, true, {5, 5, 400, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CVidavuCntrItem::FittedRect(c.object, c.box, c.centre), c.fitted);
    }
    QSize drawn;
    EXPECT_EQ(CVidavuCntrItem::FilledPart({300, 200}, {200, 200}, &drawn), QRect(50, 0, 200, 200));
    EXPECT_EQ(drawn, QSize(300, 200));
    EXPECT_EQ(CVidavuCntrItem::FilledPart({100, 200}, {200, 200}, &drawn), QRect(0, 100, 200, 200));
    EXPECT_EQ(drawn, QSize(200, 400));

    // Drawn: fitted leaves the lost band as it was; filled covers every pixel of the box.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wide.jpg"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(redJpeg({300, 100}));
    }
    CVidavuCntrItem item(nullptr);
    ASSERT_TRUE(item.LoadFromFile(path));
    QImage canvas(200, 200, QImage::Format_RGB32);
    canvas.fill(Qt::blue);
    {
        QPainter p(&canvas);
        EXPECT_EQ(item.DrawFitted(p, QRect(0, 0, 200, 200), true), 1);
    }
    EXPECT_EQ(QColor(canvas.pixel(100, 10)), QColor(Qt::blue));
    EXPECT_TRUE(isRed(canvas.pixel(100, 100)));
    EXPECT_EQ(QColor(canvas.pixel(100, 190)), QColor(Qt::blue));
    canvas.fill(Qt::blue);
    {
        QPainter p(&canvas);
        EXPECT_EQ(item.DrawFilled(p, QRect(0, 0, 200, 200)), 1);
    }
    EXPECT_TRUE(isRed(canvas.pixel(100, 5)));
    EXPECT_TRUE(isRed(canvas.pixel(5, 195)));
}

}  // namespace pagestore
