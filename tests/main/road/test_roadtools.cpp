// The album's keys and the tools that leave the program, reached as the user reaches them.
#include "roadfixture.h"

#include "commandids.h"
#include "pagehitregion.h"
#include "programfolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>

using namespace road;

namespace {
class RoadTools : public StartedSampleWork {
protected:
    void selectFirstPicture()
    {
        if (frame()->GetViewMode() != 4) ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
        CVidavuView* view = albumView();
        ASSERT_FALSE(view->pageRegions().isEmpty());
        const QPoint at = view->pageRegions().first().frames.first().pictures.first().rect().center() - view->scrollPosition();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        settle();
        ASSERT_GE(view->GetSelectedPictureSlot(), 1);
        ASSERT_NO_FATAL_FAILURE(activateWindow());
        view->setFocus();
    }
};
}  // namespace

// The keys the album menu shows beside its items run the items' commands while the keyboard is
// in the album.
TEST_F(RoadTools, TheAlbumMenuKeysRunTheirCommands)
{
    struct Case {
        const char* name;
        Qt::Key key;
        int command;
        const char* shows;  // a dialog's class or a message's beginning; empty: none expected
    };
    const Case cases[] = {
        {"Ctrl+K photo information into the album", Qt::Key_K, ID_LINK_PHOTO_INFO, ""},
        {"Ctrl+I detail screen", Qt::Key_I, 32906, "CPhotoDetailDlg"},
        {"Del delete question", Qt::Key_Delete, ID_ALBUM_DELETE, "選択"},
    };
    QSignalSpy executed(router(), &CommandRouter::commandExecuted);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each key acts on a picture selected anew (a command may have changed the selection).
        ASSERT_NO_FATAL_FAILURE(selectFirstPicture());
        executed.clear();
        const int dialogsBefore = int(dialogs.shown.size());
        messages.clear();
        watchdog.arm(QString::fromUtf8(c.name), 30);
        QTest::keyClick(albumView()->viewport(), c.key, c.key == Qt::Key_Delete ? Qt::NoModifier : Qt::ControlModifier);
        settle();
        watchdog.disarm();
        QList<int> ids;
        for (const QList<QVariant>& args : executed) ids << args.value(0).toInt();
        EXPECT_TRUE(ids.contains(c.command)) << "the key ran nothing";
        const QString shows = QString::fromUtf8(c.shows);
        if (shows.startsWith(u'C')) {
            ASSERT_GT(dialogs.shown.size(), dialogsBefore);
            EXPECT_TRUE(dialogs.shown.last().startsWith(shows)) << dialogs.shown.last().toStdString();
        } else if (!shows.isEmpty()) {
            ASSERT_FALSE(messages.isEmpty());
            EXPECT_TRUE(messages.first().contains(shows)) << messages.first().toStdString();
        }
        albumView()->setFocus();
    }
}

// The layout exchange program gets its mode and the launch path; a missing panorama editor and
// the data link say that they cannot run instead of doing nothing.
TEST_F(RoadTools, ToolCommandsStartTheirProgramOrSayWhyNot)
{
    const QString record = QDir(TestEnv::root()).filePath(QStringLiteral("exchange.txt"));
    const QString program = QDir(ProgramFolder()).filePath(QStringLiteral("Brenvik.exe"));
    {
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\n").arg(record).toUtf8());
    }
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const int id : {int(ID_LAYOUT_IMPORT), int(ID_LAYOUT_EXPORT)}) {
        QAction* item = menuItem(id);
        ASSERT_TRUE(item);
        ASSERT_TRUE(shownEnabled(item)) << item->text().toStdString();
        trigger(item, item->text());
    }
    QFile written(record);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "the exchange program did not run";
    const QString launch = app->GetLaunchPath();
    EXPECT_EQ(QString::fromUtf8(written.readAll()), QStringLiteral(",0,") + launch + QStringLiteral("\n,1,") + launch + QStringLiteral("\n"));

    messages.clear();
    QAction* panorama = menuItem(ID_PANORAMA);
    ASSERT_TRUE(panorama && shownEnabled(panorama));
    QSignalSpy ran(router(), &CommandRouter::commandExecuted);
    trigger(panorama, panorama->text());
    ASSERT_EQ(messages.size(), 1) << "ran " << ran.size() << " handled " << router()->isHandled(ID_PANORAMA) << " enabled "
                                  << panorama->isEnabled() << " shown " << MessageBoxScript::shownTexts().join(u'|').toStdString();
    EXPECT_TRUE(messages.first().contains(QStringLiteral("パノラマ"))) << messages.first().toStdString();

    messages.clear();
    const qsizetype before = dialogs.shown.size();
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_DATA_LINK));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    ASSERT_EQ(dialogs.shown.size(), before + 1);
    EXPECT_EQ(dialogs.shown.last(), QStringLiteral("DataLinkDlg:デジタルペルシモデータリンク"));
}

// With an editor installed the panorama it writes becomes a photo of the work.
TEST_F(RoadTools, APanoramaTheEditorWroteIsImported)
{
    struct Editor : CMainFrame::IPanoramaEditor {
        QString* seen;
        explicit Editor(QString* s) : seen(s) {}
        int Run(const QString& text) override
        {
            *seen = text;
            QImage image(1200, 300, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            return image.save(text.section(u',', 2), "JPG") ? 1 : 0;
        }
    };
    QString seen;
    CMainFrame::PanoramaEditorMaker() = [&seen] { return std::make_unique<Editor>(&seen); };
    const int before = int(frame()->GetImportedPhotoIds().size());
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_PANORAMA));
    CMainFrame::PanoramaEditorMaker() = nullptr;
    EXPECT_EQ(seen, QStringLiteral(",,") + QDir(doc()->GetAlbumFolder()).filePath(QStringLiteral("Panorama.jpg")));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_FALSE(frame()->GetImportedPhotoIds().isEmpty());
    EXPECT_NE(frame()->GetImportedPhotoIds().value(0), -9999) << "nothing was imported (" << before << ")";
}

namespace {
// Every entry of a folder (and of the work's backup folder beside it) with its file number, size
// and modification time: what a tool changed, replaced or made there shows.
QStringList folderState(const QString& folder)
{
    QStringList state;
    for (const QString& dir : {folder, folder + QStringLiteral("$BA$"), folder + QStringLiteral("/Backup")}) {
        for (const QString& name : QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
            struct stat st;
            const QString path = dir + u'/' + name;
            if (::lstat(QFile::encodeName(path).constData(), &st) != 0) continue;
            state << QStringLiteral("%1 %2 %3 %4.%5").arg(path).arg(quint64(st.st_ino)).arg(qint64(st.st_size)).arg(qint64(st.st_mtim.tv_sec)).arg(qint64(st.st_mtim.tv_nsec));
        }
    }
    return state;
}
}  // namespace

// The tools run on the work while the program has it open: the importing ones refuse before they
// repair, compact or replace anything, naming the open work; deliver writes its set and leaves
// every file of the work as the program opened it. 保存 then goes through as before.
TEST_F(RoadTools, ToolsLeaveAWorkTheProgramHasOpenAsItIs)
{
    const QString work = QDir::cleanPath(doc()->GetAlbumFolder());
    ASSERT_TRUE(QFileInfo(work + QStringLiteral("$BA$")).isDir());
    const QString pictures = TestEnv::makeFolder(QStringLiteral("pictures"));
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(pictures + QStringLiteral("IMG_0001.JPG"), "JPG"));
    const QString set = TestEnv::makeFolder(QStringLiteral("set"));
    const QString out = TestEnv::makeFolder(QStringLiteral("delivered"));
    const QString program = TestEnv::programFolder();
    struct Case {
        const char* name;
        QString exe;
        QStringList args;
        bool refused;
    };
    const Case cases[] = {
        {"importset", QStringLiteral(IMPORTSET_EXE), {QStringLiteral("--program-folder"), program, work, set}, true},
        {"importfolder", QStringLiteral(IMPORTFOLDER_EXE), {QStringLiteral("--program-folder"), program, work, pictures}, true},
        {"deliver", QStringLiteral(DELIVER_EXE), {QStringLiteral("--program-folder"), program, work, out}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = folderState(work);
        QString output;
        ASSERT_TRUE(RunTool(c.exe, c.args, &output)) << output.toStdString();
        if (c.refused) {
            EXPECT_TRUE(output.contains(QStringLiteral("is open in another program"))) << output.toStdString();
            EXPECT_TRUE(output.contains(work)) << output.toStdString();
        } else {
            EXPECT_TRUE(QDirIterator(out, {QStringLiteral("PHOTO.XML")}, QDir::Files, QDirIterator::Subdirectories).hasNext()) << output.toStdString();
        }
        EXPECT_EQ(folderState(work), before) << output.toStdString();
    }
    messages.clear();
    dialogs.handler = [](QDialog* d) { return clickButton(d, QStringLiteral("保存(&S)")); };
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_FILE_SAVE, 120));
    dialogs.handler = {};
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}
