// The drawings' previews: a drawing renders only from its own content (references to other files
// and addresses are taken out first), and the preview window replaces the small images one by
// one, stopping when the abort question is answered Yes.
#include "messagebox.h"
#include "picturetestutil.h"
#include "svgpreviewdlg.h"
#include "svgreferences.h"
#include "testenv.h"

#include <QBuffer>
#include <QImageReader>
#include <gtest/gtest.h>

namespace {

// Matches by class rather than exact colour: red and blue must fall on the same side of 200, and
// green on the same side of 60, as in the wanted colour, so slightly blended shades still count.
// For pure red, (230, 40, 40) counts, while white fails on green and black on red. The comparisons
// bind tighter than ==, which binds tighter than &&, so each pixel adds 0 or 1.
int countPixels(const QImage& image, QRgb color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += qRed(image.pixel(x, y)) > 200 == qRed(color) > 200 &&
                                                     qGreen(image.pixel(x, y)) < 60 == qGreen(color) < 60 &&
                                                     qBlue(image.pixel(x, y)) > 200 == qBlue(color) > 200;
    return n;
}

QByteArray pngBytes(QColor color)
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(color);
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return out;
}

// The prolog goes before the root element, the one place where XML accepts a style sheet
// instruction. The body is inserted unescaped, so it must already be valid markup.
QByteArray drawing(const QByteArray& body, const QByteArray& prolog = {})
{
    return prolog + "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='100' height='100' "
                    "viewBox='0 0 100 100'>" + body + "</svg>";
}

// Scripts the answer to every message box for the lifetime of the object. The script is shared
// state, so the destructor removes it, and the constructor empties the list of shown boxes so that
// counts start from zero.
struct Messages {
    explicit Messages(int answer) { MessageBoxScript::set([answer](const ShownMessage&) { return answer; }); MessageBoxScript::clearShown(); }
    ~Messages() { MessageBoxScript::clear(); }
};

}  // namespace

TEST(SvgPreview, DrawingsRenderWithoutReadingTheFilesTheyName)
{
    const QString dir = TestEnv::makeFolder(QStringLiteral("drawings")) + u'/';
    // Red is the colour of everything outside the drawing: none of it may show.
    picturetest::writeFile(dir + QStringLiteral("secret.png"), pngBytes(Qt::red));
    // The rectangle's id is what the "use of another file" case points at with other.svg#r.
    picturetest::writeFile(dir + QStringLiteral("other.svg"), drawing("<rect id='r' width='100' height='100' fill='red'/>"));
    picturetest::writeFile(dir + QStringLiteral("red.css"), "rect { fill: red; }");
    const QByteArray abs = QFile::encodeName(dir);
    const QByteArray blueData = "data:image/png;base64," + pngBytes(Qt::blue).toBase64();
    struct Case {
        const char* name;
        QByteArray svg;
        // False where the drawing holds nothing but an outside reference, so its preview has
        // neither red nor blue. True also where a blue rectangle must survive the removal of a
        // style sheet or entity.
        bool blue;  // the drawing's own blue part shows
    } cases[] = {
        {"absolute image", drawing("<image width='100' height='100' xlink:href='" + abs + "secret.png'/>"), false},
        {"relative image", drawing("<image width='100' height='100' xlink:href='secret.png'/>"), false},
        {"file address", drawing("<image width='100' height='100' xlink:href='file://" + abs + "secret.png'/>"), false},
        {"plain href", drawing("<image width='100' height='100' href='" + abs + "secret.png'/>"), false},
        {"use of another file", drawing("<use xlink:href='" + abs + "other.svg#r'/>"), false},
        {"style sheet", drawing("<rect width='100' height='100' fill='blue'/>", "<?xml-stylesheet type=\"text/css\" href=\"" + abs + "red.css\"?>"), true},
        {"entity", "<!DOCTYPE svg [<!ENTITY x SYSTEM 'file://" + abs + "other.svg'>]>" + drawing("<rect width='100' height='100' fill='blue'/>&x;"),
         true},
        {"own use", drawing("<defs><rect id='b' width='100' height='100' fill='blue'/></defs><use xlink:href='#b'/>"), true},
        {"inline picture", drawing("<image width='100' height='100' xlink:href='" + blueData + "'/>"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + QStringLiteral("case.svg");
        // Each case overwrites the same file, so a failed write must end the test; otherwise the
        // previous case's drawing would be rendered under this name.
        ASSERT_TRUE(picturetest::writeFile(path, c.svg));
        // Checks the stripped text apart from the pixels: a reference that survived but failed to
        // load would leave no red and go unnoticed below.
        const QByteArray own = StripSvgExternalReferences(c.svg);
        EXPECT_FALSE(own.contains("secret.png") || own.contains("other.svg") || own.contains("red.css")) << own.toStdString();
        const QImage image = RenderSvgPreview(path, QSize(400, 300));
        ASSERT_FALSE(image.isNull());
        // The square 100 by 100 drawing still has to give an image of the full requested size.
        EXPECT_EQ(image.size(), QSize(400, 300));
        EXPECT_EQ(countPixels(image, qRgb(255, 0, 0)), 0);
        EXPECT_EQ(countPixels(image, qRgb(0, 0, 255)) > 0, c.blue);
    }
    // Not a drawing: no picture, and the caller keeps the icon. Also a namespace name with a quote:
    // written back as it stands it would close its declaration and put an href on the element.
    picturetest::writeFile(dir + QStringLiteral("broken.svg"), "<svg xmlns='http://www.w3.org/2000/svg'><rect");
    EXPECT_TRUE(RenderSvgPreview(dir + QStringLiteral("broken.svg"), QSize(400, 300)).isNull());
    // The parser turns &quot; into a real quote. Copied between double quotes, the value would
    // read xmlns:q="x" xlink:href="...secret.png", a new reference. The whole drawing is refused,
    // with an empty result.
    const QByteArray smuggled =
        drawing("<image width='100' height='100'><g xmlns:q='x&quot; xlink:href=&quot;" + abs + "secret.png'/></image>");
    EXPECT_TRUE(StripSvgExternalReferences(smuggled).isEmpty());
    picturetest::writeFile(dir + QStringLiteral("smuggled.svg"), smuggled);
    EXPECT_TRUE(RenderSvgPreview(dir + QStringLiteral("smuggled.svg"), QSize(400, 300)).isNull());
    // Each declaration stays on its own element, names as they were.
    EXPECT_EQ(StripSvgExternalReferences("<s:svg xmlns:s='http://www.w3.org/2000/svg'><s:g xmlns:s='urn:other'/></s:svg>"),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><s:svg xmlns:s=\"http://www.w3.org/2000/svg\"><s:g xmlns:s=\"urn:other\"/></s:svg>\n"));
}

TEST(SvgPreview, RunMakesJobsOnlyForDrawings)
{
    CSvgPreviewDlg dlg;
    EXPECT_EQ(dlg.Run({QStringLiteral("/a/P1_1.JPG"), QStringLiteral("/a/P2_1.png")}), 0);
    // The suffix counts in either case, and the JPG gets no job. The preview path is the drawing's
    // folder, then small/S_, the base name and .jpg. The count is asserted because the lines below
    // index two jobs.
    ASSERT_EQ(dlg.Run({QStringLiteral("/a/P1_1.JPG"), QStringLiteral("/a/P3_1.SVG"), QStringLiteral("/a/P4_1.svg")}), 2);
    EXPECT_EQ(dlg.Jobs()[0].svgPath, QStringLiteral("/a/P3_1.SVG"));
    EXPECT_EQ(dlg.Jobs()[0].previewPath, QStringLiteral("/a/small/S_P3_1.jpg"));
    EXPECT_EQ(dlg.Jobs()[1].previewPath, QStringLiteral("/a/small/S_P4_1.jpg"));
}

// Answering Yes leaves one finished preview and a rejected dialog; answering No lets all three
// finish, and the dialog is accepted although reject() was called.
TEST(SvgPreview, AbortQuestionStopsBeforeTheNextDrawingOnlyWhenAnsweredYes)
{
    struct Case {
        int answer;
        int rendered;
        int result;
    } cases[] = {{IDYES, 1, QDialog::Rejected}, {IDNO, 3, QDialog::Accepted}};
    for (const Case& c : cases) {
        const QString album = TestEnv::makeFolder(QStringLiteral("album")) + u'/';
        QStringList files;
        for (int i = 1; i <= 3; ++i) {
            files << album + QStringLiteral("P%1_1.svg").arg(i);
            picturetest::writeFile(files.last(), drawing("<rect width='100' height='100' fill='blue'/>"));
            // Four bytes that no image reader accepts stand in for the old small image, so an
            // untouched file can be told from a rendered preview.
            picturetest::writeFile(album + QStringLiteral("small/S_P%1_1.jpg").arg(i), "icon");
        }
        Messages messages(c.answer);
        CSvgPreviewDlg dlg;
        ASSERT_EQ(dlg.Run(files), 3);
        // Must be set before exec(), which runs the jobs. The index counts from zero, and the test
        // for 0 makes the question appear once per run.
        dlg.onJobDone = [&](int index) {
            if (index == 0) dlg.reject();  // "中断" during the first drawing
        };
        EXPECT_EQ(dlg.exec(), c.result);
        ASSERT_EQ(MessageBoxScript::shown().size(), 1);
        EXPECT_EQ(MessageBoxScript::shown()[0].text, QStringLiteral("プレビュー用画像の作成を中止しますか？"));
        EXPECT_EQ(MessageBoxScript::shown()[0].defaultButtonIndex(), 1);
        EXPECT_EQ(dlg.DoneCount(), c.rendered);
        for (int i = 1; i <= 3; ++i) {
            const QString small = album + QStringLiteral("small/S_P%1_1.jpg").arg(i);
            // An unreadable file gives the invalid QSize(). With Yes, file 1 is 400 by 300 while 2
            // and 3 still hold the placeholder; with No, all three are 400 by 300.
            EXPECT_EQ(QImageReader(small).size(), i <= c.rendered ? QSize(400, 300) : QSize()) << i;
        }
    }
}
