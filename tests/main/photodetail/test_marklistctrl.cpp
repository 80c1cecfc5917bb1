// The photo column and the drawing strip: marks, thumbnails, the keys and the drawing requests
// they post to the screen.
#include "marklistctrl.h"
#include "photodetaildlg.h"
#include "postedmessage.h"
#include "refdrawinglistctrl.h"
#include "testenv.h"
#include "thumbstripctrl.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <gtest/gtest.h>

namespace {
// Records the messages a list posts.
class Receiver : public QObject {
public:
    QList<QList<qintptr>> got;
    bool event(QEvent* e) override
    {
        if (e->type() != PostedMessageEvent::eventType()) return QObject::event(e);
        auto* m = static_cast<PostedMessageEvent*>(e);
        got.append({qintptr(m->message()), m->wParam(), m->lParam()});
        return true;
    }
    // Posted messages wait in the event queue, so they are delivered here by hand before the list
    // is read. The exchange hands the list out and leaves it empty, which means each call gives
    // what arrived since the one before.
    QList<QList<qintptr>> take()
    {
        QApplication::sendPostedEvents(this);
        return std::exchange(got, {});
    }
};
// Both events are sent directly, so the widget has handled press and release when this returns.
// What it posts in answer still waits until take() is called.
void release(QWidget* w, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &up);
}
}  // namespace

TEST(MarkListCtrl, ThumbnailIsFittedCentredAndFramed)
{
    const QString wide = TestEnv::makeFolder(QStringLiteral("thumbs")) + QStringLiteral("wide.jpg");
    QImage img(400, 200, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(wide));
    // The picture is twice as wide as high, so fitted into 120 x 120 it is at most 60 high and
    // leaves about 30 white rows above and below. That is why (60, 10) is white and (60, 60) lies
    // in the picture.
    const QImage t = RenderListThumbnail(wide).toImage();
    ASSERT_EQ(t.size(), QSize(120, 120));
    EXPECT_EQ(t.pixelColor(0, 0), QColor(0x80, 0x80, 0x80));   // the frame
    EXPECT_EQ(t.pixelColor(60, 10), QColor(Qt::white));        // above the wide picture
    // JPEG does not keep colours exactly, so the red is checked by limits and not by equality.
    EXPECT_GT(t.pixelColor(60, 60).red(), 200);                // the picture, centred
    EXPECT_LT(t.pixelColor(60, 60).green(), 60);
    // A file that cannot be read gives the empty framed cell.
    const QImage empty = RenderListThumbnail(wide + QStringLiteral(".missing")).toImage();
    EXPECT_EQ(empty.pixelColor(60, 60), QColor(Qt::white));
    EXPECT_EQ(empty.pixelColor(119, 119), QColor(0x80, 0x80, 0x80));
}

TEST(MarkListCtrl, ColumnPostsKeysAndScrollsInsteadOfMovingItself)
{
    Receiver screen;
    CThumbStripCtrl column(&screen);
    for (int i = 0; i < 5; ++i) column.AddRow(QStringLiteral("P%1").arg(i), quint32(i + 1), QStringLiteral("0000"), i);
    column.SelectRow(2);
    // Drops whatever filling and selecting posted, so that the comparison below sees the keys
    // alone.
    screen.take();
    release(&column, Qt::Key_Up);
    EXPECT_EQ(column.SelectedRow(), 2);  // the screen moves it
    release(&column, Qt::Key_Down);
    release(&column, Qt::Key_End);
    EXPECT_EQ(screen.take(), (QList<QList<qintptr>>{{UM_STRIPPREV, 0, 0}, {UM_STRIPNEXT, 0, 0}, {UM_STRIPSCROLLED, 0, 0}}));
    column.SetBusy();
    release(&column, Qt::Key_Up);
    EXPECT_TRUE(screen.take().isEmpty());
}

TEST(MarkListCtrl, StripOffersDeleteMoveOutAndSwapOnlyForDrawingsWithFiles)
{
    Receiver screen;
    CRefDrawingListCtrl strip(&screen);
    for (int i = 0; i < 3; ++i) strip.AddRow(QStringLiteral("D%1").arg(i), 7, QStringLiteral("1011"), i);
    // The query is asked with the row counted from 0, so row 2 is the third drawing.
    strip.SetHasFileQuery([](int row) { return row != 2; });  // drawing 3 is empty
    strip.SetAlbumInfo(1, 1);                                  // drawing 1 lies in the album frame
    struct Case {
        int treeMode, row;
        QString text;
        bool enabled;
    };
    const Case cases[] = {
        {0, 0, QStringLiteral("参考図削除(&D)"), true},
        {1, 1, QStringLiteral("未仕分けへ移動(&D)"), true},
        {2, 1, QStringLiteral("未仕分けへ移動(&D)"), true},
        {0, 1, QStringLiteral("未仕分けへ移動(&D）"), true},
        {-1, 2, QStringLiteral("未仕分けへ移動(&D）"), false},
    };
    for (const Case& c : cases) {
        // A treeMode of -1 marks the case for source 2; the other cases use source 1. The row is
        // selected afterwards because the menu is made for the selected row.
        strip.SetSource(c.treeMode < 0 ? 2 : 1, c.treeMode);
        strip.SelectRow(c.row);
        // The caller owns the menu, so it is deleted at the end of each pass.
        std::unique_ptr<QMenu> menu(strip.MakeContextMenu());
        ASSERT_TRUE(menu);
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions()[0]->text(), c.text) << c.row;
        EXPECT_EQ(menu->actions()[0]->isEnabled(), c.enabled) << c.row;
    }
    screen.take();
    strip.SelectRow(1);
    release(&strip, Qt::Key_Delete);
    strip.SelectRow(2);
    release(&strip, Qt::Key_Delete);  // no file: nothing
    EXPECT_EQ(screen.take(), (QList<QList<qintptr>>{{UM_DELETEDRAWING, 1, 0}}));

    // A row without a file cannot be dragged, and the refusal posts nothing: the list below has
    // three drag starts for the three accepted calls.
    EXPECT_FALSE(strip.BeginDrag(2));
    ASSERT_TRUE(strip.BeginDrag(0));
    strip.Drop(0);  // on itself: nothing
    ASSERT_TRUE(strip.BeginDrag(0));
    strip.Drop(-1);  // outside any row: nothing
    ASSERT_TRUE(strip.BeginDrag(0));
    // Row 2 has no file and still takes the drop, so an empty drawing can be the target of a swap
    // though not its start. The message carries the dragged row 0 and the target row 2.
    strip.Drop(2);
    EXPECT_FALSE(strip.IsDragging());
    EXPECT_EQ(screen.take(), (QList<QList<qintptr>>{{UM_DRAWINGDRAGSTART, 0, 0},
                                                    {UM_DRAWINGDRAGSTART, 0, 0},
                                                    {UM_DRAWINGDRAGSTART, 0, 0},
                                                    {UM_SWAPDRAWINGS, 0, 2}}));
}
