#include "layoutselect.h"
#include "argtext.h"

#include "frmlayout.h"
#include "layout.h"
#include "layoutquorlan.h"
#include "layoututil.h"
#include "messagebox.h"
#include "messagetext.h"
#include "ownerleash.h"
#include "programfolder.h"
#include "sessionendwatch.h"
#include "zave.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTimer>
#include <memory>

namespace {
LayoutCommandLine g_cmd;
LayoutEditorRunner g_editor;

bool isNumber(const QString& text)
{
    bool ok = false;
    text.toInt(&ok);
    return ok;
}

int numberOf(const QString& text)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok ? qint16(v) : 0;
}

// Digits as full-width characters ("１２").
QString fullWidth(int n)
{
    QString out;
    for (const QChar c : QString::number(n)) out += QChar(c.unicode() - u'0' + 0xFF10);
    return out;
}

void showFatal()
{
    QGuiApplication::restoreOverrideCursor();
    MessageBoxEx(GetMessageText(kMsgFatal), MB_OK | MB_ICONERROR, QStringLiteral("Plexor"));
}
}  // namespace

LayoutCommandLine SetCmdLine(const QString& commandLine)
{
    LayoutCommandLine c;
    const QString l = TrimAtNull(commandLine).left(513).trimmed();
    const int comma = l.indexOf(QLatin1Char(','));
    if (comma < 0) {
        c.modeText = l;
    } else {
        c.modeText = l.left(comma).trimmed();
        const QString r = l.mid(comma + 1).trimmed();
        const int second = r.indexOf(QLatin1Char(','));
        if (second < 0) {
            c.malformed = true;
            MessageBoxEx(QStringLiteral("引数が正しくありません。"), MB_OK | MB_ICONERROR, QStringLiteral("SetCmdLine"));
        } else {
            c.countText = r.left(second).trimmed();
            c.registryPath = r.mid(second + 1).trimmed();
            c.hasRegistryPath = true;
            ZaVESetMenuRegPath(c.registryPath);
        }
    }
    if ((!c.modeText.isEmpty() && !isNumber(c.modeText)) || (!c.countText.isEmpty() && !isNumber(c.countText))) c.malformed = true;
    g_cmd = c;
    return c;
}

const LayoutCommandLine& CurrentCommandLine() { return g_cmd; }
int GetCmdMode() { return numberOf(g_cmd.modeText); }
int GetCmdRefFigureCount() { return numberOf(g_cmd.countText); }

bool CheckRefFigureCount(const Layout& layout, const QString& caption, QWidget* parent)
{
    const int n = GetCmdRefFigureCount();
    const int p = layout.PicNum();
    if (n <= 9 && p - 1 >= n) return true;
    const QString crlf = QStringLiteral("\r\n");
    QString text = QStringLiteral("読込んでいるＸＭＬファイルには、最大") + fullWidth(n) + QStringLiteral("個の参考図情報が存在します。") + crlf;
    if (n <= 9) {
        text += QStringLiteral("選択されたレイアウトでは、");
        text += p <= 1 ? QStringLiteral("参考図情報を読込むことができません。") + crlf
                       : fullWidth(p) + QStringLiteral("個以上の参考図情報を読込むことができ") + crlf + QStringLiteral("ません。") + crlf;
    } else {
        text += QStringLiteral("１０個以上の参考図情報は読込むことができません。") + crlf + QStringLiteral("また、選択されたレイアウトでは、");
        text += p <= 1 ? QStringLiteral("参考図情報を読込むことができません。") + crlf
                       : fullWidth(p) + QStringLiteral("個以上の参考図情報を読込むことが") + crlf + QStringLiteral("できません。") + crlf;
    }
    text += crlf + QStringLiteral("処理を続けてもよろしいですか？");
    return MessageBoxEx(text, MB_OKCANCEL | MB_ICONINFORMATION, caption, parent) == IDOK;
}

QString LayoutSelectFilePath() { return UserDataFilePath(QStringLiteral("LayoutSelect.ini")); }

QString LayoutInfoLine(const Layout& layout)
{
    return QStringLiteral("%1,%2,%3,%4")
        .arg(rz::argText(layout.LayoutCD()), rz::argText(layout.LRType()), rz::argText(layout.GroupCD()), rz::argText(qint16(layout.PicNum() - 1)));
}

bool OutPutLayoutInfo(const Layout& layout)
{
    // Written to a temporary file and renamed into place: the main program never reads half a line.
    QSaveFile file(LayoutSelectFilePath());
    const QByteArray line = LayoutInfoLine(layout).toLatin1() + "\r\n";
    if (file.open(QIODevice::WriteOnly) && file.write(line) == line.size() && file.commit()) return true;
    const QString why = file.errorString();
    file.cancelWriting();
    if (QFileInfo(LayoutSelectFilePath()).isFile()) QFile::remove(LayoutSelectFilePath());
    MessageBoxEx(why, MB_OK | MB_ICONERROR, QStringLiteral("OutPutLayoutInfo"));
    return false;
}

void OutPutLayoutInfoKill()
{
    const QString path = LayoutSelectFilePath();
    if (QFileInfo::exists(path) && !QFile::remove(path))
        MessageBoxEx(QStringLiteral("\"%1\" を削除できません。").arg(path), MB_OK | MB_ICONERROR, QStringLiteral("OutPutLayoutInfoKill"));
}

Layout& TheLayout()
{
    static Layout layout;
    return layout;
}

namespace {
// The main program that asked for a layout has ended: nobody reads an answer any more. The
// chooser is cancelled as soon as it is on top again (an editor or a question open over it is
// left to the user, whose work in it is kept).
// The layout program's life in the desktop session: the chooser ends as its 終了 ends it; a layout
// being made in the editor is what an end would drop, and a logout with leave to ask asks the
// editor's own quit question.
void CancelChooserOnceOnTop();

CSessionEndWatch::Hooks SessionHooks(frmLayout& chooser)
{
    CSessionEndWatch::Hooks hooks;
    // The editor opened from the chooser, on top with nothing over it.
    const auto editorOnTop = [&chooser]() -> QWidget* {
        QWidget* top = QApplication::activeModalWidget();
        return top && top->parentWidget() == &chooser && top->inherits("frmLayoutMake") ? top : nullptr;
    };
    hooks.canCloseNow = [&chooser, editorOnTop] { return QApplication::activeModalWidget() == &chooser || editorOnTop(); };
    hooks.changed = [&chooser] { return QApplication::activeModalWidget() != &chooser; };
    // Its quit question (登録しますか？ or 保存せずに終了します。) is asked at the logout's turn, and a
    // save it asks for made; the editor itself stays until the die (another program may still
    // cancel the logout), and leaves then as the answer said.
    const auto inEditor = [editorOnTop](const char* step) {
        bool done = false;
        if (QWidget* editor = editorOnTop()) QMetaObject::invokeMethod(editor, step, Qt::DirectConnection, Q_RETURN_ARG(bool, done));
        return done;
    };
    hooks.ask = [editorOnTop, inEditor] { return !editorOnTop() || inEditor("SessionAskQuit"); };
    hooks.forget = [&chooser] {
        for (QWidget* w : chooser.findChildren<QWidget*>())
            if (w->inherits("frmLayoutMake")) QMetaObject::invokeMethod(w, "SessionForgetQuit", Qt::DirectConnection);
    };
    hooks.close = [&chooser] {
        if (QApplication::activeModalWidget() != &chooser) return false;
        chooser.cmdEnd_Click();
        return true;
    };
    hooks.closeAsAnswered = [inEditor] {
        if (!inEditor("SessionFinishQuit")) return false;
        // The chooser ends once the editor's run has come back to it.
        CancelChooserOnceOnTop();
        return true;
    };
    // The layout program keeps the signals' own ending.
    hooks.endSignals = false;
    return hooks;
}

void CancelChooserOnceOnTop()
{
    auto* timer = new QTimer(QCoreApplication::instance());
    const auto tryCancel = [timer] {
        if (auto* chooser = qobject_cast<frmLayout*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            chooser->cmdEnd_Click();
        }
    };
    QObject::connect(timer, &QTimer::timeout, timer, tryCancel);
    timer->start(200);
    tryCancel();
}
}  // namespace

int LayoutSelectMain(const QString& commandLine, const std::function<void(frmLayout&)>& onShown)
{
    WatchOwnerProgram(CancelChooserOnceOnTop);
    const LayoutCommandLine cmd = SetCmdLine(commandLine);
    SetLayoutQuorlanFolders(WritableProgramSubfolder(QStringLiteral("User")), QDir(ProgramFolder()).filePath(QStringLiteral("Template")));
    OutPutLayoutInfoKill();
    if (cmd.malformed) {
        showFatal();
        return 1;
    }
    Layout& layout = TheLayout();
    // Everything the component holds is let go here, before the program's end: nothing is left
    // to a static destructor, which runs after the application's objects are gone.
    struct Release {
        ~Release() { ResetLayoutQuorlan(); }
    } release;
    if (!layout.OpenLayoutDB()) {
        showFatal();
        return 1;
    }
    {
        auto form = std::make_unique<frmLayout>(layout);
        if (!form->InitForm()) {
            showFatal();
        } else {
            QGuiApplication::restoreOverrideCursor();
            if (onShown) QTimer::singleShot(0, form.get(), [&form, &onShown] { onShown(*form); });
            CSessionEndWatch session(SessionHooks(*form));
            form->exec();
            if (form->Status() == 1) OutPutLayoutInfo(layout);
        }
        form.reset();  // its unload deletes the component's check file when nothing was chosen
    }
    layout.CloseLayoutDB();
    return 0;
}

void SetLayoutEditorRunner(LayoutEditorRunner runner) { g_editor = std::move(runner); }
const LayoutEditorRunner& LayoutEditor() { return g_editor; }
