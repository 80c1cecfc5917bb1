#include "picturedecodequeue.h"

#include "pageolemap.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace {
std::atomic<int> s_workerCount{0};

int workerCount()
{
    const int set = s_workerCount.load();
    return set > 0 ? set : std::max(1, QThread::idealThreadCount() - 1);
}
}  // namespace

struct CPictureDecodeQueue::Shared {
    QMutex mutex;
    struct Waiting {
        Request request;
        quint64 order = 0;
    };
    std::vector<Waiting> waiting;
    quint64 nextOrder = 0;
    int active = 0;    // workers looping
    int inFlight = 0;  // taken from the queue, not yet delivered on the UI thread
    bool held = false;
    bool closing = false;
    QList<int> log;
};

CPictureDecodeQueue::CPictureDecodeQueue(QObject* parent) : QObject(parent), m_shared(std::make_shared<Shared>()) {}

CPictureDecodeQueue::~CPictureDecodeQueue()
{
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->closing = true;
        m_shared->waiting.clear();
    }
    m_pool.waitForDone();
}

void CPictureDecodeQueue::SetWorkerCount(int count) { s_workerCount = count; }

void CPictureDecodeQueue::Add(Request request)
{
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->waiting.push_back({std::move(request), m_shared->nextOrder++});
    }
    startWorkers();
}

void CPictureDecodeQueue::Rank(const std::function<int(quint64 owner, int page)>& distance)
{
    bool empty = false;
    {
        QMutexLocker lock(&m_shared->mutex);
        auto& w = m_shared->waiting;
        for (auto& item : w) item.request.distance = distance(item.request.owner, item.request.page);
        w.erase(std::remove_if(w.begin(), w.end(), [](const Shared::Waiting& item) { return item.request.distance < 0; }), w.end());
        empty = w.empty() && m_shared->inFlight == 0;
    }
    if (empty) QMetaObject::invokeMethod(this, &CPictureDecodeQueue::delivered, Qt::QueuedConnection);
}

void CPictureDecodeQueue::DropOwner(quint64 owner)
{
    bool empty = false;
    {
        QMutexLocker lock(&m_shared->mutex);
        auto& w = m_shared->waiting;
        w.erase(std::remove_if(w.begin(), w.end(), [owner](const Shared::Waiting& item) { return item.request.owner == owner; }), w.end());
        empty = w.empty() && m_shared->inFlight == 0;
    }
    if (empty) QMetaObject::invokeMethod(this, &CPictureDecodeQueue::delivered, Qt::QueuedConnection);
}

int CPictureDecodeQueue::Outstanding() const
{
    QMutexLocker lock(&m_shared->mutex);
    return int(m_shared->waiting.size()) + m_shared->inFlight;
}

QList<int> CPictureDecodeQueue::DecodeLog() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->log;
}

void CPictureDecodeQueue::ClearDecodeLog()
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->log.clear();
}

void CPictureDecodeQueue::SetHeld(bool held)
{
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->held = held;
    }
    if (!held) startWorkers();
}

void CPictureDecodeQueue::startWorkers()
{
    const int workers = workerCount();
    m_pool.setMaxThreadCount(workers);
    QMutexLocker lock(&m_shared->mutex);
    const std::shared_ptr<Shared> shared = m_shared;
    // The destructor waits for the workers, so the queue outlives every call they make; a
    // delivery posted while it is being destroyed is discarded with it.
    CPictureDecodeQueue* const self = this;
    while (!shared->held && shared->active < workers && shared->active < int(shared->waiting.size())) {
        ++shared->active;
        m_pool.start([shared, self] {
            for (;;) {
                Request job;
                {
                    QMutexLocker lock(&shared->mutex);
                    auto& w = shared->waiting;
                    if (shared->held || shared->closing || w.empty()) {
                        --shared->active;
                        return;
                    }
                    // The nearest page first; among equals the one asked first.
                    const auto best = std::min_element(w.begin(), w.end(), [](const Shared::Waiting& a, const Shared::Waiting& b) {
                        return a.request.distance != b.request.distance ? a.request.distance < b.request.distance : a.order < b.order;
                    });
                    job = std::move(best->request);
                    w.erase(best);
                    ++shared->inFlight;
                    shared->log.append(job.page);
                }
                // Stamped before reading: a file rewritten meanwhile must not be kept as the new one.
                const QFileInfo file(job.path);
                const qint64 modified = file.exists() ? file.lastModified().toMSecsSinceEpoch() : -1;
                const qint64 size = file.exists() ? file.size() : -1;
                const QImage image = CPageOleMap::DecodeForSlot(job.path, job.target, job.trim);
                QMetaObject::invokeMethod(
                    self,
                    [self, job, image, modified, size] {
                        {
                            QMutexLocker lock(&self->m_shared->mutex);
                            --self->m_shared->inFlight;
                        }
                        emit self->decoded(job.owner, job.page, job.entry, job.path, job.target, job.trim, image, modified, size);
                        self->delivered();
                    },
                    Qt::QueuedConnection);
            }
        });
    }
}

void CPictureDecodeQueue::delivered()
{
    if (Outstanding() == 0) emit idle();
}

#include "moc_picturedecodequeue.cpp"
