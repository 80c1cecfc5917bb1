// The start of a work while another program keeps the disk busy: the main window is painted
// while the start's safety copies wait for their flushes, and the copies are made all the same.
#include "roadfixture.h"

#include "compaction.h"

#include <QSemaphore>

#include <atomic>

using namespace road;

namespace {
class StartOnABusyDisk : public StartedSampleWork {
protected:
    void beforeStart(const SampleBook& book) override
    {
        backup = QFileInfo(book.infoFile).path() + u'/' + QFileInfo(book.infoFile).completeBaseName() + QStringLiteral("/Backup/");
        qApp->installEventFilter(&paints);
        // The first flush lasts until the main window was painted since it began (bounded: a
        // start that waits on the window thread paints nothing meanwhile).
        db::testing::setBeforeCopyFlush([this] {
            if (flushes++ > 0) return;
            paints.seen.tryAcquire(paints.seen.available());
            paintedWhileWaiting = paints.seen.tryAcquire(1, 20000);
        });
    }
    void TearDown() override
    {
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
    std::atomic<int> flushes = 0;
    std::atomic<bool> paintedWhileWaiting = false;
    QString backup;
};
}  // namespace

TEST_F(StartOnABusyDisk, TheMainWindowIsPaintedWhileTheStartsCopiesWaitForTheDisk)
{
    EXPECT_GT(flushes, 0);
    EXPECT_TRUE(paintedWhileWaiting);
    EXPECT_TRUE(QFileInfo(backup + QStringLiteral("OP_Photo.mdb")).isFile());
    EXPECT_TRUE(QDir(backup).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden).isEmpty());
}
