// The album view's hit regions, selection, clipboard marks and the album-update message.
#include "vidavuview.h"

#include "albumviewstrings.h"
#include "messagebox.h"
#include "oleclientitem.h"
#include "pageolemap.h"
#include "vidavudoc.h"
#include "waitcursor.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
// A rectangle given as left, top, right, bottom with right and bottom exclusive.
QRect edges(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

bool isPicture(int type) { return type == AlbumSelEntry::Picture || type == AlbumSelEntry::SubPicture; }
}  // namespace

// Gives -1 without a document or page store and for an item number of 0 or below. SelectEntry
// sorts frames by this index, so it is an order key and not just a lookup.
int CVidavuView::itemIndexOf(qint32 item) const
{
    CAlbumPageStore* store = m_doc ? m_doc->GetPageStore() : nullptr;
    return store && item > 0 ? store->IndexOfItem(item) : -1;
}

const CPageHitRegion* CVidavuView::HitTest(const QPoint& documentPoint) const
{
    // The pages are asked in list order and the first one that reports a region wins. The point is
    // in document coordinates, so callers add the scroll position to a mouse position first.
    for (const CPageRegion& r : m_pageRegions)
        if (const CPageHitRegion* hit = r.HitTest(documentPoint)) return hit;
    return nullptr;
}

AlbumSelEntry CVidavuView::EntryAt(const QPoint& documentPoint) const
{
    const CPageHitRegion* hit = HitTest(documentPoint);
    return hit ? EntryOfRegion(*hit, itemIndexOf(hit->GetItem())) : AlbumSelEntry();
}

const CPageRegion* CVidavuView::FindPageRegion(int page) const
{
    for (const CPageRegion& r : m_pageRegions)
        if (r.GetPage() == page) return &r;
    return nullptr;
}

const CPageHitRegion* CVidavuView::FindVisibleRegion(const AlbumSelEntry& e) const
{
    // The regions cover consecutive pages starting at m_topPage. With m_topPage 3 and two regions,
    // pages 3 and 4 pass and page 5 is turned away without a search.
    if (e.page < m_topPage || e.page > m_topPage + m_pageRegions.size() - 1) return nullptr;
    for (const CPageRegion& r : m_pageRegions)
        if (const CPageHitRegion* found = r.Find(e.type, e.item, e.slot, e.page)) return found;
    return nullptr;
}

// Only the first matching region is repainted, and a region that is not displayed is passed over
// silently. Unlike FindVisibleRegion there is no page range test, so callers may pass -1 as the
// page.
void CVidavuView::InvalidateRegion(int type, qint32 item, int slot, int page, bool)
{
    for (const CPageRegion& r : m_pageRegions) {
        const CPageHitRegion* found = r.Find(type, item, slot, page);
        if (!found) continue;
        // Regions are kept in document coordinates while the viewport repaints in its own, so the
        // scroll position is taken off.
        QRect area = found->rect().translated(-scrollPosition());
        // A text area's editing caret and underline reach above its rectangle.
        area.adjust(-1, type == AlbumSelEntry::Text ? -21 : -1, 2, 2);
        // Moving only the top edge keeps the bottom where it is. A text area starting at 5 reaches
        // up to -16 after the adjustment and is cut back to 0 without shifting its lower edge.
        if (area.top() < 0) area.setTop(0);
        ++m_repaints;
        viewport()->update(area);
        return;
    }
}

void CVidavuView::InvalidateEntryRegion(const AlbumSelEntry& e, bool erase) { InvalidateRegion(e.type, e.item, e.slot, e.page, erase); }

// A frame is looked up by its item alone; slot and page are passed as -1 because the caller does
// not know them.
void CVidavuView::InvalidateFrameRegion(qint32 item, bool erase) { InvalidateRegion(AlbumSelEntry::Frame, item, -1, -1, erase); }

// An entry whose page is not displayed has no region and costs nothing here, so the selection
// methods call this for entries on any page.
void CVidavuView::InvalidateEntryBorder(const AlbumSelEntry& e, bool)
{
    const CPageHitRegion* region = FindVisibleRegion(e);
    if (!region) return;
    const QRect r = region->rect();
    // QRect's right() and bottom() name the last pixel inside, while edges() wants exclusive ends.
    // For a region with left 10 and width 100 the right edge becomes 110, the left strip covers 9
    // to 10 and the right strip 110 to 111.
    const int left = r.left(), top = r.top(), right = r.right() + 1, bottom = r.bottom() + 1;
    // The four strips of the selection mark around the region.
    for (const QRect& strip : {edges(left - 1, top + 1, left + 1, bottom), edges(right, top + 1, right + 2, bottom),
                               edges(left - 2, top - 1, right + 2, top + 1), edges(left - 2, bottom, right + 2, bottom + 2)})
        repaintDocumentRect(strip);
}

QList<int> CVidavuView::GetSelectedPages() const
{
    QList<int> pages;
    if (GetSelectionType() == AlbumSelEntry::Page)
        for (const AlbumSelEntry& e : m_selection) pages.append(e.page);
    return pages;
}

// One page number per entry, whatever the selected type. Two selected frames on page 3 therefore
// give 3 twice, and a caller that needs distinct pages must drop the repeats.
QList<int> CVidavuView::GetSelectionPages() const
{
    QList<int> pages;
    for (const AlbumSelEntry& e : m_selection) pages.append(e.page);
    return pages;
}

// Selected pages are expanded to the frames on them, page by page in index order. Other types give
// the item of each entry, so a selected picture yields the frame it belongs to, which
// partialZoomRelease relies on.
QList<qint32> CVidavuView::GetSelectedFrames() const
{
    QList<qint32> frames;
    if (GetSelectionType() == AlbumSelEntry::Page) {
        CAlbumPageIndex* index = m_doc ? m_doc->GetPageIndex() : nullptr;
        // Without a page index the count is 0, so the loop body that dereferences the index is not
        // reached.
        for (const AlbumSelEntry& e : m_selection)
            for (int k = 0, n = index ? index->GetPageFrameCount(e.page) : 0; k < n; ++k) frames.append(index->GetPageItem(e.page, k));
    } else {
        for (const AlbumSelEntry& e : m_selection) frames.append(e.item);
    }
    return frames;
}

int CVidavuView::GetSelectedPictureSlot() const { return isPicture(GetSelectionType()) ? m_selection.first().slot : -1; }
qint32 CVidavuView::GetSelectedPictureFrame() const { return isPicture(GetSelectionType()) ? m_selection.first().item : -1; }
int CVidavuView::GetSelectedTextSlot() const { return GetSelectionType() == AlbumSelEntry::Text ? m_selection.first().slot : -1; }
int CVidavuView::GetSelectedCellSlot() const { return GetSelectionType() == AlbumSelEntry::Table ? m_selection.first().slot : -1; }

bool CVidavuView::IsEntrySelected(const AlbumSelEntry& e) const
{
    if (e.type != GetSelectionType()) return false;
    return std::any_of(m_selection.begin(), m_selection.end(), [&](const AlbumSelEntry& s) {
        if (s.page != e.page) return false;
        if (e.type == AlbumSelEntry::Page) return true;
        if (s.item != e.item) return false;
        // Slots are not compared for frames, because frame entries are built with differing slots:
        // SelectFrameOfSelection uses -1 and SelectFrameOfPhoto uses 0. For pictures, texts and
        // cells the slot decides.
        return e.type == AlbumSelEntry::Frame || s.slot == e.slot;
    });
}

// Asks whether the entry lies within something larger that is selected. A text on a selected page
// is inside, but the page itself is not.
bool CVidavuView::IsInsideSelection(const AlbumSelEntry& e) const
{
    if (e.type == AlbumSelEntry::None) return false;
    switch (GetSelectionType()) {
    case AlbumSelEntry::Page:
        return e.type != AlbumSelEntry::Page &&
               std::any_of(m_selection.begin(), m_selection.end(), [&](const AlbumSelEntry& s) { return s.page == e.page; });
    case AlbumSelEntry::Frame:
        // Comparing items alone accepts the selected frame itself as well as the pictures and
        // texts in it.
        return std::any_of(m_selection.begin(), m_selection.end(), [&](const AlbumSelEntry& s) { return s.item == e.item; });
    default:
        return false;
    }
}

void CVidavuView::ClearSelection(bool partialZoomOffFlag)
{
    // The editor belongs to the selected text.
    EndTextEdit(true);
    if (partialZoomOffFlag) partialZoomOff();
    // The borders are invalidated while the entries still exist, since each entry is needed to
    // find the area its mark covered.
    for (const AlbumSelEntry& e : std::as_const(m_selection)) InvalidateEntryBorder(e, true);
    m_selection.clear();
    ReleaseCurrentItem();
}

// Keeps the rules of m_selection: all entries have one type, pages and frames may be several and
// stay sorted without duplicates, and any other type is held as a single entry.
void CVidavuView::SelectEntry(const AlbumSelEntry& e)
{
    const bool multiple = e.type == AlbumSelEntry::Page || e.type == AlbumSelEntry::Frame;
    if (GetSelectionType() != e.type || !multiple) {
        // Partial zoom is left on at this point, so going from one picture to another does not end
        // it; the type test below decides.
        ClearSelection(false);
        m_selection.append(e);
        InvalidateEntryBorder(e, false);
        // Partial zoom works on a picture; anything else ends it.
        if (!isPicture(e.type)) partialZoomOff();
        return;
    }
    const auto key = [&](const AlbumSelEntry& s) { return e.type == AlbumSelEntry::Page ? s.page : s.itemIndex; };
    for (int i = 0; i < m_selection.size(); ++i) {
        // An entry with the same key is replaced where it stands, so selecting a page twice keeps
        // one entry and needs no repaint.
        if (key(m_selection[i]) == key(e)) {
            m_selection[i] = e;
            return;
        }
        // Inserting before the first larger key keeps the order. With pages 2 and 5 selected, page
        // 3 goes in at position 1.
        if (key(m_selection[i]) > key(e)) {
            m_selection.insert(i, e);
            InvalidateEntryBorder(e, false);
            return;
        }
    }
    m_selection.append(e);
    InvalidateEntryBorder(e, false);
}

// Selects the range from m_anchor to the given entry. When the type differs or allows a single
// entry only, it makes a plain selection and sets the anchor for the next range.
void CVidavuView::ExtendSelection(const AlbumSelEntry& e)
{
    const bool multiple = e.type == AlbumSelEntry::Page || e.type == AlbumSelEntry::Frame;
    if (GetSelectionType() != e.type || !multiple) {
        SelectEntry(e);
        m_anchor = e;
        return;
    }
    if (e.type == AlbumSelEntry::Page) {
        // Without a page as anchor the range starts at page 1. The anchor is not rewritten in this
        // branch, so with the anchor on 5 a click on 2 gives pages 2 to 5, and a later click on 8
        // asks for 5 to 8.
        int from = m_anchor.type == AlbumSelEntry::Page ? m_anchor.page : 1;
        int to = e.page;
        if (from > to) std::swap(from, to);
        ClearSelection(true);
        for (int page = from; page <= to; ++page) SelectEntry(AlbumSelEntry::ForPage(pageLayout(page), page));
        return;
    }
    // The pairs compare by page first and by item index second, so (4, 9) and (2, 3) are swapped
    // into ascending order.
    std::pair<int, int> start = m_anchor.type == AlbumSelEntry::Frame ? std::pair(m_anchor.page, m_anchor.itemIndex) : std::pair(1, 0);
    std::pair<int, int> end(e.page, e.itemIndex);
    if (start > end) std::swap(start, end);
    // The layouts of all pages in the range are checked before anything is cleared, so a refused
    // range leaves the existing selection as it was.
    for (int page = start.first; page <= end.first; ++page)
        if (pageLayout(page) != e.layout) {
            MessageBoxId(IDS_AV_MIXED_LAYOUTS, MB_OK, {}, this);
            return;
        }
    ClearSelection(true);
    CAlbumPageIndex* index = m_doc ? m_doc->GetPageIndex() : nullptr;
    for (int page = start.first; index && page <= end.first; ++page) {
        for (int k = 0, n = index->GetPageFrameCount(page); k < n; ++k) {
            const qint32 item = index->GetPageItem(page, k);
            const int itemIndex = itemIndexOf(item);
            // Ending the page's loop here presumes that its items come in ascending index order.
            if (itemIndex > end.second) break;
            if (itemIndex >= start.second) SelectEntry({AlbumSelEntry::Frame, pageLayout(page), page, item, itemIndex, e.slot});
        }
    }
}

void CVidavuView::DeselectEntry(const AlbumSelEntry& e)
{
    if (e.type != GetSelectionType()) return;
    if (e.type != AlbumSelEntry::Page && e.type != AlbumSelEntry::Frame) {
        ClearSelection(true);
        return;
    }
    for (int i = 0; i < m_selection.size(); ++i) {
        const AlbumSelEntry& s = m_selection[i];
        if (s.page == e.page && (e.type == AlbumSelEntry::Page || s.item == e.item)) {
            // The entry is moved out of the list before its border is repainted; the reference s
            // must not be used after this.
            const AlbumSelEntry removed = m_selection.takeAt(i);
            InvalidateEntryBorder(removed, true);
            return;
        }
    }
}

// Reports whether the selection changed. If the entry was not selected, everything is cleared and
// the entry is not added, so the caller still has to select it.
bool CVidavuView::KeepOnlyEntry(const AlbumSelEntry& e)
{
    if (IsEntrySelected(e)) {
        if (e.type != AlbumSelEntry::Page && e.type != AlbumSelEntry::Frame) return false;
        bool removed = false;
        // Going backwards keeps the indexes not yet visited valid while entries are taken out.
        for (int i = m_selection.size() - 1; i >= 0; --i) {
            const AlbumSelEntry& s = m_selection[i];
            if (s.page != e.page || (e.type == AlbumSelEntry::Frame && s.item != e.item)) {
                InvalidateEntryBorder(m_selection.takeAt(i), true);
                removed = true;
            }
        }
        return removed;
    }
    if (!m_selection.isEmpty()) {
        ClearSelection(!isPicture(e.type));
        return true;
    }
    return false;
}

void CVidavuView::ResetSelection(bool relayout)
{
    EndTextEdit(true);
    m_selection.clear();
    ReleaseCurrentItem();
    const int count = GetPageCount();
    // The top page may lie beyond the end after pages were removed: with m_topPage 9 and 7 pages
    // left, page 7 is shown. The borders are not invalidated one by one as in ClearSelection.
    if (count > 0) ShowPage(std::min(count, m_topPage), true, relayout);
    else {
        m_pageRegions.clear();
        UpdatePageSlider();
        repaintAll();
        emit viewChanged();
    }
}

void CVidavuView::SelectAllPages()
{
    CWaitCursor wait;
    const int count = GetPageCount();
    if (count <= 0) return;
    ClearSelection(true);
    for (int page = 1; page <= count; ++page) SelectEntry(AlbumSelEntry::ForPage(pageLayout(page), page));
    // With no anchor, a range extended next starts from page 1.
    m_anchor.type = AlbumSelEntry::None;
}

void CVidavuView::SelectFrameOfSelection()
{
    CWaitCursor wait;
    // This compares enum values, so it depends on the order of the types; a type added to the enum
    // must be placed with this test and the one in SelectPagesOfSelection in mind.
    if (GetSelectionType() < AlbumSelEntry::Picture) return;
    // Copied because ClearSelection empties the list it comes from.
    const AlbumSelEntry first = m_selection.first();
    ClearSelection(true);
    const AlbumSelEntry frame{AlbumSelEntry::Frame, first.layout, first.page, first.item, first.itemIndex, -1};
    SelectEntry(frame);
    m_anchor = frame;
}

void CVidavuView::SelectPagesOfSelection()
{
    CWaitCursor wait;
    if (GetSelectionType() < AlbumSelEntry::Frame) return;
    const QList<AlbumSelEntry> copied = m_selection;
    ClearSelection(true);
    for (int i = 0; i < copied.size(); ++i) {
        // Neighbouring entries on one page give that page once: frames on 3, 3 and 4 select pages
        // 3 and 4. A repeat further apart would do no harm, as SelectEntry replaces equal pages.
        if (i > 0 && copied[i].page == copied[i - 1].page) continue;
        const AlbumSelEntry page = AlbumSelEntry::ForPage(copied[i].layout, copied[i].page);
        SelectEntry(page);
        if (i == 0) m_anchor = page;
    }
}

void CVidavuView::SelectFrameOfPhoto(qint32 xmlId)
{
    if (!m_doc || !m_doc->GetPageStore()) return;
    qint32 item = 0;
    if (!m_doc->GetPageStore()->FindXmlLink(xmlId, item) || item <= 0) return;
    const int page = m_doc->GetPageIndex()->FindPageOfItem(item);
    if (page < 1) return;
    m_selection.clear();
    // The page is shown before the frame is selected, because the selection mark is only repainted
    // for a region that is displayed.
    ShowPage(page, false, true);
    const AlbumSelEntry frame{AlbumSelEntry::Frame, pageLayout(page), page, item, itemIndexOf(item), 0};
    SelectEntry(frame);
    m_anchor = frame;
}

// ---- Clipboard marks --------------------------------------------------------------------------

void CVidavuView::MarkClipboardItems(bool cut)
{
    // The old marks go first; called later, this would wipe the new list and reset m_cutMarks.
    ClearClipboardMarks();
    m_cutMarks = cut;
    // The marks are a copy, so they stay on these entries when the selection moves on.
    m_marks = m_selection;
    for (const AlbumSelEntry& e : std::as_const(m_marks)) InvalidateEntryBorder(e, true);
}

void CVidavuView::ClearClipboardMarks()
{
    CommitPendingCutPicture();
    for (const AlbumSelEntry& e : std::as_const(m_marks))
        if (e.page >= m_topPage && e.page < m_topPage + m_pageRegions.size()) InvalidateEntryBorder(e, true);
    m_marks.clear();
    m_cutMarks = false;
}

void CVidavuView::RemovePageMark(int page)
{
    // Marks are copied from a selection, which holds one type only, so the loop can end at the
    // first entry that is not a page.
    for (int i = 0; i < m_marks.size() && m_marks[i].type == AlbumSelEntry::Page; ++i)
        if (m_marks[i].page == page) {
            m_marks.removeAt(i);
            return;
        }
}

void CVidavuView::RemoveFrameMark(qint32 item)
{
    for (int i = 0; i < m_marks.size() && m_marks[i].type == AlbumSelEntry::Frame; ++i)
        if (m_marks[i].item == item) {
            m_marks.removeAt(i);
            return;
        }
}

void CVidavuView::OnIdleCheckClipboard()
{
    if (m_marks.isEmpty()) return;
    // The marks last only as long as the clipboard content is the view's own; once another owner
    // takes it they are removed.
    if (!OwnsClipboard()) ClearClipboardMarks();
}

void CVidavuView::RefreshSlotPicture(qint32 item, int slot)
{
    CWaitCursor wait;
    const int type = slot == 1 ? AlbumSelEntry::Picture : AlbumSelEntry::SubPicture;
    // The slot's file may have been rewritten in place.
    QString file;
    if (m_doc && m_doc->GetPageStore() && m_doc->GetPageStore()->GetPictureFile(item, slot, file) && !file.trimmed().isEmpty())
        CPageOleMap::ForgetFile(QDir(m_doc->GetAlbumFolder()).filePath(file.trimmed()));
    for (const CPageRegion& r : std::as_const(m_pageRegions)) {
        if (!r.Find(type, item, slot, -1)) continue;
        // The page's pictures are decoded again at the next drawing (the unchanged ones come
        // from the shared cache); the frame is drawn again.
        const int page = r.GetPage();
        // The whole page's cache entry is dropped, not just the slot's.
        m_pictureCaches.erase(std::remove_if(m_pictureCaches.begin(), m_pictureCaches.end(), [page](const auto& c) { return c->Page() == page; }),
                              m_pictureCaches.end());
        if (const CPageHitRegion* frame = r.Find(AlbumSelEntry::Frame, item, -1, -1))
            repaintDocumentRect(frame->rect().adjusted(-1, -1, 2, 2));
        return;
    }
}
