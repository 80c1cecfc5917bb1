// Runs of the layout program as the main program starts it (its command line, the chooser's
// 新規作成 and 修正, the editor worked with the mouse), one of them killed (SIGKILL) by its process
// id after a save: the starts that follow list what every run saved and open it as it was saved.
// The chooser first: the editor's fixture brings the editor's own TextStyle into scope.
#include "frmlayout.h"
#include "layoutselect.h"

#include "editingfixture.h"

#include "layoututil.h"
#include "programfolder.h"

#include <QProcess>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <sys/types.h>

namespace {
const char* const kRootVar = "RZ_LAYOUT_RUN_ROOT";
const char* const kLaunchVar = "RZ_LAYOUT_RUN_LAUNCH";

// What the editor held when a layout was saved.
struct Saved {
    qint32 code = 0;
    RectMm slot;
};

// The editor of a run: the work a test does in it once it is on screen.
std::function<void(frmLayoutMake&)>& editorWork()
{
    static std::function<void(frmLayoutMake&)> work;
    return work;
}

// The editor as the program opens it, the test's work done once it is shown.
void runEditor(QWidget* parent, int& index, QString& name)
{
    frmLayoutMake editor(parent);
    editor.setSet_Index(index);
    editor.setSet_Name(name);
    std::function<void()> whenShown = [&] {
        if (!editor.isVisible()) {
            QTimer::singleShot(0, &editor, whenShown);
            return;
        }
        editor.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&editor));
        QCoreApplication::processEvents();
        if (editorWork()) editorWork()(editor);
    };
    QTimer::singleShot(0, &editor, whenShown);
    editor.subForm_Set();
    index = editor.Set_Index();
    name = editor.Set_Name();
}

QStringList listed(const frmLayout& chooser)
{
    QStringList names;
    for (int i = 0; i < chooser.layoutCount(); ++i) names << chooser.entry(i)->text().remove(QLatin1Char('\n'));
    return names;
}

int entryOf(const frmLayout& chooser, const QString& name)
{
    const QStringList names = listed(chooser);
    for (int i = 0; i < names.size(); ++i)
        if (names[i] == name || names[i].startsWith(name + QStringLiteral("（"))) return i;
    return -1;
}
}  // namespace

class LayoutProgramRun : public LayoutRun {
protected:
    void SetUp() override
    {
        const QString parentRoot = qEnvironmentVariable(kRootVar);
        if (!parentRoot.isEmpty()) serveKilledRun(parentRoot);
        LayoutRun::SetUp();
        SetLayoutEditorRunner(&runEditor);
        answerQuestions(IDYES);
    }
    void TearDown() override
    {
        editorWork() = {};
        SetLayoutEditorRunner({});
        LayoutRun::TearDown();
    }
    // Messages are recorded; "登録しますか？" takes `save`, the others their default.
    void answerQuestions(int save)
    {
        MessageBoxScript::set([this, save](const ShownMessage& m) {
            messages << m.text;
            return m.buttons() == MB_YESNOCANCEL ? save : MessageBoxScript::defaultAnswer(m);
        });
    }
    // A start of the program with the main program's command line; `onShown` works the chooser.
    static int start(const QString& launch, const std::function<void(frmLayout&)>& onShown)
    {
        ResetLayoutQuorlan();
        return LayoutSelectMain(QStringLiteral(" 0,0,") + launch, onShown);
    }
    // 新規作成, a picture slot drawn with the mouse in frame 1, the name typed, 終了 → はい.
    static void newLayout(frmLayout& chooser, const QString& name, Saved* saved)
    {
        editorWork() = [name, saved](frmLayoutMake& f) {
            f.action(QStringLiteral("tlbSetPic"))->trigger();
            const TwipRect f1 = f.elements().frames[1].rect;
            const double s = f.elements().previewScale;
            PaperMouse m(f);
            m.drag(m.at(f1.left + 10 * s, f1.top + 8 * s), m.at(f1.left + 70 * s, f1.top + 52 * s));
            ASSERT_EQ(f.elements().pictureCount, 1);
            f.nameBox()->setText(name);
            f.action(QStringLiteral("mnuF_Quit"))->trigger();
            ASSERT_TRUE(f.Saved());
            saved->code = TrimAtNull(f.layoutCodeText()).toInt();
            saved->slot = f.editLayout().pictures.at(0);
        };
        chooser.menuNew()->trigger();
        editorWork() = {};
    }

    // The killed run's side (in a child copy of this test program on the parent's folders): the
    // program started, a layout saved; it says so and waits to be killed.
    [[noreturn]] void serveKilledRun(const QString& root)
    {
        SetProgramFolder(root + QStringLiteral("/program"));
        qputenv("RZ_SETTINGS_ROOT", (root + QStringLiteral("/settings")).toLocal8Bit());
        qputenv("RZ_SERVER_ROOT", (root + QStringLiteral("/server")).toLocal8Bit());
        SetLayoutEditorRunner(&runEditor);
        answerQuestions(IDYES);
        Saved saved;
        start(qEnvironmentVariable(kLaunchVar), [&](frmLayout& chooser) {
            newLayout(chooser, QStringLiteral("二回目"), &saved);
            QTextStream out(stdout);
            if (HasFailure() || saved.code == 0) {
                out << "layout: run failed " << messages.join(u'|') << Qt::endl;
            } else {
                out << "layout: saved " << saved.code << ' ' << saved.slot.left << ' ' << saved.slot.top << ' ' << saved.slot.width
                    << ' ' << saved.slot.height << Qt::endl;
            }
            while (std::fgetc(stdin) != EOF) {
            }
            std::_Exit(1);
        });
        std::fputs("layout: run failed (the chooser did not come up)\n", stdout);
        std::fflush(stdout);
        std::_Exit(1);
    }
    // Runs the killed run in a child and kills it (SIGKILL) by its id once it saved; what it saved.
    void killedRun(Saved* saved)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kRootVar), TestEnv::root());
        env.insert(QLatin1String(kLaunchVar), launchPath);
        child.setProcessChannelMode(QProcess::MergedChannels);
        TestEnv::startThisTestInChild(child, env);
        ASSERT_TRUE(child.waitForStarted(30000));
        QByteArray out;
        while (!out.contains("layout: ") && child.state() == QProcess::Running && child.waitForReadyRead(120000)) out += child.readAll();
        while (out.indexOf('\n', out.indexOf("layout: ")) < 0 && child.state() == QProcess::Running && child.waitForReadyRead(30000))
            out += child.readAll();
        out += child.readAll();
        const qsizetype at = out.indexOf("layout: saved ");
        ASSERT_GE(at, 0) << out.toStdString();
        ASSERT_EQ(::kill(pid_t(child.processId()), SIGKILL), 0);
        ASSERT_TRUE(child.waitForFinished(30000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
        const QList<QByteArray> f = out.mid(at + 14, out.indexOf('\n', at) - at - 14).trimmed().split(' ');
        ASSERT_EQ(f.size(), 5) << out.toStdString();
        saved->code = f[0].toInt();
        saved->slot = {f[1].toDouble(), f[2].toDouble(), f[3].toDouble(), f[4].toDouble()};
    }

    QStringList messages;
};

// A run that ended normally, then a run killed after its save: the next start lists both layouts
// and opens the killed run's as it was saved; a start after that start's normal end still lists
// both.
TEST_F(LayoutProgramRun, ALayoutSavedBeforeAKillIsListedAndOpensAsSaved)
{
    Saved first, second;
    ASSERT_EQ(start(launchPath,
                    [&](frmLayout& chooser) {
                        newLayout(chooser, QStringLiteral("一回目"), &first);
                        chooser.cancelButton()->click();
                    }),
              0);
    ASSERT_GE(first.code, 101) << messages.join(u'|').toStdString();

    ASSERT_NO_FATAL_FAILURE(killedRun(&second));
    EXPECT_GT(second.code, first.code);

    // 修正 on the killed run's layout; the editor left without saving (いいえ), the program ended.
    QStringList afterKill;
    std::optional<EditLayout> reopened;
    QString reopenedName;
    answerQuestions(IDNO);
    ASSERT_EQ(start(launchPath,
                    [&](frmLayout& chooser) {
                        afterKill = listed(chooser);
                        const int entry = entryOf(chooser, QStringLiteral("二回目"));
                        if (entry >= 0) {
                            chooser.entry(entry)->click();
                            editorWork() = [&](frmLayoutMake& f) {
                                reopened = f.editLayout();
                                reopenedName = f.nameBox()->text();
                                f.action(QStringLiteral("mnuF_Quit"))->trigger();
                            };
                            chooser.menuEdit()->trigger();
                            editorWork() = {};
                        }
                        chooser.cancelButton()->click();
                    }),
              0);
    ASSERT_TRUE(afterKill.filter(QStringLiteral("一回目")).size() == 1 && afterKill.filter(QStringLiteral("二回目")).size() == 1)
        << afterKill.join(u'|').toStdString() << " | " << messages.join(u'|').toStdString();
    ASSERT_TRUE(reopened.has_value()) << messages.join(u'|').toStdString();
    EXPECT_EQ(reopenedName, QStringLiteral("二回目"));
    ASSERT_EQ(reopened->pictures.size(), 1u);
    expectNear(reopened->pictures[0], second.slot, 0.1);

    QStringList afterEnd;
    ASSERT_EQ(start(launchPath,
                    [&](frmLayout& chooser) {
                        afterEnd = listed(chooser);
                        chooser.cancelButton()->click();
                    }),
              0);
    EXPECT_EQ(afterEnd, afterKill);
}
