// 画像取込 of large progressive photos stopped by its 中 断 while their small images are being
// read ahead, as a user stops a wrong import: nothing decodes on behind the stop, a photo opened
// next waits for none of its decodes, and 終了 or the session's end (SIGTERM) ends the program
// as a close does, with no decode left running when it tears down.
#include "daodatabasepool.h"
#include "decodebudget.h"
#include "killpoint.h"
#include "largejpeg.h"
#include "mainprogram.h"
#include "photoregistrar.h"
#include "progressdlg.h"
#include "roadfixture.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QThreadPool>

#include <csignal>

namespace {
using road::StartedSampleWork;

// Waits (yielding, never sleeping) until done() holds; false after a minute.
bool until(const std::function<bool()>& done)
{
    for (QDeadlineTimer deadline(60000); !done();) {
        if (deadline.hasExpired()) return false;
        QThread::yieldCurrentThread();
    }
    return true;
}

// A phone's progressive photo in full colour resolution (24 megapixels: 144 MB of coefficients
// gathered before its first row, at any scale), drawn once for the run.
const QByteArray& largePhoto()
{
    static const QByteArray bytes = [] {
        const QString path = TestEnv::makeFolder(QStringLiteral("drawn")) + QStringLiteral("P.JPG");
        writeLargeJpeg(path, 6000, 4000, true);
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    return bytes;
}

class StoppedImportRoad : public StartedSampleWork {
protected:
    // count copies of the photo, each with a comment of its own, in a folder of their own.
    QStringList writePhotos(const QString& folder, int count)
    {
        QStringList names;
        const QByteArray& photo = largePhoto();
        EXPECT_FALSE(photo.isEmpty());
        for (int i = 0; i < count; ++i) {
            names << QStringLiteral("P%1.JPG").arg(i, 2, 10, QLatin1Char('0'));
            const QByteArray comment = QByteArray("\xFF\xFE\x00\x06", 4) + QByteArray::number(1000 + i);
            EXPECT_TRUE(writeFile(folder + names.last(), photo.left(2) + comment + photo.mid(2)));
        }
        return names;
    }
    static bool writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
    // 画像取込 of the photos, its 中 断 pressed as the first photo is copied, once the small images
    // read ahead are being decoded.
    void importAndStop(const QString& folder, const QStringList& names)
    {
        bool pressed = false;
        std::function<void()> stopAtCopy;
        stopAtCopy = [&pressed, &stopAtCopy, this] {
            if (pressed) return;
            // On a machine of few cores the read-ahead is short and may be done by this copy: then
            // the stop comes at a later photo's, while the next one is being decoded.
            QThreadPool* readAhead = CPhotoRegistrar::ReadAheadPool();
            ASSERT_TRUE(until([readAhead] { return CDecodeBudget::Process().InUse() > 0 || readAhead->activeThreadCount() == 0; }));
            if (CDecodeBudget::Process().InUse() == 0) {
                db::testing::setKillPoint(QStringLiteral("import-photo-copy"), stopAtCopy);
                return;
            }
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* progress = qobject_cast<CProgressDlg*>(w); progress && progress->isVisible())
                    if (auto* button = progress->findChild<QPushButton*>()) {
                        QTest::mouseClick(button, Qt::LeftButton);
                        pressed = true;
                        stoppedAt.start();
                        if (afterTheStop) afterTheStop();
                    }
        };
        db::testing::setKillPoint(QStringLiteral("import-photo-copy"), stopAtCopy);
        // A question the stop brings on (the session's end's close) may come up before the
        // command is seen to end: the answer to it stands from the stop on.
        dialogs.handler = [files = road::choosingFiles(folder, names), this](QDialog* d) { return files(d) || (closeAnswer && closeAnswer(d)); };
        ASSERT_NO_FATAL_FAILURE(runCommand(ID_IMPORT_PHOTOS, 120));
        // Counted from the run's end: a read-ahead that took its share between the click and the
        // run's seeing it (the photo being copied meanwhile) came before the stop.
        takenAtTheStop = CDecodeBudget::Process().SharesTaken();
        dialogs.handler = closeAnswer;
        db::testing::setKillPoint(QString());
        ASSERT_TRUE(pressed) << "the import ended before its 中 断 was pressed: no small image was being read ahead at any copy";
    }
    QElapsedTimer stoppedAt;     // since 中 断 was pressed
    quint64 takenAtTheStop = 0;  // the decodes that had taken their share when the run ended
    std::function<void()> afterTheStop;
    road::DialogCloser::Handler closeAnswer;  // the answer to a close's question, from the stop on
    // The decodes that took their share after the stop (the read-ahead's threads done).
    quint64 decodedAfterTheStop() const
    {
        EXPECT_TRUE(CPhotoRegistrar::ReadAheadPool()->waitForDone(120000));
        return CDecodeBudget::Process().SharesTaken() - takenAtTheStop;
    }
    // The program's end as the program makes it once its window has closed; nothing decodes any
    // more when the application is torn down.
    void endAsTheProgramEnds()
    {
        watchdog.arm(QStringLiteral("exit"), 60);
        EndMainProgram(*app);
        EXPECT_EQ(CPhotoRegistrar::ReadAheadPool()->activeThreadCount(), 0) << "a decode still running at the end";
        EXPECT_EQ(CDecodeBudget::Process().InUse(), 0);
        app.reset();
        watchdog.disarm();
    }
};
}  // namespace

// 中 断 then 終了: the program ends at once, with no decode of the stopped import left running,
// and its process ends with 0 once the application is torn down; also with a change made after
// the stop and saved at 終了. (The session runs in a child process: its end is the process's.)
TEST_F(StoppedImportRoad, TheProgramEndsCleanlyAfterAStoppedImport)
{
    if (!qEnvironmentVariableIsSet("RZ_STOPPED_IMPORT_SESSION")) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RZ_STOPPED_IMPORT_SESSION"), QStringLiteral("1"));
        env.remove(QStringLiteral("RZ_QUIT_AFTER_START"));
        child.setProcessChannelMode(QProcess::MergedChannels);
        TestEnv::startThisTestInChild(child, env);
        ASSERT_TRUE(child.waitForStarted(30000));
        const bool ended = child.waitForFinished(300000);
        if (!ended) child.kill(), child.waitForFinished(30000);
        const QByteArray out = child.readAll();
        ASSERT_TRUE(ended) << out.toStdString();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        return;
    }
    const QString folder = TestEnv::makeFolder(QStringLiteral("camera"));
    const QStringList names = writePhotos(folder, 12);
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    for (const bool savedFirst : {false, true}) {
        SCOPED_TRACE(savedFirst ? "saved first" : "nothing saved");
        if (savedFirst) ASSERT_NO_FATAL_FAILURE(startAgain());
        ASSERT_NO_FATAL_FAILURE(importAndStop(folder, names));
        const QString answer = savedFirst ? QStringLiteral("保存(&S)") : QStringLiteral("保存しない(&N)");
        if (savedFirst) {
            // A change after the stop: one camera picture imported whole, saved at 終了.
            const QString small = TestEnv::makeFolder(QStringLiteral("small"));
            ASSERT_TRUE(cameraPicture(QSize(320, 240)).save(small + QStringLiteral("IMG_0001.JPG"), "JPG"));
            dialogs.handler = road::choosingFiles(small, {QStringLiteral("IMG_0001.JPG")});
            ASSERT_NO_FATAL_FAILURE(runCommand(ID_IMPORT_PHOTOS, 120));
        }
        dialogs.handler = [answer](QDialog* d) { return clickButton(d, answer); };
        QAction* exit = menuItem(ID_APP_EXIT);
        ASSERT_TRUE(exit);
        trigger(exit, exit->text(), 60);
        dialogs.handler = {};
        ASSERT_FALSE(frame()->isVisible()) << messages.join(u'|').toStdString();
        ASSERT_NO_FATAL_FAILURE(endAsTheProgramEnds());
        EXPECT_LE(decodedAfterTheStop(), 2u) << "the stopped import's decodes went on";
    }
}

// 中 断 then the session's end (SIGTERM): the program closes as a close of its window does.
TEST_F(StoppedImportRoad, TheSessionsEndAfterAStoppedImportClosesTheProgram)
{
    const QString folder = TestEnv::makeFolder(QStringLiteral("camera"));
    const QStringList names = writePhotos(folder, 12);
    // The signal comes as the stop is pressed, while the import ends; the close's question may
    // come while the import is still seen to end.
    afterTheStop = [] { ::raise(SIGTERM); };
    int asked = 0;
    closeAnswer = [&asked](QDialog* d) { return clickButton(d, QStringLiteral("保存しない(&N)")) && ++asked; };
    ASSERT_NO_FATAL_FAILURE(importAndStop(folder, names));
    watchdog.arm(QStringLiteral("the session's end"), 90);
    while (frame()->isVisible() && stoppedAt.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    watchdog.disarm();
    dialogs.handler = {};
    closeAnswer = {};
    const qint64 closedMs = stoppedAt.elapsed();
    ASSERT_FALSE(frame()->isVisible()) << "still open " << closedMs << " ms after the signal; dialogs: " << dialogs.shown.join(u'|').toStdString();
    std::printf("closed %lld ms after the stop and the signal\n", closedMs);
    // The close a signal asks for is the window's own: its question once, answered.
    EXPECT_EQ(asked, 1) << dialogs.shown.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(endAsTheProgramEnds());
    EXPECT_LE(decodedAfterTheStop(), 2u) << "the stopped import's decodes went on";
}

// 中 断 then a large photo opened by a double click: its detail screen opens as it does with
// nothing else going on, not behind the decodes of the stopped import (they end at the stop: no
// more than the two under way take a share after it); nor behind a large decode going on beside
// it (that one is asked for its share, and gives it back only then). Proven by those decodes'
// shares, never by the clock: the times are printed for a reader of the log.
TEST_F(StoppedImportRoad, APhotoOpenedAfterAStoppedImportWaitsForNoneOfItsDecodes)
{
    const QString folder = TestEnv::makeFolder(QStringLiteral("camera"));
    const QStringList names = writePhotos(folder, 16);
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    // The list's first photo is a large one (its file taken by a copy of the photos).
    CAPhotoViewEx* list = frame()->photoList(0);
    ASSERT_TRUE(list && list->count() > 0);
    const int row = 0;
    const QString albumFolder = QDir::cleanPath(doc()->GetAlbumFolder()) + u'/';
    CDaoDatabase* photos = GetPooledFolderDatabase(albumFolder, QStringLiteral("Photo.mdb"));
    ASSERT_TRUE(photos);
    const QString stored =
        photos->scalar(QStringLiteral("SELECT PhotoFileName FROM TBL_PHOTO_MAIN WHERE PhotoID = %1").arg(list->RowIds().value(row))).toString();
    ASSERT_FALSE(stored.isEmpty());
    ASSERT_TRUE(QFile::remove(albumFolder + stored));
    ASSERT_TRUE(QFile::copy(folder + names.first(), albumFolder + stored));
    QElapsedTimer alone;
    alone.start();
    qint64 aloneMs = -1;
    ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, row, [&](CPhotoDetailDlg&, CPhotoItemPane&) { aloneMs = alone.elapsed(); }));
    ASSERT_GE(aloneMs, 0);

    // Opened as soon as the stopped import has ended: timed from the stop.
    ASSERT_NO_FATAL_FAILURE(importAndStop(folder, names.mid(1)));
    qint64 afterMs = -1;
    ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, row, [&](CPhotoDetailDlg&, CPhotoItemPane&) { afterMs = stoppedAt.elapsed(); }));
    ASSERT_GE(afterMs, 0);
    std::printf("the detail screen: %lld ms alone, %lld ms from the stop of the import\n", qint64(aloneMs), qint64(afterMs));
    EXPECT_LE(decodedAfterTheStop(), 2u) << "the stopped import's decodes went on";

    // Opened while a large decode off the window thread (an import's, an album page's frame) holds
    // the budget but for what the photo needs, giving it back only when asked at its next row.
    CDecodeBudget& budget = CDecodeBudget::Process();
    std::atomic<bool> holding{false}, askedBack{false};
    std::unique_ptr<QThread> background(QThread::create([&] {
        CDecodeShare share;
        if (!share.Take(budget.Total() - kUnbudgetedDecodeBytes)) return;
        holding = true;
        askedBack = until([&share] { return share.AskedBack(); });
    }));
    background->start();
    ASSERT_TRUE(until([&] { return holding.load(); }));
    QElapsedTimer behind;
    behind.start();
    qint64 behindMs = -1;
    ASSERT_NO_FATAL_FAILURE(inDetailScreen(list, row, [&](CPhotoDetailDlg&, CPhotoItemPane&) { behindMs = behind.elapsed(); }));
    ASSERT_TRUE(background->wait(60000));
    std::printf("the detail screen: %lld ms beside a large decode (%lld ms alone)\n", behindMs, qint64(aloneMs));
    EXPECT_TRUE(askedBack) << "the large decode was not asked for its share";
}
