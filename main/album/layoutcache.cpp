/*
 * Loads one layout's rows from the album tables into a heap entry the first time its code is asked
 * for, then answers from that entry. The getters here begin with Find, check any position against
 * the entry's list and copy the value out; rectangles pass through cornersOut and, when mirrored,
 * mirrorX. OpenTables has to run first, since Find loads nothing while m_open is false.
 * CloseTables, which the destructor also calls, closes the record sets and destroys the entries,
 * so a pointer from Find must not be kept across it.
 */
#include "layoutcache.h"

// Nothing is opened here; m_open stays false until OpenTables. Members are initialised in the
// order the class declares them, so m_database is set after the accessors, which is why they take
// the parameter and not the member.
CLayoutCache::CLayoutCache(CAlbumDatabase* database)
    : m_layouts(database),
      m_sizes(database),
      m_headers(database),
      m_headerTables(database),
      m_headerCells(database),
      m_headerPictures(database),
      m_literals(database),
      m_punches(database),
      m_frames(database),
      m_pictures(database),
      m_pictureLines(database),
      m_texts(database),
      m_rows(database),
      m_frameTables(database),
      m_frameCells(database),
      m_pageCellTexts(database),
      m_pageTables(database),
      m_albumInfo(database),
      m_headerLiterals(database),
      m_database(database)
{
}

// The tables are closed while the accessors still exist. After an earlier CloseTables the m_open
// test makes this harmless to repeat.
CLayoutCache::~CLayoutCache() { CloseTables(); }

// One list serves both opening and closing, so a new accessor has to be added here to take part in
// either. The pointers refer to members and last no longer than the cache itself. RemoveLayoutRows
// keeps its own, shorter list.
QList<CLayoutRecordset*> CLayoutCache::tablesInOrder()
{
    return {&m_layouts, &m_sizes, &m_headers, &m_headerTables, &m_headerCells, &m_headerPictures, &m_literals,
            &m_punches, &m_frames, &m_pictures, &m_pictureLines, &m_texts, &m_rows, &m_frameTables,
            &m_frameCells, &m_pageCellTexts, &m_pageTables, &m_albumInfo, &m_headerLiterals};
}

int CLayoutCache::OpenTables()
{
    // A table that cannot be opened answers its questions with 0; the others still serve.
    for (CLayoutRecordset* t : tablesInOrder()) {
        // The album settings table is recognised by address and goes through EnsureDefaultRow in
        // place of the plain Open.
        if (t == &m_albumInfo) m_albumInfo.EnsureDefaultRow();
        else t->Open();
    }
    // Set whatever the single opens gave: the flag says that OpenTables has run, not that each
    // table is usable.
    m_open = true;
    return 1;
}

int CLayoutCache::CloseTables()
{
    // A repeated call skips the closing but still clears the entries.
    if (m_open) {
        for (CLayoutRecordset* t : tablesInOrder()) t->Close();
        m_open = false;
    }
    RemoveAllEntries();
    return 1;
}

// Destroys the entries the map owns, so pointers handed out by Find earlier are dangling
// afterwards.
void CLayoutCache::RemoveAllEntries() { m_entries.clear(); }

// The map owns the entry and the caller only borrows it. Entries live on the heap, so loading
// further layouts does not move them; the pointer ends with RemoveAllEntries, CloseTables or a
// RemoveLayoutRows of the same code.
const CLayoutCacheEntry* CLayoutCache::Find(qint32 layoutCode)
{
    const auto hit = m_entries.find(layoutCode);
    if (hit != m_entries.end()) return hit->second.get();
    if (!m_open) return nullptr;
    // A code the album does not hold is answered as absent rather than with the geometry of the
    // next layout in key order.
    auto entry = std::make_unique<CLayoutCacheEntry>();
    entry->layoutCode = layoutCode;
    if (!m_layouts.FindLayout(layoutCode, entry->layout)) return nullptr;
    // Only the layout's own paper: another size's row would give the page a wrong size.
    CSizeInfo paper;
    // Without a matching size row the entry keeps its default paper and the layout is still
    // cached, so the paper getters then answer with the default values.
    if (m_sizes.FindSize(entry->layout.sizeCode, paper) && paper.sizeCode == entry->layout.sizeCode) entry->paper = paper;
    m_texts.LoadFrameOneAreas(layoutCode, entry->textAreas);
    m_pictures.LoadFrameOneAreas(layoutCode, entry->pictureAreas);
    m_headers.LoadByLayout(layoutCode, entry->headers);
    m_headerTables.LoadTableLayouts(layoutCode, entry->headerTables);
    m_frameTables.LoadFrameOneSheets(layoutCode, entry->frameTables);
    m_headerLiterals.LoadByLayout(layoutCode, entry->headerLabels);
    m_headerPictures.LoadHeaderOnePictures(layoutCode, entry->headerPictures);
    m_frames.LoadByLayout(layoutCode, entry->frames);
    // Taken before the move, because the local unique_ptr is null once the map has the entry.
    // Inserting last also means that only a layout whose row was found gets into the map.
    const CLayoutCacheEntry* found = entry.get();
    m_entries.emplace(layoutCode, std::move(entry));
    return found;
}

// Reflects the span about the middle of the width, keeping its length and left before right: with
// width 210, 20 to 50 becomes 160 to 190.
void CLayoutCache::mirrorX(double width, double& left, double& right)
{
    // Saved because the next statement overwrites left, which the new right still needs.
    const double l = left;
    left = width - right;
    right = width - l;
}

// Takes the first loaded frame record as frame 1. The result is the mirror width for text areas,
// picture areas and frame tables; a layout without frame records gives 0.
double CLayoutCache::frameOneWidth(const CLayoutCacheEntry& e) const
{
    if (e.frames.isEmpty()) return 0;
    const CLayoutCorners& c = e.frames.first().corners;
    return c.lowerRight.X - c.upperLeft.X;
}

// The four corners are stored separately, so the bottom can come from either lower corner; the two
// differ only when the corners do not form an upright rectangle. Text areas and the header and
// footer lines use the lower right one, the other callers the lower left.
void CLayoutCache::cornersOut(const CLayoutCorners& c, bool bottomFromRight, double& left, double& top, double& right,
                              double& bottom)
{
    left = c.upperLeft.X;
    top = c.upperLeft.Y;
    right = c.lowerRight.X;
    bottom = bottomFromRight ? c.lowerRight.Y : c.lowerLeft.Y;
}

namespace {
// Checks a 1-based position before n - 1 is used as the index: a list of 3 accepts 1 to 3 and
// refuses 0 and 4, and an empty list refuses everything.
template <class List>
bool inRange(const List& list, int n)
{
    return n >= 1 && n <= list.size();
}
}  // namespace

// --- From the entry ---

void CLayoutCache::GetLayoutName(qint32 code, QString& name)
{
    if (const CLayoutCacheEntry* e = Find(code)) name = e->layout.layoutName;
}

// Comes from the layout row itself; GetFrameCrdCount instead counts the frame records that were
// loaded.
qint16 CLayoutCache::GetFrameCount(qint32 code)
{
    const CLayoutCacheEntry* e = Find(code);
    return e ? e->layout.frameCount : 0;
}

void CLayoutCache::GetPaperSize(qint32 code, int& width, int& height)
{
    if (const CLayoutCacheEntry* e = Find(code)) {
        width = e->paper.width;
        height = e->paper.height;
    }
}

int CLayoutCache::GetPaperOrientation(qint32 code)
{
    const CLayoutCacheEntry* e = Find(code);
    return e ? e->paper.orientation : 0;
}

void CLayoutCache::GetPaperSizeName(qint32 code, QString& name)
{
    if (const CLayoutCacheEntry* e = Find(code)) name = e->paper.sizeName;
}

int CLayoutCache::GetFrameCrdCount(qint32 code)
{
    const CLayoutCacheEntry* e = Find(code);
    return e ? int(e->frames.size()) : 0;
}

// A position out of range is treated like an absent code: 0, with the outs not written. The other
// position getters follow the same rule.
int CLayoutCache::GetFrameBounds(qint32 code, int frame, double& left, double& top, double& right, double& bottom, bool mirror)
{
    const CLayoutCacheEntry* e = Find(code);
    if (!e || !inRange(e->frames, frame)) return 0;
    cornersOut(e->frames[frame - 1].corners, false, left, top, right, bottom);
    if (mirror) mirrorX(e->paper.width, left, right);
    return 1;
}

int CLayoutCache::GetTextSlotCount(qint32 code)
{
    const CLayoutCacheEntry* e = Find(code);
    return e ? int(e->textAreas.size()) : 0;
}

// Turns a 0-based position into the area's index number, which is what GetTextSlotRect and
// GetTextSlotRowCount expect. A position out of range gives 0.
qint16 CLayoutCache::GetTextSlotIndexAt(qint32 code, int position)
{
    const CLayoutCacheEntry* e = Find(code);
    if (!e || position < 0 || position >= e->textAreas.size()) return 0;
    return e->textAreas[position].indexNo;
}

int CLayoutCache::GetTextSlotRect(qint32 code, int indexNo, double& left, double& top, double& right, double& bottom, bool mirror)
{
    const CLayoutCacheEntry* e = Find(code);
    if (!e) return 0;
    // Areas are searched by their index number, not by place in the list, and the first match
    // wins.
    for (const CTextAreaInfo& a : e->textAreas) {
        if (a.indexNo != indexNo) continue;
        cornersOut(a.corners, true, left, top, right, bottom);
        // The reflection treats X as measured from the frame's left edge. For a frame from 15 to
        // 195 the width is 180, so an area from 10 to 60 becomes 120 to 170.
        if (mirror) mirrorX(frameOneWidth(*e), left, right);
        return 1;
    }
    return 0;
}

// 0 can mean an absent code, an unknown index number or an area stored with no rows.
int CLayoutCache::GetTextSlotRowCount(qint32 code, int indexNo)
{
    if (const CLayoutCacheEntry* e = Find(code))
        for (const CTextAreaInfo& a : e->textAreas)
            if (a.indexNo == indexNo) return a.rowCount;
    return 0;
}

int CLayoutCache::GetPictureSlotCount(qint32 code)
{
    const CLayoutCacheEntry* e = Find(code);
    return e ? int(e->pictureAreas.size()) : 0;
}

// Here n is a place in the loaded list, unlike the index number that text areas are asked by.
int CLayoutCache::GetPictureSlotRect(qint32 code, int n, double& left, double& top, double& right, double& bottom, bool mirror)
{
    const CLayoutCacheEntry* e = Find(code);
    if (!e || !inRange(e->pictureAreas, n)) return 0;
    cornersOut(e->pictureAreas[n - 1].corners, false, left, top, right, bottom);
    if (mirror) mirrorX(frameOneWidth(*e), left, right);
    return 1;
}

int CLayoutCache::GetTableSlotCount(qint32 code)
{
    const CLayoutCacheEntry* e = Find(code);
    return e ? int(e->frameTables.size()) : 0;
}

int CLayoutCache::GetTableSlotRect(qint32 code, int n, double& left, double& top, double& right, double& bottom, bool mirror)
{
    const CLayoutCacheEntry* e = Find(code);
    if (!e || !inRange(e->frameTables, n)) return 0;
    cornersOut(e->frameTables[n - 1].corners, false, left, top, right, bottom);
    if (mirror) mirrorX(frameOneWidth(*e), left, right);
    return 1;
}

// 0 stands both for a missing table and for one stored with no rows.
int CLayoutCache::GetTableSlotRowCount(qint32 code, int n)
{
    const CLayoutCacheEntry* e = Find(code);
    return e && inRange(e->frameTables, n) ? e->frameTables[n - 1].rowCount : 0;
}

int CLayoutCache::GetTableSlotFont(qint32 code, int n, TFontInfo& font)
{
    const CLayoutCacheEntry* e = Find(code);
    if (!e || !inRange(e->frameTables, n)) return 0;
    font = e->frameTables[n - 1].font;
    return 1;
}

int CLayoutCache::GetTableSlotBorder(qint32 code, int n, CTableBorderInfo& border)
{
    const CLayoutCacheEntry* e = Find(code);
    if (!e || !inRange(e->frameTables, n)) return 0;
    border = e->frameTables[n - 1].border;
    return 1;
}

int CLayoutCache::GetHeaderAreaRect(qint32 code, double& left, double& top, double& right, double& bottom, bool mirror)
{
    const CLayoutCacheEntry* e = Find(code);
    if (!e) return 0;
    if (e->headers.isEmpty()) {
        left = top = right = bottom = 0.0;
        return 0;
    }
    // Only the first header record counts, even if the layout has more.
    cornersOut(e->headers.first().corners, false, left, top, right, bottom);
    if (mirror) mirrorX(e->paper.width, left, right);
    return 1;
}

int CLayoutCache::GetHeaderTableCount(qint32 code)
{
    const CLayoutCacheEntry* e = Find(code);
    return e ? int(e->headerTables.size()) : 0;
}

// The answer is the row count in the table's own record; the cell rows in the database are not
// counted.
int CLayoutCache::GetHeaderCellCount(qint32 code, int n)
{
    const CLayoutCacheEntry* e = Find(code);
    return e && inRange(e->headerTables, n) ? e->headerTables[n - 1].rowCount : 0;
}

int CLayoutCache::GetHeaderTableRect(qint32 code, int n, double& left, double& top, double& right, double& bottom, bool mirror)
{
    const CLayoutCacheEntry* e = Find(code);
    if (!e || !inRange(e->headerTables, n)) return 0;
    cornersOut(e->headerTables[n - 1].corners, false, left, top, right, bottom);
    if (mirror) mirrorX(e->paper.width, left, right);
    return 1;
}

int CLayoutCache::GetHeaderTableFont(qint32 code, int n, TFontInfo& font)
{
    const CLayoutCacheEntry* e = Find(code);
    if (!e || !inRange(e->headerTables, n)) return 0;
    font = e->headerTables[n - 1].font;
    return 1;
}

int CLayoutCache::GetHeaderTableBorder(qint32 code, int n, CTableBorderInfo& border)
{
    const CLayoutCacheEntry* e = Find(code);
    if (!e || !inRange(e->headerTables, n)) return 0;
    // The style is changed in the caller's copy only. Translating the cached border would apply
    // the mapping again on the next call, turning stored 0 into 5 and then into 4.
    border = e->headerTables[n - 1].border;
    // Stored line style to pen style; stored 0 means no line, the invisible pen.
    static const qint32 pen[] = {5, 0, 1, 2, 3, 4, 6};
    const qint32 s = border.lineStyle;
    // Stored 1 to 5 become pens 0 to 4 and 6 stays 6. A value outside 0 to 6 gets pen 0, the same
    // as stored 1, and never indexes past the array.
    border.lineStyle = s >= 0 && s <= 6 ? pen[s] : 0;
    return 1;
}

// The same n from 1 to this count selects one record for the label's rectangle, text and font.
int CLayoutCache::GetHeaderLabelCount(qint32 code)
{
    const CLayoutCacheEntry* e = Find(code);
    return e ? int(e->headerLabels.size()) : 0;
}

int CLayoutCache::GetHeaderLabelRect(qint32 code, int n, double& left, double& top, double& right, double& bottom, bool mirror)
{
    const CLayoutCacheEntry* e = Find(code);
    if (!e || !inRange(e->headerLabels, n)) return 0;
    cornersOut(e->headerLabels[n - 1].corners, false, left, top, right, bottom);
    if (mirror) mirrorX(e->paper.width, left, right);
    return 1;
}

int CLayoutCache::GetHeaderLabelText(qint32 code, int n, QString& text)
{
    const CLayoutCacheEntry* e = Find(code);
    if (!e || !inRange(e->headerLabels, n)) return 0;
    text = e->headerLabels[n - 1].text;
    return 1;
}

int CLayoutCache::GetHeaderLabelFont(qint32 code, int n, TFontInfo& font)
{
    const CLayoutCacheEntry* e = Find(code);
    if (!e || !inRange(e->headerLabels, n)) return 0;
    font = e->headerLabels[n - 1].font;
    return 1;
}

int CLayoutCache::GetHeaderPictureCount(qint32 code)
{
    const CLayoutCacheEntry* e = Find(code);
    return e ? int(e->headerPictures.size()) : 0;
}

int CLayoutCache::GetHeaderPictureRect(qint32 code, int n, double& left, double& top, double& right, double& bottom, bool mirror)
{
    const CLayoutCacheEntry* e = Find(code);
    if (!e || !inRange(e->headerPictures, n)) return 0;
    cornersOut(e->headerPictures[n - 1].corners, false, left, top, right, bottom);
    // Only the place changes: the size stays, and GetHeaderPictureFile gives the same file for
    // both sides.
    if (mirror) mirrorX(e->paper.width, left, right);
    return 1;
}

int CLayoutCache::GetHeaderPictureFile(qint32 code, int n, QString& file)
{
    const CLayoutCacheEntry* e = Find(code);
    if (!e || !inRange(e->headerPictures, n)) return 0;
    file = e->headerPictures[n - 1].fileName;
    return 1;
}
