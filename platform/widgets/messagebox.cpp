/*
 * Turns a flag word into a list of answers, shows the text in a Qt message box and turns the
 * button pressed back into an answer number. Before a window is built, a message passes two gates
 * in order: the hold-back state, which answers it at once, then an installed script, which answers
 * and records it. Boxes run from here are listed while up, so that starting a hold-back can close
 * them from inside their own event loops. All this state is shared by the whole process and has no
 * lock.
 */
#include "messagebox.h"

#include "runningjobs.h"
#include "stringtable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QList>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <utility>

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

// The order counts: the default-button index points into this list, and its first entry is the
// fallback. An unlisted button type gets a lone OK, so the list is never empty.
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

// MB_YESNO | MB_DEFBUTTON2 is 0x104: type 4 gives {IDYES, IDNO}, index 1 picks IDNO. With
// MB_DEFBUTTON3 index 2 is past the end, so the first answer, IDYES, is taken.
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
    // With nothing suitable visible the preferred widget's window comes back although hidden, or
    // null; callers have to check visibility themselves.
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
bool g_stopArmed = false;
// The box lives on the stack of MessageBoxEx, so it is only watched here, never owned.
struct OpenBox {
    QPointer<QMessageBox> box;
    bool stopsAJob = false;
};
// The boxes up now, the last opened last.
QList<OpenBox> g_open;
// The parent is not kept, as it may be gone by the time the notice is shown; the owner is then
// looked up afresh.
struct HeldNotice {
    QString text;
    unsigned flags = 0;
    QString caption;
};
QList<HeldNotice> g_heldNotices;
// The answer of a box closed without a button: its キャンセル, else its いいえ, else its only button.
int closedAnswer(const QList<int>& answers)
{
    return answers.contains(IDCANCEL) ? IDCANCEL : answers.contains(IDNO) ? IDNO : answers.first();
}
// The yes of a job's stop question.
int stopAnswer(const QList<int>& answers)
{
    return answers.contains(IDYES) ? IDYES : answers.contains(IDOK) ? IDOK : closedAnswer(answers);
}

// While messages are held back, the modal dialogs a job opens (its findings, its duplicate
// question) are closed as their キャンセル closes them, once their own event loop runs.
class DialogHoldBack : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) closeLater(qobject_cast<QDialog*>(watched));
        return false;
    }
    static void closeLater(QDialog* dialog)
    {
        // Message boxes are left out because HoldBackMessages closes them itself, with the answer
        // that fits each.
        if (!dialog || !dialog->isWindow() || !dialog->isModal() || qobject_cast<QMessageBox*>(dialog) ||
            RunningJobs::IsJobWindow(dialog))
            return;
        // Queued, since at the Show event the dialog's own loop is not running yet. By the time
        // the call runs, the dialog may be deleted or hidden or the hold-back over, hence the
        // three tests.
        QMetaObject::invokeMethod(dialog, [d = QPointer<QDialog>(dialog)] {
            if (d && d->isVisible() && g_heldBack) d->reject();
        }, Qt::QueuedConnection);
    }
};
DialogHoldBack* g_dialogHoldBack = nullptr;
}  // namespace

void NextQuestionStopsAJob(bool armed) { g_stopArmed = armed; }

void ShowHeldNotices()
{
    if (g_heldBack) return;
    // The list is emptied first: each box runs an event loop in which a new hold-back may begin
    // and append notices again.
    const QList<HeldNotice> notices = std::exchange(g_heldNotices, {});
    for (const HeldNotice& n : notices) MessageBoxEx(n.text, n.flags, n.caption);
}

void HoldBackMessages(bool held)
{
    // Set before anything is closed, so that a message raised while the boxes unwind is answered
    // at once instead of opening.
    g_heldBack = held;
    if (!held) {
        if (g_dialogHoldBack) qApp->removeEventFilter(g_dialogHoldBack);
        delete std::exchange(g_dialogHoldBack, nullptr);
        return;
    }
    if (!g_dialogHoldBack && qApp) {
        g_dialogHoldBack = new DialogHoldBack;
        qApp->installEventFilter(g_dialogHoldBack);
    }
    // Dialogs already up send no further Show event, so the filter alone would miss them.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) DialogHoldBack::closeLater(qobject_cast<QDialog*>(w));
    // Those already up are taken back as closed unanswered, the last first; a job's stop question
    // with its yes.
    for (qsizetype i = g_open.size() - 1; i >= 0; --i) {
        QMessageBox* box = g_open.value(i).box;
        if (!box) continue;
        QAbstractButton* yes = g_open.value(i).stopsAJob ? box->button(QMessageBox::Yes) : nullptr;
        if (!yes && g_open.value(i).stopsAJob) yes = box->button(QMessageBox::Ok);
        // A click leaves its button as the one clicked, which MessageBoxEx maps to the yes; reject
        // leaves none, which ends in closedAnswer.
        if (yes) yes->click();
        else box->reject();
    }
}

int MessageBoxEx(const QString& text, unsigned flags, const QString& caption, QWidget* parent)
{
    ShownMessage m;
    m.text = text;
    // The program's title as the user knows it, not its file's name (which the display name
    // falls back to where a program sets none).
    m.caption = !caption.isEmpty() ? caption : !messageBoxTitle().isEmpty() ? messageBoxTitle() : QGuiApplication::applicationDisplayName();
    m.flags = flags;
    const QList<int> answers = answersOf(m.buttons());
    // Reading the flag also clears it, so an arming covers one message at most.
    const bool stopsAJob = std::exchange(g_stopArmed, false) && answers.size() > 1 && m.icon() == MB_ICONQUESTION;
    // Comes before the script, so a held message is neither passed to it nor recorded. An MB_YESNO
    // question yields IDNO, or IDYES when it stops a job; only single-button notices are kept for
    // later.
    if (g_heldBack) {
        if (answers.size() == 1) g_heldNotices.append({text, flags, caption});
        return stopsAJob ? stopAnswer(answers) : closedAnswer(answers);
    }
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
    for (int a : answers) box.addButton(standardOf(a));
    const int def = m.defaultButtonIndex();
    box.setDefaultButton(standardOf(answers.value(def < answers.size() ? def : 0)));
    if (answers.contains(IDCANCEL)) box.setEscapeButton(QMessageBox::Cancel);
    else if (answers.contains(IDNO)) box.setEscapeButton(QMessageBox::No);
    // Listed before exec, because HoldBackMessages can be called from within the loop that exec
    // runs.
    g_open.append({&box, stopsAJob});
    box.exec();
    g_open.removeIf([&box](const OpenBox& o) { return o.box == &box || !o.box; });
    const auto clicked = box.standardButton(box.clickedButton());
    // No button matches when the box was rejected from code; it then counts as closed.
    for (int a : answers)
        if (standardOf(a) == clicked) return a;
    return closedAnswer(answers);
}

// Returns without waiting, so there is no answer to hand back. While messages are held back the
// notice is dropped, not kept for ShowHeldNotices.
void MessageBoxAside(const QString& text, unsigned flags, const QString& caption, QWidget* parent)
{
    ShownMessage m;
    m.text = text;
    m.caption = !caption.isEmpty() ? caption : !messageBoxTitle().isEmpty() ? messageBoxTitle() : QGuiApplication::applicationDisplayName();
    m.flags = flags;
    if (g_heldBack) return;
    if (script()) {
        m.answer = script()(m);
        shownList().append(m);
        return;
    }
    // A window of its own, not one of the program's windows a job disables; a job's loop lets it
    // take its OK (answersDuringWork).
    auto* box = new QMessageBox;
    // The box outlives this call and has no parent, so closing it has to free it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // It keeps no program from ending.
    box->setAttribute(Qt::WA_QuitOnClose, false);
    box->setProperty("answersDuringWork", true);
    box->setWindowTitle(m.caption);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->setIcon(m.icon() == MB_ICONERROR ? QMessageBox::Critical : m.icon() == MB_ICONWARNING ? QMessageBox::Warning : QMessageBox::Information);
    box->setStandardButtons(QMessageBox::Ok);
    // Without a parent Qt has no window to centre it on. The size is settled first, as the offset
    // is taken from the box's own centre.
    if (QWidget* over = DialogOwner(parent); over && over->isVisible()) {
        box->adjustSize();
        box->move(over->frameGeometry().center() - box->rect().center());
    }
    box->show();
    box->raise();
    box->activateWindow();
}

int MessageBoxId(int stringId, unsigned flags, const QString& caption, QWidget* parent)
{
    return MessageBoxEx(StringTable::text(stringId), flags, caption, parent);
}
