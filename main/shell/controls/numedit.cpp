#include "numedit.h"

#include "halfwidthnumber.h"
#include "messagebeep.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

CNumEdit::CNumEdit(QWidget* parent) : QLineEdit(parent)
{
    // The input method stays on (switching it off per field is not honoured by every input
    // method); what it commits is filtered below.
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhNoPredictiveText);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) {
        m_hasDecimalPoint = t.contains(QLatin1Char('.'));
        if (holdsOnlyNumberCharacters(t)) m_lastAccepted = t;
    });
    // Typing and pasting are filtered before they change the text; a drop or a middle-button
    // paste of the selection reaches the text without passing them, so its result is checked.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (holdsOnlyNumberCharacters(t)) return;
        const int cursor = qMin(cursorPosition(), int(m_lastAccepted.size()));
        setText(m_lastAccepted);
        m_hasDecimalPoint = m_lastAccepted.contains(QLatin1Char('.'));
        setCursorPosition(cursor);
        MessageBeep();
    });
}

bool CNumEdit::holdsOnlyNumberCharacters(const QString& text) const
{
    for (QChar ch : text) {
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) continue;
        if (ch == QLatin1Char('-') && m_allowNegative) continue;
        if (ch == QLatin1Char('.') && m_allowDecimal) continue;
        return false;
    }
    return true;
}

bool CNumEdit::IsCharAllowed(QChar ch, int position) const
{
    if (ch.unicode() >= 128) return false;
    if (!ch.isPrint()) return true;
    if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) return true;
    if (ch == QLatin1Char('-')) return m_allowNegative && position == 0;
    if (ch == QLatin1Char('.')) return m_allowDecimal && !m_hasDecimalPoint;
    return false;
}

bool CNumEdit::hasPointOutsideSelection() const
{
    if (!m_hasDecimalPoint) return false;
    return !(hasSelectedText() && selectedText().contains(QLatin1Char('.')));
}

QChar CNumEdit::HalfWidthNumberChar(QChar ch) { return rz::halfWidthNumberChar(ch); }

bool CNumEdit::allowsInsertion(const QString& text, int start)
{
    const bool saved = m_hasDecimalPoint;
    m_hasDecimalPoint = hasPointOutsideSelection();
    bool allowed = true;
    for (int i = 0; i < text.size() && allowed; ++i) allowed = IsCharAllowed(text[i], start + i);
    m_hasDecimalPoint = saved;
    return allowed;
}

void CNumEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste)) {
        Paste();
        return;
    }
    const QString text = event->text();
    if (text.isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const bool saved = m_hasDecimalPoint;
    m_hasDecimalPoint = hasPointOutsideSelection();
    bool allowed = true;
    for (QChar ch : text) allowed = allowed && IsCharAllowed(ch, start);
    m_hasDecimalPoint = saved;
    if (!allowed) {
        MessageBeep();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool CNumEdit::Paste()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasText()) return false;
    const QString text = data->text();
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    if (!allowsInsertion(text, start)) {
        MessageBeep();
        return false;
    }
    insert(text);
    return true;
}

void CNumEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu's paste goes through the same filter as Ctrl+V. Qt's standard menu sets no
    // shortcut on its actions (it only shows one after a tab in the text), and only later Qt
    // versions name them: the item is known by its name or by Qt's own caption for it.
    QMenu* menu = createStandardContextMenu();
    const QString pasteCaption = QLineEdit::tr("&Paste");
    for (QAction* action : menu->actions())
        if (action->objectName() == QLatin1String("edit-paste") || action->text().section(QLatin1Char('\t'), 0, 0) == pasteCaption) {
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, [this] { Paste(); });
        }
    menu->exec(event->globalPos());
    delete menu;
}

void CNumEdit::inputMethodEvent(QInputMethodEvent* event)
{
    QString commit = event->commitString();
    for (QChar& ch : commit) ch = HalfWidthNumberChar(ch);
    QString preedit = event->preeditString();
    for (QChar& ch : preedit) ch = HalfWidthNumberChar(ch);
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    // A composition is shown while it holds only what the field could take; committed text is
    // checked as a paste is, at the cursor (the input method's replacement of text around it is
    // not taken: a number field has nothing for it to convert).
    const bool commitAllowed = allowsInsertion(commit, start);
    const bool preeditAllowed = allowsInsertion(preedit, start + int(commit.size()));
    if (!commitAllowed || !preeditAllowed) MessageBeep();
    QInputMethodEvent filtered(preeditAllowed ? event->preeditString() : QString(),
                               preeditAllowed ? event->attributes() : QList<QInputMethodEvent::Attribute>());
    filtered.setCommitString(commitAllowed ? commit : QString());
    QLineEdit::inputMethodEvent(&filtered);
    event->accept();
}

#include "moc_numedit.cpp"
