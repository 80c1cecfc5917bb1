#include "animatewaitdlg.h"
#include "progressdlg.h"
#include "resourcestrings.h"
#include "waitprogressdlg.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPushButton>

TEST(ProgressDialog, PercentageFollowsThePosition)
{
    RegisterMainProgramStrings();
    QMainWindow owner;
    owner.show();
    CProgressDlg dlg(QStringLiteral("取込"));
    ASSERT_EQ(dlg.Create(&owner), 1);
    dlg.SetRange(0, 3);
    dlg.SetStep(1);
    EXPECT_EQ(dlg.StepIt(), 0);
    EXPECT_EQ(dlg.percentText(), QStringLiteral("33%"));
    dlg.StepIt();
    EXPECT_EQ(dlg.StepIt(), 2);
    EXPECT_EQ(dlg.percentText(), QStringLiteral("100%"));
    dlg.SetRange(0, 100);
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
    EXPECT_TRUE(dlg.animationPath().endsWith(QLatin1String("/FINDFILE.AVI")));
}
