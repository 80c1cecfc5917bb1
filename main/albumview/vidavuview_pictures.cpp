// The album view's picture caches: one CPageOleMap per shown page, kept while the page stays in
// view, so that moving on decodes only the pages that came into view. On the screen the pictures
// come through the decode queue: nearest to the window's middle first, never waited for.
#include "pageolemap.h"
#include "picturedecodequeue.h"
#include "vidavudoc.h"
#include "vidavuview.h"

#include <QScrollBar>
#include <QSet>

#include <algorithm>
#include <cmath>

void CVidavuView::UpdatePictureCaches(QPainter& painter, int firstPage, int lastPage, bool rebuild)
{
    // Kept only while the album shows (album, or sorting and album).
    if (!m_doc || (m_doc->GetAlbumViewKind() != 1 && m_doc->GetAlbumViewKind() != 4)) return;
    lastPage = std::min(lastPage, m_doc->GetPageCount());
    if (rebuild) m_pictureCaches.clear();
    // Pages that left the range go; pages that stay keep their pictures.
    m_pictureCaches.erase(std::remove_if(m_pictureCaches.begin(), m_pictureCaches.end(),
                                         [&](const auto& c) { return c->Page() < firstPage || c->Page() > lastPage; }),
                          m_pictureCaches.end());
    for (int page = firstPage; page <= lastPage; ++page) {
        if (FindPictureCache(page)) continue;
        auto cache = std::make_shared<CPageOleMap>();
        cache->Build(*this, painter, *m_doc, page);
        const auto at = std::find_if(m_pictureCaches.begin(), m_pictureCaches.end(), [page](const auto& c) { return c->Page() > page; });
        m_pictureCaches.insert(at, cache);
    }
}

void CVidavuView::ClearPictureCaches()
{
    m_pictureCaches.clear();
    // Nothing waiting belongs to a cache any more.
    if (m_decodeQueue) m_decodeQueue->Rank([](quint64, int) { return -1; });
}

CPictureDecodeQueue& CVidavuView::DecodeQueue()
{
    if (!m_decodeQueue) {
        m_decodeQueue = std::make_unique<CPictureDecodeQueue>();
        connect(m_decodeQueue.get(), &CPictureDecodeQueue::decoded, this, &CVidavuView::pictureDecoded);
        connect(m_decodeQueue.get(), &CPictureDecodeQueue::idle, this, &CVidavuView::picturesArrived);
    }
    return *m_decodeQueue;
}

int CVidavuView::DecodeDistance(int page) const
{
    const CPageRegion* region = FindPageRegion(page);
    if (!region) return -1;
    // Pixels from the window's middle to the page (0 when the page lies under it).
    const QPoint middle = scrollPosition() + viewport()->rect().center();
    const QRect rect = region->rect();
    const double dx = middle.x() < rect.left() ? rect.left() - middle.x() : middle.x() > rect.right() ? middle.x() - rect.right() : 0;
    const double dy = middle.y() < rect.top() ? rect.top() - middle.y() : middle.y() > rect.bottom() ? middle.y() - rect.bottom() : 0;
    return int(std::min(std::sqrt(dx * dx + dy * dy), 1e9));
}

int CVidavuView::DecodeFocusPage() const
{
    int best = 0, nearest = -1;
    for (const CPageRegion& r : m_pageRegions) {
        const int d = DecodeDistance(r.GetPage());
        if (d >= 0 && (nearest < 0 || d < nearest)) nearest = d, best = r.GetPage();
    }
    return best;
}

void CVidavuView::RequestShownPictures()
{
    // Kept only while the album shows, and left to a print job while it runs; what is on its
    // way still arrives.
    if (!m_doc || (m_doc->GetAlbumViewKind() != 1 && m_doc->GetAlbumViewKind() != 4) || m_pageRegions.isEmpty() || m_printing)
        return;
    int first = m_pageRegions.first().GetPage(), last = first;
    for (const CPageRegion& r : std::as_const(m_pageRegions)) first = std::min(first, r.GetPage()), last = std::max(last, r.GetPage());
    last = std::min(last, m_doc->GetPageCount());
    const auto distance = [this, first, last](int page) { return page < first || page > last ? -1 : DecodeDistance(page); };
    CPictureDecodeQueue& queue = DecodeQueue();
    // Pages that left the screen go with whatever of theirs still waits; the rest move up or down.
    m_pictureCaches.erase(std::remove_if(m_pictureCaches.begin(), m_pictureCaches.end(),
                                         [&](const auto& c) { return c->Page() < first || c->Page() > last; }),
                          m_pictureCaches.end());
    // What a cache that is gone still waits for goes too (its page may have a new one).
    QSet<quint64> owners;
    for (const auto& c : std::as_const(m_pictureCaches)) owners.insert(c->Serial());
    queue.Rank([&](quint64 owner, int page) { return owners.contains(owner) ? distance(page) : -1; });
    // Pages that came into view, nearest first, so that their requests are asked in that order.
    QList<int> missing;
    for (int page = first; page <= last; ++page)
        if (!FindPictureCache(page)) missing.append(page);
    std::stable_sort(missing.begin(), missing.end(), [&](int a, int b) { return distance(a) < distance(b); });
    for (int page : std::as_const(missing)) {
        auto cache = std::make_shared<CPageOleMap>();
        cache->Request(*this, viewport(), *m_doc, page, queue, distance(page));
        const auto at = std::find_if(m_pictureCaches.begin(), m_pictureCaches.end(), [page](const auto& c) { return c->Page() > page; });
        m_pictureCaches.insert(at, cache);
    }
}

int CVidavuView::PicturesPending() const
{
    int pending = 0;
    for (const auto& c : m_pictureCaches) pending += c->PendingCount();
    return pending;
}

void CVidavuView::pictureDecoded(quint64 owner, int page, int entry, const QString& path, QSize target, bool trim, const QImage& image,
                                 qint64 modified, qint64 size)
{
    // Kept even when its page has gone: the way back finds it (unless the file changed since).
    CPageOleMap::KeepDecoded(path, target, trim, image, modified, size);
    const auto it = std::find_if(m_pictureCaches.begin(), m_pictureCaches.end(), [owner](const auto& c) { return c->Serial() == owner; });
    if (it == m_pictureCaches.end() || !(*it)->Deliver(entry, path, image)) return;
    const CPageRegion* region = FindPageRegion(page);
    if (!region) return;
    // The slot's picture region (frames in page order, slots in frame order); else the page.
    QRect rect = region->rect();
    const int perFrame = m_doc ? m_doc->GetPageIndex()->GetPagePictureSlotCount(page) : 0;
    if (perFrame > 0 && (*it)->Count() == perFrame * region->frames.size() && entry / perFrame < region->frames.size()) {
        const CFrameRegion& frame = region->frames[entry / perFrame];
        if (entry % perFrame < frame.pictures.size()) rect = frame.pictures[entry % perFrame].rect().adjusted(-1, -1, 2, 2);
    }
    viewport()->update(rect.translated(-scrollPosition()));
}

const CPageOleMap* CVidavuView::FindPictureCache(int page) const
{
    for (const auto& c : m_pictureCaches)
        if (c->Page() == page) return c.get();
    return nullptr;
}
