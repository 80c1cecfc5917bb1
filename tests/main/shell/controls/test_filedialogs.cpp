/*
 * Drives the file and folder dialogs as a user would and checks what they return and remember. A
 * dialog call blocks until it is closed, so each test first queues its actions with onModal and
 * then opens the dialog; the actions must end in accept or reject. Results are 1 for a choice and
 * 2 for none.
 */
#include "adirdlg.h"
#include "afiledlg.h"
#include "folderpicker.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

namespace {
// Runs f on the modal dialog once it is shown.
template <typename F>
void onModal(F f)
{
    // The zero timer fires once the dialog's own event loop runs, so onModal has to be called
    // before the dialog opens. If the active modal widget is not a QFileDialog, f is not run and
    // nothing closes the dialog.
    QTimer::singleShot(0, [f] {
        if (auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) f(dlg);
    });
}
}  // namespace

TEST(FileDialogs, PhotoDialogRemembersItsRectangleForTheDocument)
{
    int kept[4] = {0, 0, 0, 0};
    const auto get = [&kept](int* l, int* t, int* r, int* b) { *l = kept[0]; *t = kept[1]; *r = kept[2]; *b = kept[3]; };
    const auto set = [&kept](int l, int t, int r, int b) { kept[0] = l; kept[1] = t; kept[2] = r; kept[3] = b; };
    {
        CAFileDlg dlg(true, "jpg", {}, "写真 (*.jpg)|*.jpg||", nullptr, get, set);
        QRect seen;
        onModal([&seen](QFileDialog* d) {
            seen = d->geometry();
            d->setGeometry(40, 50, 700, 500);
            d->reject();
        });
        EXPECT_EQ(dlg.DoModal(), 2);
        // Four zeros in kept count as no rectangle yet, so the dialog opens at 600 x 600, centred
        // across the screen.
        EXPECT_EQ(seen.size(), QSize(600, 600));
        const QRect desk = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_LE(qAbs(seen.center().x() - desk.center().x()), 1);
    }
    // The rectangle is kept although the dialog was cancelled. Right and bottom are exclusive: 40
    // + 700 is kept as 740, where QRect::right() would say 739.
    EXPECT_EQ(kept[2] - kept[0], 700);
    EXPECT_EQ(kept[3] - kept[1], 500);
    CAFileDlg again(true, "jpg", {}, "写真 (*.jpg)|*.jpg||", nullptr, get, set);
    onModal([](QFileDialog* d) { d->reject(); });
    again.DoModal();
    EXPECT_EQ(again.placedRect(), QRect(40, 50, 700, 500));
}

TEST(FileDialogs, DeliveredDataDialogFieldsCaptionAndCurrentFolder)
{
    QDir::setCurrent(TestEnv::root());
    {
        CADirDlg dlg(true, {}, "PHOTO.XML", "納品データ( PHOTO.XML ) | PHOTO.XML||");
        dlg.EnableTypeField(false);
        dlg.SetCaption("外部納品データ読込み");
        // Both flags start opposite to the expected values, so the checks fail if the queued
        // actions do not run.
        bool nameOn = false, typeOn = true;
        QString title;
        onModal([&](QFileDialog* d) {
            nameOn = d->findChild<QLineEdit*>("fileNameEdit")->isEnabled();
            typeOn = d->findChild<QComboBox*>("fileTypeCombo")->isEnabled();
            title = d->windowTitle();
            d->reject();
        });
        EXPECT_EQ(dlg.DoModal(), 2);
        EXPECT_TRUE(nameOn);
        EXPECT_FALSE(typeOn);
        EXPECT_EQ(title, "外部納品データ読込み");
    }
    // The test moved the current folder to its own root; after the dialog it must be the program's
    // folder.
    EXPECT_EQ(QDir::currentPath(), QDir(QCoreApplication::applicationDirPath()).absolutePath());
}

TEST(FileDialogs, FolderPickerChoosesOrKeepsThePreviousChoice)
{
    const QString folder = QDir::cleanPath(TestEnv::makeFolder("写真"));
    CFolderPicker picker(nullptr, 3, "取り込むフォルダを指定して下さい。", 0);
    QString title;
    onModal([&](QFileDialog* d) {
        title = d->windowTitle();
        // accept is protected in QFileDialog, so it is invoked by name through the meta-object.
        QMetaObject::invokeMethod(d, "accept");
    });
    ASSERT_EQ(picker.Browse(folder), 1);
    EXPECT_EQ(title, "取り込むフォルダを指定して下さい。");
    EXPECT_EQ(picker.GetSelectedPath(1), folder);
    EXPECT_EQ(picker.GetSelectedPath(0), "写真");
    onModal([](QFileDialog* d) { d->reject(); });
    EXPECT_EQ(picker.Browse(TestEnv::root()), 2);
    EXPECT_EQ(picker.GetSelectedPath(1), folder);
    // An unknown folder number gives 2 without opening a dialog; no action is queued here to close
    // one.
    EXPECT_EQ(picker.BrowseFromSpecialFolder(0x99), 2);
    CFolderPicker badRoot(nullptr, 3, "x", 0x99);
    EXPECT_EQ(badRoot.BrowseDefault(), 2);
}

namespace {
class RecordingPicker : public CFolderPicker {
public:
    using CFolderPicker::CFolderPicker;
    void OnValidateFailed(const QString& path) override { refused << path; }
    QStringList refused;
};
}  // namespace

TEST(FileDialogs, FolderPickerStaysInsideItsRoot)
{
    // The home folder (0x28) as the root, made a folder of this test.
    const QByteArray oldHome = qgetenv("HOME");
    const QString home = QDir::cleanPath(TestEnv::makeFolder("home"));
    qputenv("HOME", QFile::encodeName(home));
    const QString inside = QDir::cleanPath(TestEnv::makeFolder("home/写真"));
    const QString outside = QDir::cleanPath(TestEnv::makeFolder("outside"));
    // The link lies inside the root but leads out of it, so a check of the path's text alone would
    // let it through.
    ASSERT_TRUE(QFile::link(outside, home + "/link"));

    RecordingPicker picker(nullptr, 3, "フォルダ", 0x28);
    QString startedIn, afterGoingUp;
    // upFound is kept apart because, without the button, the folder would stay at home and the
    // going-up check would pass for nothing.
    bool openAfterRefusals = false, upFound = false;
    onModal([&](QFileDialog* d) {
        startedIn = QDir::cleanPath(d->directory().absolutePath());
        auto* up = d->findChild<QToolButton*>("toParentButton");
        upFound = up != nullptr;
        if (up) up->click();  // the user goes up
        afterGoingUp = QDir::cleanPath(d->directory().absolutePath());
        // Both accepts are refused and must leave the dialog open, so that the third choice can
        // still succeed.
        for (const QString& refused : {outside, home + "/link"}) {
            d->selectFile(refused);
            QMetaObject::invokeMethod(d, "accept");
        }
        openAfterRefusals = d->isVisible();
        d->selectFile(inside);
        QMetaObject::invokeMethod(d, "accept");
    });
    const int result = picker.Browse(outside);  // an initial folder outside gives way to the root
    // Restored before the ASSERT, which leaves the test on failure and would keep HOME changed for
    // later tests.
    qputenv("HOME", oldHome);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(startedIn, home);
    EXPECT_TRUE(upFound);
    EXPECT_EQ(afterGoingUp, home);
    EXPECT_TRUE(openAfterRefusals);
    // The link is reported by the path chosen, not by its target.
    EXPECT_EQ(picker.refused, (QStringList{outside, home + "/link"}));
    EXPECT_EQ(picker.GetSelectedPath(1), inside);
    // The desktop holds every drive: it confines nothing.
    EXPECT_TRUE(CFolderPicker::IsInsideRoot(outside, QString()));
}
