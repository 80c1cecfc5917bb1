// The photo list on a folder of 2,000 photos whose small images are 400-pixel JPEGs: (1) time
// from selecting the folder to the first screen of thumbnails, against decoding the same small
// images one after another with QImageReader (the median of several tries of each: at 400 px
// the screen holds four pictures, a millisecond's work, where one scheduling hiccup of the
// machine would decide a single try); (2) the thumbnails held after scrolling through
// the whole folder, against the load limit; (3) the longest the window's thread was blocked
// while the worker ran.
#include "albumdatabasecreator.h"
#include "benchruns.h"
#include "aphotoviewex.h"
#include "daodatabasepool.h"
#include "database.h"
#include "photolistloader.h"
#include "picturememory.h"
#include "phototable.h"
#include "tabledef.h"
#include "vidavudoc.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>
#include <ctime>
#include <functional>

namespace {
constexpr int kPhotos = 2000;
constexpr qint32 kFolder = 5;

QString smallName(int id) { return QStringLiteral("S_P%1_1.JPG").arg(id); }

void makeWork(const QString& base)
{
    using T = db::FieldType;
    {
        CPhotoTable photos;
        photos.SetFolder(base);
        photos.CreatePhotoDatabaseFile();
        photos.CreatePhotoTables();
    }
    CAlbumDatabaseCreator::EnsureTreeDatabases(base);
    db::Database d;
    d.open(base + QStringLiteral("Photo.mdb"));
    const auto def = d.tableDef(QStringLiteral("TBL_PHOTO_MAIN"));
    for (const char* c : {"PrePhotoIDCustom", "NextPhotoIDCustom", "FolderIDCustom"})
        if (def.fieldIndex(QString::fromLatin1(c)) < 0) d.addField(QStringLiteral("TBL_PHOTO_MAIN"), {QString::fromLatin1(c), T::Long});
    if (def.fieldIndex(QStringLiteral("ID_6")) < 0) d.addField(QStringLiteral("TBL_PHOTO_MAIN"), {QStringLiteral("ID_6"), T::Date});
    for (const char* c : {"ID_4", "ID_5", "ID_1017", "ID_1042"})
        if (def.fieldIndex(QString::fromLatin1(c)) < 0) d.addField(QStringLiteral("TBL_PHOTO_MAIN"), {QString::fromLatin1(c), T::Text});
    d.beginTransaction();
    for (int id = 1; id <= kPhotos; ++id)
        d.execute(QStringLiteral("INSERT INTO TBL_PHOTO_MAIN (PhotoID, PhotoFileName, ThumbnailFileName, FolderIDAssort, FolderIDCustom, "
                                 "FolderIDPosition, FolderIDDate, PrePhotoID, NextPhotoID, NecessaryItemInput, DeliverItemPhoto, "
                                 "AlubmAttached, ExistReferencePic, ID_4, ID_1017) VALUES (?, ?, ?, ?, ?, -1, 0, ?, ?, 1, 1, 0, 0, ?, ?)"),
                  {id, QStringLiteral("P%1_1.JPG").arg(id), smallName(id), kFolder, kFolder, id > 1 ? id - 1 : -1,
                   id < kPhotos ? id + 1 : -1, QStringLiteral("写真 %1").arg(id), QStringLiteral("P%1_1.JPG").arg(id)});
    d.commitTransaction();
    QDir().mkpath(base + QStringLiteral("small"));
    for (int id = 1; id <= kPhotos; ++id) {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((id * 37) % 360, 120, 220));
        QPainter p(&image);
        QFont f = p.font();
        f.setPixelSize(90);
        p.setFont(f);
        p.drawText(image.rect(), Qt::AlignCenter, QString::number(id));
        p.end();
        QImageWriter w(base + QStringLiteral("small/") + smallName(id), "jpeg");
        w.setQuality(85);
        w.write(image);
    }
}

// The machine's load (the figures are only comparable at a similar load).
// The window's stalls: the longest gap between two ticks of a 5 ms timer.
class StallWatch {
public:
    StallWatch()
    {
        m_ticker.setInterval(5);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (m_lastTick >= 0) m_worstGap = std::max(m_worstGap, now - m_lastTick);
            m_lastTick = now;
        });
    }
    void start()
    {
        m_clock.start();
        m_ticker.start();
    }
    qint64 stop()
    {
        m_ticker.stop();
        return m_worstGap;
    }

private:
    QElapsedTimer m_clock;
    QTimer m_ticker;
    qint64 m_lastTick = -1;
    qint64 m_worstGap = 0;
};

template <typename Cond>
bool waitFor(Cond cond, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// Every row on the screen drawn, and the screen full (or the folder's rows all there).
bool visibleDone(CAPhotoViewEx& list)
{
    if (list.count() == 0) return false;
    int r = list.GetTopRow();
    for (; r < list.count() && list.IsRowVisible(r, list.count()); ++r)
        if (list.GetRowBitmap(r) == 0) return false;
    return r < list.count() || !list.IsFilling();
}
}  // namespace

// Calls a check after each event the list handled, so that the moment the first screen is
// complete is taken when it happens, not when the bench's wait next looks.
class WatchingApp : public QApplication {
public:
    using QApplication::QApplication;
    QObject* watched = nullptr;
    std::function<void()> afterEvent;
    // The longest single event the window's thread handled (outermost events only): a stall
    // longer than it was the machine's, not the list's.
    // With the thread's own CPU time of the event that used the most: a long event that used
    // little CPU waited for the machine.
    qint64 longestEvent = 0;
    qint64 mostCpuEvent = 0;
    bool notify(QObject* receiver, QEvent* e) override
    {
        QElapsedTimer t;
        t.start();
        const qint64 cpu0 = threadCpuNs();
        ++m_depth;
        const bool r = QApplication::notify(receiver, e);
        --m_depth;
        if (m_depth == 0) {
            longestEvent = std::max(longestEvent, t.nsecsElapsed());
            mostCpuEvent = std::max(mostCpuEvent, threadCpuNs() - cpu0);
        }
        if (receiver == watched && afterEvent) afterEvent();
        return r;
    }

private:
    static qint64 threadCpuNs()
    {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
    }
    int m_depth = 0;
};

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TunePictureMemory();  // as the program does
    WatchingApp app(argc, argv);
    QTemporaryDir dir;
    const QString base = dir.path() + QLatin1Char('/');
    QElapsedTimer setup;
    setup.start();
    makeWork(base);
    std::printf("work of %d photos made in %lld ms; load %s\n", kPhotos, static_cast<long long>(setup.elapsed()), bench::loadAverage().constData());

    CDaoDatabasePool pool;
    pool.OpenWorkspace();
    SetApplicationDatabasePool(&pool);
    CVidavuDoc doc;
    doc.SetAlbumFolder(base);
    doc.SetThumbnailTextMode(4);

    {
        QElapsedTimer l;
        l.start();
        QList<PhotoListRecord> records;
        const int rc = CPhotoListLoader::LoadPhotos(base, 0, kFolder, &records);
        std::printf("reading the folder's %lld records in chain order: %.1f ms (code %d)\n", static_cast<long long>(records.size()),
                    l.nsecsElapsed() / 1e6, rc);
    }
    const int sizes[] = {100, 200, 400};
    constexpr int kTries = 9;
    for (int size : sizes) {
        // The list of the last try is scrolled below.
        std::unique_ptr<CAPhotoViewEx> kept;
        std::vector<double> shownMs, decodeMs;
        qint64 worstGap = 0;
        int visibleRows = 0;
        bool allShown = true;
        for (int attempt = 0; attempt < kTries; ++attempt) {
            auto list = std::make_unique<CAPhotoViewEx>();
            list->SetDocument(&doc);
            list->resize(1000, 700);
            list->show();
            list->SetThumbnailSize(size, size);
            // The window is on screen before the folder is chosen, as in the program: its first
            // exposure (backing store, style) is not part of showing the folder.
            waitFor([&] { return list->windowHandle() && list->windowHandle()->isExposed(); });
            QCoreApplication::processEvents();

            StallWatch stalls;
            QElapsedTimer t;
            t.start();
            stalls.start();
            qint64 firstScreen = -1;
            app.watched = list.get();
            app.afterEvent = [&] {
                if (firstScreen < 0 && visibleDone(*list)) firstScreen = t.nsecsElapsed();
            };
            list->LoadFolder(kFolder, base, 1);
            allShown = waitFor([&] { return firstScreen >= 0; }) && allShown;
            app.afterEvent = {};
            app.watched = nullptr;
            worstGap = std::max(worstGap, stalls.stop());
            QStringList visiblePaths;
            for (int r = list->GetTopRow(); r < list->count() && list->IsRowVisible(r, list->count()); ++r)
                visiblePaths << list->GetRowText(r, 3);
            visibleRows = int(visiblePaths.size());
            // The same small images decoded one after another.
            QElapsedTimer d;
            d.start();
            for (const QString& p : visiblePaths) {
                QImageReader reader(p);
                QImage image = reader.read();
                (void)image;
            }
            decodeMs.push_back(d.nsecsElapsed() / 1e6);
            shownMs.push_back(firstScreen / 1e6);
            if (attempt + 1 < kTries) {
                list->StopThumbnailThread(0);
                list.reset();
                QCoreApplication::processEvents();
            } else {
                kept = std::move(list);
            }
        }
        const double shown = bench::median(shownMs), decode = bench::median(decodeMs);
        std::printf("[%d px] first screen (%d rows) %s in %.1f ms (median of %d, %.1f-%.1f); decoding them in a row %.1f ms "
                    "(%.1f-%.1f); ratio %.2f; longest stall %.1f ms\n",
                    size, visibleRows, allShown ? "drawn" : "NOT drawn", shown, kTries, *std::min_element(shownMs.begin(), shownMs.end()),
                    *std::max_element(shownMs.begin(), shownMs.end()), decode, *std::min_element(decodeMs.begin(), decodeMs.end()),
                    *std::max_element(decodeMs.begin(), decodeMs.end()), shown / decode, worstGap / 1e6);
        CAPhotoViewEx& list = *kept;

        // Scroll through the whole folder, a screen at a time, each screen drawn.
        list.FinishFill();
        StallWatch stalls;
        app.longestEvent = 0;
        app.mostCpuEvent = 0;
        stalls.start();
        int maxLoaded = 0;
        QElapsedTimer s;
        s.start();
        QScrollBar* bar = list.verticalScrollBar();
        for (int pos = 0;; pos += std::max(1, bar->pageStep())) {
            bar->setValue(std::min(pos, bar->maximum()));
            waitFor([&] { return visibleDone(list); });
            maxLoaded = std::max(maxLoaded, list.GetLoadedCount());
            if (pos >= bar->maximum()) break;
        }
        const qint64 scrollGap = stalls.stop();
        const qint64 bytes = qint64(list.GetLoadedCount()) * size * size * 4;
        std::printf("[%d px] scrolled %d rows in %.1f s: %d thumbnails held (at most %d, limit %d), %.1f MB; longest stall %.1f ms "
                    "(longest event handled %.1f ms; most CPU one event used %.1f ms)\n",
                    size, list.count(), s.elapsed() / 1e3, list.GetLoadedCount(), maxLoaded, list.GetMaxLoaded(), bytes / 1048576.0,
                    scrollGap / 1e6, app.longestEvent / 1e6, app.mostCpuEvent / 1e6);
        list.StopThumbnailThread(0);
    }
    std::printf("load %s\n", bench::loadAverage().constData());
    SetApplicationDatabasePool(nullptr);
    return 0;
}
