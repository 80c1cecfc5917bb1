// Partial zoom over a real sample album, driven with the mouse: the rectangle marked on a photo,
// its copy into another slot read back from the album, the locked ratio, the command states,
// and a screenshot of a marked rectangle.
#include "albumviewfixture.h"

#include "cmdui.h"
#include "largejpeg.h"
#include "picturefile.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

using namespace albumviewtest;

namespace {
// The helpers take points in document coordinates, the same as the page regions, so a test can aim
// at a region's rectangle without minding the scroll position. Slots are addressed by frame number
// on the first page, and always mean the frame's first picture.
class PartialZoom : public SampleAlbumView {
protected:
    void mouse(QEvent::Type type, const QPoint& documentPoint, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        // Events carry viewport coordinates, so the scroll position comes off here. sendEvent
        // delivers at once, which is why the tests can check the outcome on the next line without
        // running the event loop.
        const QPointF at = documentPoint - view->scrollPosition();
        QMouseEvent e(type, at, view->viewport()->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &e);
    }
    void press(const QPoint& p) { mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
    // Qt reports the buttons still down after the event, so a release names the left button but
    // holds none. A move is the reverse: it names none and holds the left one.
    void release(const QPoint& p) { mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }
    void moveHeld(const QPoint& p) { mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
    void drag(const QPoint& from, const QPoint& to)
    {
        press(from);
        // A stop halfway makes the view see a move that is not yet the final one, as with a real
        // mouse.
        moveHeld(from + (to - from) / 2);
        moveHeld(to);
        release(to);
    }
    const CPictureRegion& picture(int k) const { return view->pageRegions().first().frames[k].pictures.first(); }
    // The store is asked anew on each call, so the path follows a change of the slot's file name.
    // Empty if slot 1 has no file.
    QString pictureOf(qint32 item)
    {
        QString file;
        doc->GetPageStore()->GetPictureFile(item, 1, file);
        return file.isEmpty() ? QString() : QDir(doc->GetAlbumFolder()).filePath(file);
    }
    // A 800 x 600 photo in four colours (red, blue / green, yellow) in the first frame.
    qint32 fourColourPhoto()
    {
        QImage image(800, 600, QImage::Format_RGB32);
        QPainter p(&image);
        p.fillRect(0, 0, 400, 300, Qt::red);
        p.fillRect(400, 0, 400, 300, Qt::blue);
        p.fillRect(0, 300, 400, 300, Qt::green);
        p.fillRect(400, 300, 400, 300, Qt::yellow);
        p.end();
        // Saved one level above the album folder, so that placing it has to bring in a file from
        // outside the album.
        const QString path = QDir(doc->GetAlbumFolder()).filePath(QStringLiteral("../four.jpg"));
        EXPECT_TRUE(image.save(path, "JPG", 95));
        const qint32 f = frameEntry(1, 0).item;
        EXPECT_TRUE(view->PlaceFileInFrame(f, 1, path, {})) << shownTexts().join(u'|').toStdString();
        view->RefreshSlotPicture(f, 1);
        return f;
    }
    // JPEG and scaling shift colours, so each channel may be off by up to 59: (200, 50, 50) still
    // passes as red (255, 0, 0), while the four colours of the photo stay apart.
    static bool near(const QColor& c, Qt::GlobalColor want)
    {
        const QColor w(want);
        return std::abs(c.red() - w.red()) < 60 && std::abs(c.green() - w.green()) < 60 && std::abs(c.blue() - w.blue()) < 60;
    }
};
}  // namespace

TEST_F(PartialZoom, TheMarkedPartBecomesTheFullResolutionPictureOfTheSlotItIsDroppedOn)
{
    openAlbum();
    attachPhotoStore();
    const qint32 source = fourColourPhoto(), target = frameEntry(1, 1).item;
    const QRect area = picture(0).rect();
    // A click selects the picture first; the zoom command works on the selected one.
    press(area.center());
    release(area.center());
    view->runCommand(32780);
    ASSERT_TRUE(partialZoom);

    // The photo's place in its slot: 800 x 600 fitted into the slot's box.
    int w = area.width(), h = area.height();
    double scale = 0;
    // w and h go in as the slot's box and come back as the size the photo is shown at; scale is
    // photo pixels per shown pixel. A box of 200 x 200 would give 200 x 150 and a scale of 4.
    ASSERT_EQ(view->FitPictureInBox(pictureOf(source), w, h, scale), 1);
    ASSERT_GT(scale, 1.0) << "the photo is shown smaller than it is";
    const QRect shown(area.topLeft(), QSize(w, h));
    // A band inside the blue quarter.
    const QPoint from = shown.topLeft() + QPoint(w * 6 / 10, h / 10), to = shown.topLeft() + QPoint(w * 9 / 10, h * 4 / 10);
    drag(from, to);
    // The view gives the rectangle in viewport coordinates; adding the scroll position makes it
    // comparable with the points dragged.
    const QRect marked = view->partialZoomRectangle().translated(view->scrollPosition());
    ASSERT_FALSE(marked.isEmpty());
    EXPECT_EQ(marked.topLeft(), from);
    // The release point lies just past the rectangle: a drag from x = 60 to x = 90 marks 60..89,
    // which is 30 pixels wide.
    EXPECT_EQ(marked.bottomRight(), to - QPoint(1, 1));

    // The screenshot: the dashed rectangle on the blue quarter, the rest of the photo as it was.
    QCoreApplication::processEvents();
    const QImage shot = view->viewport()->grab().toImage();
    const QString shots = QStringLiteral(RZ_SCREENSHOT_DIR);
    QDir().mkpath(shots);
    ASSERT_TRUE(shot.save(shots + QStringLiteral("/album-partial-zoom.png")));
    const QRect onScreen = view->partialZoomRectangle();
    int dark = 0, light = 0;
    // Along the top edge more than a quarter of the pixels must be dark and more than a quarter
    // light. A solid line of either kind, or no line at all, fails one of the two counts.
    for (int x = onScreen.left(); x < onScreen.right(); ++x) {
        const QColor c = shot.pixelColor(x, onScreen.top());
        if (c.lightness() < 60) ++dark;
        else if (c.lightness() > 200) ++light;
    }
    EXPECT_GT(dark, onScreen.width() / 4) << "the dashes";
    EXPECT_GT(light, onScreen.width() / 4) << "the white between them";
    // The inside of the rectangle must not be filled or tinted.
    EXPECT_TRUE(near(shot.pixelColor(onScreen.center()), Qt::blue));
    const QPoint redQuarter = shown.topLeft() + QPoint(w / 4, h / 4) - view->scrollPosition();
    EXPECT_TRUE(near(shot.pixelColor(redQuarter), Qt::red));
    const QByteArray before = [&] {
        QFile f(pictureOf(target));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    // Dragged back onto its own photo: nothing changes, the selection stays.
    drag(marked.center(), shown.topLeft() + QPoint(w / 4, h / 4));
    EXPECT_EQ(view->GetSelectionType(), AlbumSelEntry::Picture);
    {
        QFile f(pictureOf(target));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
    }

    // The cursors: on the rectangle, beside it on the photo, and during the drag over the
    // photo where it began and over another one.
    const auto hover = [&](const QPoint& p) {
        // No button is held, so this only asks for the cursor and starts neither a band nor a
        // drag.
        mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        return view->partialZoomCursor();
    };
    EXPECT_EQ(hover(marked.center()), CVidavuView::kCursorOnRectangle);
    EXPECT_EQ(hover(shown.topLeft() + QPoint(w / 4, h / 4)), CVidavuView::kCursorOnPicture);
    // A press inside the rectangle picks up the marked part instead of starting a new band. The
    // button stays down over the next checks until the release on the other photo.
    press(marked.center());
    moveHeld(shown.topLeft() + QPoint(w / 4, h / 4));
    // The same point gave kCursorOnPicture when hovered; only the held drag makes the difference.
    EXPECT_EQ(view->partialZoomCursor(), CVidavuView::kCursorDragHome);
    moveHeld(picture(1).rect().center());
    EXPECT_EQ(view->partialZoomCursor(), CVidavuView::kCursorDragOver);
    // Onto the second frame's photo: the blue part at the photo's own resolution.
    release(picture(1).rect().center());
    const QImage copy(pictureOf(target));
    ASSERT_FALSE(copy.isNull()) << shownTexts().join(u'|').toStdString();
    // Shown pixels times scale gives photo pixels: 60 marked at a scale of 4 make a copy about 240
    // wide. Rounding to whole pixels accounts for the tolerance.
    EXPECT_NEAR(copy.width(), marked.width() * scale, 2.0);
    EXPECT_NEAR(copy.height(), marked.height() * scale, 2.0);
    // Two opposite corners and the centre: a cut that was shifted or too large would reach into
    // another quarter and show its colour.
    for (const QPoint p : {QPoint(2, 2), QPoint(copy.width() - 3, copy.height() - 3), copy.rect().center()})
        EXPECT_TRUE(near(copy.pixelColor(p), Qt::blue)) << p.x() << "," << p.y();
    // No file of this name may stay behind in the album folder once the copy is in its slot.
    EXPECT_FALSE(QFileInfo::exists(QDir(doc->GetAlbumFolder()).filePath(QStringLiteral("EnlargedCopy.jpg"))));
    EXPECT_EQ(view->GetSelectionType(), 0) << "the selection is reset after the copy";
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'|').toStdString();
}

TEST_F(PartialZoom, ALockedRatioFollowsTheChosenSlotAndKeepsInsideThePicture)
{
    openAlbum();
    attachPhotoStore();
    fourColourPhoto();
    // Locking before a ratio was taken refuses, and unlocking never asks.
    view->runCommand(32848);
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_TRUE(shownTexts().first().startsWith(QStringLiteral("比率が設定されていません。")));
    EXPECT_FALSE(view->IsRatioFixed());

    const QRect area = picture(0).rect();
    press(area.center());
    release(area.center());
    // The ratio of a tall slot (1:2), taken from a made-up size since the sample slots are alike.
    view->SetPartialZoomRatio(50, 100);
    view->runCommand(32848);
    EXPECT_TRUE(view->IsRatioFixed());
    view->runCommand(32780);
    ASSERT_TRUE(partialZoom);
    int w = area.width(), h = area.height();
    double scale = 0;
    ASSERT_EQ(view->FitPictureInBox(pictureOf(frameEntry(1, 0).item), w, h, scale), 1);
    const QRect shown(area.topLeft(), QSize(w, h));

    struct Case {
        const char* what;
        QPoint from, to;  // relative to the shown photo
    };
    // With a photo shown at 200 x 150, the first drag is 35 high and so gets a width of about 17,
    // not the 80 dragged. The second asks for a height of 140 and thus a width of 70, but only 20
    // are left to the edge, so the height shrinks to about 40.
    const Case cases[] = {
        {"the width follows the height", {w / 10, h / 10}, {w / 2, h / 3}},
        {"near the right edge the width left decides the height", {w - 20, 5}, {w + 40, h - 5}},
    };
    for (const Case& c : cases) {
        // The second drag starts well away from the first rectangle; a press inside it would drag
        // the marked part instead of marking anew.
        drag(shown.topLeft() + c.from, shown.topLeft() + c.to);
        const QRect r = view->partialZoomRectangle().translated(view->scrollPosition());
        ASSERT_FALSE(r.isEmpty()) << c.what;
        EXPECT_LE(r.right(), shown.right()) << c.what;
        EXPECT_LE(r.bottom(), shown.bottom()) << c.what;
        // Sides are whole pixels, so 17 / 35 = 0.486 has to pass as 0.5.
        EXPECT_NEAR(double(r.width()) / r.height(), 0.5, 0.05) << c.what;
    }
    // The refusal from the start of the test is still recorded; without clearing it the last check
    // could not show that unlocking is silent.
    MessageBoxScript::clearShown();
    view->runCommand(32848);
    EXPECT_FALSE(view->IsRatioFixed());
    EXPECT_TRUE(shownTexts().isEmpty());
}

TEST_F(PartialZoom, TheModeNeedsAPhotoThatIsNoDrawingAndEndsWithAScroll)
{
    openAlbum();
    attachPhotoStore();
    const qint32 f1 = frameEntry(1, 1).item;
    // Only the name in the store changes and no such file is written, so the command state has to
    // follow from the name.
    doc->GetPageStore()->SetPictureFile(f1, 1, QStringLiteral("plan.FKZ"));
    press(picture(0).rect().center());
    release(picture(0).rect().center());
    EXPECT_TRUE(enabled(32780));
    press(picture(1).rect().center());
    release(picture(1).rect().center());
    EXPECT_FALSE(enabled(32780)) << "a drawing cannot be zoomed";
    view->ClearSelection(true);
    EXPECT_FALSE(enabled(32780));
    EXPECT_FALSE(enabled(32855));

    // Scrolling with the scroll bar switches the mode off.
    for (int i = 0; i < 4; ++i) view->ZoomIn();
    // Without a scroll range the setValue below would change nothing and the mode would have no
    // reason to end.
    ASSERT_GT(view->verticalScrollBar()->maximum(), 0);
    // Set directly, since the selection is gone and the command is disabled.
    partialZoom = true;
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + 20);
    EXPECT_FALSE(partialZoom);
}

TEST_F(PartialZoom, TheCentringAndTrimmingOptionsAreCheckedToggles)
{
    openAlbum();
    press(picture(0).rect().center());
    release(picture(0).rect().center());
    // Starts as true so that the false expected next must have been written by the call.
    bool checked = true;
    EXPECT_TRUE(enabled(32853, &checked));
    EXPECT_FALSE(checked);
    view->runCommand(32853);
    EXPECT_EQ(view->GetPictureTrim(), 1);
    EXPECT_TRUE(enabled(32853, &checked));
    EXPECT_TRUE(checked);
    EXPECT_EQ(view->GetSelectionType(), 0) << "the picture regions changed under the selection";
    view->runCommand(32840);
    EXPECT_EQ(view->GetPictureCentring(), 1);
    // The trimming toggle was still enabled after the selection had gone, so it is the read-only
    // state that disables it here.
    readOnly = true;
    EXPECT_FALSE(enabled(32840));
    EXPECT_FALSE(enabled(32853));
}

namespace {
// The upper photo list's side: the kinds of the album's photo notices.
struct NoticeRecorder : QObject {
    // The wParam of each UM_ALBUMPHOTOSCHANGED in order of arrival; other posted messages are
    // swallowed unrecorded.
    QList<int> kinds;
    bool event(QEvent* e) override
    {
        if (e->type() != PostedMessageEvent::eventType()) return QObject::event(e);
        // The cast is sound only because the event type was compared first.
        auto* m = static_cast<PostedMessageEvent*>(e);
        if (m->message() == UM_ALBUMPHOTOSCHANGED) kinds << int(m->wParam());
        return true;
    }
};
}  // namespace

TEST_F(PartialZoom, ACopyThatCannotBePlacedLeavesTheTargetAndTellsThePhotoListsNothing)
{
    openAlbum();
    attachPhotoStore();
    NoticeRecorder tree, list;
    doc->SetSortPaneWindows(0, &tree, &list);
    doc->SetShownSortRows(1);
    const qint32 target = frameEntry(1, 1).item;
    fourColourPhoto();
    const QString targetFile = pictureOf(target);
    ASSERT_FALSE(targetFile.isEmpty());
    // A target that cannot be written is what makes the placing fail.
    QFile(targetFile).setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const QByteArray before = [&] {
        QFile f(targetFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Placing the four-colour photo may itself have sent notices; only those of the failed copy
    // are to count.
    list.kinds.clear();

    const QRect area = picture(0).rect();
    press(area.center());
    release(area.center());
    view->runCommand(32780);
    // Marks 35 x 25 pixels near the photo's corner. The next drag starts from the middle of that
    // rectangle and so carries it to the second photo.
    drag(area.topLeft() + QPoint(5, 5), area.topLeft() + QPoint(40, 30));
    MessageBoxScript::clearShown();
    drag(view->partialZoomRectangle().translated(view->scrollPosition()).center(), picture(1).rect().center());
    EXPECT_EQ(shownTexts().size(), 1) << "the placing says why";
    {
        QFile f(targetFile);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
    }
    EXPECT_TRUE(list.kinds.isEmpty()) << list.kinds.size();
    // Writable again before the fixture is torn down, as Windows does not delete a read-only file.
    QFile(targetFile).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // The recorders are locals and end with this function while the document belongs to the
    // fixture, so it must let go of them first.
    doc->SetSortPaneWindows(0, nullptr, nullptr);
}

TEST_F(PartialZoom, EscapeWhileMarkingLeavesNoRectangle)
{
    openAlbum();
    attachPhotoStore();
    fourColourPhoto();
    const QRect area = picture(0).rect();
    press(area.center());
    release(area.center());
    view->runCommand(32780);
    ASSERT_TRUE(partialZoom);
    const QPoint from = area.topLeft() + QPoint(area.width() / 10, area.height() / 10);
    drag(from, from + QPoint(30, 20));
    ASSERT_FALSE(view->partialZoomRectangle().isEmpty());

    // A new band begun beside the marked one, cancelled halfway: nothing stays marked, and the
    // release that follows marks nothing either.
    press(from + QPoint(40, 30));
    moveHeld(from + QPoint(70, 60));
    ASSERT_TRUE(view->isPartialZoomBanding());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Keys go to the view itself, mouse events to its viewport.
    QCoreApplication::sendEvent(view.get(), &escape);
    EXPECT_TRUE(escape.isAccepted());
    EXPECT_FALSE(view->isPartialZoomBanding());
    // The earlier rectangle is gone too: cancelling the new band does not bring it back.
    EXPECT_TRUE(view->partialZoomRectangle().isEmpty());
    // The button is still down after Escape, so more moves and a release follow, and they must not
    // revive the band.
    moveHeld(from + QPoint(80, 70));
    release(from + QPoint(80, 70));
    EXPECT_TRUE(view->partialZoomRectangle().isEmpty());
    EXPECT_TRUE(partialZoom) << "the mode stays on";
}

// A camera-sized photo (48 MP, past the readers' allocation limit when decoded whole): the
// enlarged copy is cut from the photo itself at its own resolution, never from its small image.
TEST_F(PartialZoom, TheCopyOfALargePhotoIsCutFromThePhotoItself)
{
    openAlbum();
    attachPhotoStore();
    const QString path = QDir(doc->GetAlbumFolder()).filePath(QStringLiteral("../phone48.jpg"));
    // An ASSERT inside the helper only leaves the helper; this wrapper stops the test as well, so
    // it does not go on without the photo.
    ASSERT_NO_FATAL_FAILURE(writeLargeJpegApart(path, 8000, 6000));
    const qint32 source = frameEntry(1, 0).item, target = frameEntry(1, 1).item;
    ASSERT_TRUE(view->PlaceFileInFrame(source, 1, path, {})) << shownTexts().join(u'|').toStdString();
    view->RefreshSlotPicture(source, 1);
    // If there were no small image, the size checks below could not tell which of the two the copy
    // was cut from.
    ASSERT_TRUE(QFileInfo::exists(SmallImagePathOf(pictureOf(source)))) << "the small image that must not stand in";
    const QRect area = picture(0).rect();
    press(area.center());
    release(area.center());
    view->runCommand(32780);
    ASSERT_TRUE(partialZoom);
    int w = area.width(), h = area.height();
    double scale = 0;
    ASSERT_EQ(view->FitPictureInBox(pictureOf(source), w, h, scale), 1);
    // The tighter side decides the scale: in a box of 400 x 400 that is max(20, 15) = 20.
    EXPECT_NEAR(scale, std::max(8000.0 / area.width(), 6000.0 / area.height()), 0.05);
    const QRect shown(area.topLeft(), QSize(w, h));
    // The middle half in both directions, so the copy should come to about 4000 x 3000.
    drag(shown.topLeft() + QPoint(w / 4, h / 4), shown.topLeft() + QPoint(w * 3 / 4, h * 3 / 4));
    const QRect marked = view->partialZoomRectangle().translated(view->scrollPosition());
    ASSERT_FALSE(marked.isEmpty());
    press(marked.center());
    moveHeld(picture(1).rect().center());
    release(picture(1).rect().center());
    const QImage copy(pictureOf(target));
    ASSERT_FALSE(copy.isNull()) << shownTexts().join(u'|').toStdString();
    // One more pixel is allowed than for the small photo, as each shown pixel now stands for many
    // photo pixels.
    EXPECT_NEAR(copy.width(), marked.width() * scale, 3.0);
    EXPECT_NEAR(copy.height(), marked.height() * scale, 3.0);
    // An absolute bound beside the relative ones: well under the expected 4000, yet out of reach
    // for a cut from a much smaller image.
    EXPECT_GT(copy.width(), 3000) << "about half the photo's width";
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'|').toStdString();
}
