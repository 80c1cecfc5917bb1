/*
 * Routes a paste or a drop through the plain text helpers; a read-only editor or an empty text
 * leaves the content and selection untouched.
 */
#include "plaintextedit.h"

#include "plaintext.h"

CPlainTextEdit::CPlainTextEdit(QWidget* parent) : QPlainTextEdit(parent) {}

bool CPlainTextEdit::canInsertFromMimeData(const QMimeData* source) const { return !isReadOnly() && HasPastableText(source); }

void CPlainTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly()) return;
    const QString text = PastedPlainText(source);
    if (text.isEmpty()) return;
    insertPlainText(text);
    ensureCursorVisible();
}
