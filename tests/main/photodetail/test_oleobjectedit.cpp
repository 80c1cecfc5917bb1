// Editing an embedded object from the preview pane: the ".ole" file handed out by its content's
// type, the 100 ms poll that takes it back when the program ends (driven here by hand), the
// picture and small image taken again, the undo entries, and objects that are refused.
#include "messagebox.h"
#include "oleobjectitem.h"
#include "photodetaildlg.h"
#include "photopreviewlabels.h"
#include "photopreviewpane.h"
#include "picturetestutil.h"
#include "outsidedrawing.h"
#include "pipesentry.h"
#include "testenv.h"

#include <QBuffer>
#include <QDir>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace picturetest;

namespace {

QByteArray pngOf(QColor colour, QSize size = {200, 150})
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

// The desktop's program as the test plays it: started, running until the test ends it.
struct Desktop {
    QStringList started;
    bool running = false;
};

class FakeOleItem : public COleObjectItem {
public:
    explicit FakeOleItem(Desktop* desktop) : m_desktop(desktop) {}

protected:
    bool StartProgram(const QString& file) override
    {
        m_desktop->started << file;
        m_desktop->running = true;
        return true;
    }
    bool IsProgramRunning() const override { return m_desktop->running; }

private:
    Desktop* m_desktop;
};

class OlePane : public CPhotoPreviewPane {
public:
    using CPhotoPreviewPane::CPhotoPreviewPane;
    Desktop desktop;

protected:
    std::unique_ptr<COleObjectItem> CreateOleItem() override { return std::make_unique<FakeOleItem>(&desktop); }
};

struct OleFixture : ::testing::Test {
    void SetUp() override
    {
        album = TestEnv::makeFolder(QStringLiteral("olealbum"));
        QDir(album).mkpath(QStringLiteral("small"));
        screen = std::make_unique<CPhotoDetailDlg>(nullptr, album);
        screen->UndoPaths().SetAlbumFolder(album);
        screen->UndoPaths().PrepareUndoFolder();
        pane = new OlePane(screen.get());
        pane->resize(480, 400);
    }
    void TearDown() override
    {
        delete pane;
        MessageBoxScript::clear();
    }
    // A photo whose picture shows an embedded object kept in its ".ole" companion.
    void embed(const QByteArray& object)
    {
        QImage blue(200, 150, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        ASSERT_TRUE(saveJpeg(blue, album + "P1.jpg"));
        ASSERT_TRUE(saveJpeg(blue.scaled(100, 75), album + "small/S_P1.jpg"));
        ASSERT_TRUE(writeFile(album + "P1.ole", object));
        pane->SetPhotoId(1);
        pane->SetImageKind(1);
        pane->SetPhotoPath(album + "P1.jpg");
        pane->ShowPhoto();
    }
    QTimer* pollTimer() const { return pane->findChild<QTimer*>(QStringLiteral("oleEditPoll")); }

    QString album;
    std::unique_ptr<CPhotoDetailDlg> screen;
    OlePane* pane = nullptr;
};

}  // namespace

TEST(OleObjectItem, OnlyDocumentAndPictureContentIsHandedOut)
{
    struct Case {
        const char* name;
        QByteArray content;
        const char* suffix;
    };
    const Case cases[] = {
        {"PNG picture", pngOf(Qt::red), "png"},
        {"PDF document", "%PDF-1.4\n1 0 obj\n<<>>\nendobj\n", "pdf"},
        {"SVG drawing", "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>", "svg"},
        {"shell script", "#!/bin/sh\nrm -rf ~\n", ""},
        {"program", QByteArray("\x7f" "ELF\x02\x01\x01", 7) + QByteArray(64, '\0'), ""},
        {"desktop entry", "[Desktop Entry]\nType=Application\nExec=sh\n", ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(COleObjectItem::SuffixForContent(c.content), QString::fromLatin1(c.suffix));
    }
}

// What the item hands to the desktop's program and keeps of what it saved: a drawing's own text
// only (a picture it names outside itself never goes out nor comes back); an object file that is
// a pipe is not waited on.
TEST(OleObjectItem, ADrawingGoesOutWithItsOwnTextAndAPipeIsNoObject)
{
    const QString folder = TestEnv::makeFolder(QStringLiteral("objects"));
    const QByteArray outside = QFile::encodeName(folder + QStringLiteral("/outside.png"));
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(folder + u'/' + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        return f.fileName();
    };
    write(QStringLiteral("outside.png"), pngOf(Qt::green));
    Desktop desktop;
    {
        FakeOleItem item(&desktop);
        ASSERT_TRUE(item.Load(write(QStringLiteral("drawing.ole"), outsidedrawing::Drawing(outsidedrawing::ImageOf(outside)))));
        ASSERT_TRUE(item.DoVerb(0));
        ASSERT_EQ(desktop.started.size(), 1);
        QFile handed(desktop.started.first());
        ASSERT_TRUE(handed.open(QIODevice::ReadOnly));
        const QByteArray text = handed.readAll();
        EXPECT_TRUE(text.contains("<svg"));
        EXPECT_FALSE(text.contains(outside));
        // The program saves it naming the outside picture again: the object keeps its own text.
        handed.close();
        ASSERT_TRUE(handed.open(QIODevice::WriteOnly | QIODevice::Truncate));
        handed.write(outsidedrawing::Drawing(outsidedrawing::ImageOf(outside), 400, 300, "#00ff00"));
        handed.close();
        ASSERT_EQ(item.SaveBack(), 1);
        QFile kept(folder + QStringLiteral("/drawing.ole"));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        const QByteArray stored = kept.readAll();
        EXPECT_TRUE(stored.contains("#00ff00"));
        EXPECT_FALSE(stored.contains(outside));
    }
    PipeSentry pipe(folder + QStringLiteral("/pipe.ole"));
    ASSERT_TRUE(pipe.made());
    FakeOleItem item(&desktop);
    EXPECT_FALSE(item.Load(folder + QStringLiteral("/pipe.ole")));
    EXPECT_FALSE(pipe.opened());
}

TEST_F(OleFixture, AChangedObjectIsTakenBackWithItsPictureWhenTheProgramEnds)
{
    embed(pngOf(Qt::red));
    ASSERT_EQ(pane->fileKind(), kFileKindOle);
    ASSERT_TRUE(pane->button(CPhotoPreviewPane::IDC_EDIT)->isEnabled());
    pane->EditPhoto();
    ASSERT_EQ(pane->desktop.started.size(), 1);
    const QString work = pane->desktop.started.front();
    EXPECT_TRUE(work.endsWith(QStringLiteral("/P1.png"))) << work.toStdString();
    ASSERT_TRUE(pollTimer() && pollTimer()->isActive());
    EXPECT_EQ(pollTimer()->interval(), 100);

    // While the program runs a tick changes nothing.
    ASSERT_TRUE(writeFile(work, pngOf(Qt::green)));
    pane->OnOleEditPoll();
    EXPECT_TRUE(pollTimer()->isActive());
    EXPECT_EQ(readFile(album + "P1.ole"), pngOf(Qt::red));

    pane->desktop.running = false;
    pane->OnOleEditPoll();
    EXPECT_FALSE(pollTimer()->isActive());
    EXPECT_EQ(readFile(album + "P1.ole"), pngOf(Qt::green));
    EXPECT_TRUE(near(QImage(album + "P1.jpg").pixel(100, 75), Qt::green)) << "the picture is taken again";
    EXPECT_TRUE(near(QImage(album + "small/S_P1.jpg").pixel(50, 37), Qt::green));
    EXPECT_TRUE(pane->imageChangedSet().contains(1));

    // One step of undo (a group) brings object and picture back.
    const auto& log = screen->UndoLog().Entries();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log.front().kind, PhotoEditEntry::kGroupClose);
    EXPECT_EQ(log.back().kind, PhotoEditEntry::kGroupOpen);
    PhotoUndoEntry e;
    screen->UndoLog().PopEntry(e);
    while (screen->UndoLog().PopEntry(e) >= 0 && e.kind != PhotoEditEntry::kGroupOpen) pane->UndoFileEntry(e);
    EXPECT_EQ(readFile(album + "P1.ole"), pngOf(Qt::red));
    EXPECT_TRUE(near(QImage(album + "P1.jpg").pixel(100, 75), Qt::blue));
    EXPECT_TRUE(near(QImage(album + "small/S_P1.jpg").pixel(50, 37), Qt::blue));
}

TEST_F(OleFixture, AnUntouchedObjectLeavesNoEntryAndRefusedOnesAreReported)
{
    embed(pngOf(Qt::red));
    const QByteArray picture = readFile(album + "P1.jpg");
    pane->EditPhoto();
    pane->desktop.running = false;
    pane->OnOleEditPoll();
    EXPECT_FALSE(pollTimer()->isActive());
    EXPECT_EQ(screen->UndoLog().Count(), 0);
    EXPECT_EQ(readFile(album + "P1.jpg"), picture);
    EXPECT_EQ(readFile(album + "P1.ole"), pngOf(Qt::red));

    // A script kept as an object is never started.
    embed("#!/bin/sh\necho hi\n");
    pane->desktop.started.clear();
    MessageBoxScript::set([](const ShownMessage&) { return IDOK; });
    pane->EditPhoto();
    EXPECT_TRUE(pane->desktop.started.isEmpty());
    ASSERT_EQ(MessageBoxScript::shown().size(), 1);
    EXPECT_EQ(MessageBoxScript::shown().front().text, QStringLiteral("OLEオブジェクトの読み込みに失敗しました。"));
    EXPECT_FALSE(pollTimer() && pollTimer()->isActive());
    EXPECT_EQ(screen->UndoLog().Count(), 0);
}
