// The import tools stopped by a kill in their first second, as a crash, a Ctrl+C or a kill
// stops them: the next start takes the work's files for its own.
#include "workfilesfixture.h"

#include "camerapicture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>

#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace road;

namespace {
// What a watch of the work folder and its Backup saw, in the order it happened: whether a file
// the clean close noted as left whole was written while the note still vouched for it.
struct FirstWrites {
    bool wroteANotedFile = false;   // a write into one of the noted files (or one put at its name)
    bool writtenUnderTheNote = false;  // ... before the note went or was written anew
    bool noteWent = false;
};

// Runs the tool and kills it (SIGKILL) at the first write into a file the note names, as a
// crash, a Ctrl+C or a kill in its first second stops it.
FirstWrites killAtTheFirstWrite(const QString& work, const QString& exe, const QStringList& args)
{
    FirstWrites seen;
    QByteArray note;
    {
        QFile f(work + QStringLiteral("Backup/LEFTWHOLE.TXT"));
        if (f.open(QIODevice::ReadOnly)) note = f.readAll();
    }
    QSet<QByteArray> noted;
    for (const QByteArray& line : note.split('\n').mid(1))
        if (line.count(' ') >= 2) noted.insert(line.mid(line.indexOf(' ', line.indexOf(' ') + 1) + 1));
    const int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0) return seen;
    const int workWatch = ::inotify_add_watch(fd, QFile::encodeName(work).constData(), IN_MODIFY | IN_MOVED_TO | IN_CREATE);
    const int backupWatch = ::inotify_add_watch(fd, QFile::encodeName(work + QStringLiteral("Backup")).constData(), IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM);
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(exe, args);
    tool.waitForStarted();
    QDeadlineTimer deadline(60000);
    while (!seen.wroteANotedFile && tool.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        struct pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) {
            tool.waitForFinished(0);
            continue;
        }
        alignas(struct inotify_event) char buffer[16384];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const struct inotify_event*>(buffer + at);
            at += ssize_t(sizeof(struct inotify_event) + e->len);
            const QByteArray name = e->len ? QByteArray(e->name) : QByteArray();
            if (e->wd == backupWatch && name == "LEFTWHOLE.TXT") seen.noteWent = true;
            if (e->wd == workWatch && noted.contains(name) && (e->mask & (IN_MODIFY | IN_MOVED_TO | IN_CREATE))) {
                if (!seen.wroteANotedFile) {
                    ::kill(pid_t(tool.processId()), SIGKILL);
                    seen.writtenUnderTheNote = !seen.noteWent;
                }
                seen.wroteANotedFile = true;
                break;
            }
        }
    }
    if (tool.state() != QProcess::NotRunning) ::kill(pid_t(tool.processId()), SIGKILL);
    tool.waitForFinished(30000);
    ::close(fd);
    return seen;
}

class StoppedTools : public WorkFilesFixture {};
}  // namespace

// importfolder and importset killed at their first write into the shut work's files: the note of
// the clean close no longer vouched for them by then, and the next start names no file as
// replaced while the work was closed, offers no older copy, and opens the work.
TEST_F(StoppedTools, AToolKilledInItsFirstSecondLeavesNoFileTakenForReplaced)
{
    ASSERT_NO_FATAL_FAILURE(save());
    const QString work = folder();
    const QString program = TestEnv::programFolder();
    const QString pictures = TestEnv::makeFolder(QStringLiteral("pictures"));
    ASSERT_TRUE(cameraPicture(QSize(320, 240)).save(pictures + QStringLiteral("IMG_0001.JPG"), "JPG"));
    // A delivered set of the work itself to import.
    const QString set = TestEnv::makeFolder(QStringLiteral("delivered"));
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    QString output;
    ASSERT_TRUE(RunTool(QStringLiteral(DELIVER_EXE), {QStringLiteral("--program-folder"), program, work, set}, &output)) << output.toStdString();
    ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
    struct Case {
        const char* name;
        QString exe;
        QStringList args;
    };
    const Case cases[] = {
        {"importfolder", QStringLiteral(IMPORTFOLDER_EXE), {QStringLiteral("--program-folder"), program, work, pictures}},
        {"importset", QStringLiteral(IMPORTSET_EXE), {QStringLiteral("--program-folder"), program, work, set}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
        ASSERT_TRUE(QFileInfo(work + QStringLiteral("Backup/LEFTWHOLE.TXT")).isFile()) << "the clean close noted no file";
        watchdog.arm(QString::fromLatin1(c.name), 90);
        const FirstWrites seen = killAtTheFirstWrite(work, c.exe, c.args);
        watchdog.disarm();
        ASSERT_TRUE(seen.wroteANotedFile) << "the tool wrote no file of the work";
        EXPECT_FALSE(seen.writtenUnderTheNote) << "a file was written while the note still vouched for it";
        ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
        EXPECT_TRUE(messages.filter(QStringLiteral("前回この工事を閉じたときのファイルではありません")).isEmpty()) << messages.join(u'|').toStdString();
        EXPECT_TRUE(messages.filter(QStringLiteral("バックアップ（")).isEmpty()) << messages.join(u'|').toStdString();
    }
}
