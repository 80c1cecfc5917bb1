/*
 * Pastes the as-built control's data into the current photo as a drawing, a table of text rows and
 * a summary. Run reads the rows and makes its checks while nothing is changed yet, then stores the
 * drawing, the text and the summary inside one undo group. The rows are measured with the fonts
 * they are later written in, and the columns that measuring settles on travel in PasteRows to the
 * writing. The text goes to the photo's rich-text file and, when a frame can take it, to the
 * frame's lines too. CScreenPasteSite answers the paste's questions from the detail screen.
 */
#include "asbuiltpaste.h"

#include "albumpagestore.h"
#include "asbuiltrows.h"
#include "fileutils.h"
#include "layoutcache.h"
#include "textitemeditdlg.h"
#include "makercontrols.h"
#include "messagebox.h"
#include "photodetaildlg.h"
#include "phototextpane.h"
#include "phototextrows.h"
#include "postedmessage.h"
#include "rtftext.h"
#include "vidavudoc.h"
#include "workalbumside.h"
#include "workphotostore.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QTextCursor>
#include <QTemporaryDir>
#include <QTextDocument>

#include <climits>

namespace {

const QString kTooFewRows = QStringLiteral("貼り付け行数が足りません！\n検測点の選択、貼り付け設定を確認してください。");
const QString kConfirm = QStringLiteral(
    "出来形の情報を画像欄、テキスト欄へ貼り付けます。\n既にデータが存在している場合は上書きされます。よろしいですか？\n"
    "文字列が表示しきれない場合は、貼り付け後にフォントサイズを小さくして下さい。");
const QString kNoDrawingPath = QStringLiteral("豆図ファイルパスの取得に失敗しました。");
const QString kSummaryTooLong = QStringLiteral("施工管理値の情報が多すぎる為、超過分の情報は自動的に切り捨てられます。");

QTextCharFormat rowFormat(int points, const QColor& colour, bool italic = false)
{
    // A fresh format: every other character attribute is reset.
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("ＭＳ ゴシック")});
    f.setFontPointSize(points);
    f.setForeground(colour);
    f.setFontItalic(italic);
    return f;
}

// A row appended to a text: its position's first character.
int appendRow(QTextDocument& doc, bool first, const QString& text, const QTextCharFormat& format)
{
    // A new document already holds one empty paragraph, so the first row goes into that one; a
    // block inserted for it too would leave a blank line on top. Positions count a paragraph break
    // as one character: after a first row "AB" the second row starts at 3.
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    if (!first) c.insertBlock(QTextBlockFormat(), format);
    const int start = c.position();
    c.insertText(text, format);
    return start;
}

// The editor the rows are written through: after each row the text file is saved and the
// frame's lines are rewritten, so a paste cut short leaves the rows written so far.
class RowWriter {
public:
    // Frame 0 stands for no frame: the line count is then 0 and only the file is written. The
    // count is read once, so the frame's layout must not change while the writer lives.
    RowWriter(CAsBuiltPasteSite* site, const QString& path, qint32 frame)
        : m_site(site), m_path(path), m_frame(frame), m_lines(frame ? site->FrameTextLines(frame) : 0)
    {
    }
    // The position of the row's first character.
    int append(const QString& text, const QTextCharFormat& format)
    {
        // The row counter is needed beside isEmpty(): an empty first row leaves the document
        // empty, and without the counter the second row would be merged into it.
        const int start = appendRow(m_doc, m_doc.isEmpty() && m_rows == 0, text, format);
        ++m_rows;
        return start;
    }
    void colour(int from, int length, const QColor& colour)
    {
        QTextCursor c(&m_doc);
        c.setPosition(from);
        c.setPosition(from + length, QTextCursor::KeepAnchor);
        QTextCharFormat f;
        f.setForeground(colour);
        // Merging changes the foreground alone, so the row keeps the font and size it was measured
        // with.
        c.mergeCharFormat(f);
    }
    void save()
    {
        // The album must keep its saved state before the file is overwritten, so this call stays
        // ahead of SaveFile.
        m_site->PreUpdateFile(m_path);
        CRtfText::SaveFile(m_path, m_doc);
        rewriteFrame();
    }
    void rewriteFrame()
    {
        if (!m_frame) return;
        const QStringList lines = FrameLinesOf(SplitTextParagraphs(m_doc), m_lines);
        // The frame gets plain lines, numbered from 1, while the colours and fonts go only into
        // the file.
        for (int j = 0; j < lines.size(); ++j) m_site->SetFrameTextLine(m_frame, j + 1, lines[j]);
    }

private:
    CAsBuiltPasteSite* m_site;
    QString m_path;
    qint32 m_frame;
    int m_lines;
    int m_rows = 0;
    QTextDocument m_doc;
};

}  // namespace

struct CAsBuiltPaste::PasteRows {
    QStringList header;  // the texts of the set header rows, in order
    bool title = false;
    // Set when the control's point count cannot be read. The header and title rows are still
    // written then, but no data rows and no summary.
    bool countFailed = false;
    QList<AsBuiltRows::PointValues> points;
    // Read whether or not the drawing name is set as a header row, because it is also the title of
    // the stored drawing.
    QString drawingName;
    // Starts as the usual columns; fitRows may put tighter ones here. The title row and the data
    // rows must share it to line up.
    AsBuiltRows::Columns columns;
};

// Takes a snapshot of the control, so that measuring and writing work on the same texts. The order
// of the header calls is the order of the rows in the text.
CAsBuiltPaste::PasteRows CAsBuiltPaste::readRows() const
{
    PasteRows rows;
    const int settings = AsBuiltRows::ReadPasteSettings();
    auto header = [&](int bit, auto read) {
        if (!(settings & bit)) return;
        QString text;
        read(&text);
        // The row is added even when the read leaves the text empty, so each set bit gives exactly
        // one row.
        rows.header << text;
    };
    header(AsBuiltRows::StationBit, [&](QString* t) { m_control->Invoke6003000E(t); });
    header(AsBuiltRows::WorkTypeClassBit, [&](QString* t) { m_control->Invoke6003000B(0, t); });
    header(AsBuiltRows::WorkTypeBit, [&](QString* t) { m_control->Invoke6003000B(1, t); });
    header(AsBuiltRows::DrawingNameBit, [&](QString* t) { m_control->Invoke6003000B(2, t); });
    rows.title = settings & AsBuiltRows::TitleRowBit;
    m_control->Invoke6003000B(2, &rows.drawingName);
    int count = 0;
    rows.countFailed = m_control->Invoke60030007(&count) != 0;
    // The control numbers its points from 1: a count of 3 reads points 1, 2 and 3. A failed count
    // skips the loop and leaves the list empty.
    for (int i = 1; !rows.countFailed && i <= count; ++i) {
        AsBuiltRows::PointValues p;
        m_control->Invoke60030008(i, &p.name);
        m_control->Invoke60030003(i, 0, &p.design);
        m_control->Invoke60030003(i, 1, &p.measured);
        m_control->Invoke60030003(i, 2, &p.difference);
        rows.points << p;
    }
    // These columns stand as they are when the photo has no usable frame, since fitRows is not
    // called then.
    rows.columns = AsBuiltRows::ColumnsFor(rows.points, false);
    return rows;
}

// Lays the rows out as a trial text and asks the site how many lines it takes. With 5 paragraphs,
// an answer of 5 without a cut keeps the usual columns; an answer of 7 means some row wrapped, so
// the tight columns are tried and their count is returned. The columns tried last stay in rows for
// writeText.
int CAsBuiltPaste::fitRows(qint32 frame, PasteRows* rows) const
{
    const int paragraphs = int(rows->header.size() + (rows->title ? 1 : 0) + rows->points.size());
    // The usual columns when every row stays one line; else one blank between the columns.
    for (const bool tight : {false, true}) {
        rows->columns = AsBuiltRows::ColumnsFor(rows->points, tight);
        QTextDocument text;
        bool first = true;
        auto add = [&](const QString& row, const QTextCharFormat& format) {
            appendRow(text, first, row, format);
            first = false;
        };
        // Fonts, sizes and italics here must match those in writeText, or the measured wrapping
        // would not be that of the written text. The red of the values is left out, as colour
        // takes no room.
        for (const QString& h : std::as_const(rows->header)) add(h, rowFormat(10, Qt::black));
        if (rows->title) add(AsBuiltRows::TitleRow(rows->columns), rowFormat(9, QColor(0, 0, 255), true));
        for (const AsBuiltRows::PointValues& p : std::as_const(rows->points))
            add(AsBuiltRows::FormatDataRow(p.name, p.design, p.measured, p.difference, rows->columns).text, rowFormat(9, Qt::black));
        bool cut = false;
        const int taken = m_site->FrameRowsTaken(frame, text, &cut);
        // An unknown text area cannot be measured, so one line per paragraph is assumed.
        if (taken < 0) return paragraphs;
        // INT_MAX exceeds any line count of a frame, so Run turns the paste down rather than
        // writing a row that is cut off.
        if (tight) return cut ? INT_MAX : taken;
        if (taken == paragraphs && !cut) return taken;
    }
    return paragraphs;
}

// Asks the control afresh and measures nothing, so wrapped lines are not seen here; Run relies on
// fitRows instead.
int CAsBuiltPaste::RowsNeeded() const
{
    int count = 0;
    const bool failed = m_control->Invoke60030007(&count) != 0;
    return AsBuiltRows::RowsNeeded(AsBuiltRows::ReadPasteSettings(), count, failed);
}

// Each way out before BeginUndoGroup leaves the photo untouched. From there on nothing returns
// early, so the group is always closed.
void CAsBuiltPaste::Run()
{
    if (!m_site || !m_control) return;
    if (m_site->FreeSpace() <= 0) return;
    const quint32 photo = m_site->PhotoId();
    // No photo on the screen: there is nothing to paste to.
    if (photo == 0) return;

    const int pictures = m_site->PictureCount(photo);
    qint32 frame = m_site->FindFrame(photo);
    // A frame with fewer picture slots than the photo has pictures is treated as none: 3 pictures
    // in a frame of 2 slots write the text file only, with no line check and no question. The
    // count is taken before the drawing is added.
    if (frame && pictures > m_site->FramePictureSlots(frame)) frame = 0;
    PasteRows rows = readRows();
    if (frame) {
        // The rows as the album draws them: a row wrapped or cut at the frame's edge would push
        // the last points off the page without a word.
        const int needed = rows.countFailed ? 0 : fitRows(frame, &rows);
        // Exactly as many lines as needed is enough. After a failed count the need is 0, so the
        // paste is not refused here.
        if (m_site->FrameTextLines(frame) < needed) {
            MessageBoxEx(kTooFewRows, MB_OK, {}, m_site->Window());
            return;
        }
        if (m_site->ShowsReferenceDrawings() && MessageBoxEx(kConfirm, MB_YESNO | MB_ICONQUESTION, {}, m_site->Window()) != IDYES)
            return;
    }

    QString drawing;
    // Asked before the undo group opens, so a failure here needs nothing taken back.
    if (m_control->Invoke60030005(&drawing) != 0) {
        MessageBoxEx(kNoDrawingPath, MB_OK, {}, m_site->Window());
        return;
    }

    m_site->BeginUndoGroup(photo, m_site->CurrentSlot(), QStringLiteral("出来高貼り付け開始"));
    m_site->StoreDrawing(photo, drawing, rows.drawingName);
    // Must come before writeText, which overwrites both the text and item 7. The picture count is
    // the one from before the drawing was stored.
    m_site->RecordForUndo(photo, pictures);
    writeText(photo, frame, rows);
    m_site->EndUndoGroup(photo, m_site->CurrentSlot(), QStringLiteral("出来高貼り付け終了"));
    m_site->PostReload();
}

void CAsBuiltPaste::writeText(quint32 photo, qint32 frame, const PasteRows& rows)
{
    const QString path = m_site->TextFilePath(photo);
    // The writer saves only after a row, so a missing file is created here even for a paste that
    // has no rows at all.
    if (!QFileInfo::exists(path)) {
        m_site->PreUpdateFile(path);
        CRtfText::SaveFile(path, QTextDocument());
    }
    // The paste replaces the whole text.
    RowWriter writer(m_site, path, frame);

    const QTextCharFormat header = rowFormat(10, Qt::black);
    for (const QString& text : rows.header) {
        writer.append(text, header);
        // Saved row by row, not once at the end, so file and frame keep step with each other.
        writer.save();
    }
    if (rows.title) {
        writer.append(AsBuiltRows::TitleRow(rows.columns), rowFormat(9, QColor(0, 0, 255), true));
        writer.save();
    }

    // Returns to Run, which still closes the undo group and posts the reload; the header rows
    // written so far stay.
    if (rows.countFailed) return;
    QStringList dataRows;
    for (const AsBuiltRows::PointValues& p : rows.points) {
        const AsBuiltRows::DataRow row = AsBuiltRows::FormatDataRow(p.name, p.design, p.measured, p.difference, rows.columns);
        const int start = writer.append(row.text, rowFormat(9, Qt::black));
        // The row's offsets count from its own first character, so the row's start is added: a row
        // starting at 120 with its measured value at 18 is coloured from 138. Both colourings
        // precede save(), or the file would lack them.
        writer.colour(start + row.measuredStart, row.measuredLength, Qt::red);
        if (row.differenceRed) writer.colour(start + row.differenceStart, row.differenceLength, Qt::red);
        writer.save();
        dataRows << row.text;
    }
    // With no rows at all no save() has run, and this is then the only pass over the frame's
    // lines.
    writer.rewriteFrame();

    const int limit = m_site->SummaryLimit();
    // A negative limit means item 7 is not defined, and no summary is built. A summary that had to
    // be shortened is still stored after the warning.
    if (limit >= 0) {
        bool cut = false;
        const QString summary = AsBuiltRows::BuildSummary(dataRows, limit, &cut);
        if (cut) MessageBoxEx(kSummaryTooLong, MB_OK | MB_ICONWARNING, {}, m_site->Window());
        m_site->SetSummary(photo, summary);
    }

    int unused = 0;
    m_control->Invoke60030002(&unused);
    m_control->Invoke6003000D(&unused);
    m_control->Invoke60030010();
}

// --- The detail screen's site ---

namespace {

// Holds only the screen's pointer and looks up document and stores at each call, since any of them
// may be null. Without a page store there is no frame, and the paste goes to the text file alone.
class CScreenPasteSite : public CAsBuiltPasteSite {
public:
    explicit CScreenPasteSite(CPhotoDetailDlg* screen) : m_screen(screen) {}

    CAlbumPageStore* pages() const { return m_screen->GetDocument() ? m_screen->GetDocument()->GetPageStore() : nullptr; }
    CWorkPhotoStore* store() const { return m_screen->GetWorkPhotoStore(); }

    qint64 FreeSpace() override { return GetUsableFreeSpace(CFilePath(m_screen->GetAlbumFolder()), 0, false); }
    quint32 PhotoId() override { return m_screen->GetCurrentPhotoId(); }
    int PictureCount(quint32 photo) override
    {
        const int drawings = store() ? store()->CountReferenceFigures(QString::number(photo)) : 0;
        // The photo itself always counts as one picture, and a negative figure count is taken as
        // 0.
        return 1 + qMax(0, drawings);
    }
    bool ShowsReferenceDrawings() override { return m_screen->IsReferenceDrawingMode(); }
    int CurrentSlot() override { return m_screen->GetCurrentDrawingSlot(); }
    qint32 FindFrame(quint32 photo) override
    {
        qint32 frame = 0;
        if (CAlbumPageStore* p = pages()) p->FindXmlLink(qint32(photo), frame);
        return frame;
    }
    int FramePictureSlots(qint32 frame) override { return pages() ? pages()->GetItemPictureCount(frame) : 0; }
    int FrameTextLines(qint32 frame) override { return pages() ? pages()->GetTextRowCount(frame, 1) : 0; }
    void SetFrameTextLine(qint32 frame, int line, const QString& text) override
    {
        if (CAlbumPageStore* p = pages()) p->SetTextRow(frame, 1, line, text);
    }
    QString TextFilePath(quint32 photo) override
    {
        // The same file the text pane shows as the photo's text 1.
        CWorkPhotoStore* s = store();
        const QString extension = s && s->GetAlbumSide() ? s->GetAlbumSide()->GetTextFileExtension() : QStringLiteral(".RTF");
        const QString name = pages() ? CAlbumPhotoTextAlbum(pages(), extension).RowFileName(photo, 1) : QStringLiteral("%1_1.rtf").arg(photo);
        return QDir(m_screen->GetAlbumFolder()).filePath(name);
    }
    void PreUpdateFile(const QString& path) override { m_screen->PreUpdateFile(path); }
    void BeginUndoGroup(quint32 photo, int slot, const QString& label) override { m_screen->BeginUndoGroup(photo, slot, label); }
    void EndUndoGroup(quint32 photo, int slot, const QString& label) override { m_screen->EndUndoGroup(photo, slot, label); }
    int FrameRowsTaken(qint32 frame, const QTextDocument& text, bool* cut) override
    {
        CAlbumPageStore* p = pages();
        CLayoutCache* cache = m_screen->GetDocument() ? m_screen->GetDocument()->GetLayoutCache() : nullptr;
        double l = 0, t = 0, r = 0, b = 0;
        // Each failure in this method returns -1, which makes fitRows count paragraphs instead.
        if (!p || !cache || !cache->GetTextSlotRect(p->GetItemLayout(frame), 1, l, t, r, b, false)) return -1;
        // Through the rich-text file, as the album reads the text it draws (its fonts as they
        // come back from the file).
        QTemporaryDir folder;
        // The folder is deleted with its object at the end of the method; being declared before
        // the engine, it outlives the engine that reads the file.
        const QString file = folder.filePath(QStringLiteral("rows.rtf"));
        if (!folder.isValid() || !CRtfText::SaveFile(file, text)) return -1;
        CTextItemEditDlg engine;
        engine.SetTextArea(QRectF(QPointF(l, t), QPointF(r, b)));
        engine.SetFilePath(file);
        if (engine.LoadText() != 1) return -1;
        return engine.RowsTaken(cut);
    }
    // While reference drawings are shown, the one on the screen is replaced. Otherwise the drawing
    // goes to the first figure without a file, or is added behind the last one.
    void StoreDrawing(quint32 photo, const QString& drawingPath, const QString& title) override
    {
        if (m_screen->IsReferenceDrawingMode()) {
            m_screen->ReplaceDrawing(photo, m_screen->GetCurrentDrawingSlot(), drawingPath, title);
            return;
        }
        CWorkPhotoStore* s = store();
        if (!s) return;
        const QString id = QString::number(photo);
        // Figure n is picture n + 1, as the photo is picture 1. With figures 1 and 2 filled and 54
        // returned for figure 3, the drawing is added as picture 4. The bound ends the loop before
        // the 16-bit number can overflow.
        for (qint16 n = 1; n < 0x7fff; ++n) {
            QString name;
            const int rc = s->GetReferenceFigureFile(n, id, &name);
            if (rc == 54) {
                m_screen->AddDrawing(photo, n + 1, drawingPath, title);
                return;
            }
            // Any other return code ends the search without storing a drawing; the paste's text is
            // still written.
            if (rc != 0) return;
            if (name.isEmpty()) {
                m_screen->ReplaceDrawing(photo, n + 1, drawingPath, title);
                return;
            }
        }
    }
    void RecordForUndo(quint32 photo, int) override
    {
        if (CPhotoTextPane* pane = m_screen->GetTextPane()) pane->RecordRowForUndo(1);
        m_screen->RecordItemValue(photo, 7);
    }
    int SummaryLimit() override
    {
        CWorkPhotoStore* s = store();
        const ItemDefinition* def = s ? s->FindItem(7, 1) : nullptr;
        // The limit comes from the item's character count and kind; -1 tells writeText to leave
        // the summary out.
        return def ? AsBuiltRows::SummaryLimit(def->EnableInputCharCount, def->EnableInputCharKind) : -1;
    }
    void SetSummary(quint32 photo, const QString& summary) override
    {
        if (CWorkPhotoStore* s = store()) s->ItemValues()->SetItemValueFromText(QStringLiteral("7"), summary, QString::number(photo), 1, 0);
    }
    void PostReload() override { PostMessageTo(m_screen, UM_DETAILRELOAD); }
    QWidget* Window() override { return m_screen; }

private:
    CPhotoDetailDlg* m_screen;
};

}  // namespace

std::unique_ptr<CAsBuiltPasteSite> CAsBuiltPaste::MakeScreenSite(CPhotoDetailDlg* screen)
{
    // The caller owns the site, but the screen stays unowned and must outlive it.
    return std::make_unique<CScreenPasteSite>(screen);
}
