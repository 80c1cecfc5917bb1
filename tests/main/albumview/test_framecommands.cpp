// The album view's frame commands over a real sample album, clicked with the mouse, the album
// read back; and the page drawn into an image file.
#include "albumviewfixture.h"

#include "filepath.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>

using namespace albumviewtest;

namespace {
class FrameCommands : public SampleAlbumView {
protected:
    void click(const QPoint& documentPoint, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        const QPointF at = documentPoint - view->scrollPosition();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, keys);
            QCoreApplication::sendEvent(view->viewport(), &e);
        }
    }
    const CFrameRegion& frameRegion(int k) const { return view->pageRegions().first().frames[k]; }
    // A point of the frame that no slot covers.
    QPoint bareFrame(int k) const
    {
        const CFrameRegion& f = frameRegion(k);
        for (int y = f.rect().top(); y <= f.rect().bottom(); ++y)
            for (int x = f.rect().left(); x <= f.rect().right(); ++x)
                if (f.HitTest(QPoint(x, y)) == &f) return QPoint(x, y);
        return QPoint(-1, -1);
    }
    QList<qint32> chain() const
    {
        QList<qint32> items;
        CAlbumPageStore* store = doc->GetPageStore();
        for (int i = 0; i < store->GetItemCount(); ++i) items << store->GetItem(i);
        return items;
    }
    QString pictureOf(qint32 item)
    {
        QString file;
        doc->GetPageStore()->GetPictureFile(item, 1, file);
        return file;
    }
    void answer(int button)
    {
        MessageBoxScript::set([button](const ShownMessage&) { return button; });
    }
};
}  // namespace

TEST_F(FrameCommands, InsertTakesOneFrameOrTheFrameOfAnItemAndPutsAnEmptyFrameBeforeIt)
{
    openAlbum();
    attachPhotoStore();
    const QList<qint32> before = chain();
    click(bareFrame(0));
    click(bareFrame(1), Qt::ControlModifier);
    view->runCommand(32786);
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_TRUE(shownTexts().first().startsWith(QStringLiteral("複数選択されています。")));
    EXPECT_EQ(chain(), before);

    MessageBoxScript::clearShown();
    click(frameRegion(1).pictures.first().rect().center());
    view->runCommand(32786);
    // Pagination fills the last page with empty frames.
    const QList<qint32> after = chain();
    ASSERT_GE(after.size(), before.size() + 1);
    EXPECT_EQ(after.mid(0, 1) + after.mid(2, before.size() - 1), before);
    EXPECT_EQ(after.indexOf(before[1]), 2) << "the new frame stands before the picture's frame";
    EXPECT_TRUE(pictureOf(after[1]).isEmpty());
    EXPECT_EQ(doc->GetPageStore()->GetItemLayout(after[1]), doc->GetPageStore()->GetItemLayout(before[1]));
    EXPECT_EQ(view->GetSelectionType(), 0);
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'|').toStdString();
}

TEST_F(FrameCommands, DeleteAsksFirstAndTakesTheWholeFrameOfASelectedItem)
{
    openAlbum();
    attachPhotoStore();
    const QList<qint32> before = chain();
    const int pages = doc->GetPageCount();
    // Nothing selected: the message, nothing deleted.
    view->runCommand(32787);
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_TRUE(shownTexts().first().startsWith(QStringLiteral("削除するフレームが選択されていません。")));

    const CFrameRegion& f = frameRegion(0);
    const QPoint item = f.texts.isEmpty() ? f.pictures.first().rect().center() : f.texts.first().rect().center();
    click(item);
    ASSERT_GE(view->GetSelectionType(), AlbumSelEntry::Picture);
    answer(IDNO);
    view->runCommand(32787);
    EXPECT_EQ(chain(), before) << "No keeps the frame";

    answer(IDYES);
    MessageBoxScript::clearShown();
    click(item);
    view->runCommand(32787);
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_EQ(shownTexts().first(), QStringLiteral("選択されたフレームを削除します。よろしいですか？"));
    QList<qint32> expected = before;
    expected.removeFirst();
    EXPECT_EQ(chain().mid(0, expected.size()), expected) << "pagination may add empty frames behind";
    EXPECT_EQ(doc->GetPageIndex()->GetPageItem(1, 0), before[1]) << "the frames after it move up";
    EXPECT_LE(doc->GetPageCount(), pages);
}

TEST_F(FrameCommands, PeelLeavesAnEmptyFrameOfTheSameLayoutInEachPlace)
{
    openAlbum();
    attachPhotoStore();
    const QList<qint32> before = chain();
    const int pages = doc->GetPageCount();
    const qint32 layouts[] = {doc->GetPageStore()->GetItemLayout(before[0]), doc->GetPageStore()->GetItemLayout(before[1])};
    ASSERT_FALSE(pictureOf(before[0]).isEmpty());
    ASSERT_FALSE(pictureOf(before[1]).isEmpty());
    click(bareFrame(0));
    click(bareFrame(1), Qt::ControlModifier);
    answer(IDYES);
    view->runCommand(33047);
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_EQ(shownTexts().first(), QStringLiteral("選択されたフレームをアルバムから剥がします。よろしいですか？"));
    const QList<qint32> after = chain();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(doc->GetPageCount(), pages);
    for (int k : {0, 1}) {
        EXPECT_FALSE(before.contains(after[k])) << k;
        EXPECT_TRUE(pictureOf(after[k]).isEmpty()) << k;
        EXPECT_EQ(doc->GetPageStore()->GetItemLayout(after[k]), layouts[k]) << k;
    }
    EXPECT_EQ(after.mid(2), before.mid(2));

    // A page selection has no frames to peel.
    MessageBoxScript::clearShown();
    view->SelectEntry(pageEntry(1));
    view->runCommand(33047);
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_TRUE(shownTexts().first().startsWith(QStringLiteral("アルバムから剥がすフレームが選択されていません。")));
    EXPECT_EQ(chain(), after);
}

TEST_F(FrameCommands, ThePageImageIsThePageAtFullSizeWhateverTheViewShows)
{
    openAlbum();
    addPages(2);
    view->SetPageGrid(2, 1);
    view->ShowPage(2, false, true);
    const int zoom = view->GetZoom();
    const QString path = QDir(doc->GetAlbumFolder()).filePath(QStringLiteral("../page.JPG"));
    doc->SetAlbumCreated(true);
    ASSERT_TRUE(view->RenderPageImage(view->GetCurrentPage(false), path));
    const QImage page(path);
    ASSERT_FALSE(page.isNull());
    int w = 0, h = 0;
    doc->GetLayoutCache()->GetPaperSize(doc->GetPageIndex()->GetPageLayout(2), w, h);
    const int dpi = view->viewport()->logicalDpiX();
    EXPECT_EQ(page.width(), CVidavuView::MmToDevice(w, dpi, 100, false));
    EXPECT_EQ(page.height(), CVidavuView::MmToDevice(h, view->viewport()->logicalDpiY(), 100, false));
    // Something is drawn on the white paper (the frames and their photos).
    int ink = 0;
    for (int y = 0; y < page.height(); y += 4)
        for (int x = 0; x < page.width(); x += 4)
            if (page.pixelColor(x, y).lightness() < 200) ++ink;
    EXPECT_GT(ink, 100);
    EXPECT_EQ(view->GetTopPage(), 2);
    EXPECT_EQ(view->GetPageGrid(), QSize(2, 1));
    EXPECT_EQ(view->GetZoom(), zoom);
    // Nothing is left beside the image.
    const QStringList beside = QFileInfo(path).dir().entryList({QStringLiteral("page.JPG*")}, QDir::Files);
    EXPECT_EQ(beside, QStringList{QStringLiteral("page.JPG")});

    // An album not created yet gives a white square.
    doc->SetAlbumCreated(false);
    ASSERT_TRUE(view->RenderPageImage(1, path));
    const QImage blank(path);
    EXPECT_EQ(blank.size(), QSize(100, 100));
    EXPECT_GT(blank.pixelColor(50, 50).lightness(), 250);
    EXPECT_FALSE(view->RenderPageImage(1, QStringLiteral("relative/page.JPG")));
}

TEST_F(FrameCommands, DetailsOfASlotWithAnEmbeddedObjectMakeTheObjectCurrentInsteadOfTheScreen)
{
    openAlbum();
    attachPhotoStore();
    int opened = 0;
    CVidavuView::DetailScreenRunner() = [&](CVidavuDoc*, QWidget*, qint32, int, int, int) { ++opened; };
    const auto writeOle = [&](int k, const QByteArray& bytes) {
        const CFilePath ole = doc->GetPageStore()->GetItemFileWithExt(frameRegion(k).GetItem(), 1, QStringLiteral(".ole"));
        QFile f(ole.text());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    QByteArray png;
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::cyan);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    writeOle(0, png);
    writeOle(1, QByteArray("MZ\x90\x00\x03\x00\x00\x00", 8));  // a program: never taken in

    click(frameRegion(0).pictures.first().rect().center());
    view->runCommand(32906);
    EXPECT_EQ(opened, 0);
    ASSERT_NE(view->GetCurrentItem(), nullptr);
    view->runCommand(32906);
    EXPECT_EQ(opened, 0) << "with a current object nothing happens";

    click(frameRegion(1).pictures.first().rect().center());
    EXPECT_EQ(view->GetCurrentItem(), nullptr) << "the object went with its selection";
    view->runCommand(32906);
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_EQ(shownTexts().first(), QStringLiteral("OLEオブジェクトの読み込みに失敗しました。"));
    EXPECT_EQ(view->GetCurrentItem(), nullptr);
    EXPECT_EQ(opened, 0);

    click(frameRegion(2).pictures.first().rect().center());
    view->runCommand(32906);
    EXPECT_EQ(opened, 1) << "a plain photo opens the detail screen";
    CVidavuView::DetailScreenRunner() = {};
}
