// The layout cache's direct reads and writes of the album tables: header and footer lines, user
// fixed texts, cells, page header cell texts and text-row settings.
#include "layoutcache.h"

namespace {
// These are passed to the record sets as field names, so they must match the columns character for
// character, full-width letters and the № sign included.
const QString kIndex = QStringLiteral("インデックス№");
const QString kText = QStringLiteral("文字列");
const QString kEditText = QStringLiteral("編集文字列");
const QString kXmlLink = QStringLiteral("ＸＭＬ連携");
const QString kRowNo = QStringLiteral("行№");
const QString kFrameCode = QStringLiteral("フレームコード");
}  // namespace

// Leaves m_literals standing on the found row, and callers read or edit that current record.
// Nothing that moves m_literals may come between this call and their field access.
int CLayoutCache::lineRow(qint32 code, bool footer)
{
    if (!m_open) return 0;
    return footer ? m_literals.SeekFooterText(code) : m_literals.SeekHeaderText(code);
}

int CLayoutCache::lineRect(qint32 code, bool footer, double& left, double& top, double& right, double& bottom, bool mirror)
{
    if (!lineRow(code, footer)) return 0;
    CLayoutCorners c;
    // Copied out before Find is called, so the rectangle no longer depends on the record position.
    m_literals.GetCorners(c);
    cornersOut(c, true, left, top, right, bottom);
    if (mirror) {
        // May load the layout on its first use. Find does not touch m_literals, and the width is
        // needed only for mirroring.
        const CLayoutCacheEntry* e = Find(code);
        mirrorX(e ? e->paper.width : 0, left, right);
    }
    return 1;
}

// Read from the table on each call, so a text written by SetHeaderText shows at once without
// clearing any cached entry.
int CLayoutCache::GetHeaderText(qint32 code, QString& text, QString& editText)
{
    if (!lineRow(code, false)) return 0;
    m_literals.GetString(kText, text);
    m_literals.GetString(kEditText, editText);
    return 1;
}

int CLayoutCache::GetFooterText(qint32 code, QString& text, QString& editText)
{
    if (!lineRow(code, true)) return 0;
    m_literals.GetString(kText, text);
    m_literals.GetString(kEditText, editText);
    return 1;
}

int CLayoutCache::SetHeaderText(qint32 code, const QString& text, const QString& editText)
{
    // The order matters: the seek picks the row, Edit opens that row for change, and a failure of
    // either stops before any field is set. The change reaches the table only with Update.
    if (!lineRow(code, false) || !m_literals.Edit()) return 0;
    m_literals.SetString(kText, text);
    m_literals.SetString(kEditText, editText);
    return m_literals.Update() ? 1 : 0;
}

int CLayoutCache::SetFooterText(qint32 code, const QString& text, const QString& editText)
{
    if (!lineRow(code, true) || !m_literals.Edit()) return 0;
    m_literals.SetString(kText, text);
    m_literals.SetString(kEditText, editText);
    return m_literals.Update() ? 1 : 0;
}

int CLayoutCache::GetHeaderFont(qint32 code, TFontInfo& font)
{
    if (!lineRow(code, false)) return 0;
    m_literals.GetFont(font);
    return 1;
}

int CLayoutCache::GetFooterFont(qint32 code, TFontInfo& font)
{
    if (!lineRow(code, true)) return 0;
    m_literals.GetFont(font);
    return 1;
}

int CLayoutCache::SetHeaderFont(qint32 code, const TFontInfo& font)
{
    // Same sequence as for the texts: seek, Edit, fields, Update. Cached entries need no refresh,
    // as Find loads nothing from this table.
    if (!lineRow(code, false) || !m_literals.Edit()) return 0;
    m_literals.SetFont(font);
    return m_literals.Update() ? 1 : 0;
}

int CLayoutCache::SetFooterFont(qint32 code, const TFontInfo& font)
{
    if (!lineRow(code, true) || !m_literals.Edit()) return 0;
    m_literals.SetFont(font);
    return m_literals.Update() ? 1 : 0;
}

int CLayoutCache::GetHeaderTextRect(qint32 code, double& left, double& top, double& right, double& bottom, bool mirror)
{
    return lineRect(code, false, left, top, right, bottom, mirror);
}

int CLayoutCache::GetFooterTextRect(qint32 code, double& left, double& top, double& right, double& bottom, bool mirror)
{
    return lineRect(code, true, left, top, right, bottom, mirror);
}

namespace {
// Works on the row that lineRow has just selected; base is the index number of position 0, 1 for
// the header and 11 for the footer. Footer index 13 gives 2, or 0 when mirrored.
int alignmentOf(CLiteralTextInfoTable& t, int base, qint16& position, bool mirror)
{
    qint16 index = 0;
    if (!t.GetShort(kIndex, index)) return 0;
    qint16 p = qint16(index - base);
    // The middle position 1 mirrors onto itself. Positions beyond 2 pass through unchanged: header
    // index 5 gives 4, mirrored or not.
    if (mirror && (p == 0 || p == 2)) p = qint16(2 - p);
    position = p;
    return 1;
}
}  // namespace

int CLayoutCache::GetHeaderAlignment(qint32 code, qint16& position, bool mirror)
{
    return lineRow(code, false) ? alignmentOf(m_literals, 1, position, mirror) : 0;
}

int CLayoutCache::GetFooterAlignment(qint32 code, qint16& position, bool mirror)
{
    return lineRow(code, true) ? alignmentOf(m_literals, 11, position, mirror) : 0;
}

int CLayoutCache::SetHeaderAlignment(qint32 code, int position)
{
    // The range is tested first, so a bad position neither moves the record set nor starts an
    // edit.
    if (position < 0 || position > 2 || !lineRow(code, false) || !m_literals.Edit()) return 0;
    // The alignment has no field of its own: this renumbers the row. Positions 0 to 2 become 1 to
    // 3, inside the header's range, so the line is still recognised as the header.
    m_literals.SetShort(kIndex, qint16(position + 1));
    return m_literals.Update() ? 1 : 0;
}

int CLayoutCache::SetFooterAlignment(qint32 code, int position)
{
    if (position < 0 || position > 2 || !lineRow(code, true) || !m_literals.Edit()) return 0;
    // Gives 11 to 13, which stays inside the footer's range.
    m_literals.SetShort(kIndex, qint16(position + 11));
    return m_literals.Update() ? 1 : 0;
}

int CLayoutCache::GetUserFixedTextCount(qint32 code)
{
    // The seek may stop on a later layout's row; the loop condition then fails at once and the
    // count is 0.
    if (!m_open || !m_literals.SeekNotLess({code, qint16(1)})) return 0;
    int count = 0;
    while (m_literals.IsLayoutCode(code)) {
        qint16 index = 0;
        // Header and footer lines share this table and are passed over. Index numbers 2, 11, 101
        // and 102 count as 2.
        if (m_literals.GetShort(kIndex, index) && index > 100) ++count;
        // Leaves before the loop condition would look at a record past the end.
        if (!m_literals.MoveNext() || m_literals.IsEOF()) break;
    }
    return count;
}

int CLayoutCache::GetUserFixedTextRect(qint32 code, int n, double& left, double& top, double& right, double& bottom, bool mirror)
{
    if (!m_open || !m_literals.SeekNumberedText(code, n)) return 0;
    CLayoutCorners c;
    m_literals.GetCorners(c);
    // Unlike the header and footer lines, user texts take their bottom from the lower left corner.
    cornersOut(c, false, left, top, right, bottom);
    if (mirror) {
        const CLayoutCacheEntry* e = Find(code);
        mirrorX(e ? e->paper.width : 0, left, right);
    }
    return 1;
}

int CLayoutCache::GetUserFixedText(qint32 code, int n, QString& text, QString& editText)
{
    if (!m_open || !m_literals.SeekNumberedText(code, n)) return 0;
    m_literals.GetString(kText, text);
    m_literals.GetString(kEditText, editText);
    return 1;
}

int CLayoutCache::GetUserFixedTextFont(qint32 code, int n, TFontInfo& font)
{
    if (!m_open || !m_literals.SeekNumberedText(code, n)) return 0;
    m_literals.GetFont(font);
    return 1;
}

int CLayoutCache::GetPictureSlotBorder(qint32 code, int indexNo, qint32& border)
{
    // The two middle key parts are fixed at 1, so only the layout code and the index number choose
    // the row.
    if (!m_open || !m_pictureLines.SeekEqual({code, qint16(1), qint16(1), qint16(indexNo)})) return 0;
    m_pictureLines.GetFlag(QStringLiteral("枠線有無"), border);
    return 1;
}

int CLayoutCache::GetHeaderName(qint32 code, QString& name)
{
    // Reads the name of header 1 only.
    if (!m_open || !m_headers.SeekEqual({code, qint16(1), qint16(1)})) return 0;
    m_headers.GetString(QStringLiteral("ヘッダー名"), name);
    return 1;
}

int CLayoutCache::GetHeaderCellData(qint32 code, int, int tableNo, int cellNo, CTableCellData& cell)
{
    if (!m_open || !m_headerCells.SeekEqual({code, qint16(1), qint16(1), qint16(tableNo), qint16(cellNo)})) return 0;
    m_headerCells.GetCellData(cell);
    return 1;
}

int CLayoutCache::GetCellData(qint32 code, int frameCode, int tableNo, int cellNo, CTableCellData& cell)
{
    // The key runs from layout through frame and table to cell. The numbers are narrowed to 16
    // bits, so callers must keep them in that range.
    if (!m_open || !m_frameCells.SeekEqual({code, qint16(1), qint16(frameCode), qint16(tableNo), qint16(cellNo)})) return 0;
    m_frameCells.GetCellData(cell);
    return 1;
}

// Keyed by page and not by layout code, so two pages with the same layout can hold different
// texts.
int CLayoutCache::GetPageHeaderCellText(int page, int tableNo, int cellNo, QString& text)
{
    if (!m_open || !m_pageCellTexts.SeekEqual({qint16(page), qint16(1), qint16(tableNo), qint16(cellNo)})) return 0;
    m_pageCellTexts.GetString(QStringLiteral("本文"), text);
    return 1;
}

int CLayoutCache::SetPageHeaderCellText(int page, int tableNo, int cellNo, const QString& text)
{
    if (!m_open || !m_pageCellTexts.SeekEqual({qint16(page), qint16(1), qint16(tableNo), qint16(cellNo)}) ||
        !m_pageCellTexts.Edit())
        return 0;
    m_pageCellTexts.SetString(QStringLiteral("本文"), text);
    return m_pageCellTexts.Update() ? 1 : 0;
}

int CLayoutCache::StorePageHeaderCellText(int page, int tableNo, int cellNo, const QString& text)
{
    if (!m_open) return 0;
    // An existing row goes to SetPageHeaderCellText, which seeks it again by the same key and
    // edits it, so no second row is added.
    if (m_pageCellTexts.SeekEqual({qint16(page), qint16(1), qint16(tableNo), qint16(cellNo)}))
        return SetPageHeaderCellText(page, tableNo, cellNo, text);
    if (!m_pageCellTexts.AddNew()) return 0;
    CPageCellText row;
    // Header number 1 and the narrowed numbers equal the key the other two page cell methods seek,
    // so they find the new row.
    row.page = qint16(page), row.headerNo = 1, row.tableNo = qint16(tableNo), row.cellNo = qint16(cellNo), row.text = text;
    m_pageCellTexts.WriteRecord(row);
    return m_pageCellTexts.Update() ? 1 : 0;
}

int CLayoutCache::GetXmlLinkedRows(qint32 code, QList<CRowXmlLink>& rows)
{
    rows.clear();
    // SeekNotLess may land on the next row in key order. If layout 7 has no text rows it can stop
    // on layout 8, or on a later frame, so both are checked before anything is read.
    if (!m_open || !m_rows.SeekNotLess({code, qint16(1), qint16(1)}) || !m_rows.IsLayoutCode(code) || !m_rows.IsFrameCode(1)) return 0;
    while (m_rows.IsLayoutCode(code) && m_rows.IsFrameCode(1)) {
        CRowXmlLink row;
        // Reset for each row, so an index from the row before cannot carry over into the caption.
        qint16 index = 0;
        m_rows.GetShort(kIndex, index);
        CTextCrdInfoTable::GetTextAreaCaption(index, row.caption);
        m_rows.GetShort(kRowNo, row.rowNo);
        m_rows.GetShort(kXmlLink, row.xmlLink);
        rows.append(row);
        if (!m_rows.MoveNext() || m_rows.IsEOF()) break;
    }
    return 1;
}

int CLayoutCache::SetRowXmlLink(qint32 code, const QList<CRowXmlLink>& rows)
{
    // The rows at or after the key may be another layout's.
    if (!m_open || !m_rows.SeekNotLess({code, qint16(1), qint16(1)}) || !m_rows.IsLayoutCode(code)) return 0;
    // Position in the caller's list, counted again from 0 in each frame.
    qsizetype p = 0;
    qint16 frame = 0;
    bool first = true;
    // No frame test here, unlike GetXmlLinkedRows: the walk goes through all frames of the layout.
    while (m_rows.IsLayoutCode(code)) {
        qint16 rowFrame = 0;
        m_rows.GetShort(kFrameCode, rowFrame);
        // Relies on the rows of a frame following one another. With 3 settings and two frames of 4
        // rows, rows 1 to 3 of both frames take settings 0 to 2 and both fourth rows stay
        // untouched.
        if (!first && rowFrame != frame) p = 0;
        first = false;
        frame = rowFrame;
        // A list shorter than the frame's rows leaves the rest as they are.
        if (p < rows.size() && m_rows.Edit()) {
            m_rows.SetShort(kXmlLink, rows[p].xmlLink);
            m_rows.Update();
        }
        // Advances for skipped rows too, which keeps list and rows in step.
        ++p;
        if (!m_rows.MoveNext() || m_rows.IsEOF()) break;
    }
    return 1;
}

// Builds the runs in one pass by comparing each row's link with the previous one. In a single
// area, links 5, 5, 0, 5 in rows 1 to 4 give the runs 1 to 2 and 4 to 4.
int CLayoutCache::GetRowRecords(qint32 code, QList<CRowSpan>& spans)
{
    spans.clear();
    if (!m_open || !m_rows.SeekNotLess({code, qint16(1), qint16(1)}) || !m_rows.IsLayoutCode(code) || !m_rows.IsFrameCode(1)) return 0;
    qint16 previous = 0;
    qint16 area = 0;
    bool first = true;
    while (m_rows.IsLayoutCode(code) && m_rows.IsFrameCode(1)) {
        qint16 index = 0, rowNo = 0, link = 0;
        m_rows.GetShort(kIndex, index);
        m_rows.GetShort(kRowNo, rowNo);
        m_rows.GetShort(kXmlLink, link);
        // Clearing the previous link makes the first linked row of a new area open its own run,
        // even when it has the same link value.
        if (first || index != area) previous = 0;  // runs never cross text areas
        first = false;
        area = index;
        if (link != 0) {
            if (link == previous && !spans.isEmpty()) {
                // Extends the open run; its first row, area and label stay as set when it began.
                spans.last().lastRow = rowNo;
            } else {
                CRowSpan span;
                span.textIndex = index;
                span.firstRow = rowNo;
                span.lastRow = rowNo;
                // The label is the link value in decimal digits, so link 5 gives "5".
                span.label = QString::number(link);
                spans.append(span);
            }
        }
        // An unlinked row ends the run before it.
        previous = link;
        if (!m_rows.MoveNext() || m_rows.IsEOF()) break;
    }
    return 1;
}
