// The album view over an opened sample album: page placement, navigation, zoom, pages per
// screen, the commands' enabled states, and the selection rules.
#include "albumviewfixture.h"

#include "albumtoolbarctrl.h"
#include "cmdui.h"
#include "vidavuframe.h"
#include "stringtable.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QWheelEvent>
#include <QPainter>

using namespace albumviewtest;

// Drives the view through command ids or direct calls, then reads the result back from the view,
// its regions and the document's page index. Every test calls openAlbum first, because the rest
// works on the doc and view it leaves ready. runCommand reaches a handler even while enabled
// reports the command as disabled, so state and effect are checked separately. Refusals show up as
// recorded message box texts, which are cleared where an earlier message could be mistaken for a
// new one. Page numbers start at 1, the frame index within a page at 0.
TEST_F(SampleAlbumView, PagesSitInTheirCellsAndFramesWhereTheLayoutPutsThem)
{
    openAlbum();
    ASSERT_EQ(view->GetPageCount(), 2);
    ASSERT_TRUE(view->IsFitMode());
    const int dpi = view->viewport()->logicalDpiX();
    const QSize client = view->viewport()->size();
    // The expected zoom comes from the static calculation for one A4 page (210 x 297 mm) in a 1 x
    // 1 grid, so it follows whatever screen resolution and viewport size the test runs with.
    const int zoom = CVidavuView::FitZoomFor(210, 297, 1, 1, client, dpi, view->viewport()->logicalDpiY());
    EXPECT_EQ(view->GetZoom(), zoom);
    ASSERT_EQ(view->pageRegions().size(), 1);
    const CPageRegion& page = view->pageRegions().first();
    const QSize cell(CVidavuView::MmToDevice(210, dpi, zoom, false), CVidavuView::MmToDevice(297, dpi, zoom, false));
    EXPECT_EQ(page.rect().size(), cell);
    // The page is centred in the client area. When it is larger than the client the difference
    // goes negative, and the margin of 4 pixels takes over.
    EXPECT_EQ(page.rect().left(), std::max(4, (client.width() - cell.width()) / 2));
    EXPECT_EQ(page.rect().top(), std::max(4, (client.height() - cell.height()) / 2));

    // Frame k at the layout's corners, moved by the page; picture slot 1 inside it.
    CLayoutCache* cache = doc->GetLayoutCache();
    const qint32 layout = doc->GetPageIndex()->GetPageLayout(1);
    ASSERT_EQ(page.frames.size(), cache->GetFrameCount(layout));
    for (int k = 0; k < page.frames.size(); ++k) {
        double l = 0, t = 0, r = 0, b = 0;
        // The layout cache counts frames from 1 while regions and page items count from 0, hence k
        // + 1 here and plain k below. Mixing the two would compare neighbouring frames.
        ASSERT_TRUE(cache->GetFrameBounds(layout, k + 1, l, t, r, b, false));
        // Layout bounds are relative to the page, so they are converted to pixels first and then
        // moved by the page's corner.
        const QRect expected = view->MmToDeviceRect(view->viewport(), l, t, r, b).translated(page.rect().topLeft());
        EXPECT_EQ(page.frames[k].rect(), expected) << k;
        EXPECT_EQ(page.frames[k].GetItem(), doc->GetPageIndex()->GetPageItem(1, k)) << k;
        ASSERT_FALSE(page.frames[k].pictures.isEmpty());
        EXPECT_TRUE(page.frames[k].rect().contains(page.frames[k].pictures.first().rect())) << k;
        EXPECT_EQ(page.frames[k].texts.size(), cache->GetTextSlotCount(layout));
    }
    // A click in the middle of the second frame's photo is picture slot 1 of that frame.
    const QPoint inPhoto = page.frames[1].pictures.first().rect().center();
    const AlbumSelEntry hit = view->EntryAt(inPhoto);
    EXPECT_EQ(hit.type, AlbumSelEntry::Picture);
    EXPECT_EQ(hit.item, doc->GetPageIndex()->GetPageItem(1, 1));
    // itemIndex is the item's position in the whole album, not on the page: the second frame of
    // page 1 has index 1 in both counts.
    EXPECT_EQ(hit.itemIndex, 1);
}

// The highest top page is pages - cells + 1. With 7 pages and 2 x 2 cells that is 7 - 4 + 1 = 4,
// so asking for 6 or 99 gives 4, and anything below 1 gives 1.
TEST_F(SampleAlbumView, ShowPageClampsSoTheLastScreenIsFull)
{
    openAlbum();
    addPages(5);
    ASSERT_EQ(view->GetPageCount(), 7);
    view->SetPageGrid(2, 2);
    struct Case {
        int asked, top;
    } const cases[] = {{6, 4}, {0, 1}, {-3, 1}, {4, 4}, {3, 3}, {99, 4}};
    for (const Case& c : cases) {
        view->ShowPage(c.asked, false, true);
        EXPECT_EQ(view->GetTopPage(), c.top) << c.asked;
        // A screen shows at most one region per cell and never more than the pages left from the
        // top page. For top page 4 these are pages 4 to 7, exactly 4.
        EXPECT_EQ(view->pageRegions().size(), std::min(4, 7 - c.top + 1)) << c.asked;
    }
    // More pages per screen keeps the top page: the last screen may be partly empty.
    view->ShowPage(4, false, true);
    // Eight cells starting at page 4 have only pages 4 to 7 to show, so four regions remain and
    // the other cells stay empty. ShowPage would not have allowed this position.
    view->ShowMorePages();
    EXPECT_EQ(view->GetPageGrid(), QSize(4, 2));
    EXPECT_EQ(view->GetTopPage(), 4);
    EXPECT_EQ(view->pageRegions().size(), 4);
    // A grid set directly clamps it.
    view->SetPageGrid(2, 2);
    view->ShowPage(4, false, true);
    // Eight cells hold all 7 pages, so the clamp works out as 7 - 8 + 1 = 0 and is raised to 1.
    view->SetPageGrid(4, 2);
    EXPECT_EQ(view->GetTopPage(), 1);
    // The top page is kept with the album's settings.
    EXPECT_EQ(doc->GetSavedTopPage(), 1);
    int columns = 0, rows = 0;
    doc->GetSavedPageGrid(columns, rows);
    EXPECT_EQ(QSize(columns, rows), QSize(4, 2));
}

// Saves the album, replaces the document object with a new one opened from the same info, and
// expects grid and top page to come back through the document alone, since the view is the same
// object throughout.
TEST_F(SampleAlbumView, TheGridAndTopPageComeBackWithTheSavedAlbum)
{
    openAlbum();
    addPages(2);  // 4 pages
    view->SetPageGrid(2, 1);
    view->ShowPage(3, false, true);
    ASSERT_TRUE(doc->SaveModified()) << shownTexts().join(u'|').toStdString();
    // The view lets go of the document before the next line destroys it; otherwise it would still
    // point at a deleted object.
    view->SetDocument(nullptr);
    doc = std::make_unique<CVidavuDoc>();
    ASSERT_TRUE(doc->OnOpenDocument(info)) << shownTexts().join(u'|').toStdString();
    view->SetDocument(doc.get());
    // Must follow SetDocument: the initial update is where the view takes up the newly attached
    // document, and the checks below depend on it.
    view->OnInitialUpdate();
    EXPECT_EQ(view->GetPageCount(), 4);
    EXPECT_EQ(view->GetPageGrid(), QSize(2, 1));
    EXPECT_EQ(view->GetTopPage(), 3);
    EXPECT_TRUE(view->IsFitMode());
}

// Walks one sequence of commands over 7 pages in a 2 x 1 grid, each step starting from the top
// page the previous one left. A page step moves by 1, a row step by the 2 columns, and the last
// screen starts at 7 - 2 + 1 = 6.
TEST_F(SampleAlbumView, NavigationCommandsFollowTheTopPageAndTheGrid)
{
    openAlbum();
    addPages(5);  // 7 pages
    view->SetPageGrid(2, 1);
    // top is the page to show when command is 0 and the expected top page in every case. The six
    // flags are the enabled states expected after the step, so they describe the new position, not
    // the one the command started from.
    struct Step {
        int command;  // 0: just show page `top`
        int top;
        bool prev, next, prevRow, nextRow, first, last;
    } const steps[] = {
        {0, 1, false, true, false, true, false, true},
        {32799, 2, true, true, true, true, true, true},
        {32843, 4, true, true, true, true, true, true},
        {32845, 6, true, false, true, false, true, false},  // last screen: 6 and 7; next adds a page only with the last selected
        {32841, 4, true, true, true, true, true, true},
        {32844, 1, false, true, false, true, false, true},
        {32798, 1, false, true, false, true, false, true},  // disabled command run anyway: page 1 stays
    };
    for (const Step& s : steps) {
        if (s.command) view->runCommand(s.command);
        else view->ShowPage(s.top, false, true);
        EXPECT_EQ(view->GetTopPage(), s.top) << s.command;
        EXPECT_EQ(enabled(32798), s.prev) << s.command;
        EXPECT_EQ(enabled(32799), s.next) << s.command;
        // One page before the top is enough to offer the previous row: at top page 2 it is enabled
        // although a full row of 2 would lead to page 0.
        EXPECT_EQ(enabled(32841), s.prevRow) << s.command;
        EXPECT_EQ(enabled(32843), s.nextRow) << s.command;
        EXPECT_EQ(enabled(32844), s.first) << s.command;
        EXPECT_EQ(enabled(32845), s.last) << s.command;
    }
    // With the last page selected, the next page at the end is offered (not read-only).
    view->ShowPage(6, false, true);
    // At the end the next page command would add a page, so it depends on the last page being
    // selected and on the album being writable. Both conditions are tried in turn.
    view->SelectEntry(pageEntry(7));
    EXPECT_TRUE(enabled(32799));
    readOnly = true;
    EXPECT_FALSE(enabled(32799));
}

// With one page per screen the command is offered at the last page without selecting it first. The
// new page 3 takes the layout of page 2, which was at the top, and becomes the top page itself.
TEST_F(SampleAlbumView, NextPageOnTheLastPageAddsAPageOfTheTopPagesLayout)
{
    openAlbum();
    view->ShowPage(2, false, true);
    ASSERT_TRUE(enabled(32799));
    view->runCommand(32799);
    EXPECT_EQ(view->GetPageCount(), 3);
    EXPECT_EQ(view->GetTopPage(), 3);
    EXPECT_EQ(doc->GetPageIndex()->GetPageLayout(3), doc->GetPageIndex()->GetPageLayout(2));
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'|').toStdString();
    // Read-only: nothing is added.
    readOnly = true;
    // Runs the handler directly, so the refusal has to come from the handler and not only from the
    // disabled command state.
    view->runCommand(32799);
    EXPECT_EQ(view->GetPageCount(), 3);
}

// Zoom in and out move to the next fixed step (10, 25, 50, 75, 100, 150, 200) above or below the
// current zoom, which need not be a step itself: a fit zoom of 37 goes up to 50 or down to 25.
TEST_F(SampleAlbumView, ZoomStepsAndTheirLimits)
{
    openAlbum();
    // A fit zoom of 37 followed by zoom in gives 50.
    view->resize(600, 424);
    ASSERT_EQ(view->GetZoom(), 37);
    view->runCommand(32794);
    EXPECT_EQ(view->GetZoom(), 50);
    EXPECT_FALSE(view->IsFitMode());
    struct Step {
        int command, zoom;
        // Whether fit mode is expected after the step. Stepping the zoom leaves fit mode even when
        // the value cannot change, and only the fit command brings it back.
        bool fit;
    } const steps[] = {{32794, 75, false}, {32794, 100, false}, {32794, 150, false}, {32794, 200, false},
                       {32794, 200, false}, {32797, 37, true}, {32795, 25, false}, {32795, 10, false}, {32795, 10, false}};
    for (const Step& s : steps) {
        view->runCommand(s.command);
        EXPECT_EQ(view->GetZoom(), s.zoom) << s.command;
        EXPECT_EQ(view->IsFitMode(), s.fit) << s.command;
    }
    EXPECT_FALSE(enabled(32795)) << "zoom 10";
    view->ShowWholePages();
    // At 10% in fit mode zoom out leaves fit mode and keeps the zoom.
    view->resize(60, 60);
    ASSERT_EQ(view->GetZoom(), 4);
    view->ZoomOut();
    EXPECT_EQ(view->GetZoom(), 4);
    EXPECT_FALSE(view->IsFitMode());
    EXPECT_TRUE(shownTexts().isEmpty());

    // 2 x 2 pages at 100%: 150% would be 3400 pixels high and is refused.
    view->resize(800, 600);
    view->SetPageGrid(2, 2);
    // From any lower zoom at most five steps (10, 25, 50, 75, 100) lead to 100. The bound of six
    // ends the loop should a step be refused, and the assertion below then reports it.
    for (int i = 0; i < 6 && view->GetZoom() < 100; ++i) view->ZoomIn();
    ASSERT_EQ(view->GetZoom(), 100);
    view->ZoomIn();
    EXPECT_EQ(view->GetZoom(), 100);
    // The refusal leaves the zoom alone and shows exactly one message. Nothing was shown before
    // it, as checked above, so the list needs no clearing here.
    EXPECT_EQ(shownTexts(), QStringList{StringTable::text(62567)});
}

TEST_F(SampleAlbumView, ZoomInAtAPointBringsItToTheMiddle)
{
    openAlbum();
    // A small window makes the page larger than the client at the zooms used here, so that there
    // is room to scroll to the requested position.
    view->resize(400, 300);
    while (view->GetZoom() != 100) view->ZoomIn();  // 25 .. 100 from the fit zoom
    // The point is given in document pixels at the old zoom. Going from 100 to 150 scales it by
    // 1.5 to (450, 750), and half the client size is subtracted to put it in the middle.
    view->ZoomIn(QPoint(300, 500));  // a point at 100%
    ASSERT_EQ(view->GetZoom(), 150);
    const QSize client = view->viewport()->size();
    EXPECT_EQ(view->scrollPosition(), QPoint(450 - client.width() / 2, 750 - client.height() / 2));
    // Near the end the position is clamped to the extent.
    view->ZoomIn(QPoint(1180, 1680));
    ASSERT_EQ(view->GetZoom(), 200);
    const QSize extent = view->ComputeScrollExtent(200, 1, 1);
    EXPECT_EQ(view->scrollPosition(), QPoint(extent.width() - client.width(), extent.height() - client.height()));
}

// While the pages are fitted, a larger grid only shrinks the zoom, so no grid is refused. With a
// fixed zoom the grid makes the document larger, and one that exceeds the extent limit is refused
// with a message and the old grid stays.
TEST_F(SampleAlbumView, PagesPerScreenStepAndRespectTheExtentLimitUnlessFitted)
{
    openAlbum();
    struct Step {
        const char* name;
        int command;
        QSize grid;
        // Means that a message was shown. At both ends of the sequence the command has no effect
        // but stays silent, so these steps count as not refused.
        bool refused;
    } const steps[] = {
        {"fit: more", 32791, QSize(2, 1), false}, {"fit: more", 32791, QSize(4, 2), false},
        {"fit: more", 32791, QSize(6, 3), false}, {"fit: more", 32791, QSize(8, 4), false},
        {"fit: more", 32791, QSize(10, 5), false}, {"at 50 nothing more", 32791, QSize(10, 5), false},
        {"fewer", 32792, QSize(8, 4), false},     {"fewer", 32792, QSize(6, 3), false},
        {"fewer", 32792, QSize(4, 2), false},     {"fewer", 32792, QSize(2, 1), false},
        {"fewer", 32792, QSize(1, 1), false},     {"at 1 nothing fewer", 32792, QSize(1, 1), false},
    };
    for (const Step& s : steps) {
        // Cleared before each step so that the check sees only the messages of that step.
        MessageBoxScript::clearShown();
        view->runCommand(s.command);
        EXPECT_EQ(view->GetPageGrid(), s.grid) << s.name;
        EXPECT_EQ(!shownTexts().isEmpty(), s.refused) << s.name;
    }
    // At 100% (not fitted) 4 x 2 pages would be 3200 pixels wide.
    while (view->GetZoom() != 100) view->ZoomIn();
    // Two A4 pages side by side are about 1588 pixels wide at 100% and pass; the next size, four
    // across, does not.
    view->runCommand(32791);
    EXPECT_EQ(view->GetPageGrid(), QSize(2, 1));
    MessageBoxScript::clearShown();
    view->runCommand(32791);
    EXPECT_EQ(view->GetPageGrid(), QSize(2, 1));
    EXPECT_EQ(shownTexts(), QStringList{StringTable::text(62567)});
    // The combo's "縦5×横10" likewise, unless fitted.
    MessageBoxScript::clearShown();
    // The argument is the index of the combo's entry, not a number of pages; entry 5 is the grid
    // of 10 columns and 5 rows.
    view->OnPageGridCombo(5);
    EXPECT_EQ(view->GetPageGrid(), QSize(2, 1));
    EXPECT_EQ(shownTexts(), QStringList{StringTable::text(62567)});
    // Back in fit mode the same entry is accepted, since the zoom now adapts to the grid. The grid
    // then holds 50 pages, the most there is, so the command for more is disabled.
    view->ShowWholePages();
    view->OnPageGridCombo(5);
    EXPECT_EQ(view->GetPageGrid(), QSize(10, 5));
    EXPECT_FALSE(enabled(32791));
}

// Detaches the document instead of opening an empty album. Without pages there is nothing to fit,
// so the fit zoom falls back to 100 and the extent to the viewport's size, which leaves nothing to
// scroll.
TEST_F(SampleAlbumView, AnEmptyAlbumShowsNothingAndOffersNoNavigation)
{
    openAlbum();
    view->SetDocument(nullptr);
    view->OnInitialUpdate();
    EXPECT_EQ(view->ComputeFitZoom(), 100);
    EXPECT_TRUE(view->pageRegions().isEmpty());
    EXPECT_EQ(view->ComputeScrollExtent(100, 1, 1), view->viewport()->size());
    for (const int id : {32798, 32799, 32841, 32843, 32844, 32845, 32794, 32795, 32797, 32796, 32791, 32792, 32793, 32816})
        EXPECT_FALSE(enabled(id)) << id;
}

// ---- Selection -------------------------------------------------------------------------------

TEST_F(SampleAlbumView, PagesAndFramesAreKeptInAlbumOrderAndOverwrittenQuietly)
{
    openAlbum();
    addPages(4);  // 6 pages
    // Selected out of order on purpose: the selection sorts its entries by album position, not by
    // the order of the clicks.
    view->SelectEntry(pageEntry(5));
    view->SelectEntry(pageEntry(2));
    view->SelectEntry(pageEntry(4));
    EXPECT_EQ(view->GetSelectedPages(), (QList<int>{2, 4, 5}));
    const int repaints = view->repaintRequests();
    AlbumSelEntry again = pageEntry(4);
    view->SelectEntry(again);
    EXPECT_EQ(view->repaintRequests(), repaints) << "an already selected page is overwritten without a repaint";
    EXPECT_EQ(view->GetSelectedPages(), (QList<int>{2, 4, 5}));

    // All frames of page 2 then all of page 5, in frame order.
    view->ClearSelection(true);
    view->SelectEntry(pageEntry(5));
    view->SelectEntry(pageEntry(2));
    CAlbumPageIndex* index = doc->GetPageIndex();
    QList<qint32> expected;
    for (const int page : {2, 5})
        for (int k = 0; k < index->GetPageFrameCount(page); ++k) expected << index->GetPageItem(page, k);
    // Selected pages are resolved into the frames lying on them, so a caller asking for frames
    // need not know whether pages or frames were selected.
    EXPECT_EQ(view->GetSelectedFrames(), expected);
    EXPECT_EQ(view->GetSelectionPages(), (QList<int>{2, 5}));

    // Another type replaces the selection; a picture and a text are single.
    AlbumSelEntry picture = frameEntry(1, 0);
    // A picture entry is the frame's entry with another type and a slot number; page and item
    // still name the frame that holds it.
    picture.type = AlbumSelEntry::Picture;
    picture.slot = 1;
    view->SelectEntry(picture);
    EXPECT_EQ(view->GetSelectionType(), AlbumSelEntry::Picture);
    EXPECT_EQ(view->GetSelectedPictureSlot(), 1);
    EXPECT_EQ(view->GetSelectedPictureFrame(), picture.item);
    // Each slot query answers -1 unless the selection is of its own type.
    EXPECT_EQ(view->GetSelectedTextSlot(), -1);
    EXPECT_TRUE(view->GetSelectedPages().isEmpty());
    EXPECT_EQ(view->GetSelectionPages(), QList<int>{1});
    AlbumSelEntry text = picture;
    text.type = AlbumSelEntry::Text;
    text.slot = 3;
    view->SelectEntry(text);
    EXPECT_EQ(view->selection().size(), 1);
    EXPECT_EQ(view->GetSelectedTextSlot(), 3);
    EXPECT_EQ(view->GetSelectedPictureSlot(), -1);
}

// The range runs from the anchor to the given frame across page borders. From the third frame of
// page 1 to the second of page 2 it takes (1, 2), (2, 0) and (2, 1).
TEST_F(SampleAlbumView, ShiftSelectsARangeOfFramesOfOneLayout)
{
    openAlbum();
    addPages(1);  // 3 pages of 3 frames
    view->SetPageGrid(2, 2);
    const AlbumSelEntry start = frameEntry(1, 2);
    view->SelectEntry(start);
    view->SetAnchor(start);
    view->ExtendSelection(frameEntry(2, 1));
    QList<qint32> expected{doc->GetPageIndex()->GetPageItem(1, 2), doc->GetPageIndex()->GetPageItem(2, 0),
                           doc->GetPageIndex()->GetPageItem(2, 1)};
    EXPECT_EQ(view->GetSelectedFrames(), expected);
    EXPECT_EQ(view->anchor(), start) << "a range keeps its anchor";
    // Backwards from the same anchor.
    view->ExtendSelection(frameEntry(1, 0));
    // The new range replaces the earlier one, so the frames of page 2 are gone, and the result is
    // in album order although it was extended backwards.
    EXPECT_EQ(view->GetSelectedFrames(), (QList<qint32>{doc->GetPageIndex()->GetPageItem(1, 0), doc->GetPageIndex()->GetPageItem(1, 1),
                                                         doc->GetPageIndex()->GetPageItem(1, 2)}));
    // Pages from the anchor page (page 1 when the anchor is no page).
    view->ClearSelection(true);
    // Selecting an entry does not set the anchor. Page 3 is therefore not the start of the range
    // below, which runs from page 1 to 2 and drops page 3.
    view->SelectEntry(pageEntry(3));
    view->ExtendSelection(pageEntry(2));
    EXPECT_EQ(view->GetSelectedPages(), (QList<int>{1, 2}));
}

// Page 3 gets another layout than pages 1 and 2, so a frame range reaching into it mixes layouts.
// The view refuses it as a whole and does not select the part that would match.
TEST_F(SampleAlbumView, ARangeOverPagesOfAnotherLayoutIsRefusedAndKeepsTheSelection)
{
    openAlbum();
    const qint32 other = secondLayout();
    ASSERT_GT(other, 100) << shownTexts().join(u'|').toStdString();
    addPages(1, other);  // page 3 has two frames of the second layout
    ASSERT_EQ(doc->GetPageIndex()->GetPageLayout(3), other);
    view->SetPageGrid(2, 2);
    const AlbumSelEntry start = frameEntry(1, 1);
    view->SelectEntry(start);
    view->SetAnchor(start);
    // Setting up the second layout may have shown texts, and the check below expects the refusal
    // alone.
    MessageBoxScript::clearShown();
    view->ExtendSelection(frameEntry(3, 0));
    EXPECT_EQ(shownTexts(), QStringList{StringTable::text(62554)});
    EXPECT_EQ(view->selection(), QList<AlbumSelEntry>{start});
}

TEST_F(SampleAlbumView, DeselectKeepOnlyAndInsideTheSelection)
{
    openAlbum();
    const AlbumSelEntry a = frameEntry(1, 0), b = frameEntry(1, 2);
    view->SelectEntry(a);
    view->SelectEntry(b);
    AlbumSelEntry pictureOfB = b;
    pictureOfB.type = AlbumSelEntry::Picture;
    pictureOfB.slot = 1;
    // Inside means that the entry's container is selected: the picture lies in the selected frame
    // b. Being selected itself needs the same type, which the next check shows.
    EXPECT_TRUE(view->IsInsideSelection(pictureOfB));
    EXPECT_FALSE(view->IsEntrySelected(pictureOfB)) << "another type";
    EXPECT_TRUE(view->IsEntrySelected(b));
    EXPECT_FALSE(view->IsInsideSelection(frameEntry(1, 1)));
    // Returns whether the selection changed: true here because a is removed, false on the second
    // call because b is already alone.
    EXPECT_TRUE(view->KeepOnlyEntry(b));
    EXPECT_EQ(view->selection(), QList<AlbumSelEntry>{b});
    EXPECT_FALSE(view->KeepOnlyEntry(b)) << "nothing else to remove";
    view->DeselectEntry(b);
    EXPECT_TRUE(view->selection().isEmpty());

    // Pages hold what lies on them.
    view->SelectEntry(pageEntry(2));
    EXPECT_TRUE(view->IsInsideSelection(frameEntry(2, 1)));
    EXPECT_FALSE(view->IsInsideSelection(pageEntry(2))) << "a page is not inside a page";
    EXPECT_FALSE(view->IsInsideSelection(frameEntry(1, 1)));
    // A record not selected clears the selection (and says so).
    EXPECT_TRUE(view->KeepOnlyEntry(frameEntry(1, 0)));
    EXPECT_TRUE(view->selection().isEmpty());
}

// The first command widens a text selection to the frame around it, the second widens frames to
// their pages. Each also moves the anchor to the result and is disabled once the selection is
// already of its target type.
TEST_F(SampleAlbumView, FrameAndPageSelectionCommandsAndSelectAll)
{
    openAlbum();
    addPages(1);
    AlbumSelEntry text = frameEntry(2, 1);
    text.type = AlbumSelEntry::Text;
    text.slot = 2;
    view->SelectEntry(text);
    ASSERT_TRUE(enabled(32783));
    view->runCommand(32783);
    AlbumSelEntry frame = frameEntry(2, 1);
    EXPECT_EQ(view->selection(), QList<AlbumSelEntry>{frame});
    EXPECT_EQ(view->anchor(), frame);
    EXPECT_FALSE(enabled(32783));

    // Frames of pages 1 and 3 become those two pages.
    view->ClearSelection(true);
    view->SelectEntry(frameEntry(1, 0));
    view->SelectEntry(frameEntry(1, 2));
    view->SelectEntry(frameEntry(3, 1));
    ASSERT_TRUE(enabled(32784));
    view->runCommand(32784);
    // Two frames of page 1 yield that page only once, and the anchor goes to the first page of the
    // result.
    EXPECT_EQ(view->GetSelectedPages(), (QList<int>{1, 3}));
    EXPECT_EQ(view->anchor(), pageEntry(1));
    EXPECT_FALSE(enabled(32784));

    view->runCommand(32816);
    EXPECT_EQ(view->GetSelectedPages(), (QList<int>{1, 2, 3}));
    // Selecting everything leaves no anchor, so a later range does not start from the page used
    // before.
    EXPECT_EQ(view->anchor().type, AlbumSelEntry::None);
}

TEST_F(SampleAlbumView, TheJumpFromThePhotoListShowsAndSelectsThePhotosFrame)
{
    openAlbum();
    CAlbumPageStore* store = doc->GetPageStore();
    const qint32 item = doc->GetPageIndex()->GetPageItem(2, 1);
    qint32 photo = 0;
    // The photo's number is looked up from the second frame of page 2, so the jump has to find its
    // way back to exactly that frame.
    ASSERT_TRUE(store->GetXmlId(item, photo));
    ASSERT_GT(photo, 0);
    view->JumpToPhoto(photo);
    EXPECT_EQ(view->GetTopPage(), 2);
    ASSERT_EQ(view->selection().size(), 1);
    // Compared field by field: type, layout, page, item, the item's position in the album and slot
    // 0, since a frame entry names no slot.
    EXPECT_EQ(view->selection().first(), (AlbumSelEntry{AlbumSelEntry::Frame, doc->GetPageIndex()->GetPageLayout(2), 2, item,
                                                        store->IndexOfItem(item), 0}));
    EXPECT_EQ(view->anchor(), view->selection().first());
    // A photo without a frame moves nothing.
    view->ShowPage(1, false, true);
    // An unknown photo must leave both the top page and the earlier selection as they were.
    view->JumpToPhoto(987654);
    EXPECT_EQ(view->GetTopPage(), 1);
    EXPECT_EQ(view->selection().size(), 1);
}

// The message's first parameter tells the kinds apart: 1 names one changed item in the second, 0
// stands for a change of the album. One page is on the screen, so an item of page 3 is ignored
// while one of page 1 costs exactly one repaint.
TEST_F(SampleAlbumView, AlbumUpdatesRebuildOrRepaintOnlyWhatIsShown)
{
    openAlbum();
    addPages(1);  // 3 pages
    view->SelectEntry(frameEntry(1, 0));
    // A picture of a page not on the screen changes nothing.
    const qint32 hidden = doc->GetPageIndex()->GetPageItem(3, 0);
    int repaints = view->repaintRequests();
    SendMessageTo(view.get(), CVidavuView::UM_ALBUMUPDATE, 1, hidden);
    EXPECT_EQ(view->repaintRequests(), repaints);
    // A picture on the screen repaints its frame.
    SendMessageTo(view.get(), CVidavuView::UM_ALBUMUPDATE, 1, doc->GetPageIndex()->GetPageItem(1, 1));
    EXPECT_EQ(view->repaintRequests(), repaints + 1);
    // The album changed: regions rebuilt from the page index, the selection survives.
    ASSERT_EQ(doc->GetPageIndex()->DeletePage(1), 1);
    SendMessageTo(view.get(), CVidavuView::UM_ALBUMUPDATE, 0, -1);
    EXPECT_EQ(view->pageRegions().first().frames.first().GetItem(), doc->GetPageIndex()->GetPageItem(1, 0));
    EXPECT_EQ(view->selection().size(), 1);
    // After a change of structure the selection goes and the page is shown again.
    view->ShowPage(2, false, true);
    view->OnAlbumStructureChanged();
    EXPECT_TRUE(view->selection().isEmpty());
    EXPECT_EQ(view->GetTopPage(), 2);
}

TEST_F(SampleAlbumView, ClipboardMarksCopyTheSelectionAndGoOneByOne)
{
    openAlbum();
    addPages(1);
    view->SelectEntry(pageEntry(1));
    view->SelectEntry(pageEntry(3));
    // The argument asks for cut rather than copy, which IsCutMarked reports back. The marks are a
    // list of their own: removing one later does not go through the selection.
    view->MarkClipboardItems(true);
    EXPECT_TRUE(view->IsCutMarked());
    EXPECT_EQ(view->clipboardMarks(), view->selection());
    view->RemovePageMark(3);
    EXPECT_EQ(view->clipboardMarks(), QList<AlbumSelEntry>{pageEntry(1)});
    view->RemoveFrameMark(doc->GetPageIndex()->GetPageItem(1, 0));  // the walk stops at the first page mark
    EXPECT_EQ(view->clipboardMarks().size(), 1);
    // Drops the cut state together with the marks, so that an empty list is not taken for a
    // pending cut.
    view->ClearClipboardMarks();
    EXPECT_TRUE(view->clipboardMarks().isEmpty());
    EXPECT_FALSE(view->IsCutMarked());
}

// ---- The album frame around the view ------------------------------------------------------------

TEST_F(SampleAlbumView, TheFramesSliderComboAndPanesFollowTheView)
{
    openAlbum();
    addPages(10);  // 12 pages
    CVidavuFrame frame;
    frame.Attach(doc.get(), {}, nullptr);
    frame.resize(900, 700);
    frame.show();
    CVidavuView* shown = frame.GetAlbumView();
    shown->OnInitialUpdate();
    EXPECT_EQ(frame.pageSlider()->minimum(), 1);
    EXPECT_EQ(frame.pageSlider()->maximum(), 12);

    // Four pages per screen; the slider released at page 12 shows pages 9 to 12.
    frame.gridCombo()->setCurrentIndex(2);  // 縦2×横4 first, then 2 x 2 directly
    shown->SetPageGrid(2, 2);
    EXPECT_EQ(frame.gridCombo()->currentIndex(), 6) << "2 x 2 is no entry of the combo: 指定...";
    frame.pageSlider()->setValue(12);
    // setValue alone does not emit the release signal, so the test sends it. With four cells the
    // last screen starts at 12 - 4 + 1 = 9, and the slider is then set back from 12 to 9.
    emit frame.pageSlider()->sliderReleased();
    EXPECT_EQ(shown->GetTopPage(), 9);
    EXPECT_EQ(shown->pageRegions().size(), 4);
    EXPECT_EQ(frame.pageSlider()->value(), 9);
    frame.UpdateStatusPanes();
    EXPECT_EQ(frame.statusPane(1)->text(), QStringLiteral("   9/12 ページ"));
    EXPECT_EQ(frame.statusPane(4)->text(), QStringLiteral("Ａ４縦")) << "the paper of the top page";
    EXPECT_EQ(frame.statusPane(5)->text(), QString());
    EXPECT_EQ(frame.statusPane(6)->text(), QString());

    // A wheel turn over the combo changes nothing.
    const int gridEntry = frame.gridCombo()->currentIndex();
    // The combo has the focus, so a plain combo box would take the wheel event and step to another
    // entry, changing the grid by accident.
    frame.gridCombo()->setFocus();
    QWheelEvent wheel(QPointF(5, 5), frame.gridCombo()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(frame.gridCombo(), &wheel);
    EXPECT_EQ(frame.gridCombo()->currentIndex(), gridEntry);

    // The toolbar's buttons follow the view's update handlers.
    frame.UpdateToolBar();
    EXPECT_TRUE(frame.GetToolBar()->actionOf(32798)->isEnabled());
    EXPECT_FALSE(frame.GetToolBar()->actionOf(32799)->isEnabled()) << "the last screen, nothing selected";
    // The button takes the same way as the menu command: one page back from 9 to 8, not a whole
    // screen.
    frame.GetToolBar()->actionOf(32798)->trigger();
    EXPECT_EQ(shown->GetTopPage(), 8);

    // An album without pages: the slider's range is 0 to 0 and the panes keep their texts.
    shown->SetDocument(nullptr);
    shown->OnInitialUpdate();
    EXPECT_EQ(frame.pageSlider()->maximum(), 0);
    frame.UpdateStatusPanes();
    EXPECT_EQ(frame.statusPane(4)->text(), QStringLiteral("Ａ４縦"));
    // Releasing the slider without a document must be harmless; the top page stays 0, the value
    // for no page.
    emit frame.pageSlider()->sliderReleased();
    EXPECT_EQ(shown->GetTopPage(), 0);
}

// Joining with the mouse editing: a click selects what it hits, Shift extends over frames, a
// click on the desk clears.
TEST_F(SampleAlbumView, ClicksSelectWhatTheyHit)
{
    openAlbum();
    // Copied rather than referenced, so that the rectangles used for the later clicks stay valid
    // should a click make the view rebuild its regions.
    const CPageRegion page = view->pageRegions().first();
    const auto click = [&](const QPoint& documentPoint, Qt::KeyboardModifiers modifiers) {
        // Regions are in document coordinates, mouse events in viewport coordinates; the scroll
        // position is the difference between them.
        const QPointF at = documentPoint - view->scrollPosition();
        QMouseEvent press(QEvent::MouseButtonPress, at, view->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(view->viewport(), &press);
    };
    // A point of the frame that no slot covers.
    const auto bareFrame = [](const CFrameRegion& f) {
        for (int y = f.rect().top(); y <= f.rect().bottom(); ++y)
            for (int x = f.rect().left(); x <= f.rect().right(); ++x)
                if (f.HitTest(QPoint(x, y)) == &f) return QPoint(x, y);
        return QPoint(-1, -1);
    };
    click(page.frames[0].texts.first().rect().center(), Qt::NoModifier);
    EXPECT_EQ(view->GetSelectionType(), AlbumSelEntry::Text);
    click(bareFrame(page.frames[0]), Qt::NoModifier);
    ASSERT_EQ(view->GetSelectionType(), AlbumSelEntry::Frame);
    // The plain click before has made the first frame the start of the range, so Shift on the
    // third selects all three, including the one in between.
    click(bareFrame(page.frames[2]), Qt::ShiftModifier);
    EXPECT_EQ(view->GetSelectedFrames().size(), 3);
    // Pages start at least 4 pixels from the edge, so this point is on the desk at any window
    // size.
    click(QPoint(1, 1), Qt::NoModifier);
    EXPECT_TRUE(view->selection().isEmpty());
}
