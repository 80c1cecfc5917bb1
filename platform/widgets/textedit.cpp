/*
 * A paste or drop takes one of two paths at the cursor: rich content goes through a scratch
 * document and the keeper, and anything else goes in as plain text.
 */
#include "textedit.h"

#include "plaintext.h"

#include <QMimeData>
#include <QTextCursor>

CTextEdit::CTextEdit(QWidget* parent) : QTextEdit(parent) {}

QVariant CTextEdit::loadResource(int, const QUrl&) { return NoOutsideResource(); }

bool CTextEdit::canInsertFromMimeData(const QMimeData* source) const { return !isReadOnly() && HasPastableText(source); }

void CTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly() || !source) return;
    const QString ownCopy = QStringLiteral("application/x-qrichtext");
    if (acceptRichText() && m_keeper && (source->hasHtml() || source->hasFormat(ownCopy))) {
        CInsideTextDocument pasted;
        pasted.setDefaultFont(currentCharFormat().font().resolve(document()->defaultFont()));
        // Real HTML wins; the editor's own format is read, as UTF-8, only when no HTML is offered.
        pasted.setHtml(source->hasHtml() ? source->html() : QString::fromUtf8(source->data(ownCopy)));
        textCursor().insertFragment(m_keeper(pasted));
    } else {
        const QString text = PastedPlainText(source);
        if (text.isEmpty()) return;
        textCursor().insertText(text);
    }
    ensureCursorVisible();
}
