#include "pageolemap.h"

#include "picturedecodequeue.h"
#include "picturefile.h"
#include "vidavudoc.h"
#include "vidavuview.h"

#include <QCache>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <latch>

namespace {

struct DecodedKey {
    QString path;
    qint64 modified = 0;
    qint64 size = 0;
    QSize target;
    bool trim = false;
    bool paper = false;  // read for paper: the picture itself (a screen's may be a stand-in)
    bool operator==(const DecodedKey& o) const
    {
        return path == o.path && modified == o.modified && size == o.size && target == o.target && trim == o.trim && paper == o.paper;
    }
};

size_t qHash(const DecodedKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.path, k.modified, k.size, k.target.width(), k.target.height(), k.trim, k.paper);
}

// UI thread only: the workers never touch it.
QCache<DecodedKey, QImage>& sharedCache()
{
    static QCache<DecodedKey, QImage> cache(64 * 1024 * 1024);
    return cache;
}

DecodedKey keyOf(const QString& path, QSize target, bool trim, bool paper = false)
{
    const QFileInfo fi(path);
    return {path, fi.exists() ? fi.lastModified().toMSecsSinceEpoch() : -1, fi.exists() ? fi.size() : -1, target, trim, paper};
}

}  // namespace

CPageOleMap::CPageOleMap()
{
    static std::atomic<quint64> serials{0};
    m_serial = ++serials;
}

void CPageOleMap::KeepDecoded(const QString& path, QSize target, bool trim, const QImage& image)
{
    if (!image.isNull()) sharedCache().insert(keyOf(path, target, trim), new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
}

void CPageOleMap::KeepDecoded(const QString& path, QSize target, bool trim, const QImage& image, qint64 modified, qint64 size)
{
    const DecodedKey key = keyOf(path, target, trim);
    if (!image.isNull() && key.modified == modified && key.size == size)
        sharedCache().insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
}

void CPageOleMap::ForgetFile(const QString& path)
{
    QCache<DecodedKey, QImage>& cache = sharedCache();
    const QList<DecodedKey> keys = cache.keys();
    for (const DecodedKey& k : keys)
        if (k.path == path) cache.remove(k);
}

void CPageOleMap::SetSharedCacheLimit(qint64 bytes) { sharedCache().setMaxCost(bytes); }
void CPageOleMap::ClearSharedCache() { sharedCache().clear(); }

QImage CPageOleMap::DecodeForSlot(const QString& path, QSize target, bool trim)
{
    QImage image;
    if (!LoadPictureForScreen(path, image, target, trim, true, true)) return {};
    return image;
}

OutputPicture CPageOleMap::DecodeForPaper(const QString& path, QSize target, bool trim)
{
    return LoadPictureForOutput(path, target, trim, true, true);
}

bool CPageOleMap::jobFor(const CVidavuView& view, const QPaintDevice* device, bool mirror, CVidavuDoc& doc, qint32 layout,
                         qint32 frameItem, int slot, Job& job) const
{
    CAlbumPageStore* store = doc.GetPageStore();
    CLayoutCache* cache = doc.GetLayoutCache();
    QString file;
    if (!store || !cache || !store->GetPictureFile(frameItem, slot, file) || file.trimmed().isEmpty()) return false;
    double l = 0, t = 0, r = 0, b = 0;
    if (!cache->GetPictureSlotRect(layout, slot, l, t, r, b, mirror)) return false;
    const QRect rect = view.MmToDeviceRect(device, l, t, r, b);
    QSize target(rect.width() + 1, rect.height() + 1);
    // Drawings are printed from a picture of half the size when asked for (they are lines).
    if (CVidavuView::IsPrinterDevice(device) && file.endsWith(QStringLiteral(".fkz"), Qt::CaseInsensitive))
        target = QSize(std::max(1, target.width() / 2), std::max(1, target.height() / 2));
    job.path = QDir(doc.GetAlbumFolder()).filePath(file.trimmed());
    job.target = target;
    job.trim = view.GetPictureTrim() != 0;
    job.output = CVidavuView::IsPrinterDevice(device);
    return true;
}

QList<int> CPageOleMap::fromSharedCache(const QList<Job>& jobs)
{
    QList<int> missing;
    for (int i = 0; i < jobs.size(); ++i) {
        const Job& j = jobs[i];
        Entry& e = m_entries[j.entry];
        e.path = j.path;
        // The screen's pictures may be stand-ins: paper takes only what was read for paper.
        if (const QImage* hit = sharedCache().object(keyOf(j.path, j.target, j.trim, j.output))) {
            e.image = *hit;
            e.state = State::Loaded;
        } else {
            missing.append(i);
        }
    }
    return missing;
}

void CPageOleMap::run(QList<Job>& jobs)
{
    // The cache answers first; what it lacks is decoded in the pool.
    const QList<int> pending = fromSharedCache(jobs);
    if (pending.isEmpty()) return;
    QList<OutputPicture> results(pending.size());
    std::latch done(pending.size());
    for (int i = 0; i < pending.size(); ++i) {
        const Job job = jobs[pending[i]];
        OutputPicture* out = &results[i];
        QThreadPool::globalInstance()->start([job, out, &done] {
            if (job.output) {
                *out = DecodeForPaper(job.path, job.target, job.trim);
            } else {
                out->image = DecodeForSlot(job.path, job.target, job.trim);
                if (out->image.isNull()) out->why = PictureFailureText(job.path);
            }
            done.count_down();
        });
    }
    done.wait();
    for (int i = 0; i < pending.size(); ++i) {
        const int k = pending[i];
        Entry& e = m_entries[jobs[k].entry];
        e.image = results[i].image;
        e.why = results[i].why;
        e.noRoom = results[i].noRoom;
        e.state = e.image.isNull() ? State::Failed : State::Loaded;
        if (e.state == State::Loaded)
            sharedCache().insert(keyOf(jobs[k].path, jobs[k].target, jobs[k].trim, jobs[k].output), new QImage(e.image),
                                 std::max<qsizetype>(1, e.image.sizeInBytes()));
    }
}

bool CPageOleMap::pageJobs(const CVidavuView& view, const QPaintDevice* device, bool mirror, CVidavuDoc& doc, int page,
                           QList<Job>& jobs)
{
    m_page = page;
    m_entries.clear();
    CAlbumPageIndex* index = doc.GetPageIndex();
    const qint32 layout = index->GetPageLayout(page);
    const int frames = index->GetPageFrameCount(page);
    const int slotCount = index->GetPagePictureSlotCount(page);
    if (layout <= 0 || frames <= 0 || slotCount <= 0) return false;
    m_entries.resize(frames * slotCount);
    for (int i = 0; i < frames; ++i) {
        const qint32 item = index->GetPageItem(page, i);
        if (item <= 0) continue;
        for (int j = 1; j <= slotCount; ++j) {
            Job job;
            job.entry = i * slotCount + j - 1;
            if (jobFor(view, device, mirror, doc, layout, item, j, job)) jobs.append(job);
        }
    }
    return true;
}

int CPageOleMap::Build(const CVidavuView& view, const QPainter& painter, CVidavuDoc& doc, int page)
{
    QList<Job> jobs;
    if (!pageJobs(view, painter.device(), view.IsMirrorDrawing(painter), doc, page, jobs)) return 0;
    run(jobs);
    return int(std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.state == State::Failed; }));
}

int CPageOleMap::Request(const CVidavuView& view, const QPaintDevice* screen, CVidavuDoc& doc, int page, CPictureDecodeQueue& queue,
                         int distance)
{
    QList<Job> jobs;
    if (!pageJobs(view, screen, false, doc, page, jobs)) return 0;
    const QList<int> missing = fromSharedCache(jobs);
    for (int i : missing) {
        const Job& j = jobs[i];
        m_entries[j.entry].state = State::Pending;
        queue.Add({m_serial, page, j.entry, j.path, j.target, j.trim, distance});
    }
    return int(missing.size());
}

bool CPageOleMap::Deliver(int entry, const QString& path, const QImage& image)
{
    if (entry < 0 || entry >= m_entries.size()) return false;
    Entry& e = m_entries[entry];
    if (e.state != State::Pending || e.path != path) return false;
    e.image = image;
    e.state = image.isNull() ? State::Failed : State::Loaded;
    return true;
}

int CPageOleMap::PendingCount() const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.state == State::Pending; }));
}

int CPageOleMap::ReloadSlot(const CVidavuView& view, const QPainter& painter, CVidavuDoc& doc, qint32 frameItem, int slot)
{
    CAlbumPageIndex* index = doc.GetPageIndex();
    int page = 0, place = 0;
    if (!index->FindItemPosition(frameItem, page, place) || page != m_page) return 0;
    const int slotCount = index->GetPagePictureSlotCount(page);
    const int entry = slot + slotCount * (place - 1) - 1;
    if (slot < 1 || slot > slotCount || entry < 0 || entry >= m_entries.size()) return 0;
    m_entries[entry] = Entry();
    Job job;
    job.entry = entry;
    // Not mirrored: the screen's slot.
    if (!jobFor(view, painter.device(), false, doc, index->GetPageLayout(page), frameItem, slot, job)) return 1;
    QList<Job> jobs{job};
    run(jobs);
    return 1;
}
