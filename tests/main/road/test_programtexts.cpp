// What the started program's own windows say around the user's work: each dialog's caption as
// the window system shows it, Qt's own file dialog in Japanese whatever the machine's locale,
// and 納品物作成's viewer option only where a viewer is there to copy.
#include "roadfixture.h"

#include "deliveryoutputdlg.h"
#include "programfolder.h"
#include "resourcestrings.h"

#include <QFileSystemModel>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace road;

namespace {
class ProgramTexts : public StartedSampleWork {
protected:
    // The caption the window system shows for a window (on X, its _NET_WM_NAME); offscreen, the
    // window's own title, which no window system adds to.
    static QString shownCaption(QWidget* window)
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) return window->windowTitle();
        QProcess xprop;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        xprop.setProcessEnvironment(env);
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("-notype"), QStringLiteral("_NET_WM_NAME")});
        if (!xprop.waitForFinished(10000)) return QStringLiteral("<xprop failed>");
        const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("= \"(.*)\"$")).match(out);
        return m.hasMatch() ? m.captured(1) : out;
    }
};
}  // namespace

// A dialog keeps its own caption (the window system adds nothing to it); a message given none
// takes the program's title.
TEST_F(ProgramTexts, DialogsKeepTheirOwnCaptions)
{
    QString title, shown;
    dialogs.handler = [&](QDialog* d) {
        title = d->windowTitle();
        shown = shownCaption(d);
        return false;
    };
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_APP_ABOUT));
    dialogs.handler = {};
    EXPECT_EQ(title, MainProgramTitle() + QStringLiteral("のバージョン情報"));
    EXPECT_EQ(shown, title);
    EXPECT_EQ(shownCaption(frame()), MainProgramTitle());

    MessageBoxScript::clearShown();
    MessageBoxEx(QStringLiteral("確認"), MB_OK);
    ASSERT_EQ(MessageBoxScript::shown().size(), 1);
    EXPECT_EQ(MessageBoxScript::shown().first().caption, MainProgramTitle());
}

// 画像取込's file dialog lists a camera picture with Japanese type and date whatever LANG says
// (the tests run under the machine's locale, C.UTF-8 on a server).
TEST_F(ProgramTexts, TheFileDialogSpeaksJapanese)
{
    const QString folder = TestEnv::makeFolder(QStringLiteral("camera"));
    ASSERT_TRUE(cameraPicture(QSize(64, 48)).save(folder + QStringLiteral("IMG_0001.JPG"), "JPG"));
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
    QStringList row;
    dialogs.handler = [&](QDialog* d) {
        auto* files = qobject_cast<QFileDialog*>(d);
        if (!files) return false;
        files->setDirectory(folder);
        auto* model = files->findChild<QFileSystemModel*>();
        if (model) {
            QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
            const QModelIndex picture = model->index(folder + QStringLiteral("IMG_0001.JPG"));
            if (!picture.isValid() || model->data(picture.siblingAtColumn(2)).toString().isEmpty()) loaded.wait(5000);
            const QModelIndex at = model->index(folder + QStringLiteral("IMG_0001.JPG"));
            for (int c = 1; c < 4; ++c) row << model->data(at.siblingAtColumn(c)).toString();
        }
        QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
        EXPECT_TRUE(files->grab().save(QStringLiteral(RZ_SCREENSHOT_DIR "/import-file-dialog.png")));
        files->reject();
        return true;
    };
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_IMPORT_PHOTOS));
    dialogs.handler = {};
    ASSERT_EQ(row.size(), 3) << "no file dialog";
    EXPECT_TRUE(row[1].contains(QStringLiteral("画像"))) << row[1].toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{1,2}:\\d{2}$")).match(row[2]).hasMatch()) << row[2].toStdString();
}

// 納品物作成 offers XMLビューアを一緒に出力する only when a viewer lies beside the program.
TEST_F(ProgramTexts, TheViewerIsOfferedOnlyWhenThere)
{
    const QString viewer = ProgramFolder() + QStringLiteral("/XMLViewer/ORG");
    QDir(ProgramFolder() + QStringLiteral("/XMLViewer")).removeRecursively();
    for (const bool there : {false, true}) {
        SCOPED_TRACE(there ? "a viewer is there" : "no viewer");
        if (there) ASSERT_TRUE(QDir().mkpath(viewer));
        bool opened = false, offered = !there, ticked = !there;
        dialogs.handler = [&](QDialog* d) {
            auto* out = qobject_cast<CXmlOutputDlg*>(d);
            if (!out) return false;
            opened = true;
            offered = out->viewer()->isEnabled();
            QTest::mouseClick(out->viewer(), Qt::LeftButton, {}, QPoint(4, out->viewer()->height() / 2));
            ticked = out->viewer()->isChecked();
            return false;
        };
        ASSERT_NO_FATAL_FAILURE(runCommand(ID_DELIVERY_OUTPUT, 60));
        dialogs.handler = {};
        ASSERT_TRUE(opened);
        EXPECT_EQ(offered, there);
        EXPECT_EQ(ticked, there) << "a click ticks the box only where it is offered";
    }
}
