// The album view's picture caches: one CPageOleMap per shown page, kept while the page stays in
// view, so that moving on decodes only the pages that came into view.
#include "pageolemap.h"
#include "vidavudoc.h"
#include "vidavuview.h"

#include <algorithm>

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

void CVidavuView::ClearPictureCaches() { m_pictureCaches.clear(); }

const CPageOleMap* CVidavuView::FindPictureCache(int page) const
{
    for (const auto& c : m_pictureCaches)
        if (c->Page() == page) return c.get();
    return nullptr;
}
