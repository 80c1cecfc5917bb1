#include "messagebox.h"

#include "stringtable.h"

#include <QApplication>
#include <QList>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {
std::function<int(const ShownMessage&)>& script()
{
    static std::function<int(const ShownMessage&)> s;
    return s;
}
QList<ShownMessage>& shownList()
{
    static QList<ShownMessage> l;
    return l;
}

QList<int> answersOf(unsigned buttons)
{
    switch (buttons) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

QMessageBox::StandardButton standardOf(int answer)
{
    switch (answer) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}
}  // namespace

int MessageBoxScript::defaultAnswer(const ShownMessage& m)
{
    const QList<int> answers = answersOf(m.buttons());
    const int i = m.defaultButtonIndex();
    return answers.value(i < answers.size() ? i : 0);
}

void MessageBoxScript::set(std::function<int(const ShownMessage&)> s) { script() = std::move(s); }
void MessageBoxScript::clear() { script() = nullptr; }
const QList<ShownMessage>& MessageBoxScript::shown() { return shownList(); }
QStringList MessageBoxScript::shownTexts()
{
    QStringList out;
    for (const ShownMessage& m : shownList()) out << m.text;
    return out;
}
void MessageBoxScript::clearShown() { shownList().clear(); }

QWidget* DialogOwner(QWidget* preferred)
{
    if (preferred && preferred->window()->isVisible()) return preferred->window();
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible()) return active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<QMainWindow*>(w)) return w;
    return preferred ? preferred->window() : nullptr;
}

namespace {
QString& messageBoxTitle()
{
    static QString title;
    return title;
}
}  // namespace

void SetMessageBoxTitle(const QString& title) { messageBoxTitle() = title; }

namespace {
bool g_heldBack = false;
// The boxes up now, the last opened last.
QList<QPointer<QMessageBox>> g_open;
// The answer of a box closed without a button: its キャンセル, else its いいえ, else its only button.
int closedAnswer(const QList<int>& answers)
{
    return answers.contains(IDCANCEL) ? IDCANCEL : answers.contains(IDNO) ? IDNO : answers.first();
}
}  // namespace

void HoldBackMessages(bool held)
{
    g_heldBack = held;
    if (!held) return;
    // Those already up are taken back as closed unanswered, the last first.
    for (qsizetype i = g_open.size() - 1; i >= 0; --i)
        if (QMessageBox* box = g_open.value(i)) box->reject();
}

int MessageBoxEx(const QString& text, unsigned flags, const QString& caption, QWidget* parent)
{
    ShownMessage m;
    m.text = text;
    // The program's title as the user knows it, not its file's name (which the display name
    // falls back to where a program sets none).
    m.caption = !caption.isEmpty() ? caption : !messageBoxTitle().isEmpty() ? messageBoxTitle() : QGuiApplication::applicationDisplayName();
    m.flags = flags;
    if (g_heldBack) return closedAnswer(answersOf(m.buttons()));
    if (script()) {
        m.answer = script()(m);
        shownList().append(m);
        return m.answer;
    }
    QMessageBox box(DialogOwner(parent));
    box.setWindowTitle(m.caption);
    // Messages name files, titles and work names: shown as they stand, never taken as HTML.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    switch (m.icon()) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    const QList<int> answers = answersOf(m.buttons());
    for (int a : answers) box.addButton(standardOf(a));
    const int def = m.defaultButtonIndex();
    box.setDefaultButton(standardOf(answers.value(def < answers.size() ? def : 0)));
    if (answers.contains(IDCANCEL)) box.setEscapeButton(QMessageBox::Cancel);
    else if (answers.contains(IDNO)) box.setEscapeButton(QMessageBox::No);
    g_open.append(&box);
    box.exec();
    g_open.removeAll(&box);
    const auto clicked = box.standardButton(box.clickedButton());
    for (int a : answers)
        if (standardOf(a) == clicked) return a;
    return closedAnswer(answers);
}

int MessageBoxId(int stringId, unsigned flags, const QString& caption, QWidget* parent)
{
    return MessageBoxEx(StringTable::text(stringId), flags, caption, parent);
}
