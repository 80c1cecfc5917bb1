// The album view's page drawing: header area, header and footer lines, frame contents (tables,
// text items, pictures), extra texts, page labels and marks, onto any painter. Screens get the
// view's zoom; printers and PDF writers do not (MmToDeviceRect).
#include "vidavuview.h"
#include "argtext.h"

#include "appcontext.h"
#include "cp932.h"
#include "fontsubstitution.h"
#include "oleobjectfile.h"
#include "pageolemap.h"
#include "registry.h"
#include "textitemeditdlg.h"
#include "vidavudoc.h"
#include "zave.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

// Matched against the layout's edit keyword: on a match the header or footer line prints its own
// stored text, otherwise the keyword goes to PageFieldText.
const QString kUserText = QStringLiteral("ユーザー指定");

// 0x00BBGGRR.
QColor colourOf(qint32 v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

// The pen styles of the layout's line styles (the drawing codes: 0 solid, 1 dash, 2 dot,
// 3 dash-dot, 4 dash-dot-dot, 5 none, 6 inside the frame).
Qt::PenStyle penStyleOf(int code)
{
    // Code 6 and unknown codes fall to the default and give a solid line, the same as code 0.
    switch (code) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

// A rectangle as the layout and GDI draw it: the border pixels from left to right - 1.
void outline(QPainter& p, const QPen& pen, int l, int t, int r, int b)
{
    p.save();
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A one-pixel drawRect covers one column more than its width. With l = 10 and r = 20 the width
    // passed is 9 and the pixels run from 10 to 19, so r and b themselves stay untouched.
    p.drawRect(l, t, r - l - 1, b - t - 1);
    p.restore();
}

// A slot whose picture cannot be read: grey with a cross, so the page shows what is missing.
void drawPlaceholder(QPainter& p, const QRect& r) { DrawUnreadPicture(p, r, QString()); }

// Joining: the embedded-object item (main/album/oleclientitem) draws an object slot on paper;
// until it joins, the object's file is drawn through its picture.
int DrawEmbeddedObject(QPainter& painter, const QString& objectFile, const QRect& slot, QString* unread)
{
    return DrawOleObjectFile(&painter, objectFile, slot, slot, unread);
}


// "写真印刷ページ" of the profile section "PrintSetting" (default 1).
bool pageNumbersShown()
{
    // Text that is not a number converts to 0 and so hides the page numbers, just as a stored 0
    // does.
    return GetProfileSetting(AppProfileName(), QStringLiteral("PrintSetting"), QStringLiteral("写真印刷ページ"),
                             QStringLiteral("1"))
               .trimmed()
               .toInt() != 0;
}

}  // namespace

// The local static is built at the first call and shared by all view objects, so views drawing in
// turn work on the same kept area.
CTextItemEditDlg& CVidavuView::TextDrawingEngine()
{
    // One for all drawing: its last area is kept, so the layout is redone only when it changes.
    static CTextItemEditDlg engine;
    return engine;
}

QSize CVidavuView::MmToDeviceSize(const QPainter& painter, double width, double height) const
{
    return MmToDeviceSize(painter.device(), width, height);
}

// Turns the point size into a pixel height: on a printer from the resolution alone, elsewhere with
// the zoom percentage as well. Size 12 gives 100 pixels on a 600 dpi printer; at 96 dpi it gives
// 16 pixels at zoom 100 and 8 at zoom 50. Returns false, with the font untouched, when there is no
// device or the height comes out negative.
bool CVidavuView::CreateScaledFont(QFont& font, const TFontInfo& info, const QPainter& painter) const
{
    const QPaintDevice* d = painter.device();
    if (!d) return false;
    const int dpiY = d->logicalDpiY();
    int height = IsPrinterDevice(d) ? dpiY * info.size / 72 : dpiY * info.size * m_zoom / 7200;
    // Never 0: the smallest text on a small zoom is still one pixel.
    if (height == 0) height = 1;
    if (height < 0) return false;
    // Face names hold at most 31 bytes in the code page.
    const QString face = cp932::cutToBytes(info.name, 31);
    font = QFont();
    const QString sub = SubstituteFontFamily(face);
    // The substitute stands second, so Qt turns to it when the layout's own face is not installed.
    font.setFamilies(sub == face ? QStringList{face} : QStringList{face, sub});
    font.setPixelSize(height);
    font.setWeight(info.bold ? QFont::Bold : QFont::Normal);
    font.setItalic(info.italic != 0);
    // If neither family can be found, the hint steers Qt to a fixed-pitch face, which keeps column
    // widths close to the layout's.
    font.setStyleHint(QFont::TypeWriter);
    return true;
}

// Draws nothing when CreateScaledFont refuses the font. Pen, font and clip are changed between
// save and restore, so the caller's painter comes back as it was.
void CVidavuView::DrawTextLine(const TFontInfo& info, const QRect& rect, QPainter& painter, const QString& text, bool multiLine)
{
    QFont font;
    if (!CreateScaledFont(font, info, painter)) return;
    painter.save();
    painter.setFont(font);
    painter.setPen(colourOf(info.colour));
    painter.setBackgroundMode(Qt::TransparentMode);
    // Text running past the rectangle is cut off, so callers must pass one wide enough.
    // Intersecting keeps a clip the caller has already set, where replacing it would let text out
    // of that area.
    painter.setClipRect(rect, Qt::IntersectClip);
    if (multiLine) {
        // No mnemonic prefixes, no word wrap; line breaks of the text are kept.
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs, text);
    } else {
        // Standing on the rectangle's bottom line from its left edge.
        painter.drawText(QPoint(rect.left(), rect.top() + rect.height() - QFontMetrics(font).descent()), text);
    }
    painter.restore();
}

// Moves only the left edge: 1 centres, 2 aligns right, other values leave it alone. For a
// rectangle at 100 with width 200 and text 50 wide, centring gives 175 and right alignment 250.
// Text wider than the rectangle pushes the left edge outward (text 240 wide, aligned right, starts
// at 60), and since DrawTextLine clips to the result, its beginning is still drawn.
bool CVidavuView::AlignTextRect(const QRect& rect, QRect& out, const TFontInfo& info, QPainter& painter, const QString& text,
                                int alignment)
{
    out = rect;
    QFont font;
    if (!CreateScaledFont(font, info, painter)) return false;
    const int cx = QFontMetrics(font, painter.device()).horizontalAdvance(text);
    // QRect::right() is left + width - 1, so the true edge is worked out from the width.
    const int left = rect.left(), right = rect.left() + rect.width();
    if (alignment == 1) out.setLeft(left + (right - left) / 2 - cx / 2);
    else if (alignment == 2) out.setLeft(right - cx);
    // The right edge stays where it was.
    out.setRight(rect.right());
    return true;
}

// Gives the text a keyword stands for, or an empty string for an unknown keyword or when page
// numbers are switched off. Page 3 with an offset of 10 and a total of 40 reads "13/40". A total
// of -1 means that the document is asked for its page count.
QString CVidavuView::PageFieldText(int page, const QString& keyword) const
{
    const int shown = page + m_pageNumberOffset;
    const int total = m_totalPages == -1 && m_doc ? m_doc->GetPageCount() : m_totalPages;
    if (keyword == QStringLiteral("n/m")) return pageNumbersShown() ? QStringLiteral("%1/%2").arg(rz::argText(shown), rz::argText(total)) : QString();
    if (keyword == QStringLiteral("n")) return pageNumbersShown() ? QString::number(shown) : QString();
    if (keyword == QStringLiteral("日付")) return QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
    // The view's lookup comes first, and a return of 0 settles it even when the value is empty.
    // Otherwise the value is cleared, so that nothing left by the failed lookup gets through, and
    // the launcher's data is taken only when the call returns 1.
    const auto workValue = [this](const QString& item, const char* launcherName) {
        QString value;
        if (m_workItemLookup && m_workItemLookup(item, value) == 0) return value;
        value.clear();
        if (ZaVEGetRegData(QString::fromLatin1(launcherName), value) != 1) value.clear();
        // The launcher's value comes through a buffer of 513 bytes.
        return cp932::cutToBytes(value, 512);
    };
    if (keyword == QStringLiteral("会社名")) return workValue(QStringLiteral("1040"), "ContractCompanyName");
    if (keyword == QStringLiteral("工事名")) return workValue(QStringLiteral("1009"), "ConstructName");
    return {};
}

void CVidavuView::DrawPageFieldText(int page, const TFontInfo& font, const QRect& rect, QPainter& painter, const QString& keyword,
                                    int alignment)
{
    // An empty text ends the drawing here, which is how hidden page numbers and unknown keywords
    // leave the line blank. Measuring and drawing must use the same font, or the alignment would
    // be off.
    const QString text = PageFieldText(page, keyword);
    if (text.isEmpty()) return;
    QRect at;
    if (!AlignTextRect(rect, at, font, painter, text, alignment)) return;
    DrawTextLine(font, at, painter, text, false);
}

// The rectangle and the text must both be found or nothing is drawn. The results of the alignment
// and font calls are not checked. The mirror flag goes to both the rectangle and the alignment, so
// that the two agree on a mirrored page.
void CVidavuView::DrawHeaderLine(qint32 layout, int page, QPainter& painter)
{
    CLayoutCache* cache = m_doc->GetLayoutCache();
    const bool mirror = IsMirrorDrawing(painter);
    double l = 0, t = 0, r = 0, b = 0;
    qint16 alignment = 0;
    TFontInfo font;
    QString text, edit;
    if (!cache->GetHeaderTextRect(layout, l, t, r, b, mirror) || !cache->GetHeaderText(layout, text, edit)) return;
    cache->GetHeaderAlignment(layout, alignment, mirror);
    cache->GetHeaderFont(layout, font);
    const QRect rect = MmToDeviceRect(painter, l, t, r, b);
    if (edit == kUserText) {
        QRect at;
        if (!text.isEmpty() && AlignTextRect(rect, at, font, painter, text, alignment)) DrawTextLine(font, at, painter, text, false);
        return;
    }
    DrawPageFieldText(page, font, rect, painter, edit, alignment);
}

// Takes the same path as DrawHeaderLine with the footer's own rectangle, text and font. The
// keyword is trimmed before it is compared, so the user-text test and PageFieldText both see it
// without blanks.
void CVidavuView::DrawFooterLine(qint32 layout, int page, QPainter& painter)
{
    CLayoutCache* cache = m_doc->GetLayoutCache();
    const bool mirror = IsMirrorDrawing(painter);
    double l = 0, t = 0, r = 0, b = 0;
    qint16 alignment = 0;
    TFontInfo font;
    QString text, edit;
    if (!cache->GetFooterTextRect(layout, l, t, r, b, mirror) || !cache->GetFooterText(layout, text, edit)) return;
    cache->GetFooterAlignment(layout, alignment, mirror);
    cache->GetFooterFont(layout, font);
    // Stored keywords can carry blanks (the layout writer stores a blank for none); a footer
    // "n/m " is still the page number.
    edit = edit.trimmed();
    const QRect rect = MmToDeviceRect(painter, l, t, r, b);
    if (edit == kUserText) {
        QRect at;
        if (!text.isEmpty() && AlignTextRect(rect, at, font, painter, text, alignment)) DrawTextLine(font, at, painter, text, false);
        return;
    }
    DrawPageFieldText(page, font, rect, painter, edit, alignment);
}

// Texts are numbered from 1. One without a rectangle is skipped and the rest still drawn, each as
// a single line from the left edge of its rectangle.
void CVidavuView::DrawExtraTexts(qint32 layout, QPainter& painter)
{
    CLayoutCache* cache = m_doc->GetLayoutCache();
    const int count = cache->GetUserFixedTextCount(layout);
    for (int n = 1; n <= count; ++n) {
        double l = 0, t = 0, r = 0, b = 0;
        QString text, edit;
        TFontInfo font;
        if (!cache->GetUserFixedTextRect(layout, n, l, t, r, b, IsMirrorDrawing(painter))) continue;
        cache->GetUserFixedTextFont(layout, n, font);
        cache->GetUserFixedText(layout, n, text, edit);
        DrawTextLine(font, MmToDeviceRect(painter, l, t, r, b), painter, text, false);
    }
}

void CVidavuView::DrawTableLines(QPainter& painter, const QRect& titleRect, const QRect& valueRect, const QRect& tableRect,
                                 const CTableBorderInfo& border, bool hasTitle, bool lastRow)
{
    // The line width is the paper's: points at the device's resolution, no zoom.
    const int width = painter.device()->logicalDpiY() * border.width / 72;
    // A width of 1 gives 1 pixel at 96 dpi and 8 at 600 dpi, fractions being dropped. A result of
    // 0 still shows, because Qt draws a pen of width 0 as a one-pixel line; negative widths are
    // raised to it.
    QPen pen(colourOf(border.colour), std::max(0, width), penStyleOf(border.lineStyle));
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (hasTitle) painter.drawLine(titleRect.left() + titleRect.width(), titleRect.top(), titleRect.left() + titleRect.width(),
                                   titleRect.top() + titleRect.height());
    // The last row draws the outline of the whole table, which also serves as its own bottom line;
    // earlier rows draw just the line beneath them. The table's outer border therefore appears
    // only when the row flagged as last is drawn.
    if (lastRow)
        painter.drawRect(tableRect.left(), tableRect.top(), tableRect.width(), tableRect.height());
    else
        painter.drawLine(titleRect.left(), valueRect.top() + valueRect.height(), valueRect.left() + valueRect.width(),
                         valueRect.top() + valueRect.height());
    painter.restore();
}

// The table and row positions are millimetres within the frame or page, while origin is in device
// pixels and is added after conversion. Callers add up row heights in millimetres and each row is
// converted afresh, so rounding errors do not build up down the table.
void CVidavuView::DrawTableRow(QPainter& painter, const QRectF& tableMm, double rowTop, double rowHeight, const QString& title,
                               bool hasTitle, const QString& value, const CTableBorderInfo& border, const TFontInfo& font,
                               QPoint origin, bool lastRow)
{
    const double tw = border.titleWidth;
    QRect titleRect = MmToDeviceRect(painter, tableMm.left(), rowTop, tableMm.left() + tw, rowTop + rowHeight);
    // Without a title the value takes the full width of the table, and DrawTableLines leaves out
    // the line between the columns.
    QRect valueRect = MmToDeviceRect(painter, hasTitle ? tableMm.left() + tw : tableMm.left(), rowTop, tableMm.right(),
                                     rowTop + rowHeight);
    QRect tableRect = MmToDeviceRect(painter, tableMm.left(), tableMm.top(), tableMm.right(), tableMm.bottom());
    titleRect.translate(origin);
    valueRect.translate(origin);
    tableRect.translate(origin);
    // Texts go first so that the border lines lie on top of them.
    if (hasTitle) DrawTextLine(font, titleRect, painter, title, true);
    DrawTextLine(font, valueRect, painter, value, true);
    if (border.border) DrawTableLines(painter, titleRect, valueRect, tableRect, border, hasTitle, lastRow);
}

// Without a header area, or with one that comes out 0 pixels high, the header's pictures, labels
// and tables are left out as well. DrawHeaderLine works separately and is not affected.
void CVidavuView::DrawHeaderArea(qint32 layout, int page, QPainter& painter)
{
    CLayoutCache* cache = m_doc->GetLayoutCache();
    const bool mirror = IsMirrorDrawing(painter);
    const bool printer = IsPrinterDevice(painter.device());
    double l = 0, t = 0, r = 0, b = 0;
    if (!cache->GetHeaderAreaRect(layout, l, t, r, b, mirror)) return;
    const QRect area = MmToDeviceRect(painter, l, t, r, b);
    if (area.height() == 0) return;
    // Screens get a one-pixel outline just outside the area; paper gets none. For left 10 and
    // width 100 the border pixels stand at 9 and 111.
    if (!printer) outline(painter, QPen(Qt::black, 0), area.left() - 1, area.top() - 1, area.left() + area.width() + 2,
                          area.top() + area.height() + 2);

    const int pictures = cache->GetHeaderPictureCount(layout);
    for (int n = 1; n <= pictures; ++n) {
        QString file;
        if (!cache->GetHeaderPictureRect(layout, n, l, t, r, b, mirror) || !cache->GetHeaderPictureFile(layout, n, file)) continue;
        const QRect rect = MmToDeviceRect(painter, l, t, r, b);
        // A place with no file name stays blank, whereas a named file that cannot be read gets a
        // placeholder.
        if (file.trimmed().isEmpty()) continue;
        const QString path = QDir(m_doc->GetAlbumFolder()).filePath(file.trimmed());
        // The width is the distance between the two edges, so one pixel more fills the place
        // including its far edge.
        const QSize target(rect.width() + 1, rect.height() + 1);
        if (printer) {
            // On paper the picture itself, or its place names why.
            const OutputPicture picture = CPageOleMap::DecodeForPaper(path, target, false);
            if (picture.IsRead()) {
                painter.drawImage(QRect(rect.topLeft(), target), picture.image);
            } else {
                DrawUnreadPicture(painter, rect, QStringLiteral("写真を読み込めません: ") + picture.why);
                // Passes the reason on with the path, besides drawing it on the page.
                noteUnprinted(path, picture.why, picture.noRoom);
            }
            continue;
        }
        const QImage image = CPageOleMap::DecodeForSlot(path, target, false);
        if (image.isNull()) drawPlaceholder(painter, rect);
        else painter.drawImage(QRect(rect.topLeft(), target), image);
    }

    const int labels = cache->GetHeaderLabelCount(layout);
    for (int n = 1; n <= labels; ++n) {
        QString text;
        TFontInfo font;
        if (!cache->GetHeaderLabelRect(layout, n, l, t, r, b, mirror)) continue;
        cache->GetHeaderLabelText(layout, n, text);
        cache->GetHeaderLabelFont(layout, n, font);
        DrawTextLine(font, MmToDeviceRect(painter, l, t, r, b), painter, text, false);
    }

    const int tables = cache->GetHeaderTableCount(layout);
    for (int tn = 1; tn <= tables; ++tn) {
        // Declared inside the loop, so a table does not inherit the border or font of the one
        // before it.
        CTableBorderInfo border;
        TFontInfo font;
        // A table the layout lost is passed over; the rest of the header is drawn.
        if (!cache->GetHeaderTableRect(layout, tn, l, t, r, b, mirror)) continue;
        cache->GetHeaderTableBorder(layout, tn, border);
        cache->GetHeaderTableFont(layout, tn, font);
        const QRectF table(QPointF(l, t), QPointF(r, b));
        const int cells = cache->GetHeaderCellCount(layout, tn);
        // Rows are stacked by their own heights: a table top of 20 with rows of 8 and 6 puts them
        // at 20 and 28, and a third at 34. A row the layout cannot supply takes no height, so
        // those after it move up.
        double y = t;
        for (int row = 1; row <= cells; ++row) {
            CTableCellData cell;
            if (!cache->GetHeaderCellData(layout, 1, tn, row, cell)) continue;
            QString value;
            cache->GetPageHeaderCellText(page, tn, row, value);
            // An empty title means no title column. The origin is zero here because header tables
            // are placed on the page, not in a frame.
            DrawTableRow(painter, table, y, cell.rowHeight, cell.shownTitle, !cell.shownTitle.isEmpty(), value, border, font, {},
                         row == cells);
            y += cell.rowHeight;
        }
    }
}

// Draws one entry according to its state. A missing cache or entry and the Empty state leave the
// slot blank; Pending and Failed return before the image is used.
void CVidavuView::drawSlotPicture(QPainter& painter, const CPageOleMap* cache, int entry, const QRect& rect)
{
    const CPageOleMap::Entry* e = cache ? cache->At(entry) : nullptr;
    if (!e || e->state == CPageOleMap::State::Empty) return;
    if (e->state == CPageOleMap::State::Pending) {
        // Still being decoded: a plain field until the picture comes.
        painter.fillRect(QRect(rect.topLeft(), QSize(rect.width() + 1, rect.height() + 1)), QColor(236, 236, 236));
        return;
    }
    if (e->state == CPageOleMap::State::Failed) {
        // On paper the frame says why its picture is missing, and the job names it.
        const bool paper = IsPrinterDevice(painter.device());
        DrawUnreadPicture(painter, rect, paper && !e->why.isEmpty() ? QStringLiteral("写真を読み込めません: ") + e->why : QString());
        if (paper) noteUnprinted(e->path, e->why, e->noRoom);
        return;
    }
    // Scaled by the smaller factor into the slot (one pixel more each way), centred when asked.
    const QRect slot(rect.topLeft(), QSize(rect.width() + 1, rect.height() + 1));
    int w = slot.width(), h = slot.height();
    const QSize picture = e->image.size();
    // The picture keeps its proportions and can also be enlarged. A rectangle of 199 by 149 makes
    // a slot of 200 by 150; a picture of 400 by 200 gets factor 0.5 and becomes 200 by 100.
    // Centred, it moves down (149 - 100) / 2 = 24 pixels. The size test prevents a division by
    // zero.
    if (picture.width() > 0 && picture.height() > 0) {
        const double f = std::min(double(w) / picture.width(), double(h) / picture.height());
        w = int(picture.width() * f);
        h = int(picture.height() * f);
    }
    int x = slot.left(), y = slot.top();
    if (m_centrePhotos) {
        x += (rect.width() - w) / 2;
        y += (rect.height() - h) / 2;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(x, y, w, h), e->image);
    painter.restore();
}

// Each frame draws its tables, then its texts, then its pictures with their outlines, so later
// parts cover earlier ones where they overlap. Slot rectangles are relative to the frame and are
// moved to it by origin.
void CVidavuView::DrawFrameItems(qint32 layout, int page, QPainter& painter)
{
    CLayoutCache* cache = m_doc->GetLayoutCache();
    CAlbumPageStore* store = m_doc->GetPageStore();
    CAlbumPageIndex* index = m_doc->GetPageIndex();
    const bool mirror = IsMirrorDrawing(painter);
    const bool printer = IsPrinterDevice(painter.device());
    const int frames = index->GetPageFrameCount(page);
    const int tables = cache->GetTableSlotCount(layout);
    const int texts = cache->GetTextSlotCount(layout);
    const int slotCount = cache->GetPictureSlotCount(layout);
    const CPageOleMap* pictures = FindPictureCache(page);
    std::unique_ptr<CPageOleMap> ownPictures;
    // A printer gets pictures built for its own painter even when the screen has a cache for the
    // page. On screen a temporary set is built only if the page has none. ownPictures must live
    // until the frame loop ends, since pictures points into it.
    if (!pictures || printer) {
        ownPictures = std::make_unique<CPageOleMap>();
        ownPictures->Build(*this, painter, *m_doc, page);
        pictures = ownPictures.get();
    }
    // The print outline is a quarter millimetre on paper.
    const int printLine = std::max(1, int(painter.device()->logicalDpiX() * 0.25 / 25.4));

    WritePrintLog("FrameItem S\n", painter.device());
    for (int i = 0; i < frames; ++i) {
        const qint32 item = index->GetPageItem(page, i);
        double l = 0, t = 0, r = 0, b = 0;
        // The index counts frames from 0 and the layout from 1, hence i + 1. A frame whose item is
        // 0 or negative is passed over entirely, its slot outlines included.
        if (item <= 0 || !cache->GetFrameBounds(layout, i + 1, l, t, r, b, mirror)) continue;
        // The frame's corner has to be saved now, because l, t, r and b are overwritten by the
        // slot rectangles below.
        const QSize o = MmToDeviceSize(painter, l, t);
        const QPoint origin(o.width(), o.height());

        WritePrintLog(" Sheet\n", painter.device());
        for (int j = 1; j <= tables; ++j) {
            CTableBorderInfo border;
            TFontInfo font;
            if (!cache->GetTableSlotRect(layout, j, l, t, r, b, mirror)) continue;
            cache->GetTableSlotBorder(layout, j, border);
            cache->GetTableSlotFont(layout, j, font);
            const int rows = cache->GetTableSlotRowCount(layout, j);
            // The rows come from the frame's photo; without it the table is not drawn.
            if (store->OpenTableCells(item, j) != 0) continue;
            const QRectF table(QPointF(l, t), QPointF(r, b));
            double y = t;
            for (int row = 1; row <= rows; ++row) {
                CTableCellData cell;
                if (!cache->GetCellData(layout, 1, j, row, cell)) continue;
                QString value;
                store->GetTableCellText(item, j, row, value, nullptr);
                DrawTableRow(painter, table, y, cell.rowHeight, cell.shownTitle, !cell.shownTitle.isEmpty(), value, border,
                             font, origin, row == rows);
                y += cell.rowHeight;
            }
            // Pairs with the successful OpenTableCells above. The continue in the row loop stays
            // inside that loop and still leads here; a new early exit would have to close the
            // cells itself.
            store->CloseTableCells();
        }

        WritePrintLog(" Text\n", painter.device());
        for (int f = 0; f < texts; ++f) {
            // The position f only finds the slot; its code is the key for the rectangle, flags,
            // file and row count.
            const qint16 code = cache->GetTextSlotIndexAt(layout, f);
            // The text engine lays out for the area as the screen shows it: never mirrored.
            if (!cache->GetTextSlotRect(layout, code, l, t, r, b, false)) continue;
            const QRectF areaMm(QPointF(l, t), QPointF(r, b));
            // Starts from the unmirrored values, which the mirrored call then replaces. Only the
            // target on the device is mirrored, while areaMm stays as the engine needs it.
            double ml = l, mt = t, mr = r, mb = b;
            if (mirror) cache->GetTextSlotRect(layout, code, ml, mt, mr, mb, true);
            const QRect target = MmToDeviceRect(painter, ml, mt, mr, mb).translated(origin);
            qint32 underline = 0, flagA = 0, flagB = 0;
            store->GetTextFlags(item, code, underline, flagA, flagB);
            QString file = store->GetTextFilePath(item, code);
            // A copy prepared for drawing ("textDraw" in the album folder) wins.
            const QString drawCopy = QDir(m_doc->GetAlbumFolder()).filePath(QStringLiteral("textDraw/") + QFileInfo(file).fileName());
            // The copy is matched by file name alone. An empty name would leave just the folder,
            // which isFile() rejects, so the stored path is kept.
            if (QFileInfo(drawCopy).isFile()) file = drawCopy;
            TextDrawingEngine().Draw(painter, target, areaMm, cache->GetTextSlotRowCount(layout, code),
                                {underline != 0, flagA != 0, flagB != 0}, file);
        }

        WritePrintLog(" Pic\n", painter.device());
        for (int c = 1; c <= slotCount; ++c) {
            if (!cache->GetPictureSlotRect(layout, c, l, t, r, b, mirror)) continue;
            const QRect rect = MmToDeviceRect(painter, l, t, r, b).translated(origin);
            const QString object = store->GetItemFileWithExt(item, c, QStringLiteral(".OLE"));
            // An object file is drawn directly only on a printer; on screen the slot shows its
            // entry from the picture set. A printer slot without such a file uses its entry too.
            if (printer && QFileInfo(object).isFile()) {
                QString unread;
                DrawEmbeddedObject(painter, object, rect, &unread);
                if (!unread.isEmpty()) noteUnprinted(object, unread, false);
            } else {
                // Entries run frame by frame: with 3 slots per frame, the first slot of frame i =
                // 2 is entry 6. Skipped frames still count, so this must match the order in which
                // CPageOleMap::Build stores them.
                drawSlotPicture(painter, pictures, i * slotCount + c - 1, rect);
            }
            qint32 line = 0;
            cache->GetPictureSlotBorder(layout, c, line);
            const int right = rect.left() + rect.width(), bottom = rect.top() + rect.height();
            // Screen slots are outlined in black when the layout asks for a line and in light grey
            // otherwise; on paper a slot without a line gets none. The outline lies outside the
            // picture: for left 10 and width 100 the picture fills 10 to 110 and the screen border
            // stands at 9 and 111. The paper line is moved outward by its own thickness, 5 pixels
            // at 600 dpi.
            if (!printer)
                outline(painter, QPen(line ? QColor(0, 0, 0) : QColor(192, 192, 192), 0), rect.left() - 1, rect.top() - 1, right + 2,
                        bottom + 2);
            else if (line)
                outline(painter, QPen(Qt::black, printLine), rect.left() - printLine, rect.top() - printLine, right + printLine,
                        bottom + printLine);
        }
    }
    WritePrintLog("FrameItem E\n", painter.device());
}

void CVidavuView::DrawPageLabel(int page, QPainter& painter)
{
    // The label appears only when the view shows more than one column or row of pages.
    if (page < 1 || (m_columns <= 1 && m_rows < 2) || !m_doc) return;
    const int total = m_totalPages == -1 ? m_doc->GetPageCount() : m_totalPages;
    // Padding on both sides of the slash keeps it in the same place for numbers of up to four
    // digits: page 3 of 40 becomes "   3/40  ".
    const QString text = QString::asprintf("%4d/%-4d", page + m_pageNumberOffset, total);
    TFontInfo info;
    info.name = QStringLiteral("ＭＳ ゴシック");
    info.bold = 1;
    info.colour = 0xFFFFFF;
    const int dpiY = std::max(1, painter.device()->logicalDpiY());
    // Worked back from CreateScaledFont: at 96 dpi the size is 8, giving 96 * 8 / 72 = 10 pixels,
    // and at 120 dpi it is 6, again giving 10.
    info.size = qint16(792 / dpiY);
    // Ten pixels high at any screen resolution: the zoom is taken as 100 for the label.
    const int zoom = m_zoom;
    // CreateScaledFont reads m_zoom, so it is changed for the measuring and put back before the
    // paper size is worked out, which needs the real zoom. It is set to 100 once more for
    // DrawTextLine, which builds the font again. A return added between these steps must restore
    // it first.
    m_zoom = 100;
    QFont font;
    const bool made = CreateScaledFont(font, info, painter);
    const QFontMetrics fm(font);
    const int cx = fm.horizontalAdvance(text), cy = fm.height();
    int width = 0, height = 0;
    m_doc->GetLayoutCache()->GetPaperSize(m_doc->GetPageIndex()->GetPageLayout(page), width, height);
    m_zoom = zoom;
    if (!made) return;
    const QSize paper = MmToDeviceSize(painter, width, height);
    // With no valid cell the paper's own size is used. The formulas then reduce to centring the
    // text across the paper and placing it one pixel below the paper's height.
    const int cellW = m_cell.isValid() ? m_cell.width() : paper.width();
    const int cellH = m_cell.isValid() ? m_cell.height() : paper.height();
    const int left = cellW / 2 - (cellW - paper.width()) / 2 - cx / 2;
    const int top = cellH - (cellH - paper.height()) / 2 + 1;
    m_zoom = 100;
    DrawTextLine(info, QRect(left, top, cx, cy), painter, text, false);
    m_zoom = zoom;
}

// Converts the entries' regions from view to page coordinates: a page at (300, 40) and an item at
// (320, 90) give (20, 50). Entries on other pages or without a visible region are left out, and a
// page without a region gives an empty list.
QList<QRect> CVidavuView::markRectsOnPage(const QList<AlbumSelEntry>& entries, int page) const
{
    QList<QRect> rects;
    const CPageRegion* pageRegion = FindPageRegion(page);
    if (!pageRegion) return rects;
    for (const AlbumSelEntry& e : entries)
        if (const CPageHitRegion* r = FindVisibleRegion(e); r && r->GetPage() == page)
            rects.append(r->rect().translated(-pageRegion->rect().topLeft()));
    return rects;
}

// The marks are relative to the page, so the painter's origin must be at the page's top left
// corner. Blue stands for cut, red for the other case.
void CVidavuView::DrawClipboardMarks(QPainter& painter, int page)
{
    const QPen pen(m_cutMarks ? QColor(0, 0, 255) : QColor(255, 0, 0), 2);
    for (const QRect& m : markRectsOnPage(m_marks, page))
        outline(painter, pen, m.left() - 1, m.top() - 1, m.left() + m.width() + 2, m.top() + m.height() + 2);
}

// Uses the same outline geometry as DrawClipboardMarks, so on an item with both marks the one
// drawn later covers the other.
void CVidavuView::DrawSelectionMarks(QPainter& painter, int page)
{
    const QPen pen(QColor(255, 255, 0), 2);
    for (const QRect& m : markRectsOnPage(m_selection, page))
        outline(painter, pen, m.left() - 1, m.top() - 1, m.left() + m.width() + 2, m.top() + m.height() + 2);
}

// Makes the checks that the drawing methods below rely on: they use the document, layout cache and
// page store without testing them again. Pages count from 1. An invalid page or a layout number of
// 0 or less draws nothing, not even the page label.
void CVidavuView::DrawPageContents(QPainter& painter, int page)
{
    if (!m_doc || !painter.device()) return;
    CAlbumPageIndex* index = m_doc->GetPageIndex();
    if (page < 1 || page > index->GetPageCount() || !m_doc->GetLayoutCache() || !m_doc->GetPageStore()) return;
    const qint32 layout = index->GetPageLayout(page);
    if (layout <= 0) return;
    painter.save();
    drawPageParts(painter, layout, page);
    if (!IsPrinterDevice(painter.device())) DrawPageLabel(page, painter);
    painter.restore();
}

// The order decides what lies on top: the header line over the header area, then the frames, the
// extra texts and last the footer line. Must be called with a page and layout that
// DrawPageContents has checked.
void CVidavuView::drawPageParts(QPainter& painter, qint32 layout, int page)
{
    painter.setBackgroundMode(Qt::TransparentMode);
    DrawHeaderArea(layout, page, painter);
    DrawHeaderLine(layout, page, painter);
    DrawFrameItems(layout, page, painter);
    DrawExtraTexts(layout, painter);
    DrawFooterLine(layout, page, painter);
}
