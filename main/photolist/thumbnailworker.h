#pragma once
// CThumbnailWorker: the thread that draws the thumbnails of a photo list. The list hands it the
// rows it shows that still lack a picture (their small-image paths, top row first); the worker
// renders them one after another into QImage and hands each one back through a queued signal,
// so the list turns it into a pixmap on its own thread. The worker never touches the list.
//
// Stopping: mode 0 asks it to abort (honoured between any two steps of a row) and waits for the
// thread to end; results still on their way are then refused by their generation. Mode 1 lets
// the row in hand finish (its result still arrives). Neither mode pumps events: the worker
// never waits for the list, so waiting for it cannot lock the two threads. A worker is started
// only when none runs, so a list never has two.
//
// Flags shared with the thread are atomics; the job list is under a mutex. The list's own
// state (rows, counters) lives on the UI thread only.
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class CHeldFolder;

class CThumbnailWorker : public QObject {
    Q_OBJECT
public:
    struct Job {
        int row = -1;
        qint32 photoId = 0;
        QString path;
        // The small folder as the listing held it (may be null).
        std::shared_ptr<const CHeldFolder> small;
    };
    using RenderFunction = std::function<QImage(const QString& path, int cx, int cy)>;

    explicit CThumbnailWorker(QObject* parent = nullptr);
    ~CThumbnailWorker() override;

    // Starts the thread unless one runs; it waits for jobs.
    void Start();
    // 0 abort and wait; 1 let the row in hand finish and wait; other modes do nothing.
    void Stop(int mode);
    bool IsRunning() const { return m_running.load(); }
    // Replaces the waiting jobs (the rows to draw now, in order) and wakes the thread. Photos
    // whose picture is being made or is on its way to the list (not yet Delivered) at the same
    // cell size are not taken again.
    void SetJobs(const QList<Job>& jobs, QSize cell);
    // The list has taken (or refused) the result for the photo.
    void Delivered(qint32 photoId);
    // Wakes a parked thread (on) or clears a pending wake (off).
    void Wake(bool on);
    // The generation of the results that are still wanted; it changes at every abort.
    quint64 Generation() const { return m_generation.load(); }
    bool AbortRequested() const { return m_abort.load(); }
    int PendingJobs() const;
    // Results emitted that the list has not taken yet.
    bool HasUndelivered() const;

    // The renderer used by every worker (CThumbnailRenderer::RenderThumbnail unless set; tests
    // put a slow one in). Set it only while no worker runs.
    static void SetRenderFunction(RenderFunction render);
    // The largest number of workers that ran at one time in this process.
    static int PeakRunningWorkers();

signals:
    // One finished row: image null when the file is no readable picture.
    void thumbnailReady(quint64 generation, int row, qint32 photoId, const QImage& image);
    // The job list ran empty: the list may hand over the next rows.
    void jobsDone(quint64 generation);

private:
    void run();

    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_run{false};
    std::atomic<bool> m_abort{false};
    std::atomic<quint64> m_generation{1};
    mutable std::mutex m_mutex;
    std::condition_variable m_event;
    bool m_signalled = false;  // under m_mutex
    QList<Job> m_jobs;         // under m_mutex
    QSize m_cell;              // under m_mutex
    QSet<qint32> m_sent;       // under m_mutex: results emitted, not yet delivered
    qint32 m_current = 0;      // under m_mutex: the photo being rendered (0 none)
};
