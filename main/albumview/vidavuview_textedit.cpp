// A frame's text edited in place: an editor laid over the text item, as wide as the text area is
// on paper so that it wraps as the page prints it; leaving it stores the text through the
// document, Escape drops the edit. And two texts of the album exchanged by a drag.
#include "vidavuview.h"

#include "filepath.h"
#include "fileutils.h"
#include "fontsubstitution.h"
#include "messagebox.h"
#include "appcontext.h"
#include "registry.h"
#include "rtftext.h"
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
    }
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

    auto* editor = new QTextEdit(viewport());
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
    const QString path = m_doc->GetPageStore()->GetTextFilePath(entry.item, entry.slot).text();
    QTextCharFormat newTextFormat;
    bool newText = false;
    if (!QFileInfo(path).isFile() || !CRtfText::LoadFile(path, editor->document())) {
        // A new text starts in the program's text font.
        const QString face = GetProfileSetting(AppProfileName(), QStringLiteral("Vidavu"), QStringLiteral("FONT_名称"),
                                               QStringLiteral("ＭＳ ゴシック"));
        const int size = std::clamp(GetProfileSetting(AppProfileName(), QStringLiteral("Vidavu"), QStringLiteral("FONT_サイズ"),
                                                      QStringLiteral("12")).toInt(), 1, 73);
        editor->clear();
        const QString stored = face.isEmpty() ? QStringLiteral("ＭＳ ゴシック") : face;
        QFont font = MakeSubstitutedFont(stored, size);
        // The stored name first: the file names the profile's font, the installed stand-in draws.
        font.setFamilies({stored, font.family()});
        const auto profile = [](const char* key, const char* def) {
            return GetProfileSetting(AppProfileName(), QStringLiteral("Vidavu"), QString::fromUtf8(key), QString::fromUtf8(def));
        };
        editor->document()->setDefaultFont(font);
        // Anything but a text beginning with "F" ("FALSE") sets the effect; the colour is a
        // Windows colour value, red in the low byte. The typed characters carry them.
        newTextFormat.setFontWeight(profile("FONT_太字", "FALSE").startsWith(QLatin1Char('F')) ? QFont::Normal : QFont::Bold);
        newTextFormat.setFontItalic(!profile("FONT_斜体", "FALSE").startsWith(QLatin1Char('F')));
        const quint32 colour = profile("FONT_色", "0").toUInt();
        newTextFormat.setForeground(QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)));
        newText = true;
    }
    scaleFontSizes(*editor->document(), m_textEditScale);
    editor->document()->setModified(false);
    const int frame = 2 * editor->frameWidth();
    editor->setGeometry(QRect(area.topLeft() - scrollPosition() - QPoint(frame / 2, frame / 2), QSize(area.width() + frame, area.height() + frame)));
    editor->installEventFilter(this);
    m_textEditor = editor;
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
