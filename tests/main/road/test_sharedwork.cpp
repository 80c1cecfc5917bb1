// A work shared as the outside world shares it: two users of one group saving into it in turn, a
// save that cannot write a file of the work.
#include "workfilesfixture.h"

#include "camerapicture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace road;

namespace {

const char* const kGroup = "rzshare";
const char* const kUsers[] = {"rzsharea", "rzshareb"};

// The group and its two users (each with a group of its own as its first, as useradd makes
// them); empty, or why they cannot be had.
QString makeSharedUsers()
{
    if (::geteuid() != 0) return QStringLiteral("only root can make the users of a shared work");
    QString out;
    if (!::getgrnam(kGroup) && ExitCodeOf(QStringLiteral("groupadd"), {QString::fromLatin1(kGroup)}, &out) != 0) return QStringLiteral("groupadd: ") + out;
    for (const char* user : kUsers)
        if (!::getpwnam(user) && ExitCodeOf(QStringLiteral("useradd"), {QStringLiteral("-M"), QStringLiteral("-U"), QStringLiteral("-G"), QString::fromLatin1(kGroup),
                                                                  QStringLiteral("-s"), QStringLiteral("/bin/sh"), QString::fromLatin1(user)},
                                     &out) != 0)
            return QStringLiteral("useradd: ") + out;
    return {};
}

// A tool run as user with the umask given, as that user's shell starts it.
int runAs(const char* user, const QString& umask, const QString& exe, const QStringList& args, QString* output)
{
    QStringList all{QStringLiteral("--reuid=%1").arg(QLatin1String(user)), QStringLiteral("--regid=%1").arg(QLatin1String(user)), QStringLiteral("--init-groups"),
                    QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("umask %1; exec \"$0\" \"$@\"").arg(umask), exe};
    return ExitCodeOf(QStringLiteral("setpriv"), all + args, output);
}

gid_t groupOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_gid : gid_t(-1);
}

class SharedWork : public WorkFilesFixture {
protected:
    // The sample work saved and shut, the test's folders opened to the users; the folder that
    // holds the work (a save keeps the session's files beside it) and the work are the first
    // user's, then given to the group by give(holder).
    void shareTheWork(const std::function<void(const QString& holder)>& give)
    {
        if (const QString why = makeSharedUsers(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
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
                const int code = runAs(user, umask, tool, {QStringLiteral("--program-folder"), TestEnv::programFolder(), work, pictures},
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
    });
}

// A run that cannot open the work's photo database says why: the database is one this user
// cannot write (another user's, without the group's write right).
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
    const int code = runAs(kUsers[1], QStringLiteral("022"), tool, {QStringLiteral("--program-folder"), TestEnv::programFolder(), work, pictures}, &output);
    watchdog.disarm();
    EXPECT_NE(code, 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Photo.mdb"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("cannot write"))) << output.toStdString();
    // Nothing was taken: the first user's next run imports into the work as it was.
    output.clear();
    EXPECT_EQ(runAs(kUsers[0], QStringLiteral("022"), tool, {QStringLiteral("--program-folder"), TestEnv::programFolder(), work, pictures}, &output), 0)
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
