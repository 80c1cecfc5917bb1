// Placed photos exchanged in the started program: a frame dragged onto a frame of another
// layout, the text files of two placed photos, a picture dragged onto another right after the
// start, and a frame moved out of the album. The frames' links and text rows in the album
// database follow their photos and text files, and the page draws what the frames now hold.
#include "roadfixture.h"
#include "../albumview/shownpictures.h"

#include "albumpageindex.h"
#include "albumpagestore.h"
#include "commandids.h"
#include "frametextinfo.h"
#include "layoutcache.h"
#include "pagehitregion.h"
#include "textitemeditdlg.h"
#include "workphotostore.h"

#include <QDrag>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextDocument>

using namespace road;

namespace {

class FrameExchange : public StartedSampleWork {
protected:
    void TearDown() override
    {
        CVidavuView::DragRunner() = {};
        StartedSampleWork::TearDown();
    }
    CAlbumPageStore* pages() const { return doc()->GetPageStore(); }
    QList<int> textBoxes(qint32 frame) const
    {
        CLayoutCache* cache = doc()->GetLayoutCache();
        const qint32 layout = pages()->GetItemLayout(frame);
        QList<int> boxes;
        for (int i = 0, n = cache->GetTextSlotCount(layout); i < n; ++i) boxes << cache->GetTextSlotIndexAt(layout, i);
        return boxes;
    }
    // The text box's rows as the album database holds them, rows 1 to the box's row count.
    QStringList storedRows(qint32 frame, int box) const
    {
        CFrameTextInfo info;
        pages()->GetTextInfo(frame, box, info);
        QStringList rows(pages()->GetTextRowCount(frame, box));
        for (const CAlbRowInfo& r : info.rows)
            if (r.rowNo >= 1 && r.rowNo <= rows.size()) rows[r.rowNo - 1] = r.text;
        return rows;
    }
    // The lines of the box's text file, as many as the box has rows (empty without a file).
    QStringList fileLines(qint32 frame, int box) const
    {
        const QString path = pages()->GetTextFilePath(frame, box).text();
        QStringList lines;
        if (QFileInfo(path).isFile()) {
            CTextItemEditDlg engine;
            engine.SetFilePath(path);
            EXPECT_EQ(engine.LoadText(), 1) << path.toStdString();
            lines = engine.GetTextLines();
        }
        QStringList rows(pages()->GetTextRowCount(frame, box));
        for (int r = 0; r < rows.size(); ++r) rows[r] = lines.value(r);
        return rows;
    }
    void mouse(QEvent::Type type, const QPoint& documentPoint, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        CVidavuView* view = albumView();
        const QPointF at = documentPoint - view->scrollPosition();
        QMouseEvent e(type, at, view->viewport()->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &e);
    }
    // The drag the view starts, carried to a point of the view as the framework would.
    Qt::DropAction deliver(const QMimeData* data, const QPoint& documentPoint)
    {
        CVidavuView* view = albumView();
        const QPointF at = documentPoint - view->scrollPosition();
        const auto actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at.toPoint(), actions, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &enter);
        if (!enter.isAccepted()) return Qt::IgnoreAction;
        QDragMoveEvent move(at.toPoint(), actions, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &move);
        if (!move.isAccepted()) return Qt::IgnoreAction;
        QDropEvent drop(at, actions, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }
    // A click selects what lies at from (it must be of the given kind), then a drag carries it
    // onto the point; the drop runs as the framework would run it, once, and says nothing.
    void clickAndDrag(const QPoint& from, const QPoint& onto, AlbumSelEntry::Type selected, const QPoint& step, const QString& what)
    {
        CVidavuView* view = albumView();
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, from, Qt::LeftButton, Qt::NoButton);
        settle();
        ASSERT_EQ(view->GetSelectionType(), int(selected));
        int dragged = 0;
        CVidavuView::DragRunner() = [&](QDrag* drag) {
            ++dragged;
            return deliver(drag->mimeData(), onto);
        };
        watchdog.arm(what, 60);
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, from + step, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, onto, Qt::LeftButton, Qt::NoButton);
        settle();
        watchdog.disarm();
        ASSERT_EQ(dragged, 1);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    }
    // Share of dark pixels in a document rectangle of the view as it is drawn now.
    double darkShare(const QImage& shot, const QRect& documentRect) const
    {
        const QRect r = documentRect.translated(-albumView()->scrollPosition()) & shot.rect();
        if (r.isEmpty()) return -1;
        int dark = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (qGray(shot.pixel(x, y)) < 96) ++dark;
        return double(dark) / (r.width() * r.height());
    }
    // The view decodes its pictures in the background: a screenshot waits for the shown ones.
    QImage shot()
    {
        settle();
        EXPECT_TRUE(albumviewtest::waitForShownPictures(*albumView())) << "the shown pictures did not come";
        settle();
        return albumView()->viewport()->grab().toImage();
    }
    QString pictureOf(qint32 frame) const
    {
        QString file;
        pages()->GetPictureFile(frame, 1, file);
        return file;
    }
    static QRect textArea(const CFrameRegion& f)
    {
        QRect r;
        for (const CTextRegion& t : f.texts) r |= t.rect();
        return r;
    }
    // The top fifth of the frame's photo: the sample's photos differ in their sky.
    static QRect pictureArea(const CFrameRegion& f)
    {
        if (f.pictures.isEmpty()) return QRect();
        const QRect r = f.pictures.first().rect();
        return QRect(r.left() + 2, r.top() + 2, r.width() - 4, r.height() / 5);
    }
    // Mean colour of a document rectangle of a shot.
    QRgb meanColour(const QImage& shot, const QRect& documentRect) const
    {
        const QRect r = documentRect.translated(-albumView()->scrollPosition()) & shot.rect();
        if (r.isEmpty()) return 0;
        qint64 red = 0, green = 0, blue = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb c = shot.pixel(x, y);
                red += qRed(c), green += qGreen(c), blue += qBlue(c);
            }
        const qint64 n = qint64(r.width()) * r.height();
        return qRgb(int(red / n), int(green / n), int(blue / n));
    }
    static int distance(QRgb a, QRgb b) { return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)); }

    // Album mode; frame A is the first of page 1 (the sample's layout), frame B the first of a
    // page of the library's second layout put in front of page 2, holding the photo of page 1's
    // second frame. The text boxes both layouts have are the common ones; B's texts there are
    // rows of black blocks, written as the in-place editor writes them.
    void twoLayouts()
    {
        if (frame()->GetViewMode() != 1) ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_ALBUM_MODE));
        ASSERT_TRUE(albumView());
        CAlbumPageIndex* index = doc()->GetPageIndex();
        fA = index->GetPageItem(1, 0);
        ASSERT_GT(fA, 0);
        int asked = 0;
        const qint32 other = doc()->GetLayoutCache()->InsertLayout(2, asked);
        ASSERT_GT(other, 0);
        ASSERT_NE(other, pages()->GetItemLayout(fA));
        // A whole page of it: a short page of empty frames is dropped by the pagination.
        ASSERT_TRUE(pages()->InsertItems(index->GetPageItem(2, 0), other, 1, doc()->GetLayoutCache()->GetFrameCount(other), 1, 0, 0));
        index->Paginate(1, 0);
        fB = index->GetPageItem(2, 0);
        ASSERT_EQ(pages()->GetItemLayout(fB), other);
        ASSERT_EQ(pages()->MoveFramePhoto(index->GetPageItem(1, 1), fB), 1);
        index->Paginate(1, 0);
        ASSERT_EQ(pages()->GetItemLayout(fB), other);
        pages()->GetXmlId(fA, a);
        pages()->GetXmlId(fB, b);
        ASSERT_GT(a, 0);
        ASSERT_GT(b, 0);
        ASSERT_NE(a, b);
        for (int box : textBoxes(fA))
            if (textBoxes(fB).contains(box)) common << box;
        ASSERT_FALSE(common.isEmpty());
        for (int box : common) {
            QTextDocument text;
            QStringList lines;
            for (int r = 1; r <= pages()->GetTextRowCount(fB, box); ++r) lines << QStringLiteral("■■■■■■■■■■■■■■■■■■■■■■■■ %1").arg(r);
            text.setPlainText(lines.join(u'\n'));
            ASSERT_EQ(doc()->StoreFrameText(fB, box, text), 1);
        }
        for (int box : common) {
            rowsA[box] = storedRows(fA, box);
            rowsB[box] = storedRows(fB, box);
            ASSERT_EQ(rowsA[box], fileLines(fA, box)) << box;
            ASSERT_EQ(rowsB[box], fileLines(fB, box)) << box;
            ASSERT_EQ(blocks(rowsA[box]), 0);
            ASSERT_GT(blocks(rowsB[box]), 0);
        }
        ASSERT_TRUE(QFileInfo(pages()->GetTextFilePath(fA, common.first()).text()).isFile()) << "the sample frame has no text file";
        // Both pages on screen.
        albumView()->SetPageGrid(2, 1);
        settle();
        ASSERT_TRUE(frameRegion(fA) && frameRegion(fB)) << "both frames on screen";
    }
    static int blocks(const QStringList& rows) { return int(rows.filter(QStringLiteral("■■■")).size()); }

    qint32 fA = 0, fB = 0, a = 0, b = 0;
    QList<int> common;
    QHash<int, QStringList> rowsA, rowsB;
};

}  // namespace


// The user drags frame A onto frame B of the other layout: the photos change frames, each frame
// keeps its texts, and every box's rows stay its file's lines.
TEST_F(FrameExchange, AFrameDraggedOntoAnotherLayoutsPhotoExchangesThePhotos)
{
    ASSERT_NO_FATAL_FAILURE(twoLayouts());
    CVidavuView* view = albumView();
    const QString pictureA = pictureOf(fA), pictureB = pictureOf(fB);
    ASSERT_FALSE(pictureA.isEmpty());
    ASSERT_FALSE(pictureB.isEmpty());
    const CFrameRegion* regionA = frameRegion(fA);
    const CFrameRegion* regionB = frameRegion(fB);
    const QPoint from = bareFrame(*regionA), onto = bareFrame(*regionB);
    ASSERT_NE(from, QPoint(-1, -1));
    ASSERT_NE(onto, QPoint(-1, -1));
    const QRect textA = textArea(*regionA), textB = textArea(*regionB);
    const QRect photoA = pictureArea(*regionA), photoB = pictureArea(*regionB);
    const QImage before = shot();
    before.save(QStringLiteral(RZ_SCREENSHOT_DIR) + QStringLiteral("/road-frame-exchange-before.png"));
    const QRgb colourA = meanColour(before, photoA), colourB = meanColour(before, photoB);
    ASSERT_GT(distance(colourA, colourB), 40) << "the two photos look alike";

    // A click selects frame A, a drag carries it onto frame B.
    ASSERT_NO_FATAL_FAILURE(clickAndDrag(from, onto, AlbumSelEntry::Frame, QPoint(8, 0), QStringLiteral("frame drag")));

    // The photos changed frames: links and pictures.
    qint32 nowA = 0, nowB = 0;
    pages()->GetXmlId(fA, nowA);
    pages()->GetXmlId(fB, nowB);
    EXPECT_EQ(nowA, b);
    EXPECT_EQ(nowB, a);
    EXPECT_EQ(pictureOf(fA), pictureB);
    EXPECT_EQ(pictureOf(fB), pictureA);
    // Each frame kept its texts, which now belong to the photo standing in it.
    for (int box : common) {
        SCOPED_TRACE(box);
        EXPECT_EQ(storedRows(fA, box), rowsA[box]);
        EXPECT_EQ(storedRows(fB, box), rowsB[box]);
        EXPECT_EQ(storedRows(fA, box), fileLines(fA, box));
        EXPECT_EQ(storedRows(fB, box), fileLines(fB, box));
    }

    // The page shows it: the pictures changed places, the block text stayed in B's frame.
    const QImage after = shot();
    after.save(QStringLiteral(RZ_SCREENSHOT_DIR) + QStringLiteral("/road-frame-exchange-drag.png"));
    EXPECT_LT(distance(meanColour(after, photoB), colourA), distance(meanColour(after, photoB), colourB));
    EXPECT_NEAR(darkShare(after, textB), darkShare(before, textB), 0.01);
    EXPECT_NEAR(darkShare(after, textA), darkShare(before, textA), 0.01);
}

// The text files of two placed photos exchanged on their own: each frame's rows are rebuilt from
// the file it now has, and the page draws the exchanged texts.
TEST_F(FrameExchange, ExchangedTextFilesRebuildTheFramesRows)
{
    ASSERT_NO_FATAL_FAILURE(twoLayouts());
    const CFrameRegion* regionA = frameRegion(fA);
    const CFrameRegion* regionB = frameRegion(fB);
    const QRect textA = textArea(*regionA), textB = textArea(*regionB);
    const QImage before = shot();
    before.save(QStringLiteral(RZ_SCREENSHOT_DIR) + QStringLiteral("/road-frame-exchange-files-before.png"));
    const double darkA = darkShare(before, textA), darkB = darkShare(before, textB);
    ASSERT_GT(darkB, darkA * 2) << "B's block text is the darker";

    // The store as the program's commands take it, keyed to the open album.
    CItemDefinitionTable* photos = frame()->GetWorkPhotoStore();
    ASSERT_TRUE(photos && photos->GetAlbumSide());
    ASSERT_EQ(photos->SwapPhotoTextFiles(a, b), 1);
    settle();

    bool moved = false;
    for (int box : common) {
        SCOPED_TRACE(box);
        EXPECT_EQ(storedRows(fA, box), fileLines(fA, box));
        EXPECT_EQ(storedRows(fB, box), fileLines(fB, box));
        if (blocks(storedRows(fA, box)) > 0 && blocks(storedRows(fB, box)) == 0) moved = true;
    }
    EXPECT_TRUE(moved) << "no box's text changed frames";

    const QImage after = shot();
    after.save(QStringLiteral(RZ_SCREENSHOT_DIR) + QStringLiteral("/road-frame-exchange-texts.png"));
    EXPECT_GT(darkShare(after, textA), darkA * 2);
    EXPECT_LT(darkShare(after, textB), darkB / 2);
}

// Right after the start no command has keyed the work photo store to the album yet: the view's
// own edits must still find the photos' files (a picture dragged onto another frame's picture
// exchanges the two).
TEST_F(FrameExchange, APictureDraggedRightAfterTheStartExchangesThePictures)
{
    if (frame()->GetViewMode() != 1) ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_ALBUM_MODE));
    CVidavuView* view = albumView();
    ASSERT_TRUE(view);
    settle();
    CAlbumPageIndex* index = doc()->GetPageIndex();
    const qint32 first = index->GetPageItem(1, 0), second = index->GetPageItem(1, 1);
    const QString fileFirst = pictureOf(first), fileSecond = pictureOf(second);
    const QString folder = doc()->GetAlbumFolder();
    const QImage firstBefore(folder + u'/' + fileFirst), secondBefore(folder + u'/' + fileSecond);
    ASSERT_FALSE(firstBefore.isNull());
    ASSERT_FALSE(secondBefore.isNull());
    const CFrameRegion* one = frameRegion(first);
    const CFrameRegion* two = frameRegion(second);
    ASSERT_TRUE(one && two && !one->pictures.isEmpty() && !two->pictures.isEmpty());
    const QPoint from = one->pictures.first().rect().center(), onto = two->pictures.first().rect().center();
    const QRect skyOne = pictureArea(*one), skyTwo = pictureArea(*two);
    const QImage before = shot();
    ASSERT_GT(distance(meanColour(before, skyOne), meanColour(before, skyTwo)), 40);

    ASSERT_NO_FATAL_FAILURE(clickAndDrag(from, onto, AlbumSelEntry::Picture, QPoint(0, 8), QStringLiteral("picture drag")));

    // The files changed contents; the page shows each picture in the other frame.
    const QImage firstAfter(folder + u'/' + pictureOf(first)), secondAfter(folder + u'/' + pictureOf(second));
    EXPECT_EQ(firstAfter.pixel(10, 10), secondBefore.pixel(10, 10));
    EXPECT_EQ(secondAfter.pixel(10, 10), firstBefore.pixel(10, 10));
    const QImage after = shot();
    after.save(QStringLiteral(RZ_SCREENSHOT_DIR) + QStringLiteral("/road-picture-exchange.png"));
    EXPECT_LT(distance(meanColour(after, skyOne), meanColour(before, skyTwo)), 20);
    EXPECT_LT(distance(meanColour(after, skyTwo), meanColour(before, skyOne)), 20);
}

// A frame dragged into another copy of the program (the drop there takes it: a move) empties
// its place here: the frame is left on a new empty photo, and the photo that went is gone.
TEST_F(FrameExchange, AFrameMovedOutLeavesItsPlaceOnANewEmptyPhoto)
{
    if (frame()->GetViewMode() != 1) ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_ALBUM_MODE));
    CVidavuView* view = albumView();
    ASSERT_TRUE(view);
    settle();
    const qint32 item = doc()->GetPageIndex()->GetPageItem(1, 0);
    qint32 before = 0;
    pages()->GetXmlId(item, before);
    ASSERT_GT(before, 0);
    CWorkPhotoStore* photos = frame()->GetWorkPhotoStore();
    ASSERT_FALSE(photos->GetPhotoFileName(QString::number(before)).isEmpty());
    const CFrameRegion* region = frameRegion(item);
    ASSERT_TRUE(region);
    const QPoint from = bareFrame(*region);
    ASSERT_NE(from, QPoint(-1, -1));

    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, from, Qt::LeftButton, Qt::NoButton);
    settle();
    ASSERT_EQ(view->GetSelectionType(), int(AlbumSelEntry::Frame));
    int dragged = 0;
    CVidavuView::DragRunner() = [&](QDrag*) {
        ++dragged;
        return Qt::MoveAction;
    };
    watchdog.arm(QStringLiteral("frame moved out"), 60);
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, from + QPoint(8, 0), Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, from + QPoint(8, 0), Qt::LeftButton, Qt::NoButton);
    settle();
    watchdog.disarm();
    ASSERT_EQ(dragged, 1);

    qint32 after = 0;
    pages()->GetXmlId(item, after);
    EXPECT_GT(after, 0);
    EXPECT_NE(after, before);
    EXPECT_TRUE(pictureOf(item).isEmpty());
    EXPECT_TRUE(photos->GetPhotoFileName(QString::number(after)).isEmpty());
    EXPECT_TRUE(photos->GetPhotoFileName(QString::number(before)).isEmpty()) << "the photo that went is still there";
}
