#pragma once
// CTextItemEditDlg: the one engine of the text items of album frames (the rows of text beside or
// under a photo). A text item is a rich-text file of the album folder (read and written through
// CRtfText). The engine loads and saves it, reads and replaces its lines, gives inserted text
// its formats, and lays the text out and draws it into a text area of a page, one screen line
// per row of the area. The page drawing, the in-place editor and the copy of photo information
// into text rows all go through it, so a line means the same to each of them.
//
// A line ("logical line") is a paragraph: it ends at a line break; text that only wraps stays one
// line. Line indexes count from 0.
//
// Drawing, for one item (the page drawing's order): SetTextArea (only when the area changed:
// AreaChanged tells), SetRows, SetRuleFlags, SetFilePath, LoadText, BeginRender, LayoutLines
// (when loaded), DrawRules, DrawLines (when loaded), EndRender. Draw does all of it. At most
// kMaxRows rows and kMaxRuns characters a row are laid out; the rest of a text is not shown. An
// area of 0 rows (or fewer) is drawn as one row, so its first line shows and nothing divides by
// zero. Characters beyond a row's right edge are cut off there.
//
// A text that starts empty (LoadText without a file, ClearText) and is then only given lines by
// SetLineTextFormatted (the copy of photo information into new boxes) is kept as its lines:
// GetTextLines and SaveText read them without the document, and the document is made from the
// same steps when anything else asks for it, so it is the same document either way.
//
// Contents (file path, text, geometry, laid-out rows) are whatever the last caller left: each
// caller sets what it needs first. UI thread only (QTextDocument and font metrics); not
// reentrant.
#include "rtftext.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>
#include <memory>
#include <optional>

class CPhotoSaveAsideStore;
class QPainter;
class QTextDocument;

class CTextItemEditDlg {
public:
    static constexpr int kMaxRows = 60;
    static constexpr int kMaxRuns = 200;

    // The character-format fields a merge sets (SetCharFormat); effects use the same bits.
    enum FormatMask : unsigned {
        kMaskColour = 0x01,
        kMaskSize = 0x02,
        kMaskFace = 0x04,
        kMaskBold = 0x08,
        kMaskItalic = 0x10,
        kMaskUnderline = 0x20,
    };
    struct FormatChange {
        unsigned mask = 0;
        QColor colour;
        double points = 0;
        QString face;
        unsigned effects = 0;  // kMaskBold, kMaskItalic, kMaskUnderline
    };

    // The default font of new texts: the profile section "Vidavu" ("FONT_名称", "FONT_サイズ",
    // "FONT_色" as a Windows colour value, "FONT_太字", "FONT_斜体": set unless the text begins
    // with "F").
    struct DefaultFont {
        QString face;
        int points = 12;
        QColor colour;
        bool bold = false;
        bool italic = false;
    };
    static DefaultFont ReadDefaultFont();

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

    CTextItemEditDlg();
    ~CTextItemEditDlg();
    CTextItemEditDlg(const CTextItemEditDlg&) = delete;
    CTextItemEditDlg& operator=(const CTextItemEditDlg&) = delete;

    // ---- Files ----
    void SetFilePath(const QString& path) { m_path = path; }
    QString FilePath() const { return m_path; }
    // 1 when the file was read as rich text; 0 otherwise (no message; the text is then empty).
    // With a store: a file its open run found missing and has not written since is not opened.
    int LoadText(const CPhotoSaveAsideStore* store = nullptr);
    // Hands the file's saved state to the store (when there is one), then writes the text.
    // 1 when written; 0 when the store could not keep the old file or the write failed (the old
    // file stays). Inside a run of the store's writes the file is not synced (the run syncs).
    int SaveText(CPhotoSaveAsideStore* store);
    // Empties the text and gives it the default font (ClearText), then saves it: the result of
    // SaveText. Creates a text item's file.
    int ResetText(CPhotoSaveAsideStore* store);
    // ResetText without the save: an empty text in the default font, left-aligned.
    void ClearText();
    // Makes the profile's default font the text's default character format; the text stays.
    void ApplyDefaultFont();
    // While held, the profile's default font is read at its first use and kept: a run of texts
    // written together reads the profile once. Holding or releasing drops what was kept.
    void HoldDefaultFont(bool hold);
    // The text's default character format (the font, and the colour and effects last set by
    // ApplyDefaultFont).
    QTextCharFormat GetDefaultCharFormat() const;
    // The text as a copy of another document (its default font too).
    void SetText(const QTextDocument& text);
    QTextDocument* document() const;

    // ---- Lines ----
    // The lines' texts without their line breaks (a line break inside a paragraph reads as a
    // blank); an empty text has none.
    QStringList GetTextLines() const;
    // read: text = line index. Otherwise line index becomes text (a text with line feeds becomes
    // several lines). 1; 0 when there is no such line: text is then added at the end (a reader's
    // empty text changes nothing).
    int GetOrReplaceLine(bool read, int index, QString& text);
    // Line index becomes text; when the text has fewer than index + 2 lines, line breaks are
    // added at its end first, so that it has index + 2 lines and ends with a line break.
    void SetLineText(int index, const QString& text);
    // Line index replaced by (append: followed by) text in the default character format merged
    // with change; exactly the inserted characters take it. 1; 0 when there is no such line:
    // the text is then added at the end, unformatted.
    int ReplaceLineFormatted(const QString& text, int index, const FormatChange& change, bool append);
    // As ReplaceLineFormatted after adding line breaks up to index + 1 lines.
    void SetLineTextFormatted(int index, const QString& text, const FormatChange& change);
    // The character position where line index starts; 0 when there is none.
    int GetLineStart(int index) const;
    // The length of the text with its line breaks counted as "\r\n".
    int GetTextLength() const;
    // Merges a change into a character format: the colour, size and face fields of the mask are
    // set; each of bold, italic and underline is set to its effect bit when the mask names it and
    // cleared otherwise.
    static void SetCharFormat(QTextCharFormat& format, const FormatChange& change);

    // ---- Drawing ----
    // True when the area (mm) differs from the last one set.
    bool AreaChanged(const QRectF& areaMm) const { return areaMm != m_areaMm; }
    // The area in mm; its size in pixels at the screen's resolution, the width the text wraps at.
    void SetTextArea(const QRectF& areaMm);
    QSize AreaPixels() const { return m_areaPx; }
    void SetRows(int rows) { m_rows = rows; }
    void SetRuleFlags(const RuleFlags& flags) { m_flags = flags; }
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
    // The rows the whole text takes in the area (SetTextArea first), a row per wrapped line, as
    // the drawing lays it out; *cut: a line holds more than fits the area's width (the drawing
    // leaves the rest of it off).
    int RowsTaken(bool* cut);
    int RowHeight() const { return m_rowHeight; }
    // The resolution the layout measures at (the screen's, 96 without one).
    static int ScreenDpiX();
    static int ScreenDpiY();

private:
    void applyTransform();
    void wrapAtArea();
    void addLineBreaks(int count);
    void replaceLine(int index, const QString& text, const FormatChange& change);
    // The default font of the text: the kept lines' when there are any.
    QFont defaultFont() const;
    // The document made from the kept lines (nothing when there are none).
    void settle() const;

    std::unique_ptr<QTextDocument> m_document;
    QString m_path;
    QTextCharFormat m_defaultFormat;  // colour and effects beyond the document's default font
    struct HeldFont {
        QFont font;
        QTextCharFormat format;
    };
    bool m_holdFont = false;
    std::optional<HeldFont> m_heldFont;
    // The profile's default font (the one held while held).
    HeldFont takeDefaultFont();
    // ClearText's work on the document.
    void clearDocument(const HeldFont& font);
    // SetLineTextFormatted on kept lines; false when the text must go through the document.
    bool keepLine(int index, const QString& text, const FormatChange& change);
    struct CharFormatCache {
        QFont font;
        QTextCharFormat extra;
        QTextCharFormat format;
    };
    mutable std::optional<CharFormatCache> m_charFormat;
    // The default format merged with each change met since it was made.
    mutable QList<std::pair<FormatChange, QTextCharFormat>> m_changeFormats;
    // The kept lines of a text started empty, and the steps that made them from the empty text.
    struct Pending {
        bool emptied = false;             // LoadText left an empty text
        QFont font;                       // the default font before it
        std::optional<HeldFont> cleared;  // ClearText's font and effects, when it came after
        QList<CRtfText::Line> lines;      // the paragraphs
        QList<QTextCharFormat> formats;
        QList<std::pair<FormatChange, int>> changes;  // the format each change gave
        struct Step {
            int index;
            QString text;
            FormatChange change;
        };
        QList<Step> steps;
    };
    mutable std::optional<Pending> m_pending;
    QRectF m_areaMm{-1, -1, -1, -1};
    QSize m_areaPx;
    int m_rows = 1;
    int m_drawRows = 1;
    int m_rowHeight = 0;
    RuleFlags m_flags;
    QList<Row> m_laidOut;
    bool m_lineCut = false;  // the last layout left characters of a line off
    QPainter* m_painter = nullptr;
    QRect m_target;
};
