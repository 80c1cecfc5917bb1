// The album view's geometry, navigation, zoom, pages per screen and its commands.
#include "vidavuview.h"

#include "textitemeditdlg.h"

#include "albumviewstrings.h"
#include "cmdui.h"
#include "commandids.h"
#include "filepath.h"
#include "fileutils.h"
#include "messagebox.h"
#include "oleclientitem.h"
#include "picturedecodequeue.h"
#include "pictureviewoptions.h"
#include "stringtable.h"
#include "vidavudoc.h"
#include "waitcursor.h"
#include "zoompagesdlg.h"

#include <QComboBox>
#include <QLayout>
#include <QMouseEvent>
#include <QPagedPaintDevice>
#include <QPaintDevice>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSlider>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// Turns page, frame and slot sizes in millimetres into pixel rectangles on a scrolling desk, and
// keeps top page, zoom, page grid, scroll bars, slider and combo in step. Commands, the combo and
// the dialog change m_topPage, m_zoom, m_fit, m_columns or m_rows; RecalcPageLayout then derives
// the fit zoom, cell size and gaps, BuildPageRegions places the shown pages, and paintEvent draws
// them. Regions hold unscrolled document coordinates, so painting subtracts the scroll position.
// The usual order after a change is layout, picture caches, storeViewValues, repaint, then
// viewChanged, since each step reads what the earlier ones set.
const int CVidavuView::kZoomSteps[7] = {10, 25, 50, 75, 100, 150, 200};

namespace {
constexpr double kInchPerMm = 0.03937007874015748;

// trunc(dpi x mm / 25.4): the first of the two cuts of a conversion.
int mmToDots(double mm, int dpi) { return int(std::trunc(dpi * mm * kInchPerMm)); }

// One entry of the step table. The table must stay sorted by columns x rows (2, 8, 18, 32, 50),
// because ShowMorePages takes the first larger entry from the front and ShowFewerPages the first
// smaller one from the back.
struct GridMove {
    int columns;
    int rows;
};
// The grids that "more pages" and "fewer pages" step through.
constexpr GridMove kGridSteps[] = {{2, 1}, {4, 2}, {6, 3}, {8, 4}, {10, 5}};
}  // namespace

CVidavuView::CVidavuView(QWidget* parent) : QAbstractScrollArea(parent)
{
    RegisterAlbumViewStrings();
    setObjectName(QStringLiteral("AlbumView"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // paintEvent fills the whole clip itself, so Qt need not paint a background first.
    viewport()->setAutoFillBackground(false);
    setAcceptDrops(true);
    // Gives m_extent and the scroll bar ranges a defined value before any document is shown;
    // resizeEvent may read m_extent before the first layout.
    setScrollSizes(QSize(1, 1));
    viewport()->setMouseTracking(true);
    registerCommands();
    // The picture code (placing, enlarged copies) follows this view's centring and trimming.
    SetPictureViewOptionsLookup([this] { return PictureViewOptions{m_trimPhotos, m_centrePhotos}; });
}

CVidavuView::~CVidavuView()
{
    // The lookup set in the constructor captures this view, so it has to be replaced before the
    // view is gone.
    SetPictureViewOptionsLookup({});
    // The page store outlives the view: its hooks must not call a view that is gone.
    if (m_docGuard && m_docGuard->GetPageStore()) m_docGuard->GetPageStore()->SetSelectionDropHooks({}, {});
}

void CVidavuView::SetDocument(CVidavuDoc* doc)
{
    // OnInitialUpdate calls this again with the document already set. Without the disconnect each
    // such call would add a connection, and one signal would reset the selection several times.
    if (m_doc) disconnect(m_doc, &CVidavuDoc::albumSelectionReset, this, nullptr);
    m_doc = doc;
    m_docGuard = doc;
    if (!m_doc) return;
    // Frames moved under the view: the selection goes and the pages are shown again.
    connect(m_doc, &CVidavuDoc::albumSelectionReset, this, [this] { ResetSelection(true); });
    if (CAlbumPageStore* store = m_doc->GetPageStore())
        store->SetSelectionDropHooks([this](int page) { DropSelectedPage(page); }, [this](qint32 item) { DropSelectedFrame(item); });
}

void CVidavuView::SetFrameControls(QComboBox* gridCombo, QSlider* pageSlider)
{
    m_gridCombo = gridCombo;
    m_pageSlider = pageSlider;
}

// ---- Geometry -------------------------------------------------------------------------------

int CVidavuView::MmToDevice(double mm, int dpi, int zoom, bool printer)
{
    // Both conversions drop the fraction, and their order matters: 210 mm at 96 dpi is 793.7, cut
    // to 793 dots, and at zoom 50 that gives 793 * 50 / 100 = 396. Rounding anywhere else would
    // move edges by a pixel against the scroll extent, which uses this same function.
    const int dots = mmToDots(mm, dpi);
    return printer ? dots : dots * zoom / 100;
}

// A PDF writer is paper too: no zoom.
static bool isPrinter(const QPaintDevice* dc) { return CVidavuView::IsPrinterDevice(dc); }

QSize CVidavuView::MmToDeviceSize(const QPaintDevice* dc, double width, double height) const
{
    // A null device counts as the screen: the viewport's dpi applies, and so does the zoom.
    const bool printer = isPrinter(dc);
    const int dpiX = dc ? dc->logicalDpiX() : screenDpiX();
    const int dpiY = dc ? dc->logicalDpiY() : screenDpiY();
    return QSize(MmToDevice(width, dpiX, m_zoom, printer), MmToDevice(height, dpiY, m_zoom, printer));
}

QRect CVidavuView::MmToDeviceRect(const QPaintDevice* dc, double left, double top, double right, double bottom) const
{
    const bool printer = isPrinter(dc);
    const int dpiX = dc ? dc->logicalDpiX() : screenDpiX();
    const int dpiY = dc ? dc->logicalDpiY() : screenDpiY();
    // The edges are converted, not the width, so two rectangles that share an edge in millimetres
    // share it in pixels too. At 96 dpi and zoom 100, 10 to 20 mm becomes 37 to 75, which is 38
    // pixels wide, although 10 mm alone converts to 37.
    const int l = MmToDevice(left, dpiX, m_zoom, printer), r = MmToDevice(right, dpiX, m_zoom, printer);
    const int t = MmToDevice(top, dpiY, m_zoom, printer), b = MmToDevice(bottom, dpiY, m_zoom, printer);
    // QRect's second corner belongs to the rectangle, hence the minus one: the width comes out as
    // r - l.
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

QRect CVidavuView::MmToDeviceRect(QPainter& painter, double left, double top, double right, double bottom) const
{
    return MmToDeviceRect(painter.device(), left, top, right, bottom);
}

int CVidavuView::screenDpiX() const { return viewport()->logicalDpiX(); }
int CVidavuView::screenDpiY() const { return viewport()->logicalDpiY(); }

int CVidavuView::FitZoomFor(int paperWidth, int paperHeight, int columns, int rows, const QSize& client, int dpiX, int dpiY)
{
    const bool multi = columns > 1 || rows > 1;
    const int w = columns * paperWidth, h = rows * paperHeight;
    // There is a gap before, between and after the pages, so n columns need n + 1 gaps. With more
    // than one page, each row also needs its label strip. Gaps and strips are fixed pixels, so
    // they are taken off before the zoom is worked out.
    const int availableWidth = client.width() - (columns + 1) * kMinGap;
    const int availableHeight = multi ? client.height() - rows * (kMinGap + kLabelStrip) - kMinGap : client.height() - (rows + 1) * kMinGap;
    // Adding 1 before the cut keeps the divisor from being 0 for an empty paper size and makes the
    // result err on the small side. One 210 mm column at 96 dpi gives 794, so 600 free pixels
    // yield 60000 / 794 = 75 percent.
    const int zx = availableWidth * 100 / int(std::trunc(dpiX * w * kInchPerMm + 1));
    const int zy = availableHeight * 100 / int(std::trunc(dpiY * h * kInchPerMm + 1));
    const int zoom = std::min(zx, zy);
    // A window smaller than its gaps makes the free space negative; the result is then held at 1,
    // so the zoom is never 0 or below.
    return zoom < 2 ? 1 : zoom;
}

QSize CVidavuView::ScrollExtentFor(int paperWidth, int paperHeight, int columns, int rows, int zoom, int dpiX, int dpiY)
{
    const bool multi = columns > 1 || rows > 1;
    // The papers of a row are converted as one length and cut once, not page by page. The gap and
    // label counts match FitZoomFor, so a fitted zoom gives an extent that stays within the window
    // unless the zoom was held at 1.
    const int width = MmToDevice(columns * paperWidth, dpiX, zoom, false) + columns * kMinGap + kMinGap;
    int height = MmToDevice(rows * paperHeight, dpiY, zoom, false) + rows * kMinGap + kMinGap;
    if (multi) height += rows * kLabelStrip;
    return QSize(width, height);
}

int CVidavuView::GetPageCount() const
{
    return m_doc ? m_doc->GetPageIndex()->GetPageCount() : 0;
}

qint32 CVidavuView::pageLayout(int page) const { return m_doc ? m_doc->GetPageIndex()->GetPageLayout(page) : 0; }

QSize CVidavuView::GridPaperSize(int columns, int rows) const
{
    if (GetPageCount() <= 0) return QSize(0, 0);
    int width = 0, height = 0;
    // A grid uses cells of the album's largest paper so that every page fits its cell; a single
    // page uses its own paper. The top page is 0 while OnInitialUpdate lays out for the first
    // time, so page 1 stands in for it. Without a layout cache the size stays 0 x 0.
    if (columns > 1 || rows > 1) m_doc->GetPageIndex()->GetMaxPaperSize(width, height);
    else if (CLayoutCache* cache = m_doc->GetLayoutCache()) cache->GetPaperSize(pageLayout(std::max(1, m_topPage)), width, height);
    return QSize(width, height);
}

int CVidavuView::ComputeFitZoom() const
{
    if (GetPageCount() <= 0) return 100;
    const QSize paper = GridPaperSize(m_columns, m_rows);
    return FitZoomFor(paper.width(), paper.height(), m_columns, m_rows, viewport()->size(), screenDpiX(), screenDpiY());
}

QSize CVidavuView::ComputeScrollExtent(int zoom, int columns, int rows) const
{
    if (GetPageCount() <= 0) return viewport()->size();
    const QSize paper = GridPaperSize(columns, rows);
    return ScrollExtentFor(paper.width(), paper.height(), columns, rows, zoom, screenDpiX(), screenDpiY());
}

bool CVidavuView::extentTooLarge(int zoom, int columns, int rows) const
{
    const QSize extent = ComputeScrollExtent(zoom, columns, rows);
    return extent.width() > kMaxExtent || extent.height() > kMaxExtent;
}

void CVidavuView::refuseExtent() { MessageBoxId(IDS_AV_EXTENT_TOO_LARGE, MB_OK, {}, this); }

void CVidavuView::setScrollSizes(const QSize& extent)
{
    m_extent = extent;
    const QSize client = viewport()->size();
    // The range is only the part that does not fit: an extent of 1500 in a client width of 1000
    // scrolls from 0 to 500. A range of 0 to 0 lets the as-needed bar disappear.
    horizontalScrollBar()->setRange(0, std::max(0, extent.width() - client.width()));
    verticalScrollBar()->setRange(0, std::max(0, extent.height() - client.height()));
    // The framework's steps: a page is a tenth of the extent, a line a tenth of a page.
    horizontalScrollBar()->setPageStep(std::max(1, extent.width() / 10));
    verticalScrollBar()->setPageStep(std::max(1, extent.height() / 10));
    horizontalScrollBar()->setSingleStep(std::max(1, extent.width() / 100));
    verticalScrollBar()->setSingleStep(std::max(1, extent.height() / 100));
}

QPoint CVidavuView::scrollPosition() const { return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()); }

void CVidavuView::RecalcPageLayout()
{
    // Changing the scroll ranges can show or hide a bar, which resizes the viewport and brings
    // resizeEvent back here. The flag ends that nested call at once; each way out below must clear
    // it, or the view would never lay out again.
    if (!window() || m_inRelayout) return;
    m_inRelayout = true;
    if (GetPageCount() <= 0) {
        m_pageRegions.clear();
        setScrollSizes(viewport()->size());
        m_inRelayout = false;
        return;
    }
    // In fit mode the zoom is a result, not an input, and must be known before the extent and the
    // cell size, which both depend on it.
    if (m_fit) m_zoom = ComputeFitZoom();
    const QSize extent = ComputeScrollExtent(m_zoom, m_columns, m_rows);
    const QSize paper = GridPaperSize(m_columns, m_rows);
    m_cell = MmToDeviceSize(viewport(), paper.width(), paper.height());
    const QSize client = viewport()->size();
    const bool multi = m_columns > 1 || m_rows > 1;
    // Spare room is shared evenly among the columns + 1 gaps, which centres the pages: two cells
    // of 400 in a client width of 1000 leave 200 / 3 = 66 for each gap, unless kMinGap is larger.
    // When the pages do not fit, kMinGap applies and the view scrolls.
    m_gap.setWidth(std::max<int>(kMinGap, (client.width() - m_columns * m_cell.width()) / (m_columns + 1)));
    const int height = multi ? client.height() - m_rows * kLabelStrip : client.height();
    m_gap.setHeight(std::max<int>(kMinGap, (height - m_rows * m_cell.height()) / (m_rows + 1)));
    BuildPageRegions();
    setScrollSizes(extent);
    m_inRelayout = false;
}

void CVidavuView::BuildPageRegions()
{
    m_pageRegions.clear();
    const int count = GetPageCount();
    // Near the end of the album fewer pages remain than the grid holds: with 10 pages, top page 9
    // and room for 8, only 2 regions are built.
    const int n = std::min(PagesPerScreen(), count - m_topPage + 1);
    if (n < 1 || !m_doc) return;
    CLayoutCache* cache = m_doc->GetLayoutCache();
    CAlbumPageIndex* index = m_doc->GetPageIndex();
    const bool multi = m_columns > 1 || m_rows > 1;
    for (int i = 0; i < n; ++i) {
        const int page = m_topPage + i;
        // Pages fill the grid row by row: with 4 columns, i = 5 lands in column 1 of row 1, both
        // counted from 0.
        const int c = i % m_columns, r = i / m_columns;
        int x = m_gap.width() + c * (m_gap.width() + m_cell.width());
        int y = m_gap.height() + r * (m_gap.height() + m_cell.height());
        if (multi) y += r * kLabelStrip;
        const qint32 layout = pageLayout(page);
        QRect pageRect;
        if (!multi) {
            pageRect = QRect(x, y, m_cell.width(), m_cell.height());
        } else {
            int w = 0, h = 0;
            if (cache) cache->GetPaperSize(layout, w, h);
            const QSize own = MmToDeviceSize(viewport(), w, h);
            // The cell has the size of the album's largest paper, so a page on smaller paper is
            // centred in it. This offset may be half the spare width and height, cut to whole
            // pixels.
            x += (m_cell.width() - own.width()) / 2;
            y += (m_cell.height() - own.height()) / 2;
            pageRect = QRect(x, y, own.width(), own.height());
        }
        CPageRegion region(page, layout, pageRect);
        const int frames = index->GetPageFrameCount(page);
        // Page items are counted from 0 but the layout's frames from 1, hence k + 1 below. A frame
        // whose bounds the layout cannot give is left out, with its slots.
        for (int k = 0; k < frames && cache; ++k) {
            const qint32 item = index->GetPageItem(page, k);
            double l = 0, t = 0, rr = 0, b = 0;
            if (!cache->GetFrameBounds(layout, k + 1, l, t, rr, b, false)) continue;
            // Frame bounds are relative to the page and slot rectangles to the frame, so each is
            // moved by its parent's corner into document coordinates. frameRect has to be complete
            // before the slot loops, because they reuse l, t, rr and b.
            const QRect frameRect = MmToDeviceRect(viewport(), l, t, rr, b).translated(pageRect.topLeft());
            CFrameRegion frame(page, layout, item, frameRect);
            for (int s = 1, count = cache->GetPictureSlotCount(layout); s <= count; ++s)
                if (cache->GetPictureSlotRect(layout, s, l, t, rr, b, false))
                    frame.pictures.append(CPictureRegion(page, layout, item, s, MmToDeviceRect(viewport(), l, t, rr, b).translated(frameRect.topLeft())));
            // Text slots are listed by position from 0, and each position is turned into its code
            // first; the region stores that code. Picture and table slots are numbered directly
            // from 1.
            for (int f = 0, count = cache->GetTextSlotCount(layout); f < count; ++f) {
                const int code = cache->GetTextSlotIndexAt(layout, f);
                if (cache->GetTextSlotRect(layout, code, l, t, rr, b, false))
                    frame.texts.append(CTextRegion(page, layout, item, code, MmToDeviceRect(viewport(), l, t, rr, b).translated(frameRect.topLeft())));
            }
            for (int s = 1, count = cache->GetTableSlotCount(layout); s <= count; ++s)
                if (cache->GetTableSlotRect(layout, s, l, t, rr, b, false))
                    frame.tables.append(CCellRegion(page, layout, item, s, MmToDeviceRect(viewport(), l, t, rr, b).translated(frameRect.topLeft())));
            region.frames.append(frame);
        }
        m_pageRegions.append(region);
    }
}

// ---- Navigation ------------------------------------------------------------------------------

void CVidavuView::ShowPage(int page, bool rebuildCaches, bool relayout)
{
    const int count = GetPageCount();
    if (count <= 0) return;
    // Callers may pass numbers outside the album, such as the page before the first or a saved
    // page that no longer exists; they are brought into range here.
    page = std::clamp(page, 1, count);
    // Moves the top page back so that the last screen is full: with 10 pages and 8 per screen,
    // asking for page 5 shows 3 to 10. An album smaller than the grid starts at page 1.
    if (page + PagesPerScreen() - 1 > count) page = std::max(1, count - (PagesPerScreen() - 1));
    m_topPage = page;
    // Without a relayout the zoom, cell size and gaps stay as they were and only the regions are
    // rebuilt. Either way the regions come first, before the caches for the shown pages are
    // updated.
    if (relayout) RecalcPageLayout();
    else BuildPageRegions();
    if (rebuildCaches) rebuildAllCaches();
    else updateCachesForShownPages();
    UpdatePageSlider();
    partialZoomOff();
    storeViewValues();
    repaintAll();
    emit viewChanged();
}

int CVidavuView::GetCurrentPage(bool preferSelection) const
{
    // The first selected entry that lies on a shown page wins; a selection scrolled out of the
    // shown pages is ignored and the top page is returned.
    if (preferSelection)
        for (const AlbumSelEntry& e : m_selection)
            if (e.page >= m_topPage && e.page < m_topPage + m_pageRegions.size()) return e.page;
    return m_topPage;
}

void CVidavuView::partialZoomOff()
{
    if (partialZoomOn() && m_host.setPartialZoom) m_host.setPartialZoom(0);
}

void CVidavuView::repaintAll()
{
    ++m_repaints;
    viewport()->update();
}

void CVidavuView::repaintDocumentRect(const QRect& documentRect)
{
    ++m_repaints;
    // Takes document coordinates, as the regions hold them, and shifts them by the scroll position
    // into the viewport.
    viewport()->update(documentRect.translated(-scrollPosition()));
}

void CVidavuView::storeViewValues()
{
    // A top page of 0 means that no page has been shown yet, so the values saved with the album
    // are not overwritten before OnInitialUpdate has read them.
    if (m_doc && m_topPage > 0) m_doc->SetSavedViewValues(m_topPage, m_zoom, m_columns, m_rows);
}

void CVidavuView::clampTopPageToGrid()
{
    const int count = GetPageCount();
    // The same rule as in ShowPage, but without a layout: the caller has already set the new grid
    // and must call RecalcPageLayout afterwards.
    if (count > 0 && m_topPage + PagesPerScreen() - 1 > count) {
        m_topPage = std::max(1, count - (PagesPerScreen() - 1));
        UpdatePageSlider();
    }
}

void CVidavuView::SetPageGrid(int columns, int rows)
{
    // Compared before the members are overwritten. An unchanged grid is still laid out and
    // repainted, but its top page and picture caches are kept.
    const bool changed = columns != m_columns || rows != m_rows;
    m_columns = columns;
    m_rows = rows;
    if (changed) clampTopPageToGrid();
    RecalcPageLayout();
    if (changed) rebuildAllCaches();
    // The combo always names the grid shown, whoever set it.
    SyncPageGridCombo(m_columns, m_rows);
    storeViewValues();
    repaintAll();
    emit viewChanged();
}

void CVidavuView::applyZoom(int zoom, QPoint point)
{
    const int oldZoom = m_zoom;
    m_zoom = zoom;
    RecalcPageLayout();
    rebuildAllCaches();
    // A point with both coordinates negative means no centring. Otherwise the point, in document
    // pixels of the old zoom, is scaled and put in the middle of the window: x = 600 going from 50
    // to 100 becomes 1200, and a client width of 800 gives a scroll position of 800.
    if (point.x() >= 0 || point.y() >= 0) {
        const QSize client = viewport()->size();
        // The framework's client rectangle starts at 0: left + right is the width.
        int x = point.x() * zoom / std::max(1, oldZoom) - client.width() / 2;
        int y = point.y() * zoom / std::max(1, oldZoom) - client.height() / 2;
        // Held to the new extent, and to 0 last, so that an extent smaller than the window ends at
        // 0 and not below. The layout has to be done by now, since it sets m_extent and the scroll
        // ranges.
        x = std::max(0, std::min(x, m_extent.width() - client.width()));
        y = std::max(0, std::min(y, m_extent.height() - client.height()));
        if (QPoint(x, y) != scrollPosition()) {
            horizontalScrollBar()->setValue(x);
            verticalScrollBar()->setValue(y);
        }
    }
    storeViewValues();
    repaintAll();
    emit viewChanged();
}

void CVidavuView::ZoomIn(QPoint point)
{
    partialZoomOff();
    // Fit has to end first, because RecalcPageLayout would replace the chosen step with the fit
    // zoom.
    m_fit = false;
    // Finds the first step strictly above the zoom, which need not be a step itself: 63 goes to
    // 75, and 75 goes to 100. The search relies on kZoomSteps being in ascending order.
    const int* next = std::upper_bound(std::begin(kZoomSteps), std::end(kZoomSteps), m_zoom);
    if (next == std::end(kZoomSteps)) return;
    if (extentTooLarge(*next, m_columns, m_rows)) {
        refuseExtent();
        return;
    }
    applyZoom(*next, point);
}

void CVidavuView::ZoomOut(QPoint point)
{
    partialZoomOff();
    m_fit = false;
    // lower_bound gives the first step not below the zoom, so the one before it is the next
    // smaller: 63 finds 75 and goes to 50, and 75 also goes to 50. A zoom above 200 finds the end
    // and goes to 200. The extent is not checked, since it cannot grow here.
    const int* below = std::lower_bound(std::begin(kZoomSteps), std::end(kZoomSteps), m_zoom);
    // At 10 percent or less no step is left. Only the end of fit mode has to be shown, so commands
    // and listeners are updated without a layout.
    if (below == std::begin(kZoomSteps)) {
        UpdateAlbumCommands();
        emit viewChanged();
        return;
    }
    applyZoom(*(below - 1), point);
}

void CVidavuView::ShowWholePages()
{
    if (m_fit) return;
    partialZoomOff();
    // Only the flag is set here; the zoom itself comes from RecalcPageLayout.
    m_fit = true;
    RecalcPageLayout();
    rebuildAllCaches();
    storeViewValues();
    repaintAll();
    emit viewChanged();
}

// One step of more or fewer pages a screen: partial zoom ends and everything follows the grid.
void CVidavuView::applyGridStep(int columns, int rows)
{
    // The top page is left where it is, unlike in SetPageGrid; BuildPageRegions stops at the
    // album's last page, so part of the grid may stay empty.
    m_columns = columns;
    m_rows = rows;
    partialZoomOff();
    SyncPageGridCombo(m_columns, m_rows);
    RecalcPageLayout();
    rebuildAllCaches();
    UpdateAlbumCommands();
    storeViewValues();
    repaintAll();
    emit viewChanged();
}

void CVidavuView::ShowMorePages()
{
    if (PagesPerScreen() > kMaxPagesPerScreen - 1) return;
    GridMove grid = kGridSteps[std::size(kGridSteps) - 1];
    // Compares page counts, not shapes, so a grid from the dialog finds its way back to the table:
    // 3 x 3 holds 9 pages and goes to 6 x 3, which holds 18. The last entry, set above, stands
    // when none is larger.
    for (const GridMove& g : kGridSteps)
        if (g.columns * g.rows > PagesPerScreen()) {
            grid = g;
            break;
        }
    // In fit mode the zoom shrinks with the grid, so only a fixed zoom can make the extent too
    // large.
    if (!m_fit && extentTooLarge(m_zoom, grid.columns, grid.rows)) {
        refuseExtent();
        return;
    }
    applyGridStep(grid.columns, grid.rows);
}

void CVidavuView::ShowFewerPages()
{
    if (PagesPerScreen() < 2) return;
    // One page stands when no table entry is smaller, as it is from 2 x 1. From 3 x 3 the search
    // from the back stops at 4 x 2.
    GridMove grid{1, 1};
    for (auto it = std::rbegin(kGridSteps); it != std::rend(kGridSteps); ++it)
        if (it->columns * it->rows < PagesPerScreen()) {
            grid = *it;
            break;
        }
    applyGridStep(grid.columns, grid.rows);
}

void CVidavuView::NextPage()
{
    const int count = GetPageCount();
    // True while at least one page follows the shown ones: with 10 pages and 2 per screen, top
    // page 8 moves to 9, and from 9 the other branch is taken, which adds a page.
    if (count >= m_topPage + PagesPerScreen()) {
        ShowPage(m_topPage + 1, false, true);
    } else if (!readOnly() && m_doc) {
        if (m_host.activateAlbumView) m_host.activateAlbumView();
        if (GetUsableFreeSpace(CFilePath(m_doc->GetAlbumFolder()), 1048576, true) > 0) {
            // The new page goes behind the last one shown and takes the layout of the top page. If
            // the insertion fails, the view stays on its page.
            const int after = std::min(m_topPage + PagesPerScreen() - 1, count);
            if (m_doc->GetPageIndex()->InsertPage(pageLayout(m_topPage), after, 0)) ShowPage(m_topPage + 1, false, true);
        }
    }
    UpdateAlbumCommands();
}

int CVidavuView::PageGridComboIndex(int columns, int rows)
{
    // Index 0 is one page, 1 to 5 are the grids twice as wide as high, and 6 is the entry for
    // everything else: 6 x 3 gives 3, while 3 x 3 gives 6. OnPageGridCombo maps the indices back,
    // so both must change together.
    if (columns <= 0 || rows <= 0 || rows > 7) return 6;
    if (columns == 1 && rows == 1) return 0;
    if (columns == 2 * rows && rows <= 5) return rows;
    return 6;
}

void CVidavuView::SyncPageGridCombo(int columns, int rows)
{
    // Signals are not blocked here, so a slot connected to currentIndexChanged also runs when the
    // view sets the index.
    if (m_gridCombo) m_gridCombo->setCurrentIndex(PageGridComboIndex(columns, rows));
}

void CVidavuView::OnPageGridCombo(int index)
{
    if (index == 0) {
        SetPageGrid(1, 1);
    } else if (index >= 1 && index <= 5) {
        // The combo already shows the user's choice at this point. When the extent is refused, it
        // has to be set back to the grid still in use.
        if (!m_fit && extentTooLarge(m_zoom, 2 * index, index)) {
            refuseExtent();
            SyncPageGridCombo(m_columns, m_rows);
            repaintAll();
        } else {
            SetPageGrid(2 * index, index);
        }
    } else if (index == 6) {
        // The dialog may be cancelled or give a grid without an entry of its own, so the combo is
        // set again from the members in either case.
        OnZoomPagesDialog();
        SyncPageGridCombo(m_columns, m_rows);
    }
    partialZoomOff();
    UpdateAlbumCommands();
}

void CVidavuView::UpdatePageSlider()
{
    setSliderToPages();
    if (m_host.activateAlbumView) m_host.activateAlbumView();
    UpdateAlbumCommands();
}

void CVidavuView::setSliderToPages()
{
    const int count = GetPageCount();
    if (m_pageSlider) {
        // Setting the range or value would otherwise send valueChanged as if the user had moved
        // the slider. The blocker lasts until the end of this block.
        const QSignalBlocker block(m_pageSlider);
        if (count > 0) m_pageSlider->setRange(1, count);
        else m_pageSlider->setRange(0, 0);
        m_pageSlider->setValue(GetCurrentPage(false));
        m_pageSlider->setPageStep(1);
        m_pageSlider->setSingleStep(1);
    }
}

void CVidavuView::OnZoomPagesDialog()
{
    CZoomPagesDlg dlg(this);
    dlg.SetValues(m_zoom, m_fit, m_columns, m_rows);
    // Lets the dialog ask for the fit zoom of a grid that is not applied yet, so the candidate
    // columns and rows are used instead of the members.
    dlg.SetFitZoomSource([this](int columns, int rows) {
        const QSize paper = GridPaperSize(columns, rows);
        if (GetPageCount() <= 0) return 100;
        return FitZoomFor(paper.width(), paper.height(), columns, rows, viewport()->size(), screenDpiX(), screenDpiY());
    });
    dlg.SetExtentCheck([this](int zoom, int columns, int rows) { return !extentTooLarge(zoom, columns, rows); });
    if (dlg.exec() == QDialog::Accepted) {
        // Both comparisons need the old members, so they come before the assignments. In fit mode
        // the dialog's zoom is only provisional: RecalcPageLayout computes it again.
        const bool gridChanged = dlg.columns() != m_columns || dlg.rows() != m_rows;
        const bool zoomChanged = dlg.zoom() != m_zoom || dlg.fit() != m_fit;
        m_zoom = dlg.zoom();
        m_fit = dlg.fit();
        m_columns = dlg.columns();
        m_rows = dlg.rows();
        if (gridChanged) {
            SyncPageGridCombo(m_columns, m_rows);
            if (GetPageCount() > 0) {
                partialZoomOff();
                clampTopPageToGrid();
            }
        }
        if (gridChanged || zoomChanged) {
            RecalcPageLayout();
            rebuildAllCaches();
            storeViewValues();
            repaintAll();
            emit viewChanged();
        }
    }
    UpdateAlbumCommands();
}

void CVidavuView::OnInitialUpdate()
{
    // Forces a pending layout so that the viewport has its real size before the fit zoom is
    // computed from it.
    if (QWidget* frame = parentWidget())
        if (frame->layout()) frame->layout()->activate();
    ClearOwnClipboard();
    // Marks and a pending cut picture belong to the album shown before; its file is not this
    // album's to delete.
    m_marks.clear();
    m_cutMarks = false;
    m_pendingCutPath.clear();
    m_pendingCutXmlId = 0;
    m_pendingCutSlot = 0;
    SetDocument(m_doc);
    rebuildAllCaches();
    m_fit = true;
    // 0 marks that no page is shown yet; it lasts until ShowPage sets the saved page below.
    m_topPage = 0;
    m_pageNumberOffset = m_doc ? m_doc->GetPageNumberOffset() : 0;
    m_totalPages = -1;
    int columns = 1, rows = 1;
    if (m_doc) m_doc->GetSavedPageGrid(columns, rows);
    // Each side is limited first, then the product, because two valid sides can still make too
    // many pages.
    m_columns = std::clamp<int>(columns, 1, kMaxPagesPerScreen);
    m_rows = std::clamp<int>(rows, 1, kMaxPagesPerScreen);
    // A grid of more than the most pages per screen, from a damaged file, becomes one page.
    if (m_columns * m_rows > kMaxPagesPerScreen) m_columns = m_rows = 1;
    RecalcPageLayout();
    // Partial zoom and zoom mode both off.
    if (m_host.setPartialZoom) m_host.setPartialZoom(0);
    m_selection.clear();
    m_anchor = AlbumSelEntry();
    SyncPageGridCombo(m_columns, m_rows);
    const int saved = m_doc ? m_doc->GetSavedTopPage() : 1;
    // The saved page may lie beyond the album's end; ShowPage brings it into range.
    ShowPage(saved, false, true);
    // ShowPage returns at once for an empty album, so the regions, slider and listeners are
    // brought up to date here.
    if (GetPageCount() <= 0) {
        m_pageRegions.clear();
        UpdatePageSlider();
        repaintAll();
        emit viewChanged();
    }
}

void CVidavuView::UpdateFrameControls()
{
    SyncPageGridCombo(m_columns, m_rows);
    // The pane the mode made active stays so.
    setSliderToPages();
    RecalcPageLayout();
    repaintAll();
}

void CVidavuView::JumpToPhoto(qint32 photoId)
{
    m_jumpPhoto = photoId;
    SelectFrameOfPhoto(photoId);
}

// ---- Commands ----------------------------------------------------------------------------------

void CVidavuView::registerCommands()
{
    registerPrintCommands();
    registerClipCommands();
    registerZoomCommands();
    registerObjectCommands();
    registerFrameCommands();
    registerDrawOnPhotoCommands();
    // The as-built link runs in the main frame; from the album it needs a frame of a page.
    onUpdate(ID_ASBUILT_LINK, [this](CCmdUI& ui) { ui.Enable(GetPageCount() > 0 && GetSelectionType() >= 2); });
    const auto navigate = [this](int page) {
        ShowPage(page, false, true);
        UpdateAlbumCommands();
    };
    onCommand(32798, [this, navigate] { navigate(m_topPage - 1); });
    onUpdate(32798, [this](CCmdUI& ui) { ui.Enable(!objectOpen() && m_topPage >= 2); });
    onCommand(32799, [this] { NextPage(); });
    onUpdate(32799, [this](CCmdUI& ui) {
        const int count = GetPageCount();
        // At the end of the album this command adds a page. With several pages on the screen it is
        // then enabled only when the last selected entry lies on the last page; with one page per
        // screen no selection is needed. A read-only album never gets this far.
        const bool lastSelected = !m_selection.isEmpty() && m_selection.last().page == count;
        ui.Enable(count > 0 && !objectOpen() &&
                  (count >= m_topPage + PagesPerScreen() || (!readOnly() && (PagesPerScreen() == 1 || lastSelected))));
    });
    onCommand(32841, [this, navigate] { navigate(std::max(1, m_topPage - m_columns)); });
    onUpdate(32841, [this](CCmdUI& ui) { ui.Enable(!objectOpen() && m_topPage >= 2 && m_columns > 1); });
    // Moves down one row, but not past the last full screen: with 10 pages, a 4 x 2 grid and top
    // page 1, it is min(5, 3) = 3.
    onCommand(32843, [this, navigate] { navigate(std::min(m_topPage + m_columns, GetPageCount() - PagesPerScreen() + 1)); });
    onUpdate(32843, [this](CCmdUI& ui) {
        const int count = GetPageCount();
        ui.Enable(!objectOpen() && m_columns > 1 && count > 0 && count >= m_topPage + PagesPerScreen());
    });
    onCommand(32844, [navigate] { navigate(1); });
    onUpdate(32844, [this](CCmdUI& ui) { ui.Enable(!objectOpen() && m_topPage > 1); });
    // The top page of the last full screen, 10 - 8 + 1 = 3 for 10 pages in a grid of 8. For a
    // short album this is below 1, and ShowPage raises it to 1.
    onCommand(32845, [this, navigate] { navigate(GetPageCount() - PagesPerScreen() + 1); });
    onUpdate(32845, [this](CCmdUI& ui) {
        const int count = GetPageCount();
        ui.Enable(!objectOpen() && count > 0 && count >= m_topPage + PagesPerScreen());
    });

    onCommand(32794, [this] {
        ZoomIn();
        UpdateAlbumCommands();
    });
    onUpdate(32794, [this](CCmdUI& ui) {
        const bool on = GetPageCount() > 0 && m_zoom < kMaxZoom;
        if (ui.isSubMenuEntry()) ui.EnableSubMenuEntry(GetPageCount() > 0);
        else ui.Enable(on);
    });
    onCommand(32795, [this] {
        ZoomOut();
        UpdateAlbumCommands();
    });
    onUpdate(32795, [this](CCmdUI& ui) { ui.Enable(GetPageCount() > 0 && m_zoom > kMinZoom); });
    onCommand(32797, [this] {
        ShowWholePages();
        UpdateAlbumCommands();
    });
    const auto whenPages = [this](CCmdUI& ui) { ui.Enable(GetPageCount() > 0); };
    onUpdate(32797, whenPages);
    onCommand(32839, [this] {
        if (!m_host.setZoomMode) return;
        m_host.setZoomMode(zoomModeOn() ? 0 : 1);
        UpdateAlbumCommands();
    });
    onUpdate(32839, [this](CCmdUI& ui) {
        ui.Enable(GetPageCount() > 0);
        ui.SetCheck(m_host.isZoomModeOn && m_host.isZoomModeOn());
    });
    onCommand(32796, [this] { OnZoomPagesDialog(); });
    onCommand(32793, [this] { OnZoomPagesDialog(); });
    const auto dialogUpdate = [this](CCmdUI& ui) { ui.Enable(!objectOpen() && GetPageCount() > 0); };
    onUpdate(32796, dialogUpdate);
    onUpdate(32793, dialogUpdate);
    onCommand(32791, [this] { ShowMorePages(); });
    onUpdate(32791, [this](CCmdUI& ui) {
        if (ui.isSubMenuEntry()) ui.EnableSubMenuEntry(!objectOpen() && GetPageCount() > 0);
        else ui.Enable(GetPageCount() > 0 && PagesPerScreen() < kMaxPagesPerScreen);
    });
    onCommand(32792, [this] { ShowFewerPages(); });
    onUpdate(32792, [this](CCmdUI& ui) {
        // Showing the pages-per-screen menu ends partial zoom.
        if (GetPageCount() > 0) partialZoomOff();
        ui.Enable(GetPageCount() > 0 && PagesPerScreen() > 1);
    });

    onCommand(32783, [this] { SelectFrameOfSelection(); });
    onUpdate(32783, [this](CCmdUI& ui) { ui.Enable(!objectOpen() && GetSelectionType() >= 3 && GetSelectionType() <= 6); });
    onCommand(32784, [this] { SelectPagesOfSelection(); });
    onUpdate(32784, [this](CCmdUI& ui) { ui.Enable(!objectOpen() && GetSelectionType() >= 2); });
    onCommand(32816, [this] { SelectAllPages(); });
    onUpdate(32816, [this](CCmdUI& ui) { ui.Enable(!objectOpen() && GetPageCount() > 0); });
}

// ---- Window events -----------------------------------------------------------------------------

void CVidavuView::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    // Before the first page is shown there is no layout to redo, so only the scroll ranges follow
    // the window.
    if (m_topPage > 0) {
        partialZoomOff();
        const int zoom = m_zoom;
        RecalcPageLayout();
        // The zoom changes on a resize only in fit mode. With a fixed zoom the pages keep their
        // size and merely move, so the picture caches can stay.
        if (zoom != m_zoom) {
            rebuildAllCaches();
            emit viewChanged();
        }
    } else {
        setScrollSizes(GetPageCount() > 0 ? m_extent : viewport()->size());
    }
    repaintAll();
}

void CVidavuView::scrollContentsBy(int, int)
{
    // The editor stays over its text only while the pages stand still.
    EndTextEdit(true);
    partialZoomOff();
    // The page in the window's middle may have changed: its pictures come first.
    RequestShownPictures();
    viewport()->update();
}

void CVidavuView::wheelEvent(QWheelEvent* e)
{
    // While the slider has the focus the wheel event is swallowed here, so the pages do not scroll
    // under it.
    if (m_pageSlider && m_pageSlider->hasFocus()) {
        e->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(e);
}

bool CVidavuView::event(QEvent* e)
{
    // Back from the object's own program: what it saved is taken into the album.
    // Back from the object's program: the object is closed (its changes taken in), so the album's
    // commands work again without a separate Esc.
    if (e->type() == QEvent::WindowActivate) {
        if (IsItemOpen()) CloseCurrentItem();
        else TakeBackCurrentItem();
    }
    if (e->type() == PostedMessageEvent::eventType()) {
        auto* m = static_cast<PostedMessageEvent*>(e);
        if (m->message() == UM_ALBUMUPDATE) {
            // An lParam of 0 or less means that the whole album changed: the regions are rebuilt
            // with the current zoom and gaps. A positive one names a single item, and only its
            // slot picture, given by wParam, is refreshed.
            if (m->lParam() <= 0) {
                BuildPageRegions();
                rebuildAllCaches();
                UpdatePageSlider();
                repaintAll();
                emit viewChanged();
            } else {
                RefreshSlotPicture(qint32(m->lParam()), int(m->wParam()));
            }
            m->setResult(0);
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

void CVidavuView::paintEvent(QPaintEvent* e)
{
    QPainter p(viewport());
    const QRect clip = e->rect();
    if (m_printing) {
        // The job owns the picture caches: the view shows itself as the job found it.
        if (!m_printSnapshot.isNull()) p.drawPixmap(0, 0, m_printSnapshot);
        return;
    }
    // The desk in the button-shadow colour, the pages white.
    p.fillRect(clip, palette().color(QPalette::Dark));
    const QPoint scroll = scrollPosition();
    // The white paper is filled for all pages first, still in viewport coordinates, which is why
    // the scroll position is subtracted by hand before the painter is shifted below.
    for (const CPageRegion& r : std::as_const(m_pageRegions)) p.fillRect(r.rect().translated(-scroll) & clip, Qt::white);
    if (m_pageRegions.isEmpty()) return;
    p.translate(-scroll);
    // Pictures still on their way are drawn as pending and repaint their slots when they come.
    RequestShownPictures();
    for (const CPageRegion& r : std::as_const(m_pageRegions)) {
        p.save();
        // Moves the origin to the page's corner, so the three calls draw relative to the page.
        // Their order puts the clipboard marks over the contents and the selection marks on top;
        // save and restore keep one page's shift from the next.
        p.translate(r.rect().topLeft());
        DrawPageContents(p, r.GetPage());
        DrawClipboardMarks(p, r.GetPage());
        DrawSelectionMarks(p, r.GetPage());
        p.restore();
    }
    // The partial zoom rectangle is drawn in viewport coordinates, so the scroll shift has to go
    // first.
    p.resetTransform();
    drawPartialZoomRectangle(p);
}

bool CVidavuView::IsPrinterDevice(const QPaintDevice* device)
{
    // The cast catches paged devices such as QPdfWriter, whose devType is not Printer. A null
    // device is not a printer, which sends the conversions to the screen's dpi and zoom.
    return device && (device->devType() == QInternal::Printer || dynamic_cast<const QPagedPaintDevice*>(device));
}

#include "moc_vidavuview.cpp"
