/*
 * Cuts the chain of album items into pages and keeps the header rows of each page in step with
 * them. m_pages holds the first item of each page; the others are reached through the page store's
 * next links, as many as the first item's layout has frames. Page numbers start at 1. Inserting
 * and deleting pages set a flag that makes Paginate return at once, so the page list keeps its old
 * numbers during the work, and a last Paginate rebuilds it.
 */
#include "albumpageindex.h"

#include "albumpagestore.h"
#include "layoutcache.h"

#include <algorithm>
#include <climits>

void CAlbumPageIndex::Attach(CLayoutCache* layoutCache, CAlbumPageStore* pageStore)
{
    m_layoutCache = layoutCache;
    m_pageStore = pageStore;
}

void CAlbumPageIndex::Clear()
{
    m_pages.clear();
    m_pages.squeeze();
}

// ---- Reading the pages ----

int CAlbumPageIndex::GetPageCount() const { return int(m_pages.size()); }

qint32 CAlbumPageIndex::layoutOf(int page) const
{
    if (!IsAttached() || page < 1 || page > m_pages.size()) return 0;
    return m_pageStore->GetItemLayout(m_pages.at(page - 1));
}

// The page counts from 1 but the position from 0. Position 0 is answered straight from the list,
// so a page whose layout has no frames still gives its first item; beyond that the links are
// followed, and 0 means there is no such item.
qint32 CAlbumPageIndex::GetPageItem(int page, int position) const
{
    if (!IsAttached() || page < 1 || page > m_pages.size()) return 0;
    qint32 item = m_pages.at(page - 1);
    if (position == 0) return item;
    if (position < 0 || position >= GetPageFrameCount(page)) return 0;
    for (int k = 0; k < position && item > 0; ++k) item = m_pageStore->GetNextItem(item);
    return item > 0 ? item : 0;
}

// A page whose layout has no frames asks for position -1 and so gets 0, which makes InsertPage
// behind it and MovePageBefore give up.
qint32 CAlbumPageIndex::GetLastPageItem(int page) const { return GetPageItem(page, GetPageFrameCount(page) - 1); }

qint32 CAlbumPageIndex::GetPageLayout(int page) const { return layoutOf(page); }

qint16 CAlbumPageIndex::GetPageFrameCount(int page) const
{
    const qint32 layout = layoutOf(page);
    return layout ? m_layoutCache->GetFrameCount(layout) : 0;
}

int CAlbumPageIndex::GetPagePictureSlotCount(int page) const
{
    const qint32 layout = layoutOf(page);
    return layout ? m_layoutCache->GetPictureSlotCount(layout) : 0;
}

int CAlbumPageIndex::GetPageTextSlotCount(int page) const
{
    const qint32 layout = layoutOf(page);
    return layout ? m_layoutCache->GetTextSlotCount(layout) : 0;
}

int CAlbumPageIndex::GetPageTableSlotCount(int page) const
{
    const qint32 layout = layoutOf(page);
    return layout ? m_layoutCache->GetTableSlotCount(layout) : 0;
}

int CAlbumPageIndex::GetPageUserFixedTextCount(int page) const
{
    const qint32 layout = layoutOf(page);
    return layout ? m_layoutCache->GetUserFixedTextCount(layout) : 0;
}

int CAlbumPageIndex::FindPageOfItem(qint32 frameNo) const
{
    int page = -1, position = 0;
    return FindItemPosition(frameNo, page, position) ? page : -1;
}

// The position handed back counts from 1, unlike the one GetPageItem takes. Both outputs stay
// untouched when nothing is found.
int CAlbumPageIndex::FindItemPosition(qint32 frameNo, int& page, int& position) const
{
    for (int n = 1; n <= GetPageCount(); ++n) {
        const int frames = GetPageFrameCount(n);
        for (int k = 0; k < qMax(frames, 1); ++k) {
            // GetPageItem gives 0 for an item that is not there, so without the test for a
            // positive number a search for 0 would match such a gap.
            if (GetPageItem(n, k) == frameNo && frameNo > 0) {
                page = n;
                position = k + 1;
                return 1;
            }
        }
    }
    return 0;
}

// Width and height are the largest found separately, so they may come from different pages:
// 210x297 and 297x210 together give 297x297.
void CAlbumPageIndex::GetMaxPaperSize(int& width, int& height) const
{
    width = m_maxWidth;
    height = m_maxHeight;
}

// ---- Pagination ----

int CAlbumPageIndex::Paginate(int registerPhotos, int fillMode)
{
    if (!IsAttached()) return 0;
    // A call made while a page is being inserted, deleted or repaired would see a half-finished
    // chain, so it does nothing and still answers 1. The page list is then the old one until the
    // outer operation paginates.
    if (m_inserting || m_deleting || m_paginating) return 1;
    m_paginating = true;
    Clear();
    m_maxWidth = m_maxHeight = 0;
    for (int i = 0; i < m_pageStore->GetItemCount();) {
        const qint32 item = m_pageStore->GetItem(i);
        // Entered before the page is checked, because RepairShortPage may remove the page's header
        // rows, and that looks up the layout through this list.
        m_pages.append(item);
        const qint32 layout = m_pageStore->GetItemLayout(item);
        const int changed = fillMode ? FillShortPage(item, registerPhotos) : RepairShortPage(item, int(m_pages.size()), registerPhotos);
        // A changed chain makes the index and the pages found so far unreliable, so the walk
        // starts again from the first item.
        if (changed) {
            Clear();
            m_maxWidth = m_maxHeight = 0;
            i = 0;
            continue;
        }
        int width = 0, height = 0;
        m_layoutCache->GetPaperSize(layout, width, height);
        m_maxWidth = qMax(m_maxWidth, width);
        m_maxHeight = qMax(m_maxHeight, height);
        // A layout the cache does not know, or one without frames, still ends its page.
        i += qMax<int>(m_layoutCache->GetFrameCount(layout), 1);
    }
    m_paginating = false;
    return 1;
}

// Follows the links while the items carry the same layout, and leaves the last fitting one in
// lastItem as the place to insert after. With 4 frames and two fitting items before one of another
// layout, the loop stops at p = 2 and answers 2. A layout with no frames or one frame misses
// nothing.
int CAlbumPageIndex::CountMissingFrames(qint32 firstItem, qint32 layoutCode, qint32& lastItem) const
{
    const int frames = m_layoutCache->GetFrameCount(layoutCode);
    lastItem = firstItem;
    for (int p = 1; p < frames; ++p) {
        const qint32 next = m_pageStore->GetNextItem(lastItem);
        if (next <= 0 || m_pageStore->GetItemLayout(next) != layoutCode) return frames - p;
        lastItem = next;
    }
    return 0;
}

// The results say whether the chain changed, so that a step that could not change it (a failed
// insertion or deletion) never makes the walk start again for ever.
int CAlbumPageIndex::FillShortPage(qint32 firstItem, int registerPhotos)
{
    const qint32 layout = m_pageStore->GetItemLayout(firstItem);
    qint32 last = 0;
    const int missing = CountMissingFrames(firstItem, layout, last);
    if (!missing) return 0;
    const int before = m_pageStore->GetItemCount();
    m_pageStore->InsertItems(last, layout, 0, missing, registerPhotos, 1, 1);
    return m_pageStore->GetItemCount() != before ? 1 : 0;
}

// Completes a short page when at least one of its items still has its photo, and otherwise removes
// the page with its header rows. Without an m_photoGone function every item counts as having its
// photo, so the page is completed.
int CAlbumPageIndex::RepairShortPage(qint32 firstItem, int page, int registerPhotos)
{
    const qint32 layout = m_pageStore->GetItemLayout(firstItem);
    qint32 last = 0;
    const int missing = CountMissingFrames(firstItem, layout, last);
    if (!missing) return 0;
    QList<qint32> present;  // from the last back to the first
    for (qint32 item = last; item > 0; item = m_pageStore->GetPrevItem(item)) {
        present.append(item);
        if (item == firstItem) break;
    }
    bool keep = false;
    for (qint32 item : present) {
        QString xmlId;
        m_pageStore->GetXmlIdText(item, xmlId);
        if (!m_photoGone || !m_photoGone(item, xmlId)) {
            keep = true;
            break;
        }
    }
    const int before = m_pageStore->GetItemCount();
    if (keep) {
        // A completed page keeps its header rows: it stays the page it was.
        m_pageStore->InsertItems(last, layout, 0, missing, registerPhotos, 1, 1);
    } else {
        // The header rows go first: finding the page's layout needs its first item, which the next
        // step deletes.
        RemovePageHeaderRows(page);
        for (qint32 item : present) m_pageStore->DeleteItem(item, 1, 0);
    }
    return m_pageStore->GetItemCount() != before ? 1 : 0;
}

// ---- Whole pages ----

int CAlbumPageIndex::InsertPage(qint32 layoutCode, int page, int before)
{
    if (!IsAttached()) return 0;
    const qint32 anchor = before ? GetPageItem(page, 0) : GetLastPageItem(page);
    if (!anchor) return 0;
    // Holds back Paginate until all frames and the header rows are in, since the page is short
    // until then.
    m_inserting = true;
    const int frames = m_layoutCache->GetFrameCount(layoutCode);
    for (int k = 0; k < frames; ++k) m_pageStore->InsertItems(anchor, layoutCode, before, 1, 1, 1, 1);
    // A page inserted behind page 3 becomes page 4, and one inserted before it becomes page 3.
    InsertPageHeaderRows(layoutCode, before ? page : page + 1);
    m_inserting = false;
    Paginate(1, 1);
    return 1;
}

void CAlbumPageIndex::DeletePageFrames(int page)
{
    // All items are collected before any is deleted, because GetPageItem follows the very links
    // that the deletions change.
    QList<qint32> items;
    for (int k = GetPageFrameCount(page) - 1; k >= 0; --k)
        if (const qint32 item = GetPageItem(page, k)) items.append(item);
    RemovePageHeaderRows(page);
    for (qint32 item : items) m_pageStore->DeleteItem(item, 1, 1);
}

int CAlbumPageIndex::DeletePage(int page)
{
    if (!IsAttached()) return 0;
    if (page < 1 || page > GetPageCount()) return 0;
    m_deleting = true;
    // The only page gets a successor of the same layout first, so the album does not run out of
    // pages. m_deleting keeps the page list as it was, so the number still names the old page.
    if (GetPageCount() == 1) InsertPage(layoutOf(page), page, 0);
    DeletePageFrames(page);
    m_deleting = false;
    Paginate(1, 1);
    return 1;
}

int CAlbumPageIndex::DeleteSelectedPages(const QList<int>& pages)
{
    if (!IsAttached()) return 0;
    // Numbers out of range and repeated ones are dropped; when none is left the call succeeds
    // without a change.
    QList<int> listed;
    for (int p : pages)
        if (p >= 1 && p <= GetPageCount() && !listed.contains(p)) listed.append(p);
    if (listed.isEmpty()) return 1;
    m_deleting = true;
    if (listed.size() == GetPageCount()) InsertPage(layoutOf(listed.last()), listed.last(), 0);
    // The highest page first, so that the header rows of the pages behind it move by one at a
    // time and every number still names the page it named before the call.
    std::sort(listed.begin(), listed.end(), std::greater<int>());
    for (int p : listed) DeletePageFrames(p);
    m_deleting = false;
    Paginate(1, 1);
    return 1;
}

int CAlbumPageIndex::MovePageBefore(int pageA, int pageB)
{
    if (!IsAttached()) return 0;
    const int count = GetPageCount();
    // A page standing directly before pageB is already in place, and that is answered with 0 like
    // a wrong number.
    if (pageA < 1 || pageA > count || pageB < 1 || pageB > count || pageB == pageA || pageB == pageA + 1) return 0;
    const qint32 first = GetPageItem(pageA, 0), last = GetLastPageItem(pageA), target = GetPageItem(pageB, 0);
    if (!first || !last || !target) return 0;
    // The neighbours are read before any link is changed. The three links then close the gap, join
    // the page to the item before the target, and join its end to the target.
    const qint32 prev = m_pageStore->GetPrevItem(first), next = m_pageStore->GetNextItem(last);
    const qint32 targetPrev = m_pageStore->GetPrevItem(target);
    const int r1 = m_pageStore->LinkFrames(prev, next);
    const int r2 = m_pageStore->LinkFrames(targetPrev, first);
    const int r3 = m_pageStore->LinkFrames(last, target);
    // The page's header rows go with it: parked under page -1 while the pages between close
    // the gap or make room.
    const int newPage = pageA < pageB ? pageB - 1 : pageB;
    for (const bool cells : {false, true}) {
        CLayoutRecordset& table = cells ? static_cast<CLayoutRecordset&>(m_layoutCache->m_pageCellTexts)
                                        : static_cast<CLayoutRecordset&>(m_layoutCache->m_pageTables);
        // Moving page 2 before page 5 gives newPage 4: the rows of page 2 go to -1, pages 3 and 4
        // become 2 and 3, and -1 moves by 5 to 4.
        shiftHeaderRows(table, pageA, pageA, -pageA - 1, cells);
        if (pageA < pageB) shiftHeaderRows(table, pageA + 1, pageB - 1, -1, cells);
        else shiftHeaderRows(table, pageB, pageA - 1, 1, cells);
        shiftHeaderRows(table, -1, -1, newPage + 1, cells);
    }
    m_pageStore->Reload();
    Paginate(1, 1);
    return r1 == 1 && r2 == 1 && r3 == 1 ? 1 : 0;
}

// ---- Header rows ----

namespace {

// The key of one header row; the cell number belongs to it only in the cell text table.
struct HeaderKey {
    qint16 page = 0, header = 0, table = 0, cell = 0;
    QVariantList values(bool cells) const
    {
        QVariantList v{page, header, table};
        if (cells) v << cell;
        return v;
    }
};

// Lists the keys of the rows from page from to page to, in the table's key order. It stops at the
// first page above to, so it relies on the rows being sorted by page.
QList<HeaderKey> headerKeys(CLayoutRecordset& table, int from, int to, bool cells)
{
    QList<HeaderKey> keys;
    if (!table.SeekNotLess({qint16(from)})) return keys;
    while (!table.IsEOF()) {
        HeaderKey k;
        table.GetShort(QStringLiteral("ページ"), k.page);
        if (k.page > to) break;
        table.GetShort(QStringLiteral("ヘッダー№"), k.header);
        table.GetShort(QStringLiteral("表№"), k.table);
        if (cells) table.GetShort(QStringLiteral("セル№"), k.cell);
        keys.append(k);
        if (!table.MoveNext()) break;
    }
    return keys;
}

}  // namespace

void CAlbumPageIndex::shiftHeaderRows(CLayoutRecordset& table, int from, int to, int delta, bool cells)
{
    // The keys are listed before any row is changed, because a new page number moves the row
    // within the order being walked. Each row is then sought again by its old key.
    QList<HeaderKey> keys = headerKeys(table, from, to, cells);
    // Moving up, the highest page goes first, so that no two rows meet on one key.
    if (delta > 0) std::reverse(keys.begin(), keys.end());
    for (const HeaderKey& k : keys) {
        if (!table.SeekEqual(k.values(cells)) || !table.Edit()) continue;
        table.SetShort(QStringLiteral("ページ"), qint16(k.page + delta));
        table.Update();
    }
}

void CAlbumPageIndex::deleteHeaderRows(CLayoutRecordset& table, int page, bool cells)
{
    for (const HeaderKey& k : headerKeys(table, page, page, cells))
        if (table.SeekEqual(k.values(cells))) table.Delete();
}

// Makes room at the given page and adds one row for each header table of the layout and one for
// each of its cells. The answer is 1 only when a cell row was already there and had to be blanked,
// so 0 does not mean failure.
int CAlbumPageIndex::InsertPageHeaderRows(qint32 layoutCode, int page)
{
    if (!layoutCode) return 0;
    CPageTableInfoTable& tables = m_layoutCache->m_pageTables;
    CPageCellTextTable& cells = m_layoutCache->m_pageCellTexts;
    // The pages from here on move back by one, their cell texts with them.
    shiftHeaderRows(tables, page, SHRT_MAX, 1, false);
    shiftHeaderRows(cells, page, SHRT_MAX, 1, true);
    int found = 0;
    const int tableCount = m_layoutCache->GetHeaderTableCount(layoutCode);
    for (int t = 1; t <= tableCount; ++t) {
        const int cellCount = m_layoutCache->GetHeaderCellCount(layoutCode, t);
        if (tables.AddNew()) {
            CPageTableInfo row;
            row.page = qint16(page), row.headerNo = 1, row.tableNo = qint16(t), row.rowCount = qint16(cellCount);
            tables.WriteRecord(row);
            tables.Update();
        }
        for (int c = 1; c <= cellCount; ++c) {
            if (cells.SeekEqual({qint16(page), qint16(1), qint16(t), qint16(c)})) {
                if (cells.Edit()) {
                    cells.SetString(QStringLiteral("本文"), QString());
                    cells.Update();
                }
                found = 1;
            } else if (cells.AddNew()) {
                CPageCellText text;
                text.page = qint16(page), text.headerNo = 1, text.tableNo = qint16(t), text.cellNo = qint16(c);
                cells.WriteRecord(text);
                cells.Update();
            }
        }
    }
    return found;
}

// Needs the page's first item still in the store, since without a layout it does nothing. The
// answer tells whether table rows existed; cell texts alone do not count.
int CAlbumPageIndex::RemovePageHeaderRows(int page)
{
    if (!layoutOf(page)) return 0;
    CPageTableInfoTable& tables = m_layoutCache->m_pageTables;
    CPageCellTextTable& cells = m_layoutCache->m_pageCellTexts;
    const int removed = int(headerKeys(tables, page, page, false).size());
    // The page's own rows must be gone before the later ones move, or the rows of page + 1 would
    // land on keys still in use.
    deleteHeaderRows(tables, page, false);
    // The page's cell texts go with it, and the pages behind move up with theirs.
    deleteHeaderRows(cells, page, true);
    shiftHeaderRows(tables, page + 1, SHRT_MAX, -1, false);
    shiftHeaderRows(cells, page + 1, SHRT_MAX, -1, true);
    return removed ? 1 : 0;
}

// Empties the text of each header cell of the page and adds the cells that have no row yet. The
// answer is 1 only when an existing row was blanked, not when rows were merely added.
int CAlbumPageIndex::ClearHeaderCells(int page)
{
    const qint32 layout = layoutOf(page);
    if (!layout) return 0;
    CPageCellTextTable& cells = m_layoutCache->m_pageCellTexts;
    int blanked = 0;
    const int tableCount = m_layoutCache->GetHeaderTableCount(layout);
    for (int t = 1; t <= tableCount; ++t) {
        const int cellCount = m_layoutCache->GetHeaderCellCount(layout, t);
        for (int c = 1; c <= cellCount; ++c) {
            if (cells.SeekEqual({qint16(page), qint16(1), qint16(t), qint16(c)})) {
                if (cells.Edit()) {
                    cells.SetString(QStringLiteral("本文"), QString());
                    if (cells.Update()) blanked = 1;
                }
            } else if (cells.AddNew()) {
                CPageCellText text;
                text.page = qint16(page), text.headerNo = 1, text.tableNo = qint16(t), text.cellNo = qint16(c);
                cells.WriteRecord(text);
                cells.Update();
            }
        }
    }
    return blanked;
}
