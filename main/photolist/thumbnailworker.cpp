#include "thumbnailworker.h"

#include "thumbnailrenderer.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {
CThumbnailWorker::RenderFunction& renderFunction()
{
    static CThumbnailWorker::RenderFunction f;
    return f;
}
std::atomic<int> g_running{0};
std::atomic<int> g_peak{0};

// The workers whose thread may run. The program can be ended by exit() from inside its event loop
// (the toolkit does so when its display goes away): the exit handlers then take down the image
// readers' tables while a worker may be reading a photo. A handler of our own, made after those
// tables, stops every worker first. Never destroyed, as it is read at exit.
std::mutex& workersLock()
{
    static auto* m = new std::mutex;
    return *m;
}
std::set<CThumbnailWorker*>& startedWorkers()
{
    static auto* s = new std::set<CThumbnailWorker*>;
    return *s;
}
void stopWorkersAtExit()
{
    std::vector<CThumbnailWorker*> started;
    {
        std::lock_guard lock(workersLock());
        started.assign(startedWorkers().begin(), startedWorkers().end());
    }
    for (CThumbnailWorker* worker : started) worker->Stop(0);
}
}  // namespace

CThumbnailWorker::CThumbnailWorker(QObject* parent) : QObject(parent) {}

CThumbnailWorker::~CThumbnailWorker() { Stop(0); }

void CThumbnailWorker::SetRenderFunction(RenderFunction render) { renderFunction() = std::move(render); }

int CThumbnailWorker::PeakRunningWorkers() { return g_peak.load(); }

void CThumbnailWorker::Start()
{
    if (m_running.load()) return;
    if (m_thread.joinable()) m_thread.join();
    static const bool stopsAtExit = std::atexit(stopWorkersAtExit) == 0;
    (void)stopsAtExit;
    {
        std::lock_guard lock(workersLock());
        startedWorkers().insert(this);
    }
    m_abort = false;
    m_run = true;
    m_running = true;
    m_thread = std::thread([this] { run(); });
}

void CThumbnailWorker::Stop(int mode)
{
    if (mode != 0 && mode != 1) return;
    if (mode == 0) {
        m_abort = true;
        ++m_generation;  // results already queued are no longer wanted
    }
    m_run = false;
    {
        std::lock_guard lock(m_mutex);
        m_signalled = true;
    }
    m_event.notify_all();
    if (m_thread.joinable()) m_thread.join();
    m_running = false;
    {
        std::lock_guard lock(workersLock());
        startedWorkers().erase(this);
    }
    std::lock_guard lock(m_mutex);
    m_current = 0;
    if (mode == 0) {
        m_jobs.clear();
        m_sent.clear();
        m_signalled = false;
        m_abort = false;
    }
}

void CThumbnailWorker::SetJobs(const QList<Job>& jobs, QSize cell)
{
    {
        std::lock_guard lock(m_mutex);
        // Results of another cell size are refused by the list: those photos are made again.
        if (cell != m_cell) m_sent.clear();
        const qint32 current = cell == m_cell ? m_current : 0;
        m_jobs.clear();
        for (const Job& job : jobs)
            if (job.photoId != current && !m_sent.contains(job.photoId)) m_jobs.append(job);
        m_cell = cell;
        m_signalled = true;
    }
    m_event.notify_all();
}

void CThumbnailWorker::Wake(bool on)
{
    {
        std::lock_guard lock(m_mutex);
        m_signalled = on;
    }
    if (on) m_event.notify_all();
}

void CThumbnailWorker::Delivered(qint32 photoId)
{
    std::lock_guard lock(m_mutex);
    m_sent.remove(photoId);
}

int CThumbnailWorker::PendingJobs() const
{
    std::lock_guard lock(m_mutex);
    return int(m_jobs.size());
}

bool CThumbnailWorker::HasUndelivered() const
{
    std::lock_guard lock(m_mutex);
    return !m_sent.isEmpty();
}

void CThumbnailWorker::run()
{
#ifdef Q_OS_LINUX
    // A lower priority than the window's thread, so that drawing thumbnails gives way to what
    // the user does (not the lowest: on a busy machine that would starve the thumbnails).
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 5);
#endif
    const int now = ++g_running;
    for (int peak = g_peak.load(); now > peak && !g_peak.compare_exchange_weak(peak, now);) {}
    const quint64 generation = m_generation.load();
    bool reported = true;
    while (!m_abort.load() && m_run.load()) {
        Job job;
        QSize cell;
        {
            std::unique_lock lock(m_mutex);
            if (m_jobs.isEmpty()) {
                if (!reported) {
                    reported = true;
                    lock.unlock();
                    emit jobsDone(generation);
                    continue;
                }
                // Parked until the list has more rows to draw (or, at the latest, 10 s).
                m_event.wait_for(lock, std::chrono::seconds(10), [this] { return m_signalled; });
                m_signalled = false;
                continue;
            }
            job = m_jobs.takeFirst();
            cell = m_cell;
            m_current = job.photoId;
            reported = false;
        }
        if (m_abort.load()) break;
        const RenderFunction& render = renderFunction();
        QImage image = render ? render(job.path, cell.width(), cell.height())
                              : CThumbnailRenderer::RenderThumbnail(job.path, cell.width(), cell.height(), job.small.get());
        if (m_abort.load()) break;
        {
            std::lock_guard lock(m_mutex);
            m_current = 0;
            // Made for the cell size still wanted: on its way, not to be made again meanwhile.
            if (cell == m_cell) m_sent.insert(job.photoId);
        }
        emit thumbnailReady(generation, job.row, job.photoId, image);
    }
    --g_running;
    m_running = false;
}

#include "moc_thumbnailworker.cpp"
