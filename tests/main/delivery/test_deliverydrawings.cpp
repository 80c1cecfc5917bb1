// Drawings (SVG) of an album delivered where the standard wants pictures: the stored small image
// whatever the case of its name, else the drawing rendered from its own text only. Their images
// name a pipe and a red picture outside the album; neither is ever opened, 中断 works right after
// such a drawing, and the deliver tool, run as a user runs it, renders their texts and ends.
#include "outputdlgfixture.h"
#include "pipesentry.h"

#include "deliveryorderdlg.h"
#include "deliveryoutputdlg.h"
#include "killpoint.h"

#include <QImage>
#include <QProcess>

using namespace deliverytest;

namespace {

// The drawing's images cover it whole: a pixel of the outside picture would be seen anywhere.
QByteArray drawingNaming(const QString& pipe, const QString& outside)
{
    return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='120' height='90'>"
           "<rect width='120' height='90' fill='#00a000'/>"
           "<image width='120' height='90' xlink:href='" + QFile::encodeName(pipe) + "'/>"
           "<image width='120' height='90' xlink:href='" + QFile::encodeName(outside) + "'/>"
           "<text x='8' y='60' font-size='40' fill='black'>AB</text></svg>";
}

struct Ink {
    int red = 0, green = 0, dark = 0;
};

Ink inkOf(const QImage& image)
{
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90) ++ink.red;
            if (c.green() > 120 && c.red() < 90 && c.blue() < 90) ++ink.green;
            if (c.red() < 60 && c.green() < 60 && c.blue() < 60) ++ink.dark;
        }
    return ink;
}

// What a delivered drawing must be: the drawing rendered at its own size with its text and
// nothing of the outside picture, also where a small image is stored beside it (it may be the
// icon that stood in for the drawing).
void expectDelivered(const QString& volume)
{
    const QString dra = volume + QStringLiteral("/PHOTO/DRA/");
    for (const char* name : {"D0000001.JPG", "D0000002.JPG", "D0000003.JPG", "D0000004.JPG"}) {
        SCOPED_TRACE(name);
        const QImage delivered(dra + QLatin1String(name));
        ASSERT_FALSE(delivered.isNull());
        EXPECT_EQ(delivered.size(), QSize(120, 90));
        const Ink ink = inkOf(delivered);
        EXPECT_EQ(ink.red, 0);
        EXPECT_GT(ink.green, 120 * 90 / 2);
        EXPECT_GT(ink.dark, 50);  // the text
    }
}

void clickInterrupt()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<CProgressDlg*>(w); progress && progress->isVisible())
            for (QPushButton* b : progress->findChildren<QPushButton*>())
                if (b->isVisible()) b->click();
}

TEST(DeliveryDrawings, DrawnFromTheirOwnTextOnlyThroughTheDialogAndTheTool)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 3);
    const QString outside = TestEnv::makeFolder(QStringLiteral("outside"));
    QImage red(120, 90, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(outside + QStringLiteral("red.png")));
    ASSERT_TRUE(red.save(outside + QStringLiteral("red.jpg")));
    PipeSentry pipe(outside + QStringLiteral("pipe.png"));
    ASSERT_TRUE(pipe.made());
    const QByteArray drawing = drawingNaming(outside + QStringLiteral("pipe.png"), outside + QStringLiteral("red.png"));
    const QString small = w.folder + QStringLiteral("small/");
    QImage blue(40, 30, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(small + QStringLiteral("S_P1_2.jpg")));  // stored as the program names it
    // A small image that is a link out of the album, and one that is a pipe.
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("red.jpg"), small + QStringLiteral("S_P1_4.JPG")));
    PipeSentry smallPipe(small + QStringLiteral("S_P1_5.jpg"));
    ASSERT_TRUE(smallPipe.made());
    for (const char* name : {"P1_2.SVG", "P1_3.SVG", "P1_4.SVG", "P1_5.SVG"}) {
        ASSERT_TRUE(picturetest::writeFile(w.folder + QLatin1String(name), drawing));
        w.addDrawing(0, QLatin1String(name), false);
    }
    CVidavuDoc doc;
    attachDocument(doc, w);
    const QString destination = TestEnv::makeFolder(QStringLiteral("out"));
    const QString volume = QDir(destination).filePath(QStringLiteral("写真納品物/写真納品物_[1]"));
    int drawingsBeforeInterrupt = -1;
    auto run = [&](const QString& interruptAfter) {
        ScriptedMessages messages;
        if (!interruptAfter.isEmpty())
            db::testing::setKillPoint(interruptAfter, [&] {
                // The run's hidden stage holds the drawings written so far.
                drawingsBeforeInterrupt = 0;
                for (QDirIterator it(destination, {QStringLiteral("D*.JPG")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext(); it.next())
                    ++drawingsBeforeInterrupt;
                clickInterrupt();
            });
        OnShown<CCreateOrderDlg> order([](CCreateOrderDlg* d) {
            d->button(1)->setChecked(true);
            d->accept();
        });
        CXmlOutputDlg dlg(&doc, w.store.get());
        dlg.destination()->edit()->setText(destination);
        dlg.checkData()->setChecked(false);
        pressOk(dlg);
        db::testing::setKillPoint(QString());
        return messages.texts();
    };

    // 中断 pressed once the photo with the drawings is written: the run stops there.
    const QStringList interrupted = run(QStringLiteral("deliver-photo@1"));
    EXPECT_EQ(drawingsBeforeInterrupt, 4);
    EXPECT_EQ(interrupted.last(), QStringLiteral("納品物の作成を中断しました。納品物は出力されていません。")) << interrupted.join(u'|').toStdString();
    const QStringList completed = run(QString());
    EXPECT_EQ(completed, QStringList{QStringLiteral("納品物の作成が完了しました。")});
    expectDelivered(volume);

    // The tool, as a user runs it, on the album as saved.
    ASSERT_EQ(w.pool->CommitAll(), 0);
    w.release();
    const QString toolOut = TestEnv::makeFolder(QStringLiteral("tool"));
    const DeliverRun tool = runDeliver({w.folder, toolOut}, {}, true);
    const QString& output = tool.output;
    ASSERT_EQ(tool.status, QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(tool.exitCode, 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("photos 3, drawings 4"))) << output.toStdString();
    expectDelivered(toolOut + QStringLiteral("/写真納品物_[1]"));
    EXPECT_EQ(QDir(toolOut).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("写真納品物_[1]")});

    EXPECT_FALSE(pipe.opened());
    EXPECT_FALSE(smallPipe.opened());
}

}  // namespace
