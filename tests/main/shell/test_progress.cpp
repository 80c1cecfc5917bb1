/*
 * Checks that the progress and wait windows report a long operation correctly while the operation
 * keeps the thread to itself. The plain tests drive range, step, position and cancel calls and
 * read the texts, return values and the owner's enabled state. Two tests post a command to a
 * CommandSink and write their own marks into the same log, so its order shows whether foreign
 * events slipped into the operation. Another counts paint events through PaintLog to check that
 * quick steps do not each cost a repaint.
 */
#include "animatewaitdlg.h"
#include "postedmessage.h"
#include "progressdlg.h"
#include "resourcestrings.h"
#include "testenv.h"
#include "waitprogressdlg.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMainWindow>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimerEvent>

TEST(ProgressDialog, PercentageFollowsThePosition)
{
    RegisterMainProgramStrings();
    QMainWindow owner;
    owner.show();
    CProgressDlg dlg(QStringLiteral("取込"));
    ASSERT_EQ(dlg.Create(&owner), 1);
    dlg.SetRange(0, 3);
    dlg.SetStep(1);
    // StepIt returns the position before the step, so three steps give 0, 1 and 2 while the bar
    // ends at 3. One step of three is 33.3 percent, shown as 33%.
    EXPECT_EQ(dlg.StepIt(), 0);
    EXPECT_EQ(dlg.percentText(), QStringLiteral("33%"));
    dlg.StepIt();
    EXPECT_EQ(dlg.StepIt(), 2);
    EXPECT_EQ(dlg.percentText(), QStringLiteral("100%"));
    dlg.SetRange(0, 100);
    // The position stayed at 3 through the change of range, so that is the former value returned
    // here. 150 of 100 gives 150 modulo 100, or 50, while the exact end above shows 100% and not
    // 0%.
    EXPECT_EQ(dlg.SetPos(150), 3);
    EXPECT_EQ(dlg.percentText(), QStringLiteral("50%"));  // shown modulo 100
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("取込"));
}

TEST(ProgressDialog, OwnerIsDisabledWhileShownAndCancelIsReportedOnce)
{
    RegisterMainProgramStrings();
    QMainWindow owner;
    owner.show();
    {
        CProgressDlg dlg;
        dlg.Create(&owner);
        EXPECT_FALSE(owner.isEnabled());
        EXPECT_EQ(dlg.cancelButtonText(), QStringLiteral("中 断"));
        QPushButton* button = dlg.findChild<QPushButton*>();
        ASSERT_NE(button, nullptr);
        button->click();
        // Two clicks before the check count as one request: the first check reports and clears it,
        // the second finds nothing.
        button->click();
        EXPECT_EQ(dlg.CheckCancelButton(), 1);
        EXPECT_EQ(dlg.CheckCancelButton(), 0);
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&dlg, &esc);
        EXPECT_EQ(dlg.CheckCancelButton(), 1);
        EXPECT_TRUE(dlg.isVisible());  // it never closes itself
    }
    EXPECT_TRUE(owner.isEnabled());
}

TEST(ProgressDialog, CancelModes)
{
    RegisterMainProgramStrings();
    QMainWindow owner;
    owner.show();
    {
        CProgressDlg dlg;
        dlg.SetCancelMode(2);
        dlg.Create(&owner);
        EXPECT_FALSE(dlg.isCancelButtonShown());
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&dlg, &esc);
        EXPECT_EQ(dlg.CheckCancelButton(), 0);
    }
    CProgressDlg other;
    other.SetCancelMode(7);  // anything else means the plain cancel button
    owner.setEnabled(false);  // an owner disabled before stays disabled
    other.Create(&owner);
    EXPECT_EQ(other.cancelButtonText(), QStringLiteral("ｷｬﾝｾﾙ"));
    other.DestroyProgress();
    EXPECT_FALSE(owner.isEnabled());
}

TEST(WaitProgressDialog, StepsWithoutCancel)
{
    CWaitProgressDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("しばらくお待ちください"));
    EXPECT_EQ(dlg.messageText(), QStringLiteral("XML情報貼り付け中・・・"));
    dlg.SetRange(0, 4);
    dlg.SetStep(1);
    // Here StepIt returns 1 each time, unlike CProgressDlg, which returns the former position; the
    // position is read separately.
    EXPECT_EQ(dlg.StepIt(), 1);
    EXPECT_EQ(dlg.StepIt(), 1);
    EXPECT_EQ(dlg.position(), 2);
    dlg.SetMessage(QStringLiteral("アルバム作成中"));
    EXPECT_EQ(dlg.messageText(), QStringLiteral("アルバム作成中"));
}

TEST(AnimateWaitDialog, ShowsItsMessageWithoutAnAnimationFile)
{
    CAnimateWaitDlg dlg;
    dlg.SetCaption(QStringLiteral("納品物取込"));
    dlg.SetMessage(QString(200, QChar(0x5199)));  // 400 bytes in code page 932
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("納品物取込"));
    EXPECT_EQ(dlg.messageText(), QString(129, QChar(0x5199)));  // cut to 259 bytes, whole characters
    EXPECT_EQ(dlg.frameCount(), 0);  // no file in this program folder: the place stays empty
    EXPECT_FALSE(dlg.isAnimating());
}

namespace {
// Records the posted commands it receives and the timer ticks of its own timer.
class CommandSink : public QObject {
public:
    QStringList log;
    int timerId = 0;
    bool event(QEvent* e) override
    {
        if (e->type() == PostedMessageEvent::eventType()) {
            log << QStringLiteral("command %1").arg(static_cast<PostedMessageEvent*>(e)->wParam());
            return true;
        }
        if (e->type() == QEvent::Timer) {
            // As QTimer does: a tick of a timer that was stopped is ignored.
            if (static_cast<QTimerEvent*>(e)->timerId() != timerId) return true;
            log << QStringLiteral("tick");
            // A timer of interval 0 fires on every pass of the event loop, so it is stopped after
            // one tick to keep the log to a single entry.
            killTimer(timerId);
            timerId = 0;
            return true;
        }
        return QObject::event(e);
    }
};
}  // namespace

TEST(ProgressDialog, CommandsPostedDuringTheOperationRunAfterIt)
{
    RegisterMainProgramStrings();
    QMainWindow owner;
    owner.show();
    CommandSink sink;
    {
        CProgressDlg dlg;
        dlg.Create(&owner);
        dlg.SetRange(0, 3);
        dlg.SetStep(1);
        // Both the command and the zero timer are due before the first step. An unrestricted event
        // loop inside the dialog calls would log them between the steps.
        PostMessageTo(&sink, WM_COMMAND, 32812, 0);
        sink.timerId = sink.startTimer(0);
        for (int i = 0; i < 3; ++i) {
            dlg.StepIt();
            // The dialog itself still answers: its button works inside the operation.
            if (i == 1) dlg.findChild<QPushButton*>()->click();
            EXPECT_EQ(dlg.CheckCancelButton(), i == 1 ? 1 : 0);
            sink.log << QStringLiteral("step %1").arg(i);
        }
        dlg.DestroyProgress();
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(sink.log, (QStringList{"step 0", "step 1", "step 2", "command 32812", "tick"}));
}

TEST(AnimateWaitDialog, ThePictureShippedWithTheProgramPlaysWhileTheOperationKeepsItAlive)
{
    const QString shipped = qEnvironmentVariable("RZ_SHIPPED_PROGRAM_DIR") + QStringLiteral("/FINDFILE.GIF");
    ASSERT_TRUE(QFile::copy(shipped, TestEnv::programFolder() + QStringLiteral("/FINDFILE.GIF")));
    QMainWindow owner;
    owner.resize(640, 480);
    owner.show();
    CommandSink sink;
    CAnimateWaitDlg dlg(&owner);
    dlg.SetCaption(QStringLiteral("電子納品データ読込"));
    dlg.SetMessage(QStringLiteral("電子納品データを読み込んでいます。\nしばらくお待ちください。"));
    dlg.show();
    EXPECT_GT(dlg.frameCount(), 1);
    EXPECT_TRUE(dlg.isAnimating());
    EXPECT_EQ(dlg.currentFrame(), 0);

    // The long operation: it pumps only the wait window, whose animation goes on to the next
    // frames (and round again); the command posted meanwhile waits for the end.
    PostMessageTo(&sink, WM_COMMAND, 32812, 0);
    QList<int> seen{0};
    const QDeadlineTimer deadline(10000);
    // Two entries beyond the frame count are collected to see the wrap: with 4 frames, seen
    // becomes 0, 1, 2, 3, 0, 1 and the two from index 4 are 0 and 1. The deadline ends the loop
    // should the animation stall.
    while (seen.size() < dlg.frameCount() + 2 && !deadline.hasExpired()) {
        dlg.PumpMessages();
        if (dlg.currentFrame() != seen.last()) seen << dlg.currentFrame();
    }
    sink.log << QStringLiteral("done");
    ASSERT_EQ(seen.size(), dlg.frameCount() + 2);
    EXPECT_EQ(seen.mid(dlg.frameCount(), 2), (QList<int>{0, 1}));  // it loops
    QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
    EXPECT_TRUE(dlg.grab().save(QStringLiteral(RZ_SCREENSHOT_DIR "/animate-wait.png")));
    dlg.hide();
    EXPECT_FALSE(dlg.isAnimating());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(sink.log, (QStringList{"done", "command 32812"}));
}

namespace {
// The bar values the progress bar painted, in order.
class PaintLog : public QObject {
public:
    QList<int> painted;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The value is read before the bar handles the event, and returning false lets it paint as
        // usual. The cast relies on the filter being installed on a QProgressBar only.
        if (e->type() == QEvent::Paint) painted << static_cast<QProgressBar*>(o)->value();
        return false;
    }
};
}  // namespace

// Many quick steps repaint a few times, not once per step; the position set last is shown.
TEST(ProgressDialog, QuickStepsRepaintSeldomAndTheLastPositionIsShown)
{
    RegisterMainProgramStrings();
    QMainWindow owner;
    owner.show();
    CProgressDlg dlg;
    dlg.Create(&owner);
    const int steps = 3000;
    // One more than the steps taken, so the loop stops short of the end: 3000 of 3001 is 99.97
    // percent, shown as 99%, and the last SetPos still brings a change.
    dlg.SetRange(0, steps + 1);
    dlg.SetStep(1);
    auto* bar = dlg.findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    PaintLog log;
    bar->installEventFilter(&log);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < steps; ++i) {
        dlg.StepIt();
        dlg.CheckCancelButton();
    }
    const qint64 ms = clock.elapsed();
    // Allows one repaint for each 50 ms and two extra, so 120 ms allow 2 + 2 = 4. Using the
    // measured time lets the limit grow on a slow machine.
    EXPECT_LE(log.painted.size(), ms / 50 + 2) << ms << " ms";
    EXPECT_EQ(dlg.percentText(), QStringLiteral("99%"));  // the text follows every step
    dlg.SetPos(steps + 1);
    ASSERT_FALSE(log.painted.isEmpty());
    // The test processes no events between SetPos and this check, so SetPos must have painted the
    // new position itself.
    EXPECT_EQ(log.painted.last(), steps + 1);
}
