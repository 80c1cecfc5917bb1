// The start of a work while another program keeps the disk busy: the main window is painted
// while the start's safety copies wait for their flushes, and the copies are made all the same.
// (The first flush is held until the window was painted; a start whose window thread waited for
// it would paint nothing for the 20 s the hold lasts.)
#include "roadfixture.h"

#include "compaction.h"
#include "daodatabasepool.h"
#include "databasefilecheck.h"
#include "killpoint.h"

#include <QDirIterator>
#include <QSemaphore>

#include <atomic>

using namespace road;

namespace {
class StartOnABusyDisk : public StartedSampleWork {
protected:
    void beforeStart(const SampleBook& book) override
    {
        backup = QFileInfo(book.infoFile).path() + u'/' + QFileInfo(book.infoFile).completeBaseName() + QStringLiteral("/Backup/");
        // The sample leaves copies of its last save, and a file unchanged since its copy is not
        // copied again: without them the start copies every file, as a work's first start does.
        for (const QString& copy : QDir(backup).entryList({QStringLiteral("SV_*"), QStringLiteral("OP_*")}, QDir::Files | QDir::Hidden))
            QFile::remove(backup + copy);
        qApp->installEventFilter(&paints);
        db::testing::setBeforeCopyFlush([this] {
            if (flushes++ == 0) holdFirstFlush();
        });
    }
    // The copies are watched on their way.
    void settleCopies() override {}
    // The first flush lasts until the main window was painted since it began (bounded: a start
    // that waits on the window thread paints nothing meanwhile).
    virtual void holdFirstFlush()
    {
        paints.seen.tryAcquire(paints.seen.available());
        paintedWhileWaiting = paints.seen.tryAcquire(1, 20000);
    }
    void TearDown() override
    {
        released.release();
        WaitForSafetyCopies();
        db::testing::setBeforeCopyFlush({});
        qApp->removeEventFilter(&paints);
        StartedSampleWork::TearDown();
    }
    struct MainWindowPaints : QObject {
        QSemaphore seen;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Paint && o->isWidgetType() && qobject_cast<CMainFrame*>(static_cast<QWidget*>(o)->window())) seen.release();
            return false;
        }
    } paints;
    QSemaphore released;  // the disk busy until then (a suite that holds it so)
    std::atomic<int> flushes = 0;
    std::atomic<bool> paintedWhileWaiting = false;
    QString backup;
};

// The disk busy until the test lets the first flush end.
class CopiesOnTheirWay : public StartOnABusyDisk {
protected:
    void holdFirstFlush() override { held = released.tryAcquire(1, 20000); }
    std::atomic<bool> held = false;
};

QStringList workFolderEntries(const QString& top)
{
    QStringList entries;
    for (QDirIterator it(top, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories); it.hasNext();) {
        const QFileInfo fi(it.next());
        entries << fi.filePath().mid(top.size()) + u' ' + QString::number(fi.size()) + u' ' +
                       QString::number(fi.lastModified().toMSecsSinceEpoch());
    }
    entries.sort();
    return entries;
}
}  // namespace

// The first start on the sample: its first copies of every file, and each file's copy as the
// work's pool opens it.
TEST_F(StartOnABusyDisk, TheMainWindowIsPaintedWhileTheStartsCopiesWaitForTheDisk)
{
    // The copies still on their way stand under their names once placed.
    WaitForSafetyCopies();
    EXPECT_GT(flushes, 0);
    EXPECT_TRUE(paintedWhileWaiting);
    for (const QString& name : {QStringLiteral("Photo.mdb"), QStringLiteral("TreeFrm.mdb")})
        EXPECT_EQ(CheckDatabaseFile(backup + QStringLiteral("OP_") + name), DatabaseFileState::Readable) << name.toStdString();
    EXPECT_TRUE(QDir(backup).entryList({QStringLiteral("*.tmp*")}, QDir::Files | QDir::Hidden).isEmpty());
}

// The work's folder put elsewhere while the start's copies are still on their way, another work
// standing under its name: the copies take their names in the work's own Backup, wherever it went,
// and nothing is written into the other work.
TEST_F(CopiesOnTheirWay, TakeTheirNamesInTheWorksOwnFolderWhereverItWent)
{
    const QString work = QDir::cleanPath(backup + QStringLiteral(".."));
    const QString other = TestEnv::makeFolder(QStringLiteral("otherwork"));
    QString output;
    ASSERT_TRUE(RunTool(QStringLiteral("cp"), {QStringLiteral("-a"), work + QStringLiteral("/."), other}, &output)) << output.toStdString();
    for (const QString& stray : QDir(other + QStringLiteral("/Backup")).entryList({QStringLiteral("*.tmp*")}, QDir::Files | QDir::Hidden))
        QFile::remove(other + QStringLiteral("/Backup/") + stray);
    const QStringList before = workFolderEntries(other);
    const QString moved = work + QStringLiteral(".moved");
    ASSERT_TRUE(QDir().rename(work, moved));
    ASSERT_TRUE(QFile::link(other, work));

    released.release();
    WaitForSafetyCopies();
    EXPECT_TRUE(held);
    EXPECT_EQ(workFolderEntries(other), before) << "a copy took its name in the other work";
    EXPECT_EQ(CheckDatabaseFile(moved + QStringLiteral("/Backup/OP_Photo.mdb")), DatabaseFileState::Readable);
    EXPECT_TRUE(QDir(moved + QStringLiteral("/Backup")).entryList({QStringLiteral("*.tmp*")}, QDir::Files | QDir::Hidden).isEmpty());

    // The work back in its place for the end of the session.
    ASSERT_TRUE(QFile::remove(work));
    ASSERT_TRUE(QDir().rename(moved, work));
}

// 保存 while the start's copies still wait for the busy disk: the album commits meanwhile (the
// copies hold what they were written with), and the copies and the save's own stand whole after.
TEST_F(CopiesOnTheirWay, ASaveWhereTheAlbumIsCommitsWhileTheStartsCopiesWait)
{
    bool committed = false, copiesOnTheirWay = false;
    db::testing::setKillPoint(QStringLiteral("album-save-album-committed"), [&] {
        committed = true;
        copiesOnTheirWay = !QDir(backup).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden).isEmpty();
        released.release();  // the disk free again for the rest of the save
    });
    dialogs.handler = [](QDialog* d) { return clickButton(d, QStringLiteral("保存(&S)")); };
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_FILE_SAVE, 60));
    dialogs.handler = nullptr;
    db::testing::setKillPoint({});
    WaitForSafetyCopies();
    EXPECT_TRUE(committed);
    EXPECT_TRUE(held) << "the start's first copy was not held";
    EXPECT_TRUE(copiesOnTheirWay) << "the save waited for the start's copies before it committed";
    for (const char* copy : {"OP_Photo.mdb", "OP_TreeFrm.mdb", "SV_Photo.mdb"})
        EXPECT_EQ(CheckDatabaseFile(backup + QLatin1String(copy)), DatabaseFileState::Readable) << copy;
    EXPECT_TRUE(QDir(backup).entryList({QStringLiteral("*.tmp*")}, QDir::Files | QDir::Hidden).isEmpty());
}
