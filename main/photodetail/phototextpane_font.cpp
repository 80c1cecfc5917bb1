// The text pane's font choice (書式 > フォント): the system's font dialog behind one call that
// tests answer.
#include "phototextpane.h"

#include "fontsubstitution.h"

#include <QFontDialog>
#include <algorithm>
#include <QTextCursor>
#include <QTextEdit>

namespace {
constexpr int kMinPointSize = 1;
constexpr int kMaxPointSize = 73;
}  // namespace

bool CPhotoTextPane::RunFontDialog(QFont* font)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, *font, this, QString(), QFontDialog::DontUseNativeDialog);
    if (ok) *font = chosen;
    return ok;
}

void CPhotoTextPane::ChooseFont()
{
    // The pane's font, with what the selection carries of size, face, weight and slant.
    const QTextCharFormat sel = m_edit->textCursor().charFormat();
    QString face = m_fontFace;
    int size = m_fontSize;
    bool bold = m_fontBold, italic = m_fontItalic;
    if (sel.hasProperty(QTextFormat::FontPointSize) && sel.fontPointSize() > 0) size = qRound(sel.fontPointSize());
    if (sel.hasProperty(QTextFormat::FontFamilies) && !sel.fontFamilies().toStringList().isEmpty())
        face = sel.fontFamilies().toStringList().constFirst();
    if (sel.hasProperty(QTextFormat::FontWeight)) bold = sel.fontWeight() >= QFont::Bold;
    if (sel.hasProperty(QTextFormat::FontItalic)) italic = sel.fontItalic();
    QFont font = MakeSubstitutedFont(face, std::clamp(size, kMinPointSize, kMaxPointSize));
    font.setFamilies({face});
    font.setBold(bold);
    font.setItalic(italic);
    if (!RunFontDialog(&font)) return;  // cancelled: nothing changes

    m_fontSize = std::clamp(font.pointSize() > 0 ? font.pointSize() : qRound(font.pointSizeF()), kMinPointSize, kMaxPointSize);
    m_fontBold = font.weight() >= QFont::Bold;
    m_fontItalic = font.italic();
    m_fontFace = font.family();
    ApplyDefaultFormat();
    OnSelectionChanged();
}
