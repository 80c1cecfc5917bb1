#pragma once
// CTextItemRenderer: the rich-text items of album frames (the rows of text beside or under a
// photo) laid out and drawn into their text areas. A text item is an RTF file (read through
// CRtfText); it is laid out as it wraps on the screen at the area's width, one screen line per
// row of the area, and drawn scaled into the area's rectangle on any device, so print and screen
// break lines alike.
//
// Call sequence for one item (the page drawing's): SetTextArea (only when the area changed:
// AreaChanged tells), SetRows, SetRuleFlags, SetFilePath, LoadText, BeginRender, LayoutLines
// (when loaded), DrawRules, DrawLines (when loaded), EndRender. Draw does all of it.
//
// Limits: at most kMaxRows rows and kMaxRuns characters a row are laid out; the rest of a text
// is not shown. An area of 0 rows (or fewer) is drawn as one row, so its first line shows and
// nothing divides by zero. Characters beyond a row's right edge are cut off there.
//
// UI thread only (QTextDocument and font metrics); one instance is shared by all drawing and is
// not reentrant.
#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;
class QTextDocument;

class CTextItemRenderer {
public:
    static constexpr int kMaxRows = 60;
    static constexpr int kMaxRuns = 200;

    struct Run {
        QString text;
        QFont font;  // pixel size in area pixels
        QColor colour;
        double width = 0;
        bool centred = false;
    };
    struct Row {
        double x = 0;
        int bottom = 0;
        QList<Run> runs;
    };
    struct RuleFlags {
        bool topLine = false;   // a line above the first row
        bool rowLines = false;  // a line under every row
        bool box = false;       // a box around all rows
    };

    CTextItemRenderer();
    ~CTextItemRenderer();
    CTextItemRenderer(const CTextItemRenderer&) = delete;
    CTextItemRenderer& operator=(const CTextItemRenderer&) = delete;

    // True when the area (mm) differs from the last one set.
    bool AreaChanged(const QRectF& areaMm) const { return areaMm != m_areaMm; }
    // The area in mm; its size in pixels at the screen's resolution.
    void SetTextArea(const QRectF& areaMm);
    QSize AreaPixels() const { return m_areaPx; }
    void SetRows(int rows) { m_rows = rows; }
    void SetRuleFlags(const RuleFlags& flags) { m_flags = flags; }
    void SetFilePath(const QString& path) { m_path = path; }
    // 1 when the file was read as RTF; 0 otherwise (no message; the text is then empty).
    int LoadText();
    // Starts drawing into target (device units of the painter). The number of rows drawn:
    // the area's rows bounded to 1..kMaxRows.
    int BeginRender(QPainter& painter, const QRect& target);
    void LayoutLines();
    void DrawRules();
    void DrawLines();
    void EndRender();

    // The whole sequence; the area's pixel layout is redone only when areaMm changed.
    void Draw(QPainter& painter, const QRect& target, const QRectF& areaMm, int rows, const RuleFlags& flags,
              const QString& file);

    const QList<Row>& LaidOutRows() const { return m_laidOut; }
    int RowHeight() const { return m_rowHeight; }
    // The resolution the layout measures at (the screen's, 96 without one).
    static int ScreenDpiX();
    static int ScreenDpiY();

private:
    void applyTransform();

    QRectF m_areaMm{-1, -1, -1, -1};
    QSize m_areaPx;
    int m_rows = 1;
    int m_drawRows = 1;
    int m_rowHeight = 0;
    RuleFlags m_flags;
    QString m_path;
    bool m_loaded = false;
    QTextDocument* m_document;
    QList<Row> m_laidOut;
    QPainter* m_painter = nullptr;
    QRect m_target;
};
