// A work shared as the outside world shares it: two users of one group saving into it in turn, a
// save that cannot write a file of the work.
#include "workfilesfixture.h"

#include "groupusers.h"

#include "brightnessdlg.h"
#include "camerapicture.h"
#include "datalinkcommon.h"
#include "phototextrows.h"
#include "rtftext.h"
#include "svgpreviewdlg.h"
#include "worklock.h"
#include "killpoint.h"
#include "photodetaildlg.h"
#include "photopreviewpane.h"
#include "resourcestrings.h"
#include "stringtable.h"

#include <QPushButton>
#include <QTest>

#include <QDir>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTextDocument>
#include <QThread>

#include <csignal>
#include <functional>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace road;

namespace {

using groupusers::kGroup;
using groupusers::kUsers;
using groupusers::makeGroupUsers;
using groupusers::runAsUser;
using AsUser = groupusers::ActingAs;

gid_t groupOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_gid : gid_t(-1);
}

// Within an AsUser: this test program root again until it goes out of scope (to start another
// user's program as that user's shell does), the user once more after.
class RootAgain {
public:
    RootAgain() : m_uid(::geteuid()), m_gid(::getegid()) { m_ok = ::setresuid(0, 0, 0) == 0 && ::setresgid(0, 0, 0) == 0; }
    ~RootAgain()
    {
        ::setresgid(m_gid, m_gid, 0);
        ::setresuid(m_uid, m_uid, 0);
    }
    bool ok() const { return m_ok; }

private:
    uid_t m_uid;
    gid_t m_gid;
    bool m_ok = false;
};

// What below folder the user cannot read and write (a folder: list, add to and enter), with
// the group and mode of each, as that user finds it.
QStringList notWritableBy(const char* user, const QString& folder)
{
    QStringList out;
    AsUser as(user, 022);
    if (!as.ok()) return {QStringLiteral("cannot act as ") + QLatin1String(user)};
    QDirIterator entries(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
        const int wanted = R_OK | W_OK | (S_ISDIR(st.st_mode) ? X_OK : 0);
        if (::access(QFile::encodeName(path).constData(), wanted) != 0)
            out << QStringLiteral("%1 (%2 %3)").arg(path.mid(folder.size())).arg(st.st_mode & 07777, 0, 8).arg(st.st_gid);
    }
    return out;
}

class SharedWork : public WorkFilesFixture {
protected:
    // The sample work saved and shut, the test's folders opened to the users; the folder that
    // holds the work (a save keeps the session's files beside it) and the work are the first
    // user's, then given to the group by give(holder).
    void shareTheWork(const std::function<void(const QString& holder)>& give)
    {
        if (const QString why = makeGroupUsers(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
        ASSERT_NO_FATAL_FAILURE(save());
        rows = photoRows();
        ASSERT_GT(rows, 0);
        work = folder();
        ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
        // The tool as the users run it: the build tree may lie where only its owner reaches.
        tool = TestEnv::copyForOtherUsers(QStringLiteral(IMPORTFOLDER_EXE), TestEnv::root());
        ASSERT_FALSE(tool.isEmpty());
        for (const QString& up : {TestEnv::root(), TestEnv::programFolder()})
            ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a+rX"), up}), 0);
        const QString holder = QFileInfo(QDir::cleanPath(work)).absolutePath();
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("%1:").arg(QLatin1String(kUsers[0])), holder}), 0);
        ASSERT_NO_FATAL_FAILURE(give(holder));
    }
    // Each user in turn runs importfolder with each umask; after each run, check(). Every run's
    // save is taken, and the program opens the work with every photo.
    void importInTurn(const QStringList& umasks, const std::function<void()>& check)
    {
        int imported = 0;
        for (const QString& umask : umasks) {
            for (const char* user : kUsers) {
                SCOPED_TRACE((umask + u' ' + QLatin1String(user)).toStdString());
                const QString pictures = TestEnv::makeFolder(QStringLiteral("pictures-%1-%2").arg(umask, QLatin1String(user)));
                ASSERT_TRUE(cameraPicture(QSize(320, 240)).save(pictures + QStringLiteral("IMG_0001.JPG"), "JPG"));
                ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a+rX"), pictures}), 0);
                QString output;
                watchdog.arm(QStringLiteral("importfolder"), 150);
                const int code = runAsUser(user, umask, tool, {QStringLiteral("--program-folder"), TestEnv::programFolder(), work, pictures},
                                       &output);
                watchdog.disarm();
                EXPECT_EQ(code, 0) << output.toStdString();
                EXPECT_TRUE(output.contains(QStringLiteral("imported 1,"))) << output.toStdString();
                if (code == 0) ++imported;
                check();
            }
        }
        EXPECT_EQ(imported, 2 * int(umasks.size()));
        ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
        EXPECT_EQ(photoRows(), rows + imported);
    }
    // The users' settings and the program's runtime folder are theirs to write (each user has
    // them at home).
    void letTheUsersKeepTheirSettings()
    {
        // Their pictures lie beside the work, each in a folder of the user's own.
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("1777"), TestEnv::root()}), 0);
        for (const QString& own : {TestEnv::settingsRoot(), TestEnv::root() + QStringLiteral("/run")}) {
            QDir().mkpath(own);
            ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a+rwX"), own}), 0);
        }
    }
    // The program started on the work by user with the umask given; what runs it does as that
    // user, and the program is ended (without a question) before the user goes.
    void asUser(const char* user, mode_t umask, const std::function<void()>& work)
    {
        SCOPED_TRACE(user);
        AsUser as(user, umask);
        ASSERT_TRUE(as.ok());
        ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
        work();
        if (app) ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    }
    // 右90 and 明るさ of the detail screen on the last photo of the list (the EXIF question taken
    // as answered for good).
    void turnAndBrighten(const char* owner)
    {
        doc()->SetExifWarningOff(1);
        CAPhotoViewEx* list = frame()->photoList(0);
        ASSERT_TRUE(list && list->count() > 0);
        ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, list->count() - 1, [&](CPhotoDetailDlg& screen, CPhotoItemPane&) {
            CPhotoPreviewPane* preview = screen.GetPreviewPane();
            ASSERT_TRUE(preview);
            const QString photo = preview->photoPath();
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(photo).constData(), &st), 0) << photo.toStdString();
            ASSERT_EQ(st.st_uid, ::getpwnam(owner)->pw_uid) << photo.toStdString() << " is not the other user's import";
            const QSize size = QImage(photo).size();
            const DialogCloser::Handler screenHandler = dialogs.handler;
            dialogs.handler = [&](QDialog* d) {
                auto* brightness = qobject_cast<CBrightnessDlg*>(d);
                if (!brightness) return false;
                brightness->SetValues(40, 10, 100);
                return clickButton(brightness, QStringLiteral("OK"));
            };
            const auto press = [&](const char* caption) {
                for (QPushButton* b : preview->findChildren<QPushButton*>())
                    if (b->text() == QString::fromUtf8(caption) && b->isEnabled()) {
                        QTest::mouseClick(b, Qt::LeftButton);
                        settle();
                        return true;
                    }
                return false;
            };
            const QByteArray before = [&] {
                QFile f(photo);
                return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            }();
            ASSERT_TRUE(press("右90"));
            EXPECT_EQ(QImage(photo).size(), size.transposed()) << messages.join(u'|').toStdString();
            ASSERT_TRUE(press("明るさ"));
            QFile after(photo);
            ASSERT_TRUE(after.open(QIODevice::ReadOnly));
            EXPECT_NE(after.readAll(), before);
            dialogs.handler = screenHandler;
        }));
    }
    const QStringList m_added{QStringLiteral("Backup/SV_Photo.mdb"), QStringLiteral("Backup/OP_Photo.mdb")};
    QString work;
    QString tool;  // importfolder, where the users reach it
    int rows = 0;
};

}  // namespace

// Two users of one group take turns with importfolder in a work whose folder and files the
// group may write (no setgid bit: what each makes has the maker's own group), with umask 022 and
// 002. The files the runs added to the work have the work's group; so have the folders they
// made (the small images' folder, removed by the user, is made again by the first run), which
// the group writes as it writes the work's own.
TEST_F(SharedWork, TwoUsersOfOneGroupSaveInTurn)
{
    ASSERT_NO_FATAL_FAILURE(shareTheWork([this](const QString& holder) {
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chgrp"), {QStringLiteral("-R"), QString::fromLatin1(kGroup), holder}), 0);
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("g+rwX,g-s"), holder}), 0);
        ASSERT_TRUE(QDir(work + QStringLiteral("small")).removeRecursively());
    }));
    if (IsSkipped()) return;
    const gid_t shared = ::getgrnam(kGroup)->gr_gid;
    const QString holder = QFileInfo(QDir::cleanPath(work)).absolutePath();
    importInTurn({QStringLiteral("022"), QStringLiteral("002")}, [&] {
        for (const QString& added : m_added) EXPECT_EQ(groupOf(work + added), shared) << added.toStdString();
        QDirIterator folders(holder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (folders.hasNext()) {
            const QString made = folders.next();
            struct stat st {};
            ASSERT_EQ(::lstat(QFile::encodeName(made).constData(), &st), 0);
            EXPECT_EQ(st.st_gid, shared) << made.toStdString();
            EXPECT_TRUE(st.st_mode & S_IWGRP) << made.toStdString() << " mode " << std::oct << (st.st_mode & 07777);
        }
        EXPECT_TRUE(QFileInfo(work + QStringLiteral("small")).isDir());
        for (const char* user : kUsers) EXPECT_EQ(notWritableBy(user, holder), QStringList()) << user;
    });
}

// Two users of one group live a day in their shared work with the program itself: the first
// starts and closes it, imports (画像取込) and saves from the menu; the second turns and brightens
// that photo in the detail screen and saves from the close question, then imports a folder
// (フォルダ取込) and saves; the first opens the work with both imports and saves. After each,
// the other user reads and writes every file and folder of the work, and no save or edit failed.
struct SharedWay {
    const char* name;
    mode_t umask;
    bool setGroupBit;
    bool acl;
};

class SharedWorkDay : public SharedWork, public ::testing::WithParamInterface<SharedWay> {};

TEST_P(SharedWorkDay, EachUserSavesEditsAndImportsInTurn)
{
    const SharedWay way = GetParam();
    ASSERT_NO_FATAL_FAILURE(shareTheWork([&](const QString& holder) {
        if (way.acl) {
            const QString entry = QStringLiteral("g:%1:rwX").arg(QLatin1String(kGroup));
            ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("g-w,g-s"), holder}), 0);
            QString out;
            if (ExitCodeOf(QStringLiteral("setfacl"), {QStringLiteral("-R"), QStringLiteral("-m"), entry, holder}, &out) != 0) GTEST_SKIP() << "no ACL here: " << out.toStdString();
            ASSERT_EQ(ExitCodeOf(QStringLiteral("find"), {holder, QStringLiteral("-type"), QStringLiteral("d"), QStringLiteral("-exec"), QStringLiteral("setfacl"),
                                                    QStringLiteral("-d"), QStringLiteral("-m"), entry, QStringLiteral("{}"), QStringLiteral("+")}),
                      0);
            return;
        }
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chgrp"), {QStringLiteral("-R"), QString::fromLatin1(kGroup), holder}), 0);
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("g+rwX"), holder}), 0);
        ASSERT_EQ(ExitCodeOf(QStringLiteral("find"), {holder, QStringLiteral("-type"), QStringLiteral("d"), QStringLiteral("-exec"), QStringLiteral("chmod"),
                                                way.setGroupBit ? QStringLiteral("g+s") : QStringLiteral("g-s"), QStringLiteral("{}"), QStringLiteral("+")}),
                  0);
    }));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(letTheUsersKeepTheirSettings());
    // The settings copy in the album folder as a work the tools made lacks it: the first write
    // makes it.
    ASSERT_TRUE(QFile::remove(work + QStringLiteral("Velmora.pex")));
    // So does the album's lock, which a work copied without it lacks.
    ASSERT_TRUE(QFile::remove(work + QStringLiteral("album.pck")));
    const QString holder = QFileInfo(QDir::cleanPath(work)).absolutePath();
    const gid_t shared = ::getgrnam(kGroup)->gr_gid;
    const auto othersWrite = [&](const char* other, const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(notWritableBy(other, holder), QStringList());
        if (way.acl) return;
        QDirIterator entries(holder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            const QString made = entries.next();
            if (!QFileInfo(made).isSymLink()) EXPECT_EQ(groupOf(made), shared) << made.toStdString();
        }
    };
    // Failures are errors; what the day brings besides (a summary of an import) is no failure.
    const auto noFailure = [&] {
        for (const QString& m : messages)
            EXPECT_FALSE(m.contains(QStringLiteral("失敗")) || m.contains(QStringLiteral("できません")) || m.contains(QStringLiteral("できませんでした")) ||
                         m.contains(QStringLiteral("バックアップ")))
                << m.toStdString();
    };
    const char* const a = kUsers[0];
    const char* const b = kUsers[1];

    ASSERT_NO_FATAL_FAILURE(asUser(a, way.umask, [] {}));
    ASSERT_NO_FATAL_FAILURE(asUser(a, way.umask, [&] {
        ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
        ASSERT_NO_FATAL_FAILURE(importPictures(1));
        ASSERT_EQ(photoRows(), rows + 1) << messages.join(u'|').toStdString();
        ASSERT_NO_FATAL_FAILURE(save());
        noFailure();
    }));
    othersWrite(b, "the first user's import and save");

    ASSERT_NO_FATAL_FAILURE(asUser(b, way.umask, [&] {
        ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
        ASSERT_NO_FATAL_FAILURE(turnAndBrighten(a));
        noFailure();
        messages.clear();
        ASSERT_NO_FATAL_FAILURE(exitAnswering(QStringLiteral("保存(&S)")));
        noFailure();
        endProgram();
    }));
    othersWrite(a, "the second user's edits saved from the close question");

    ASSERT_NO_FATAL_FAILURE(asUser(b, way.umask, [&] {
        const QString pictures = TestEnv::makeFolder(QStringLiteral("folder-import"));
        ASSERT_TRUE(cameraPicture(QSize(320, 240)).save(pictures + QStringLiteral("IMG_0101.JPG"), "JPG"));
        ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
        messages.clear();
        ASSERT_TRUE(road::importFolderAtTheTreesTop(frame(), dialogs, watchdog, menuItem(ID_IMPORT_FOLDER), pictures)) << dialogs.shown.join(u'|').toStdString();
        ASSERT_EQ(photoRows(), rows + 2) << messages.join(u'|').toStdString();
        noFailure();
        ASSERT_NO_FATAL_FAILURE(save());
        noFailure();
    }));
    othersWrite(a, "the second user's folder import");

    ASSERT_NO_FATAL_FAILURE(asUser(a, way.umask, [&] {
        EXPECT_EQ(photoRows(), rows + 2);
        noFailure();
        ASSERT_NO_FATAL_FAILURE(importPictures(1));
        ASSERT_NO_FATAL_FAILURE(save());
        noFailure();
    }));
    othersWrite(b, "the first user's next save");
}

INSTANTIATE_TEST_SUITE_P(Ways, SharedWorkDay,
                         ::testing::Values(SharedWay{"umask022", 022, false, false}, SharedWay{"umask002", 002, false, false},
                                           SharedWay{"setGroupBit", 022, true, false}, SharedWay{"acl", 022, false, true}),
                         [](const ::testing::TestParamInfo<SharedWay>& info) { return std::string(info.param.name); });

// A Backup the second user cannot write while the work's own files take the group's writes:
// the first user's, made without the group's write right as an earlier start under umask 022
// left it (its note of the files left whole too), or made unchangeable (chattr +i). The start
// names the folder; the second user's import is saved; no later start, by either user, calls the
// saved files another file or offers an older copy over them.
class UnwritableBackup : public SharedWork, public ::testing::WithParamInterface<bool> {};

TEST_P(UnwritableBackup, IsSaidAndNeverTakenForAnotherFile)
{
    const bool unchangeable = GetParam();
    ASSERT_NO_FATAL_FAILURE(shareTheWork([](const QString& holder) {
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chgrp"), {QStringLiteral("-R"), QString::fromLatin1(kGroup), holder}), 0);
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("g+rwX,g-s"), holder}), 0);
    }));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(letTheUsersKeepTheirSettings());
    const QString backup = work + QStringLiteral("Backup");
    ASSERT_TRUE(QFileInfo(backup + QStringLiteral("/LEFTWHOLE.TXT")).isFile());
    struct Unchangeable {
        QString path;
        ~Unchangeable()
        {
            if (!path.isEmpty()) ExitCodeOf(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
        }
    } held;
    if (unchangeable) {
        if (ExitCodeOf(QStringLiteral("chattr"), {QStringLiteral("+i"), backup}) != 0) GTEST_SKIP() << "the file system or the user cannot make a folder unchangeable";
        held.path = backup;
    } else {
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("g-w"), backup}), 0);
    }
    const auto noQuestion = [&] {
        for (const QString& m : messages) {
            EXPECT_FALSE(m.contains(QStringLiteral("前回この工事を閉じたときのファイルではありません"))) << m.toStdString();
            EXPECT_FALSE(m.contains(QStringLiteral("に戻して開きますか"))) << m.toStdString();
        }
    };
    ASSERT_NO_FATAL_FAILURE(asUser(kUsers[1], 022, [&] {
        const QStringList said = messages.filter(QStringLiteral("「%1」に書き込めません").arg(QDir::cleanPath(backup)));
        EXPECT_EQ(said.size(), 1) << messages.join(u'|').toStdString();
        noQuestion();
        ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
        ASSERT_NO_FATAL_FAILURE(importPictures(1));
        ASSERT_NO_FATAL_FAILURE(save());
        EXPECT_EQ(photoRows(), rows + 1);
    }));
    // The import tool says so too, and commits into the work.
    const QString pictures = TestEnv::makeFolder(QStringLiteral("pictures-tool"));
    ASSERT_TRUE(cameraPicture(QSize(320, 240)).save(pictures + QStringLiteral("IMG_0001.JPG"), "JPG"));
    ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a+rX"), pictures}), 0);
    QString output;
    watchdog.arm(QStringLiteral("importfolder"), 150);
    EXPECT_EQ(runAsUser(kUsers[1], QStringLiteral("022"), tool, {QStringLiteral("--program-folder"), TestEnv::programFolder(), work, pictures}, &output), 0)
        << output.toStdString();
    watchdog.disarm();
    EXPECT_TRUE(output.contains(QStringLiteral("「%1」に書き込めません").arg(QDir::cleanPath(backup)))) << output.toStdString();
    ASSERT_NO_FATAL_FAILURE(asUser(kUsers[1], 022, [&] {
        noQuestion();
        EXPECT_EQ(photoRows(), rows + 2);
    }));
    // Writable again: the first user's start takes the work as the second left it.
    if (unchangeable) {
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chattr"), {QStringLiteral("-i"), backup}), 0);
        held.path.clear();
    } else {
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("g+w"), backup}), 0);
    }
    ASSERT_NO_FATAL_FAILURE(asUser(kUsers[0], 022, [&] {
        noQuestion();
        EXPECT_TRUE(messages.filter(QStringLiteral("に書き込めません")).isEmpty()) << messages.join(u'|').toStdString();
        EXPECT_EQ(photoRows(), rows + 2);
    }));
}

INSTANTIATE_TEST_SUITE_P(Ways, UnwritableBackup, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return std::string(info.param ? "unchangeable" : "withoutTheGroupsRight"); });

// Files of the work the second user cannot write (as an earlier build under umask 022 left the
// first user's photos, settings and settings copy): 右90 names the photo and why, and 保存 names
// the settings and its copy at once, with their owner; nothing was changed, and the program goes
// on.
TEST_F(SharedWork, AnEditOrSaveThatCannotWriteAFileNamesItAndWhy)
{
    ASSERT_NO_FATAL_FAILURE(shareTheWork([](const QString& holder) {
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chgrp"), {QStringLiteral("-R"), QString::fromLatin1(kGroup), holder}), 0);
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("g+rwX,g-s"), holder}), 0);
    }));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(letTheUsersKeepTheirSettings());
    const QString settingsCopy = work + QStringLiteral("Velmora.pex");
    ASSERT_TRUE(QFileInfo(settingsCopy).isFile());
    const QString settings = QDir::cleanPath(work) + QStringLiteral(".pex");
    ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("g-w"), settings}), 0);
    ASSERT_EQ(ExitCodeOf(QStringLiteral("find"), {work, QStringLiteral("-maxdepth"), QStringLiteral("1"), QStringLiteral("("), QStringLiteral("-iname"),
                                            QStringLiteral("*.jpg"), QStringLiteral("-o"), QStringLiteral("-name"), QStringLiteral("*.pex"), QStringLiteral(")"),
                                            QStringLiteral("-exec"), QStringLiteral("chmod"), QStringLiteral("g-w"), QStringLiteral("{}"), QStringLiteral("+")}),
              0);
    const QString cause = QStringLiteral("に書き込めません（書き込む権限がありません");
    ASSERT_NO_FATAL_FAILURE(asUser(kUsers[1], 022, [&] {
        doc()->SetExifWarningOff(1);
        CAPhotoViewEx* list = frame()->photoList(0);
        ASSERT_TRUE(list && list->count() > 0);
        QString photo;
        ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, 0, [&](CPhotoDetailDlg& screen, CPhotoItemPane&) {
            CPhotoPreviewPane* preview = screen.GetPreviewPane();
            ASSERT_TRUE(preview);
            photo = preview->photoPath();
            messages.clear();
            for (QPushButton* b : preview->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("右90")) QTest::mouseClick(b, Qt::LeftButton);
            settle();
        }));
        const QStringList named = messages.filter(QStringLiteral("画像ファイルを保存できませんでした。"));
        ASSERT_EQ(named.size(), 1) << messages.join(u'|').toStdString();
        EXPECT_TRUE(named[0].contains(QStringLiteral("「%1」").arg(QDir::cleanPath(photo)) + cause)) << named[0].toStdString();
        ASSERT_NO_FATAL_FAILURE(save());
        const QStringList failed = messages.filter(StringTable::text(IDS_ALBUM_SAVE_FAILED));
        ASSERT_EQ(failed.size(), 1) << messages.join(u'|').toStdString();
        for (const QString& file : {settingsCopy, settings})
            EXPECT_TRUE(failed[0].contains(QStringLiteral("「%1」").arg(QDir::cleanPath(file)) + cause + QStringLiteral("。所有者: %1）").arg(QLatin1String(kUsers[0]))))
                << failed[0].toStdString();
        ASSERT_TRUE(frame() && frame()->isVisible());
    }));
    // The first user's next save of the settings gives the copy back to the group: the second
    // user's 保存 goes through then.
    ASSERT_NO_FATAL_FAILURE(asUser(kUsers[0], 022, [&] {
        doc()->SetExifWarningOff(1);
        ASSERT_NO_FATAL_FAILURE(save());
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    }));
    ASSERT_NO_FATAL_FAILURE(asUser(kUsers[1], 022, [&] {
        doc()->SetExifWarningOff(0);
        ASSERT_NO_FATAL_FAILURE(save());
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    }));
}

// The program's smaller roads that add a file to a work (a drawing's small image, a text
// drawing, a description text written without a sync, the work's lock, a data link's copied
// folder) give it the mode and group
// of the work's folder under a narrow umask, without a set-group bit.
TEST(SharedWorkFiles, EachRoadGivesANewFileTheFoldersModeAndGroup)
{
    const QString work = TestEnv::makeFolder(QStringLiteral("shared-work"));
    const QString linked = TestEnv::makeFolder(QStringLiteral("data-link"));
    QFile note(linked + QStringLiteral("note.txt"));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly) && note.write("x") == 1);
    note.close();
    const gid_t group = ::getgid() == 100 ? 101 : 100;
    ASSERT_EQ(::chown(QFile::encodeName(work).constData(), uid_t(-1), group), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(work).constData(), 0775), 0);
    const mode_t umask = ::umask(022);
    struct Road {
        const char* name;
        QString made;
        std::function<bool()> write;
    };
    CWorkFolderLock lock;
    QTextDocument text(QStringLiteral("説明"));
    QFile drawing(work + QStringLiteral("P1.svg"));
    ASSERT_TRUE(drawing.open(QIODevice::WriteOnly));
    ASSERT_GT(drawing.write("<svg xmlns='http://www.w3.org/2000/svg' width='40' height='30'><rect width='20' height='10'/></svg>"), 0);
    drawing.close();
    const Road roads[] = {
        {"drawing's small image", work + QStringLiteral("S_P1.jpg"),
         [&] { return SaveSvgPreview({work + QStringLiteral("P1.svg"), work + QStringLiteral("S_P1.jpg")}, nullptr); }},
        {"text drawing", work + QStringLiteral("textDraw/T1.rtf"), [&] { return MakeTextDrawFile(work, QStringLiteral("T1.rtf")) == 1; }},
        {"description text", work + QStringLiteral("D1.rtf"), [&] { return CRtfText::SaveFile(work + QStringLiteral("D1.rtf"), text, false); }},
        {"work lock", work + QStringLiteral("album.pck"), [&] { return lock.Take(work).isEmpty(); }},
        {"data link copy", work + QStringLiteral("link/note.txt"), [&] { return MakeWorkFolder(work + QStringLiteral("link")) && datalink::CopyFolderContents(linked, work + QStringLiteral("link")); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ASSERT_TRUE(road.write());
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(road.made).constData(), &st), 0) << road.made.toStdString();
        EXPECT_EQ(st.st_mode & 0777, 0664u);
        EXPECT_EQ(st.st_gid, group);
    }
    ::umask(umask);
}

// A run that cannot open the work's photo database says why: the database is one this user
// cannot write (another user's, without the group's write right), named with its owner; the run
// leaves no copies behind.
TEST_F(SharedWork, AnImportThatCannotWriteTheWorksDatabaseSaysWhy)
{
    ASSERT_NO_FATAL_FAILURE(shareTheWork([](const QString& holder) {
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chgrp"), {QStringLiteral("-R"), QString::fromLatin1(kGroup), holder}), 0);
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("g+rwX,g-s"), holder}), 0);
    }));
    if (IsSkipped()) return;
    ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("g-w"), work + QStringLiteral("Photo.mdb")}), 0);
    const QString pictures = TestEnv::makeFolder(QStringLiteral("pictures-unwritable"));
    ASSERT_TRUE(cameraPicture(QSize(320, 240)).save(pictures + QStringLiteral("IMG_0001.JPG"), "JPG"));
    ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a+rX"), pictures}), 0);
    QString output;
    watchdog.arm(QStringLiteral("importfolder"), 150);
    const int code = runAsUser(kUsers[1], QStringLiteral("022"), tool, {QStringLiteral("--program-folder"), TestEnv::programFolder(), work, pictures}, &output);
    watchdog.disarm();
    EXPECT_NE(code, 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Photo.mdb"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("cannot write"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("所有者: %1").arg(QLatin1String(kUsers[0])))) << output.toStdString();
    // Nothing is left that only the owner's start could take away.
    EXPECT_FALSE(QFileInfo::exists(QDir::cleanPath(work) + QStringLiteral("$BA$")));
    // Nothing was taken: the first user's next run imports into the work as it was.
    output.clear();
    EXPECT_EQ(runAsUser(kUsers[0], QStringLiteral("022"), tool, {QStringLiteral("--program-folder"), TestEnv::programFolder(), work, pictures}, &output), 0)
        << output.toStdString();
    ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
    EXPECT_EQ(photoRows(), rows + 1);
}

// The same with the group's right given by an ACL of the folder (the files are the first user's
// and that user's group's, others of the group write them through the ACL): the files the runs
// added keep the ACL the folder gave them, its write right effective.
TEST_F(SharedWork, TwoUsersOfAGroupTheFoldersACLLetsWriteSaveInTurn)
{
    ASSERT_NO_FATAL_FAILURE(shareTheWork([](const QString& holder) {
        const QString entry = QStringLiteral("g:%1:rwX").arg(QLatin1String(kGroup));
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("g-w,g-s"), holder}), 0);
        QString out;
        if (ExitCodeOf(QStringLiteral("setfacl"), {QStringLiteral("-R"), QStringLiteral("-m"), entry, holder}, &out) != 0) GTEST_SKIP() << "no ACL here: " << out.toStdString();
        ASSERT_EQ(ExitCodeOf(QStringLiteral("find"), {holder, QStringLiteral("-type"), QStringLiteral("d"), QStringLiteral("-exec"), QStringLiteral("setfacl"),
                                                QStringLiteral("-d"), QStringLiteral("-m"), entry, QStringLiteral("{}"), QStringLiteral("+")}),
                  0);
    }));
    if (IsSkipped()) return;
    importInTurn({QStringLiteral("022")}, [&] {
        for (const QString& added : m_added) {
            QString acl;
            ASSERT_EQ(ExitCodeOf(QStringLiteral("getfacl"), {QStringLiteral("-p"), QStringLiteral("--omit-header"), work + added}, &acl), 0);
            // The group's entry, and what the mask leaves of it.
            const QStringList entry = acl.split(u'\n').filter(QStringLiteral("group:%1:").arg(QLatin1String(kGroup)));
            ASSERT_EQ(entry.size(), 1) << added.toStdString() << '\n' << acl.toStdString();
            const QString effective = entry[0].contains(u'#') ? entry[0].section(u':', -1) : entry[0].section(u':', 2);
            EXPECT_TRUE(effective.startsWith(QStringLiteral("rw"))) << added.toStdString() << '\n' << acl.toStdString();
        }
    });
}

// 保存 from the close question when the work's folder, which every save writes, cannot be
// written (made unchangeable, as chattr +i makes it): the failure is named with its cause, the album stays open with its
// changes and the program goes on; once the file can be written, 保存 takes them.
TEST_F(SharedWork, AFailedSaveFromTheCloseQuestionIsNamedAndNeverEndsTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(save());
    const int rows = photoRows();
    const QString work = folder();
    const QString record = QDir::cleanPath(work);
    ASSERT_NO_FATAL_FAILURE(importPictures(1));
    ASSERT_EQ(photoRows(), rows + 1);
    if (ExitCodeOf(QStringLiteral("chattr"), {QStringLiteral("+i"), record}) != 0) GTEST_SKIP() << "the file system or the user cannot make a file unchangeable";
    struct Unchangeable {
        QString path;
        ~Unchangeable() { ExitCodeOf(QStringLiteral("chattr"), {QStringLiteral("-i"), path}); }
    } unchangeable{record};

    messages.clear();
    ASSERT_NO_FATAL_FAILURE(exitAnswering(QStringLiteral("保存(&S)")));
    ASSERT_TRUE(frame() && frame()->isVisible()) << "the program ended after a failed save";
    ASSERT_FALSE(doc()->GetAlbumFolder().isEmpty());
    const QStringList failed = messages.filter(QStringLiteral("保存していません。"));
    ASSERT_EQ(failed.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_TRUE(failed[0].contains(QStringLiteral("「%1」に書き込めません").arg(record))) << failed[0].toStdString();
    EXPECT_EQ(photoRows(), rows + 1);

    ASSERT_EQ(ExitCodeOf(QStringLiteral("chattr"), {QStringLiteral("-i"), record}), 0);
    ASSERT_NO_FATAL_FAILURE(save());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
    EXPECT_EQ(photoRows(), rows + 1);
}

// The second user's importfolder killed while the engine writes the work's photo database (its
// journal valid beside it), in a work shared without the set-group bit under umask 022 and 002,
// and with it: the journal bears the work's group, and the first user's start plays it back and
// opens the work as it was. One an earlier build left in its maker's own group is taken over by
// that start all the same, also where a start killed while it made its copy left that copy (the
// colleague's, half written and only for that user): none is left behind.
struct KilledJournal {
    const char* name;
    const char* umask;
    bool earlierBuild;
    bool setGroupBit;
    bool copyLeftByAKilledStart = false;
};
class KilledImport : public SharedWork, public ::testing::WithParamInterface<KilledJournal> {};

TEST_P(KilledImport, LeavesAJournalTheOtherUsersStartPlaysBack)
{
    const KilledJournal way = GetParam();
    ASSERT_NO_FATAL_FAILURE(shareTheWork([&](const QString& holder) {
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chgrp"), {QStringLiteral("-R"), QString::fromLatin1(kGroup), holder}), 0);
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("g+rwX,g-s"), holder}), 0);
        if (way.setGroupBit)
            ASSERT_EQ(ExitCodeOf(QStringLiteral("find"), {holder, QStringLiteral("-type"), QStringLiteral("d"), QStringLiteral("-exec"), QStringLiteral("chmod"),
                                                    QStringLiteral("g+s"), QStringLiteral("{}"), QStringLiteral("+")}),
                      0);
    }));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(letTheUsersKeepTheirSettings());
    const gid_t shared = ::getgrnam(kGroup)->gr_gid;
    const QString pictures = TestEnv::makeFolder(QStringLiteral("pictures-killed"));
    ASSERT_TRUE(cameraPicture(QSize(320, 240)).save(pictures + QStringLiteral("IMG_0001.JPG"), "JPG"));
    ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a+rX"), pictures}), 0);
    const QString journal = work + QStringLiteral("Photo.mdb-journal");
    qputenv("RZ_KILL_POINT", "writing:Photo.mdb");
    QString output;
    watchdog.arm(QStringLiteral("importfolder"), 150);
    const int code = runAsUser(kUsers[1], QString::fromLatin1(way.umask), tool, {QStringLiteral("--program-folder"), TestEnv::programFolder(), work, pictures}, &output);
    watchdog.disarm();
    qunsetenv("RZ_KILL_POINT");
    ASSERT_NE(code, 0) << output.toStdString();
    ASSERT_TRUE(QFileInfo(journal).isFile()) << "no journal left: " << output.toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(journal).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, ::getpwnam(kUsers[1])->pw_uid);
    if (way.earlierBuild) {
        ASSERT_EQ(::chown(QFile::encodeName(journal).constData(), uid_t(-1), ::getpwnam(kUsers[1])->pw_gid), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(journal).constData(), 0644), 0);
        if (way.copyLeftByAKilledStart) {
            QFile journalFile(journal);
            ASSERT_TRUE(journalFile.open(QIODevice::ReadOnly));
            const QByteArray half = journalFile.read(journalFile.size() / 2);
            QFile copy(journal + QStringLiteral(".take"));
            ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
            ASSERT_EQ(copy.write(half), half.size());
            copy.close();
            ASSERT_EQ(::chown(QFile::encodeName(copy.fileName()).constData(), ::getpwnam(kUsers[1])->pw_uid, ::getpwnam(kUsers[1])->pw_gid), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(copy.fileName()).constData(), 0600), 0);
        }
    } else {
        EXPECT_EQ(st.st_gid, shared);
        EXPECT_TRUE(st.st_mode & S_IWGRP) << std::oct << (st.st_mode & 07777);
    }
    ASSERT_NO_FATAL_FAILURE(asUser(kUsers[0], 022, [&] {
        EXPECT_EQ(photoRows(), rows);
        EXPECT_TRUE(messages.filter(QStringLiteral("読み込めません")).isEmpty()) << messages.join(u'|').toStdString();
    }));
    EXPECT_FALSE(QFileInfo::exists(journal));
    EXPECT_EQ(QDir(work).entryList({QStringLiteral("*.take*")}, QDir::Files | QDir::Hidden | QDir::System), QStringList());
    EXPECT_EQ(notWritableBy(kUsers[1], QFileInfo(QDir::cleanPath(work)).absolutePath()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Ways, KilledImport,
                         ::testing::Values(KilledJournal{"umask022", "022", false, false}, KilledJournal{"umask002", "002", false, false},
                                           KilledJournal{"setGroupBit", "022", false, true}, KilledJournal{"leftByAnEarlierBuild", "022", true, false},
                                           KilledJournal{"copyLeftByAKilledTakeOver", "022", true, false, true}),
                         [](const ::testing::TestParamInfo<KilledJournal>& info) { return std::string(info.param.name); });

// The first user delivers the shared work (tools/deliver) into the group's output folder (set
// group bit, umask 002) and into one of the user's own (0755, umask 022): every folder and file
// of the set takes what its output folder gives; the colleague reads and writes the set in the
// group's folder as any other file there.
TEST_F(SharedWork, TheDeliverySetTakesItsOutputFoldersModeAndGroup)
{
    ASSERT_NO_FATAL_FAILURE(shareTheWork([](const QString& holder) {
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chgrp"), {QStringLiteral("-R"), QString::fromLatin1(kGroup), holder}), 0);
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("g+rwX"), holder}), 0);
    }));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(letTheUsersKeepTheirSettings());
    const QString deliver = TestEnv::copyForOtherUsers(QStringLiteral(DELIVER_EXE), TestEnv::root());
    ASSERT_FALSE(deliver.isEmpty());
    const gid_t shared = ::getgrnam(kGroup)->gr_gid;
    const gid_t own = ::getpwnam(kUsers[0])->pw_gid;
    struct Output {
        const char* name;
        mode_t mode;
        gid_t group;
        const char* umask;
    };
    for (const Output& o : {Output{"group", 02775, shared, "002"}, Output{"own", 0755, own, "022"}}) {
        SCOPED_TRACE(o.name);
        const QString out = TestEnv::makeFolder(QStringLiteral("delivered-%1").arg(QLatin1String(o.name)));
        ASSERT_EQ(::chown(QFile::encodeName(out).constData(), ::getpwnam(kUsers[0])->pw_uid, o.group), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(out).constData(), o.mode), 0);
        QString output;
        watchdog.arm(QStringLiteral("deliver"), 300);
        const int code = runAsUser(kUsers[0], QString::fromLatin1(o.umask), deliver, {QStringLiteral("--program-folder"), TestEnv::programFolder(), work, out}, &output);
        watchdog.disarm();
        ASSERT_EQ(code, 0) << output.toStdString();
        int files = 0;
        QDirIterator entries(out, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            const QString made = entries.next();
            struct stat st {};
            ASSERT_EQ(::lstat(QFile::encodeName(made).constData(), &st), 0);
            const mode_t wanted = S_ISDIR(st.st_mode) ? o.mode : o.mode & 0666;
            EXPECT_EQ(st.st_mode & 07777, wanted) << made.toStdString();
            EXPECT_EQ(st.st_gid, o.group) << made.toStdString();
            files += S_ISREG(st.st_mode) && made.endsWith(QStringLiteral(".XML"), Qt::CaseInsensitive);
        }
        EXPECT_GT(files, 0);
        if (o.group == shared) EXPECT_EQ(notWritableBy(kUsers[1], out), QStringList());
    }
}

// The three kinds of share a group works in: the folders in the group with its write right
// (what each user makes has the maker's own group), with the set-group bit as well, or the
// group let in by an ACL of the folders (and their default ACL).
enum class ShareKind { Group, SetGroupBit, Acl };

class EarlierBuildsWork : public SharedWork, public ::testing::WithParamInterface<ShareKind> {};

// A work an earlier build wrote under umask 022 (every file and folder without the group's write
// right, the photo database in its writer's own group), whose folder and the folder holding it
// were then given to the group: the owner's next start gives the group its rights on all the
// programs made there (the databases written in place, Backup/, small/, the photos and small
// images the photo table names, the settings beside the folder), and the colleague's
// importfolder then takes it. The owner's own files in the work keep the mode and group the
// owner gave them whatever their names: one of every kind the programs' own names take (a
// database, an album file or page, the settings copy, a picture, an object, a text, a journal, a
// photo's item name with a number the photo table does not hold, a small image, a safety copy),
// and a private folder. The colleague, who may not read them, is not stopped by them (the photo
// file store keeps the album's own database only).
TEST_P(EarlierBuildsWork, TheOwnersStartGivesTheGroupBackOnlyWhatTheProgramsMade)
{
    const ShareKind kind = GetParam();
    ASSERT_NO_FATAL_FAILURE(shareTheWork([this, kind](const QString& holder) {
        if (kind == ShareKind::Acl) {
            const QString entry = QStringLiteral("g:%1:rwX").arg(QLatin1String(kGroup));
            QString out;
            if (ExitCodeOf(QStringLiteral("setfacl"), {QStringLiteral("-R"), QStringLiteral("-m"), entry, holder}, &out) != 0) GTEST_SKIP() << "no ACL here: " << out.toStdString();
            ASSERT_EQ(ExitCodeOf(QStringLiteral("find"), {holder, QStringLiteral("-type"), QStringLiteral("d"), QStringLiteral("-exec"), QStringLiteral("setfacl"),
                                                    QStringLiteral("-d"), QStringLiteral("-m"), entry, QStringLiteral("{}"), QStringLiteral("+")}),
                      0);
        } else {
            ASSERT_EQ(ExitCodeOf(QStringLiteral("chgrp"), {QStringLiteral("-R"), QString::fromLatin1(kGroup), holder}), 0);
            ASSERT_EQ(ExitCodeOf(QStringLiteral("chgrp"), {QString::fromLatin1(kUsers[0]), work + QStringLiteral("Photo.mdb")}), 0);
        }
        // Written under umask 022: the group (or the ACL's mask) without the write right.
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("g-w,g-s"), holder}), 0);
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {kind == ShareKind::SetGroupBit ? QStringLiteral("g+ws") : QStringLiteral("g+w"), holder, work}), 0);
    }));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(letTheUsersKeepTheirSettings());
    const QString holder = QFileInfo(QDir::cleanPath(work)).absolutePath();
    ASSERT_TRUE(QFileInfo(work + QStringLiteral("small")).isDir());
    ASSERT_FALSE(notWritableBy(kUsers[1], holder).isEmpty());
    const QStringList albums = QDir(work).entryList({QStringLiteral("*00.ZAZOREDOZI")}, QDir::Files);
    ASSERT_EQ(albums.size(), 1);
    const QString prefix = QFileInfo(albums[0]).completeBaseName();
    ASSERT_TRUE(QFileInfo::exists(work + prefix + QStringLiteral("1_1.JPG")) || QFileInfo::exists(work + prefix + QStringLiteral("1_1.jpg")))
        << QDir(work).entryList().join(u' ').toStdString();
    // The owner's own, each at 600 (a folder 700) in the group the share gives what is made there.
    const QStringList owns{QStringLiteral("メモ.txt"),
                           QStringLiteral("memo.rtf"),
                           QStringLiteral("family.jpg"),
                           QStringLiteral("family.JPEG"),
                           QStringLiteral("scan.tif"),
                           QStringLiteral("scan.tiff"),
                           QStringLiteral("plan.png"),
                           QStringLiteral("plan.bmp"),
                           QStringLiteral("plan.gif"),
                           QStringLiteral("plan.svg"),
                           QStringLiteral("list.csv"),
                           QStringLiteral("notes.xml"),
                           QStringLiteral("memo.mdb"),
                           QStringLiteral("memo.mdb-journal"),
                           QStringLiteral("memo.ZAZOREDOZI"),
                           QStringLiteral("Photo copy.mdb"),
                           QStringLiteral("keep.pex"),
                           QStringLiteral("scan.PA001"),
                           QStringLiteral("object.ole"),
                           QStringLiteral(".rzws-mine"),
                           prefix + QStringLiteral("99999_1.JPG"),
                           prefix + QStringLiteral("1_1.JPG.bak"),
                           QStringLiteral("small/S_mine.jpg"),
                           QStringLiteral("small/S_") + prefix + QStringLiteral("99999_1.jpg"),
                           QStringLiteral("Backup/SV_mine.csv"),
                           QStringLiteral("Backup/OP_memo.mdb"),
                           QStringLiteral("textDraw/mine.rtf"),
                           QStringLiteral("private/copy.mdb")};
    const QString own = work + QStringLiteral("private");
    ASSERT_TRUE(QDir().mkpath(own));
    // The text drawings' folder as an earlier build made it.
    ASSERT_TRUE(QDir().mkpath(work + QStringLiteral("textDraw")));
    ASSERT_EQ(ExitCodeOf(QStringLiteral("chown"), {QStringLiteral("%1:%1").arg(QLatin1String(kUsers[0])), work + QStringLiteral("textDraw")}), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(work + QStringLiteral("textDraw")).constData(), 0755), 0);
    for (const QString& name : owns) {
        QFile file(work + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write("the owner's own\n");
    }
    const QString ownGroup = kind == ShareKind::Acl ? QString::fromLatin1(kUsers[0]) : QString::fromLatin1(kGroup);
    for (const QString& name : owns) {
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chown"), {QStringLiteral("%1:%2").arg(QLatin1String(kUsers[0]), ownGroup), work + name}), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(work + name).constData(), 0600), 0);
    }
    ASSERT_EQ(ExitCodeOf(QStringLiteral("chown"), {QStringLiteral("%1:%2").arg(QLatin1String(kUsers[0]), ownGroup), own}), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0700), 0);
    const gid_t ownGid = ::getgrnam(ownGroup.toLatin1().constData())->gr_gid;
    // What the programs made by the names the records give, as an earlier build left it in its
    // writer's own group at 644: photo 1's drawing, its small image, its object and its text in
    // the album, and the store's copy of the settings.
    const QStringList made{prefix + QStringLiteral("1_2.JPG"), QStringLiteral("small/S_") + prefix + QStringLiteral("1_2.jpg"), prefix + QStringLiteral("1_1.ole"),
                           prefix + QStringLiteral("1_1.RTF"), QStringLiteral("Backup/SV_Velmora.pex")};
    for (const QString& name : made) {
        QFile file(work + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write("the programs' own\n");
        file.close();
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chown"), {QStringLiteral("%1:%1").arg(QLatin1String(kUsers[0])), work + name}), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(work + name).constData(), 0644), 0);
    }

    ASSERT_NO_FATAL_FAILURE(asUser(kUsers[0], 022, [] {}));
    const auto modeOf = [](const QString& path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
    };
    QStringList expected;
    const QString workBelowHolder = work.mid(holder.size());
    for (const QString& name : owns) {
        EXPECT_EQ(modeOf(work + name), 0600u) << name.toStdString();
        EXPECT_EQ(groupOf(work + name), ownGid) << name.toStdString();
        // (The colleague does not look into the private folder.)
        if (!name.startsWith(QLatin1String("private/"))) expected << QStringLiteral("%1%2 (600 %3)").arg(workBelowHolder, name).arg(ownGid);
    }
    EXPECT_EQ(modeOf(own), 0700u);
    expected << QStringLiteral("%1private (700 %2)").arg(workBelowHolder).arg(ownGid);
    expected.sort();
    // Everything else the colleague reads and writes: what the programs made.
    QStringList kept = notWritableBy(kUsers[1], holder);
    kept.sort();
    EXPECT_EQ(kept, expected);
    if (kind != ShareKind::Acl)
        for (const QString& name : QStringList{QStringLiteral("Photo.mdb")} + made) EXPECT_EQ(groupOf(work + name), ::getgrnam(kGroup)->gr_gid) << name.toStdString();
    const QString pictures = TestEnv::makeFolder(QStringLiteral("pictures-after-update"));
    ASSERT_TRUE(cameraPicture(QSize(320, 240)).save(pictures + QStringLiteral("IMG_0001.JPG"), "JPG"));
    ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a+rX"), pictures}), 0);
    QString output;
    watchdog.arm(QStringLiteral("importfolder"), 150);
    EXPECT_EQ(runAsUser(kUsers[1], QStringLiteral("022"), tool, {QStringLiteral("--program-folder"), TestEnv::programFolder(), work, pictures}, &output), 0)
        << output.toStdString();
    watchdog.disarm();
    EXPECT_FALSE(output.contains(QStringLiteral("に書き込めません"))) << output.toStdString();
    ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
    EXPECT_EQ(photoRows(), rows + 1);
    for (const QString& name : owns) EXPECT_EQ(modeOf(work + name), 0600u) << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Shares, EarlierBuildsWork, ::testing::Values(ShareKind::Group, ShareKind::SetGroupBit, ShareKind::Acl),
                         [](const ::testing::TestParamInfo<ShareKind>& info) {
                             return std::string(info.param == ShareKind::Group ? "group" : info.param == ShareKind::SetGroupBit ? "setGroupBit" : "acl");
                         });

// The colleague's start on a work whose photo database only its owner may write (an earlier
// build's, without the group's write right): the start names the file, its owner and why, and
// the work opens for reading, leaving nothing behind that the owner's start must repair.
TEST_F(SharedWork, AStartThatCannotWriteTheWorksDatabaseNamesItAndOpensForReading)
{
    ASSERT_NO_FATAL_FAILURE(shareTheWork([](const QString& holder) {
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chgrp"), {QStringLiteral("-R"), QString::fromLatin1(kGroup), holder}), 0);
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("g+rwX,g-s"), holder}), 0);
    }));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(letTheUsersKeepTheirSettings());
    const QString database = work + QStringLiteral("Photo.mdb");
    ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("g-w"), database}), 0);
    const QString leftover = QDir::cleanPath(work) + QStringLiteral("$BA$");
    ASSERT_NO_FATAL_FAILURE(asUser(kUsers[1], 022, [&] {
        const QStringList named = messages.filter(QStringLiteral("「%1」に書き込めません（書き込む権限がありません。所有者: %2）").arg(QDir::cleanPath(database), QLatin1String(kUsers[0])));
        EXPECT_EQ(named.size(), 1) << messages.join(u'|').toStdString();
        EXPECT_EQ(doc()->IsReadOnly(), 1);
        EXPECT_EQ(photoRows(), rows);
        EXPECT_FALSE(QFileInfo::exists(leftover));
    }));
    EXPECT_FALSE(QFileInfo::exists(leftover));
}

// A run of an earlier build that ended unsaved left its backup beside the work holding, as that
// build kept every file named like the album's database, a copy of the owner's private file of
// that kind: the colleague's start puts the work back and opens it, and the owner's file stays
// as the owner left it since.
TEST_F(SharedWork, AnEarlierBuildsCopyOfTheOwnersFileStopsNobody)
{
    ASSERT_NO_FATAL_FAILURE(shareTheWork([](const QString& holder) {
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chgrp"), {QStringLiteral("-R"), QString::fromLatin1(kGroup), holder}), 0);
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("g+rwX,g-s"), holder}), 0);
    }));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(letTheUsersKeepTheirSettings());
    const QStringList albums = QDir(work).entryList({QStringLiteral("*00.ZAZOREDOZI")}, QDir::Files);
    ASSERT_EQ(albums.size(), 1);
    const QString leftover = QDir::cleanPath(work) + QStringLiteral("$BA$");
    ASSERT_TRUE(QDir().mkdir(leftover));
    ASSERT_TRUE(QFile::copy(work + albums[0], leftover + u'/' + albums[0]));
    const QString mine = work + QStringLiteral("memo.ZAZOREDOZI");
    for (const auto& [path, text] : {std::pair{leftover + QStringLiteral("/memo.ZAZOREDOZI"), "the owner's own\n"}, std::pair{mine, "the owner's own, changed since\n"}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    const QString owner = QStringLiteral("%1:%2").arg(QLatin1String(kUsers[0]), QLatin1String(kGroup));
    ASSERT_EQ(ExitCodeOf(QStringLiteral("chown"), {QStringLiteral("-R"), owner, leftover, mine}), 0);
    ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("g+rwX"), leftover}), 0);
    ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("600"), mine, leftover + QStringLiteral("/memo.ZAZOREDOZI")}), 0);
    ASSERT_NO_FATAL_FAILURE(asUser(kUsers[1], 022, [&] {
        EXPECT_EQ(doc()->IsReadOnly(), 0);
        EXPECT_EQ(photoRows(), rows);
    }));
    EXPECT_FALSE(QFileInfo::exists(leftover));
    QFile file(mine);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("the owner's own, changed since\n"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(mine).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_uid, ::getpwnam(kUsers[0])->pw_uid);
}

// A repair the colleague's start cannot make (the run left unsaved left its copies in a folder
// only the owner writes, as an earlier build made it): the start names what it could not write
// and its owner in a few lines however many copies there are, and says what to do; the owner's
// start repairs it, and the colleague's next start opens the work.
TEST_F(SharedWork, ARepairThatCannotWriteNamesWhatAndWhose)
{
    ASSERT_NO_FATAL_FAILURE(shareTheWork([](const QString& holder) {
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chgrp"), {QStringLiteral("-R"), QString::fromLatin1(kGroup), holder}), 0);
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("g+rwX,g-s"), holder}), 0);
    }));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(letTheUsersKeepTheirSettings());
    const QString leftover = QDir::cleanPath(work) + QStringLiteral("$BA$");
    ASSERT_TRUE(QDir().mkdir(leftover));
    ASSERT_TRUE(QFile::copy(work + QStringLiteral("Photo.mdb"), leftover + QStringLiteral("/Photo.mdb")));
    // The photos and small images a run's import left copies of.
    int copies = 1;
    for (const QString& name : QDir(work).entryList({QStringLiteral("*.JPG"), QStringLiteral("*.jpg")}, QDir::Files))
        copies += QFile::copy(work + name, leftover + u'/' + name);
    ASSERT_GE(copies, 8);
    ASSERT_EQ(ExitCodeOf(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("%1:%2").arg(QLatin1String(kUsers[0]), QLatin1String(kGroup)), leftover}), 0);
    ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("go-w"), leftover}), 0);
    {
        AsUser as(kUsers[1], 022);
        ASSERT_TRUE(as.ok());
        EXPECT_FALSE(startOnTheWork());
        // The repair put the files back but cannot take its copies away (under the name a
        // repair gives them): the backup fails.
        const QStringList failed = messages.filter(StringTable::text(IDS_ALBUM_BACKUP_FAILED)) + messages.filter(StringTable::text(IDS_ALBUM_REPAIR_FAILED));
        ASSERT_EQ(failed.size(), 1) << messages.join(u'|').toStdString();
        const QRegularExpression named(QStringLiteral("「%1\\$BA[$_]」に書き込めません（書き込む権限がありません。所有者: %2）")
                                           .arg(QRegularExpression::escape(QDir::cleanPath(work)), QLatin1String(kUsers[0])));
        EXPECT_TRUE(failed[0].contains(named)) << failed[0].toStdString();
        // The box's title line, two lines a folder at most and what to do.
        EXPECT_LE(failed[0].count(u'\n') + 1, 1 + 2 * 3 + 1) << failed[0].toStdString();
        EXPECT_TRUE(failed[0].endsWith(QStringLiteral("「%1」がこのプログラムを一度起動してこの工事を開くと、書き込めるようになります。その後、もう一度開いてください。")
                                           .arg(QLatin1String(kUsers[0]))))
            << failed[0].toStdString();
        if (app) endProgram();
    }
    ASSERT_NO_FATAL_FAILURE(asUser(kUsers[0], 022, [&] { EXPECT_EQ(photoRows(), rows); }));
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_FALSE(QFileInfo::exists(QDir::cleanPath(work) + QStringLiteral("$BA_")));
    ASSERT_NO_FATAL_FAILURE(asUser(kUsers[1], 022, [&] { EXPECT_EQ(photoRows(), rows); }));
}

// The work open by one user (held as a run of the other program holds it): the colleague's start
// is refused and told who has it open; once let go, the colleague's start opens it.
TEST_F(SharedWork, AWorkOpenElsewhereNamesWhoHasIt)
{
    ASSERT_NO_FATAL_FAILURE(shareTheWork([](const QString& holder) {
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chgrp"), {QStringLiteral("-R"), QString::fromLatin1(kGroup), holder}), 0);
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("g+rwX,g-s"), holder}), 0);
    }));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(letTheUsersKeepTheirSettings());
    auto held = std::make_unique<CWorkFolderLock>();
    {
        AsUser as(kUsers[0], 022);
        ASSERT_TRUE(as.ok());
        ASSERT_EQ(held->Take(work), QString());
    }
    {
        AsUser as(kUsers[1], 022);
        ASSERT_TRUE(as.ok());
        EXPECT_FALSE(startOnTheWork());
        const QStringList refused = messages.filter(StringTable::text(IDS_ALBUM_IN_USE));
        ASSERT_EQ(refused.size(), 1) << messages.join(u'|').toStdString();
        EXPECT_TRUE(refused[0].contains(QStringLiteral("「%1」").arg(QLatin1String(kUsers[0])))) << refused[0].toStdString();
        if (app) endProgram();
    }
    held.reset();
    ASSERT_NO_FATAL_FAILURE(asUser(kUsers[1], 022, [&] { EXPECT_EQ(photoRows(), rows); }));
}

// A run killed while it held the work left its note in the lock file; an earlier build (which
// notes nothing) holds the work now. The start and importfolder are refused without naming the
// killed run's user; once the earlier build lets go, the start opens the work.
TEST_F(SharedWork, ANoteNoLiveLockStandsBehindNamesNobody)
{
    ASSERT_NO_FATAL_FAILURE(save());
    work = folder();
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    const QByteArray lockFile = QFile::encodeName(work + QStringLiteral("album.pck"));
    {
        QFile note(QFile::decodeName(lockFile));
        ASSERT_TRUE(note.open(QIODevice::WriteOnly | QIODevice::Truncate));
        note.write("rzkilledrun\nfarhost\n");
    }
    const int earlierBuild = ::open(lockFile.constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(earlierBuild, 0);
    ASSERT_EQ(::flock(earlierBuild, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(startOnTheWork());
    const QStringList refused = messages.filter(StringTable::text(IDS_ALBUM_IN_USE));
    ASSERT_EQ(refused.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_FALSE(refused[0].contains(QStringLiteral("rzkilledrun"))) << refused[0].toStdString();
    if (app) endProgram();
    const QString pictures = TestEnv::makeFolder(QStringLiteral("pictures-held"));
    ASSERT_TRUE(cameraPicture(QSize(320, 240)).save(pictures + QStringLiteral("IMG_0001.JPG"), "JPG"));
    QString output;
    EXPECT_NE(ExitCodeOf(QStringLiteral(IMPORTFOLDER_EXE), {QStringLiteral("--program-folder"), TestEnv::programFolder(), work, pictures}, &output), 0);
    EXPECT_TRUE(output.contains(QStringLiteral("open in another program"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("rzkilledrun"))) << output.toStdString();
    ::close(earlierBuild);
    ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
}

// The work given to the group in one of the kinds of share: every file and folder the group's to
// read and write.
void giveToTheGroup(ShareKind kind, const QString& holder)
{
    if (kind == ShareKind::Acl) {
        const QString entry = QStringLiteral("g:%1:rwX").arg(QLatin1String(kGroup));
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("g-w,g-s"), holder}), 0);
        QString out;
        if (ExitCodeOf(QStringLiteral("setfacl"), {QStringLiteral("-R"), QStringLiteral("-m"), entry, holder}, &out) != 0) GTEST_SKIP() << "no ACL here: " << out.toStdString();
        ASSERT_EQ(ExitCodeOf(QStringLiteral("find"), {holder, QStringLiteral("-type"), QStringLiteral("d"), QStringLiteral("-exec"), QStringLiteral("setfacl"), QStringLiteral("-d"),
                                                QStringLiteral("-m"), entry, QStringLiteral("{}"), QStringLiteral("+")}),
                  0);
        return;
    }
    ASSERT_EQ(ExitCodeOf(QStringLiteral("chgrp"), {QStringLiteral("-R"), QString::fromLatin1(kGroup), holder}), 0);
    ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("g+rwX,g-s"), holder}), 0);
    if (kind == ShareKind::SetGroupBit)
        ASSERT_EQ(ExitCodeOf(QStringLiteral("find"), {holder, QStringLiteral("-type"), QStringLiteral("d"), QStringLiteral("-exec"), QStringLiteral("chmod"), QStringLiteral("g+s"),
                                                QStringLiteral("{}"), QStringLiteral("+")}),
                  0);
}

class KilledHolder : public SharedWork, public ::testing::WithParamInterface<ShareKind> {};

// The first user's importfolder is killed while it holds the work (its note of the holder stays
// in the lock file); the colleague, who may not write the lock file (its owner's, made under umask
// 022), opens the work: the colleague holds it without a note of its own. The first user's start
// and importfolder, each started as that user starts them, are told the work is open elsewhere
// and never that the first user has it; once the colleague ends, the first user's start opens it.
TEST_P(KilledHolder, ANoteItsWriterNoLongerHoldsNamesNobody)
{
    const ShareKind kind = GetParam();
    ASSERT_NO_FATAL_FAILURE(shareTheWork([kind](const QString& holder) { giveToTheGroup(kind, holder); }));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(letTheUsersKeepTheirSettings());
    const char* const a = kUsers[0];
    const char* const b = kUsers[1];
    const QString lockFile = work + QStringLiteral("album.pck");
    ASSERT_TRUE(QFileInfo(lockFile).isFile());
    if (kind == ShareKind::Acl) ASSERT_EQ(ExitCodeOf(QStringLiteral("setfacl"), {QStringLiteral("-b"), lockFile}), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(lockFile).constData(), 0644), 0);
    const auto note = [&] {
        QFile f(lockFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    // The first user's run, killed as soon as its note stands.
    const QString pictures = TestEnv::makeFolder(QStringLiteral("pictures-killed"));
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(cameraPicture(QSize(320, 240)).save(pictures + QStringLiteral("IMG_%1.JPG").arg(i + 1, 4, 10, QLatin1Char('0')), "JPG"));
    ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a+rX"), pictures}), 0);
    {
        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=%1").arg(QLatin1String(a)), QStringLiteral("--regid=%1").arg(QLatin1String(a)), QStringLiteral("--init-groups"), tool,
                                              QStringLiteral("--program-folder"), TestEnv::programFolder(), work, pictures});
        ASSERT_TRUE(run.waitForStarted());
        QDeadlineTimer deadline(60000);
        while (!note().startsWith(QByteArray(a) + '\n') && run.state() != QProcess::NotRunning && !deadline.hasExpired()) QThread::usleep(500);
        ::kill(pid_t(run.processId()), SIGKILL);
        run.waitForFinished();
        ASSERT_EQ(run.exitStatus(), QProcess::CrashExit) << run.readAll().toStdString();
    }
    ASSERT_TRUE(note().startsWith(QByteArray(a) + '\n')) << note().toStdString();

    // The first user's start as a user starts it (on its own computer's runtime folder): its
    // messages said on its error output.
    const QString program = TestEnv::copyForOtherUsers(QStringLiteral(RZ_MAIN_PROGRAM), TestEnv::root() + QStringLiteral("/bin"));
    ASSERT_FALSE(program.isEmpty());
    const QString ownRun = TestEnv::makeFolder(QStringLiteral("run-a"));
    ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("1777"), ownRun}), 0);
    const auto startAsTheFirstUser = [&](QString* output) {
        const RootAgain root;
        EXPECT_TRUE(root.ok());
        watchdog.arm(QStringLiteral("the first user's start"), 120);
        const int code = runAsUser(a, QStringLiteral("022"), QStringLiteral("env"),
                               {QStringLiteral("RZ_RUNTIME_DIR=") + ownRun, QStringLiteral("QT_QPA_PLATFORM=offscreen"), QStringLiteral("RZ_QUIT_AFTER_START=1"), program, launchPath},
                               output);
        watchdog.disarm();
        return code;
    };

    // How the messages name a holder.
    const QString named = QStringLiteral("「%1」").arg(QLatin1String(a));
    ASSERT_NO_FATAL_FAILURE(asUser(b, 022, [&] {
        EXPECT_TRUE(note().startsWith(QByteArray(a) + '\n')) << "the colleague wrote the lock file";
        QString output;
        startAsTheFirstUser(&output);
        EXPECT_TRUE(output.contains(StringTable::text(IDS_ALBUM_IN_USE))) << output.toStdString();
        EXPECT_FALSE(output.contains(named)) << output.toStdString();
        const QString more = TestEnv::makeFolder(QStringLiteral("pictures-while-held"));
        ASSERT_TRUE(cameraPicture(QSize(320, 240)).save(more + QStringLiteral("IMG_0101.JPG"), "JPG"));
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a+rX"), more}), 0);
        {
            const RootAgain root;
            watchdog.arm(QStringLiteral("importfolder"), 150);
            EXPECT_NE(runAsUser(a, QStringLiteral("022"), tool, {QStringLiteral("--program-folder"), TestEnv::programFolder(), work, more}, &output), 0);
            watchdog.disarm();
        }
        EXPECT_TRUE(output.contains(QStringLiteral("open in another program"))) << output.toStdString();
        EXPECT_FALSE(output.contains(named)) << output.toStdString();
    }));
    ASSERT_NO_FATAL_FAILURE(asUser(a, 022, [&] { EXPECT_EQ(messages.filter(StringTable::text(IDS_ALBUM_IN_USE)), QStringList()); }));
}

INSTANTIATE_TEST_SUITE_P(Shares, KilledHolder, ::testing::Values(ShareKind::Group, ShareKind::SetGroupBit, ShareKind::Acl),
                         [](const ::testing::TestParamInfo<ShareKind>& info) {
                             return std::string(info.param == ShareKind::Group ? "group" : info.param == ShareKind::SetGroupBit ? "setGroupBit" : "acl");
                         });

// The other user's 保存 from the menu in a work shared without the set-group bit, seen at the
// moment the engine writes the work's photo database (where a kill or a power cut would leave
// them): the journal and the workspace's anchor it made (and any super-journal) bear the work's
// group and the group's write right.
TEST_F(SharedWork, TheOtherUsersSaveMakesWhatItLeavesBesideTheFilesTheGroups)
{
    ASSERT_NO_FATAL_FAILURE(shareTheWork([](const QString& holder) {
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chgrp"), {QStringLiteral("-R"), QString::fromLatin1(kGroup), holder}), 0);
        ASSERT_EQ(ExitCodeOf(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("g+rwX,g-s"), holder}), 0);
    }));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(letTheUsersKeepTheirSettings());
    const QString holder = QFileInfo(QDir::cleanPath(work)).absolutePath();
    const gid_t shared = ::getgrnam(kGroup)->gr_gid;
    QStringList seen, wrong;
    ASSERT_NO_FATAL_FAILURE(asUser(kUsers[1], 022, [&] {
        ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
        ASSERT_NO_FATAL_FAILURE(importPictures(1));
        db::testing::setKillPoint(QStringLiteral("writing:Photo.mdb"), [&] {
            for (const QString& place : {work, holder + u'/'}) {
                for (const QString& name : QDir(place).entryList(QDir::Files | QDir::Hidden)) {
                    if (!name.contains(QStringLiteral("-journal")) && !name.contains(QStringLiteral("-mj")) && !name.startsWith(QStringLiteral(".rzws-"))) continue;
                    struct stat st {};
                    if (::lstat(QFile::encodeName(place + name).constData(), &st) != 0) continue;
                    seen << name;
                    if (st.st_gid != shared || !(st.st_mode & S_IWGRP)) wrong << QStringLiteral("%1 (%2 %3)").arg(name).arg(st.st_mode & 07777, 0, 8).arg(st.st_gid);
                }
            }
        });
        ASSERT_NO_FATAL_FAILURE(save());
        db::testing::setKillPoint({});
        EXPECT_EQ(photoRows(), rows + 1);
    }));
    EXPECT_TRUE(seen.filter(QStringLiteral("Photo.mdb-journal")).size() == 1) << seen.join(u' ').toStdString();
    EXPECT_FALSE(seen.filter(QStringLiteral(".rzws-")).isEmpty()) << seen.join(u' ').toStdString();
    EXPECT_EQ(wrong, QStringList());
}
