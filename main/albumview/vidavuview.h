#pragma once
// The album view (pages of the open album). This is the least the shell needs until the album
// view is built: the steps the main frame and the instance protocol call. It shows the empty
// desk on which the pages will lie.
#include <QWidget>

// ---- Joining (page drawing): the drawing's includes ----
#include "tfontinfo.h"

#include <QList>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <functional>
#include <memory>

class CPageOleMap;
class CVidavuDoc;
class QFont;
class QPaintDevice;
class QPainter;
class QPen;
struct CTableBorderInfo;
// ---- end of joining ----

class CVidavuView : public QWidget {
    Q_OBJECT
public:
    explicit CVidavuView(QWidget* parent = nullptr);

    // Finishes a picture edit that is still open in an outside program (before closing).
    void PrepareClose() {}
    // Removes album items cut here once another copy pasted them; nothing while none are marked.
    void CompletePendingCut() { ++m_completePendingCutCalls; }
    int completePendingCutCalls() const { return m_completePendingCutCalls; }
    void IdleRefresh() {}
    void UpdateFrameControls() {}
    bool IsItemOpen() const { return false; }
    void EndZoomTracking(int) {}
    // Shows and selects the photo's frame when it lies on a page. The pages are not laid out
    // here yet: the request is kept (the photo asked for last) and nothing moves.
    void JumpToPhoto(qint32 photoId) { m_jumpPhoto = photoId; }
    qint32 lastJumpPhoto() const { return m_jumpPhoto; }

    // ---- Joining (page drawing, vidavuview_draw.cpp): the drawing and the least of the view's
    // geometry it reads. The view's own geometry, zoom, grid, regions and selection replace the
    // stand-ins of this block at the join (MmToDeviceRect, MmToDeviceSize, the zoom, the grid,
    // the page number offset, the options and the mark lookup). UI thread; every Draw member
    // draws in page coordinates (the painter's origin at the page's top-left corner).
public:
    // Draws page (from 1) of the document: header area, header line, frame items, extra texts,
    // footer line, and on a screen the page label. Nothing without a document or for a page
    // out of range. The picture cache of the page is used when the view holds one; otherwise
    // one is built for this drawing (a printed page).
    void DrawPageContents(QPainter& painter, int page);

    void SetDocument(CVidavuDoc* document) { m_drawDoc = document; }
    CVidavuDoc* GetDrawDocument() const { return m_drawDoc; }
    void SetZoom(int zoom) { m_zoom = zoom; }
    int GetZoom() const { return m_zoom; }
    void SetPageGridForDrawing(int columns, int rows, QSize cell) { m_columns = columns, m_rows = rows, m_cellSize = cell; }
    void SetPageNumbering(int offset, int total) { m_pageNumberOffset = offset, m_totalPages = total; }
    void SetPictureOptions(int centre, int trim) { m_centrePhotos = centre, m_trimPhotos = trim; }
    int GetPictureTrim() const { return m_trimPhotos; }
    // Where the work information's values "1040" (company) and "1009" (work name) come from:
    // 0 with the text when read. Without one the launcher's values are used.
    void SetWorkItemLookup(std::function<int(const QString& itemId, QString& value)> lookup) { m_workItemLookup = std::move(lookup); }
    // The clipboard and selection marks as rectangles in page coordinates of a page.
    struct DrawMark {
        int page = 0;
        QRect rect;
    };
    void SetDrawMarks(const QList<DrawMark>& clipboard, bool cut, const QList<DrawMark>& selection)
    {
        m_clipboardMarks = clipboard, m_markCut = cut, m_selectionMarks = selection;
    }

    // Millimetres to device pixels of the painter's device (the zoom applied on screens only).
    QSize MmToDeviceSize(const QPainter& painter, double width, double height) const;
    QRect MmToDeviceRect(const QPainter& painter, double left, double top, double right, double bottom) const;
    bool IsMirrorDrawing(const QPainter&) const { return false; }
    static bool IsPrinterDevice(const QPaintDevice* device);

    // The picture caches of the shown pages (built in a worker pool, see pageolemap.h).
    void UpdatePictureCaches(QPainter& painter, int firstPage, int lastPage, bool rebuild);
    void ClearPictureCaches();
    const CPageOleMap* FindPictureCache(int page) const;

    void DrawHeaderArea(qint32 layout, int page, QPainter& painter);
    void DrawHeaderLine(qint32 layout, int page, QPainter& painter);
    void DrawFrameItems(qint32 layout, int page, QPainter& painter);
    void DrawExtraTexts(qint32 layout, QPainter& painter);
    void DrawFooterLine(qint32 layout, int page, QPainter& painter);
    void DrawPageLabel(int page, QPainter& painter);
    void DrawPageFieldText(int page, const TFontInfo& font, const QRect& rect, QPainter& painter, const QString& keyword,
                           int alignment);
    void DrawTextLine(const TFontInfo& font, const QRect& rect, QPainter& painter, const QString& text, bool multiLine);
    bool CreateScaledFont(QFont& font, const TFontInfo& info, const QPainter& painter) const;
    bool AlignTextRect(const QRect& rect, QRect& out, const TFontInfo& font, QPainter& painter, const QString& text,
                       int alignment);
    // One row of a header or frame table; origin moves frame tables (0, 0 for header tables).
    void DrawTableRow(QPainter& painter, const QRectF& tableMm, double rowTop, double rowHeight, const QString& title,
                      bool hasTitle, const QString& value, const CTableBorderInfo& border, const TFontInfo& font,
                      QPoint origin, bool lastRow);
    void DrawTableLines(QPainter& painter, const QRect& titleRect, const QRect& valueRect, const QRect& tableRect,
                        const CTableBorderInfo& border, bool hasTitle, bool lastRow);
    void DrawClipboardMarks(QPainter& painter, int page);
    void DrawSelectionMarks(QPainter& painter, int page);
    // The text the page field keyword gives on a page; empty for none (also when page numbers
    // are switched off).
    QString PageFieldText(int page, const QString& keyword) const;

private:
    void drawSlotPicture(QPainter& painter, const CPageOleMap* cache, int entry, const QRect& rect);
    CVidavuDoc* m_drawDoc = nullptr;  // not owned
    int m_zoom = 100;
    int m_columns = 1;
    int m_rows = 1;
    QSize m_cellSize;
    int m_pageNumberOffset = 0;
    int m_totalPages = -1;
    int m_centrePhotos = 0;
    int m_trimPhotos = 0;
    std::function<int(const QString&, QString&)> m_workItemLookup;
    QList<DrawMark> m_clipboardMarks;
    bool m_markCut = false;
    QList<DrawMark> m_selectionMarks;
    QList<std::shared_ptr<CPageOleMap>> m_pictureCaches;
    // ---- end of joining ----

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_completePendingCutCalls = 0;
    qint32 m_jumpPhoto = 0;
};
