// A rollback journal beside a database file: the engine plays whatever it finds there at the next
// opening. Only the journal this layer's own stopped commit left is played; another database's of
// the same name (a folder copied in), a pipe or a folder at its name is set aside unread, and the
// file opens as it stands.
#include "dbtestutil.h"
#include "filehook.h"
#include "ownjournal.h"
#include "pipesentry.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

using namespace dbtest;
using db::detail::JournalLook;

namespace {

// A fork of this process changes row 1 of file and is killed inside the commit, as the engine
// writes the file itself (its journal valid by then). False when the commit never got there.
bool killedInCommit(const QString& file, const QString& value)
{
    int toParent[2];
    if (::pipe(toParent) != 0) return false;
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        ::close(toParent[0]);
        const QByteArray name = QFile::encodeName(file);
        db::testing::setFileHook([&](db::testing::FileEvent e, const char* p) {
            if (e != db::testing::FileEvent::WriteDatabase || !p || std::strcmp(p, name.constData()) != 0) return;
            const char c = 'K';
            (void)!::write(toParent[1], &c, 1);
            for (;;) ::pause();  // the parent kills us here
        });
        try {
            db::Database d;
            d.open(file);
            d.execute(QStringLiteral("UPDATE T SET v = ? WHERE k = 1"), {value});
        } catch (...) {
        }
        ::_exit(0);
    }
    ::close(toParent[1]);
    char c = 0;
    const bool reached = ::read(toParent[0], &c, 1) == 1 && c == 'K';
    ::close(toParent[0]);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return reached;
}

}  // namespace

TEST(OwnJournal, OnlyTheJournalOfThisLayersOwnStoppedCommitIsPlayed)
{
    QDir().mkpath(path(QStringLiteral("own")));
    QDir().mkpath(path(QStringLiteral("other")));
    const QString own = path(QStringLiteral("own/x.db"));
    const QString other = path(QStringLiteral("other/x.db"));
    makeKvFile(own, 3, QStringLiteral("old"));
    makeKvFile(other, 5, QStringLiteral("theirs"));
    ASSERT_TRUE(killedInCommit(own, QStringLiteral("never saved")));
    ASSERT_EQ(db::detail::lookAtJournal(own), JournalLook::Own);

    // The same journal beside another database of the same name: never played into it.
    ASSERT_TRUE(QFile::copy(own + QStringLiteral("-journal"), other + QStringLiteral("-journal")));
    EXPECT_EQ(db::detail::lookAtJournal(other), JournalLook::Foreign);
    (void)db::takeSetAsideSideFiles();
    EXPECT_EQ(readV(other, 1).toString(), QStringLiteral("theirs1"));
    EXPECT_EQ(db::takeSetAsideSideFiles(), QStringList{QStringLiteral("x.db-journal -> x.db-journal.stray")});
    EXPECT_TRUE(QFileInfo(other + QStringLiteral("-journal.stray")).isFile());

    // Its own file's is played: the stopped change is rolled back, the file whole.
    EXPECT_EQ(readV(own, 1).toString(), QStringLiteral("old1"));
    EXPECT_FALSE(QFileInfo::exists(own + QStringLiteral("-journal")));
    EXPECT_TRUE(db::takeSetAsideSideFiles().isEmpty());
    db::Database d;
    d.open(own);
    EXPECT_EQ(d.checkIntegrity(), QString());
}

// A pipe or a folder at the journal's name: the opening neither waits on it nor fails for it.
TEST(OwnJournal, APipeOrFolderAtTheJournalsNameIsSetAsideUnopened)
{
    const QString file = path(QStringLiteral("x.db"));
    makeKvFile(file, 3, QStringLiteral("old"));
    const QString journal = file + QStringLiteral("-journal");
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "pipe" : "folder");
        std::unique_ptr<PipeSentry> sentry;
        if (pipe) {
            sentry = std::make_unique<PipeSentry>(journal);
            ASSERT_TRUE(sentry->made());
        } else {
            ASSERT_TRUE(QDir().mkdir(journal));
        }
        (void)db::takeSetAsideSideFiles();
        EXPECT_EQ(readV(file, 1).toString(), QStringLiteral("old1"));
        EXPECT_EQ(db::takeSetAsideSideFiles(), QStringList{QStringLiteral("x.db-journal -> x.db-journal.stray")});
        if (sentry) EXPECT_FALSE(sentry->opened());
        // Written afterwards as ever: the engine's own journal comes and goes at the name.
        db::Database d;
        d.open(file);
        d.execute(QStringLiteral("UPDATE T SET v = 'new' WHERE k = 1"));
        EXPECT_EQ(readV(file, 1).toString(), QStringLiteral("new"));
        d.execute(QStringLiteral("UPDATE T SET v = 'old1' WHERE k = 1"));
        sentry.reset();
        const QString aside = journal + QStringLiteral(".stray");
        if (QFileInfo(aside).isDir()) QDir(aside).removeRecursively();
        else QFile::remove(aside);
    }
}
