#include "albumpageindex.h"

void CAlbumPageIndex::Attach(CLayoutCache* layoutCache, CAlbumPageStore* pageStore)
{
    m_layoutCache = layoutCache;
    m_pageStore = pageStore;
}

int CAlbumPageIndex::Paginate(int, int) { return IsAttached() ? 1 : 0; }

int CAlbumPageIndex::DeletePage(int) { return IsAttached() ? 1 : 0; }

void CAlbumPageIndex::Clear() {}

int CAlbumPageIndex::GetPageCount() const { return 0; }

qint32 CAlbumPageIndex::GetPageItem(int, int) const { return 0; }

qint32 CAlbumPageIndex::GetLastPageItem(int) const { return 0; }

qint32 CAlbumPageIndex::GetPageLayout(int) const { return 0; }

qint16 CAlbumPageIndex::GetPageFrameCount(int) const { return 0; }

int CAlbumPageIndex::FindPageOfItem(qint32) const { return -1; }

int CAlbumPageIndex::FindItemPosition(qint32, int&, int&) const { return 0; }
