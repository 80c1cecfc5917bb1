#pragma once
// The pagination of an album: consecutive frame items of one layout fill a page until the
// layout's frame count is reached. Pages are numbered from 1, positions within a page from 0.
// Frame items are frame numbers ("フレーム№", 1 and up); 0 means none.
//
// This is the least the photo list, the detail screen and the import need until the album page
// store is built: the album it knows is empty (no pages), so every lookup answers "none". The
// signatures are the lasting ones.
#include <QtGlobal>

class CLayoutCache;
class CAlbumPageStore;

class CAlbumPageIndex {
public:
    CAlbumPageIndex() = default;
    virtual ~CAlbumPageIndex() = default;
    CAlbumPageIndex(const CAlbumPageIndex&) = delete;
    CAlbumPageIndex& operator=(const CAlbumPageIndex&) = delete;

    void Attach(CLayoutCache* layoutCache, CAlbumPageStore* pageStore);
    bool IsAttached() const { return m_layoutCache && m_pageStore; }

    // 0 when not attached, else 1.
    int Paginate(int registerPhotos = 1, int fillMode = 1);
    int DeletePage(int page);
    void Clear();

    int GetPageCount() const;
    // Frame number at position k (0-based) of page n; 0 when n or k is out of range.
    qint32 GetPageItem(int page, int position) const;
    qint32 GetLastPageItem(int page) const;
    // Layout code of page n's first item; 0 when n is out of range.
    qint32 GetPageLayout(int page) const;
    // Frame count of page n's layout; 0 for an unknown page.
    qint16 GetPageFrameCount(int page) const;
    // The page (from 1) that holds the frame; -1 when no page holds it, so test with "<= 0".
    int FindPageOfItem(qint32 frameNo) const;
    // 1 with the page and the 1-based position; 0 when not found, outs untouched.
    int FindItemPosition(qint32 frameNo, int& page, int& position) const;

private:
    CLayoutCache* m_layoutCache = nullptr;  // not owned
    CAlbumPageStore* m_pageStore = nullptr; // not owned
};
