// A work shared as the outside world shares it: two users of one group saving into it in turn, a
// save that cannot write a file of the work.
#include "workfilesfixture.h"

#include "camerapicture.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace road;

namespace {

const char* const kGroup = "rzshare";
const char* const kUsers[] = {"rzsharea", "rzshareb"};

// A command's exit code (-1 when it did not run or end), its output into *output.
int run(const QString& program, const QStringList& args, QString* output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (output) *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The group and its two users (each with a group of its own as its first, as useradd makes
// them); empty, or why they cannot be had.
QString makeSharedUsers()
{
    if (::geteuid() != 0) return QStringLiteral("only root can make the users of a shared work");
    QString out;
    if (!::getgrnam(kGroup) && run(QStringLiteral("groupadd"), {QString::fromLatin1(kGroup)}, &out) != 0) return QStringLiteral("groupadd: ") + out;
    for (const char* user : kUsers)
        if (!::getpwnam(user) && run(QStringLiteral("useradd"), {QStringLiteral("-M"), QStringLiteral("-U"), QStringLiteral("-G"), QString::fromLatin1(kGroup),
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
    return run(QStringLiteral("setpriv"), all + args, output);
}

gid_t groupOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_gid : gid_t(-1);
}

class SharedWork : public WorkFilesFixture {};

}  // namespace

// Two users of one group take turns with importfolder in a work whose folder and files the
// group may write (no setgid bit: what each makes has the maker's own group), with umask 022 and
// 002: every run's save is taken, and the program opens the work with every photo. The files the
// runs added to the work have the work's group.
TEST_F(SharedWork, TwoUsersOfOneGroupSaveInTurn)
{
    if (const QString why = makeSharedUsers(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    ASSERT_NO_FATAL_FAILURE(save());
    const int rows = photoRows();
    ASSERT_GT(rows, 0);
    const QString work = folder();
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());

    // The test's folders are open to the users; the work is the first user's and the group's.
    const QString program = TestEnv::programFolder();
    for (const QString& up : {TestEnv::root(), program}) ASSERT_EQ(run(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a+rX"), up}), 0);
    // The folder that holds the work too: a save keeps the session's files beside the work.
    const QString owner = QStringLiteral("%1:%2").arg(QLatin1String(kUsers[0]), QLatin1String(kGroup));
    const QString holder = QFileInfo(QDir::cleanPath(work)).absolutePath();
    ASSERT_EQ(run(QStringLiteral("chown"), {QStringLiteral("-R"), owner, holder}), 0);
    ASSERT_EQ(run(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("g+rwX,g-s"), holder}), 0);
    const gid_t shared = ::getgrnam(kGroup)->gr_gid;
    // As the first version to keep the record finds the work: whoever saves first makes it.
    ASSERT_TRUE(QFile::remove(work + QStringLiteral(".rzjournals")));

    int imported = 0;
    for (const QString& umask : {QStringLiteral("022"), QStringLiteral("002")}) {
        for (const char* user : kUsers) {
            SCOPED_TRACE((umask + u' ' + QLatin1String(user)).toStdString());
            const QString pictures = TestEnv::makeFolder(QStringLiteral("pictures-%1-%2").arg(umask, QLatin1String(user)));
            ASSERT_TRUE(cameraPicture(QSize(320, 240)).save(pictures + QStringLiteral("IMG_0001.JPG"), "JPG"));
            ASSERT_EQ(run(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a+rX"), pictures}), 0);
            QString output;
            watchdog.arm(QStringLiteral("importfolder"), 150);
            const int code = runAs(user, umask, QStringLiteral(IMPORTFOLDER_EXE), {QStringLiteral("--program-folder"), program, work, pictures}, &output);
            watchdog.disarm();
            EXPECT_EQ(code, 0) << output.toStdString();
            EXPECT_TRUE(output.contains(QStringLiteral("imported 1,"))) << output.toStdString();
            if (code == 0) ++imported;
            for (const QString& added : {QStringLiteral(".rzjournals"), QStringLiteral("Backup/SV_Photo.mdb"), QStringLiteral("Backup/OP_Photo.mdb")})
                EXPECT_EQ(groupOf(work + added), shared) << added.toStdString();
        }
    }
    ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
    EXPECT_EQ(photoRows(), rows + imported);
    EXPECT_EQ(imported, 4);
}

// 保存 from the close question when a file the save writes cannot be written (made unchangeable,
// as chattr +i makes it): the failure is named with its cause, the album stays open with its
// changes and the program goes on; once the file can be written, 保存 takes them.
TEST_F(SharedWork, AFailedSaveFromTheCloseQuestionIsNamedAndNeverEndsTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(save());
    const int rows = photoRows();
    const QString work = folder();
    const QString record = work + QStringLiteral(".rzjournals");
    ASSERT_TRUE(QFileInfo::exists(record));
    ASSERT_NO_FATAL_FAILURE(importPictures(1));
    ASSERT_EQ(photoRows(), rows + 1);
    if (run(QStringLiteral("chattr"), {QStringLiteral("+i"), record}) != 0) GTEST_SKIP() << "the file system or the user cannot make a file unchangeable";
    struct Unchangeable {
        QString path;
        ~Unchangeable() { run(QStringLiteral("chattr"), {QStringLiteral("-i"), path}); }
    } unchangeable{record};

    messages.clear();
    dialogs.handler = [](QDialog* d) { return clickButton(d, QStringLiteral("保存(&S)")); };
    QAction* exit = menuItem(ID_APP_EXIT);
    ASSERT_TRUE(exit);
    trigger(exit, exit->text(), 60);
    dialogs.handler = {};
    ASSERT_TRUE(frame() && frame()->isVisible()) << "the program ended after a failed save";
    ASSERT_FALSE(doc()->GetAlbumFolder().isEmpty());
    const QStringList failed = messages.filter(QStringLiteral("アルバムの保存に失敗しました。"));
    ASSERT_EQ(failed.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_TRUE(failed[0].contains(QStringLiteral(".rzjournals"))) << failed[0].toStdString();
    EXPECT_EQ(photoRows(), rows + 1);

    ASSERT_EQ(run(QStringLiteral("chattr"), {QStringLiteral("-i"), record}), 0);
    ASSERT_NO_FATAL_FAILURE(save());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
    EXPECT_EQ(photoRows(), rows + 1);
}
