#pragma once
// The one message-box function every message of the programs goes through. Flags and answers
// keep the numbers the programs were written against (MB_YESNO | MB_ICONQUESTION |
// MB_DEFBUTTON2 ...). Tests install a script that answers instead of a window and read what
// would have been shown.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace mb {
enum : unsigned {
    MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5,
    MB_ICONERROR = 0x10, MB_ICONSTOP = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON1 = 0x0, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200,
    MB_TYPEMASK = 0xF, MB_ICONMASK = 0xF0, MB_DEFMASK = 0xF00
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };
}  // namespace mb
using namespace mb;

struct ShownMessage {
    QString text;
    QString caption;
    unsigned flags = 0;
    int answer = 0;
    unsigned buttons() const { return flags & MB_TYPEMASK; }
    unsigned icon() const { return flags & MB_ICONMASK; }
    int defaultButtonIndex() const { return int((flags & MB_DEFMASK) >> 8); }  // 0-based
};

// Shows the message modally and returns the answer (IDOK, IDYES, ...). caption empty = the
// program's title (SetMessageBoxTitle; until it is set, QGuiApplication::applicationDisplayName).
int MessageBoxEx(const QString& text, unsigned flags = MB_OK, const QString& caption = {}, QWidget* parent = nullptr);
// The caption of messages shown without one. The program's title is given here rather than as
// the application's display name, which the window system would append to every window's own
// caption.
void SetMessageBoxTitle(const QString& title);
// A notice shown beside what runs, without waiting for its OK (the caller goes on): it stays up
// until read, and its OK answers even while a job holds the program's other windows.
void MessageBoxAside(const QString& text, unsigned flags = MB_OK, const QString& caption = {}, QWidget* parent = nullptr);
// The text of string id.
int MessageBoxId(int stringId, unsigned flags = MB_OK, const QString& caption = {}, QWidget* parent = nullptr);
// While the desktop session ends and the work stopped for it winds down, no message waits for a
// user who is leaving: a notice is taken as read and a question as closed unanswered (what its
// キャンセル or いいえ answers); none is put up, and those up are taken back. The close question
// that follows is asked as usual. A job's own dialogs (its findings, its questions) up or opened
// meanwhile are closed as their キャンセル closes them.
void HoldBackMessages(bool held);
// The next question (a question's icon, two or more answers) is the one a job's 中止 asks (its button was just found pressed, by the user
// or by the program's end): while messages are held back it is answered yes, as the user's yes
// stops the job, and one already up is taken back with its yes. The job's window arms it when its
// poll finds the button pressed and disarms it at its next step.
void NextQuestionStopsAJob(bool armed);
// The notices taken as read while messages were held back (what a stopped import says of what it
// brought in and left out) are kept: shown once the program stays after all (the close question's
// キャンセル, a logout cancelled), dropped when it ends.
void ShowHeldNotices();

// The window a dialog is to be centred on: the preferred widget's window while it is shown,
// else the active window, else the program's visible main window. A dialog owned by nothing, or
// by a hidden host window, would open at the screen's corner.
QWidget* DialogOwner(QWidget* preferred);

namespace MessageBoxScript {
// While a script is set no window opens: each message is passed to it and its return value is
// the answer. Every message is recorded while a script is set.
void set(std::function<int(const ShownMessage&)> script);
void clear();
const QList<ShownMessage>& shown();
// The texts of the messages recorded, in order.
QStringList shownTexts();
void clearShown();
// A script that answers each message with the button that is the default.
int defaultAnswer(const ShownMessage& m);
}  // namespace MessageBoxScript
