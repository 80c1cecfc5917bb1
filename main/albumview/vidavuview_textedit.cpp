// A frame's text edited in place: an editor laid over the text item, as wide as the text area is
// on paper so that it wraps as the page prints it; leaving it stores the text through the
// document, Escape drops the edit. And two texts of the album exchanged by a drag.
#include "vidavuview.h"

#include "filepath.h"
#include "fileutils.h"
#include "messagebox.h"
#include "appcontext.h"
#include "textedit.h"
#include "textitemeditdlg.h"
#include "vidavudoc.h"
#include "waitcursor.h"

#include <QFileInfo>
#include <algorithm>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <memory>

namespace {
// Every character's size (and the default font's) times factor: the editor shows the text at the
// view's zoom, and the stored text gets its own sizes back.
void scaleFontSizes(QTextDocument& document, double factor)
{
    QFont base = document.defaultFont();
    if (base.pointSizeF() > 0) base.setPointSizeF(base.pointSizeF() * factor);
    document.setDefaultFont(base);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            QTextCharFormat format = fragment.charFormat();
            const double size = format.fontPointSize() > 0 ? format.fontPointSize() : document.defaultFont().pointSizeF() / factor;
            if (size <= 0) continue;
            QTextCursor cursor(&document);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            format.setFontPointSize(size * factor);
            cursor.setCharFormat(format);
        }
        // A row's own format is what is typed into it once it is empty.
        QTextCharFormat format = block.charFormat();
        if (format.fontPointSize() <= 0) continue;
        format.setFontPointSize(format.fontPointSize() * factor);
        QTextCursor(block).setBlockCharFormat(format);
    }
}

// A row that is empty, or is emptied while it is edited, has no characters to take a format from:
// what is typed there would come in the document's default font. Every row without a size of
// its own takes the format of the box's rows instead (its own first character, else the last
// character before it, else the first after it, else the text's default).
void giveRowsTheRowFormat(QTextDocument& document, const QTextCharFormat& fallback)
{
    QTextCharFormat previous;
    bool seen = false;
    QList<QTextBlock> waiting;
    const auto give = [](const QTextBlock& block, const QTextCharFormat& format) { QTextCursor(block).setBlockCharFormat(format); };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const bool sized = block.charFormat().fontPointSize() > 0;
        if (block.length() > 1) {
            QTextCursor first(block);
            first.movePosition(QTextCursor::NextCharacter);
            const QTextCharFormat own = first.charFormat();
            for (const QTextBlock& w : std::as_const(waiting)) give(w, own);
            waiting.clear();
            if (!sized) give(block, own);
            QTextCursor last(block);
            last.movePosition(QTextCursor::EndOfBlock);
            previous = last.charFormat();
            seen = true;
        } else if (sized) {
            continue;
        } else if (seen) {
            give(block, previous);
        } else {
            waiting.append(block);
        }
    }
    for (const QTextBlock& w : std::as_const(waiting)) give(w, fallback);
}
}  // namespace

bool CVidavuView::BeginTextEdit()
{
    if (m_textEditor) return true;
    if (!m_doc || readOnly() || objectOpen() || GetSelectionType() != AlbumSelEntry::Text) return false;
    const AlbumSelEntry entry = m_selection.first();
    const CPageHitRegion* region = FindVisibleRegion(entry);
    CLayoutCache* cache = m_doc->GetLayoutCache();
    double l = 0, t = 0, r = 0, b = 0;
    if (!region || !cache || !cache->GetTextSlotRect(entry.layout, entry.slot, l, t, r, b, false)) return false;
    if (GetUsableFreeSpace(CFilePath(m_doc->GetAlbumFolder()), 1048576, true) <= 0) return false;

    auto* editor = new CTextEdit(viewport());
    editor->setObjectName(QStringLiteral("InPlaceTextEditor"));
    editor->setAcceptRichText(false);
    editor->setFrameShape(QFrame::Box);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The text at the view's zoom, wrapped at the area's width on screen: the lines break where
    // the page breaks them.
    const QRect area = region->rect();
    m_textEditScale = std::max(1, m_zoom) / 100.0;
    editor->setLineWrapMode(QTextEdit::FixedPixelWidth);
    editor->setLineWrapColumnOrWidth(std::max(1, area.width()));
    editor->document()->setDocumentMargin(0);
    // The text engine holds the text: a line then is what the page drawing and the photo
    // information copy take for one.
    auto engine = std::make_unique<CTextItemEditDlg>();
    engine->SetFilePath(m_doc->GetPageStore()->GetTextFilePath(entry.item, entry.slot).text());
    // A new text starts in the program's text font: typed characters carry its effects.
    const bool newText = engine->LoadText() != 1;
    if (newText) engine->ClearText();
    // Its effects and colour, not its size: the editor's sizes follow the zoom.
    QTextCharFormat newTextFormat;
    if (newText) {
        const QTextCharFormat font = engine->GetDefaultCharFormat();
        newTextFormat.setFontWeight(font.fontWeight());
        newTextFormat.setFontItalic(font.fontItalic());
        newTextFormat.setForeground(font.foreground());
    }
    editor->setDocument(engine->document());
    editor->document()->setDocumentMargin(0);
    if (!newText) giveRowsTheRowFormat(*editor->document(), engine->GetDefaultCharFormat());
    scaleFontSizes(*editor->document(), m_textEditScale);
    editor->document()->setModified(false);
    const int frame = 2 * editor->frameWidth();
    editor->setGeometry(QRect(area.topLeft() - scrollPosition() - QPoint(frame / 2, frame / 2), QSize(area.width() + frame, area.height() + frame)));
    editor->installEventFilter(this);
    m_textEditor = editor;
    m_textEditEngine = std::move(engine);
    m_textEditEntry = entry;
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
    editor->moveCursor(QTextCursor::End);
    if (newText) editor->setCurrentCharFormat(newTextFormat);
    return true;
}

bool CVidavuView::EndTextEdit(bool store)
{
    if (!m_textEditor) return false;
    // Taken first: hiding the editor moves the focus, which would end the edit again.
    QTextEdit* editor = std::exchange(m_textEditor, nullptr);
    editor->removeEventFilter(this);
    bool stored = false;
    if (store && editor->document()->isModified() && m_doc) {
        CWaitCursor wait;
        std::unique_ptr<QTextDocument> text(editor->document()->clone());
        scaleFontSizes(*text, 1.0 / m_textEditScale);
        stored = m_doc->StoreFrameText(m_textEditEntry.item, m_textEditEntry.slot, *text) == 1;
        if (stored) ClearOwnClipboard();
        else MessageBoxEx(QStringLiteral("説明文のファイルを保存できませんでした。"), MB_OK | MB_ICONERROR, {}, this);
    }
    editor->hide();
    // The editor goes later, the engine's text now: the editor is left one of its own.
    if (m_textEditEngine) editor->setDocument(new QTextDocument(editor));
    m_textEditEngine.reset();
    editor->deleteLater();
    InvalidateEntryRegion(m_textEditEntry, true);
    setFocus(Qt::OtherFocusReason);
    return stored;
}

bool CVidavuView::eventFilter(QObject* watched, QEvent* e)
{
    if (m_textEditor && watched == m_textEditor) {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
            EndTextEdit(false);
            return true;
        }
        if (e->type() == QEvent::FocusOut) EndTextEdit(true);
    }
    return QAbstractScrollArea::eventFilter(watched, e);
}

bool CVidavuView::SwapTexts(const CPageHitRegion& target)
{
    if (!m_doc || GetSelectionType() != AlbumSelEntry::Text) return false;
    const AlbumSelEntry source = m_selection.first();
    if (source.item == target.GetItem() && source.slot == target.GetSlot()) return false;
    CWaitCursor wait;
    if (m_doc->SwapFrameTexts(source.item, source.slot, target.GetItem(), target.GetSlot()) != 1) return false;
    InvalidateEntryRegion(source, true);
    InvalidateRegion(target.GetType(), target.GetItem(), target.GetSlot(), target.GetPage(), true);
    return true;
}
