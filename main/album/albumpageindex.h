#pragma once
// The pagination of an album: consecutive frame items of one layout fill a page until the
// layout's frame count is reached. Pages are numbered from 1; positions within a page from 0 in
// GetPageItem and from 1 in FindItemPosition. Frame items are frame numbers ("フレーム№", 1 and
// up); 0 means none.
//
// The index keeps the first item of every page; it is valid after Paginate. Pagination also
// mends short pages: fill mode completes them with new empty frames; repair mode completes them
// too, unless every frame of the page holds a photo that is gone, in which case the page is
// dropped. It is the one place that inserts, deletes and moves whole pages, and it keeps the
// album's page-numbered header rows (tables 30 and 31 of its own album) with their pages: an
// inserted page gets blank rows, a deleted page's rows go, and the rows of the pages behind are
// renumbered so that every page keeps its own cell texts.
//
// Changing operations answer 0 when the index is not attached to both a layout cache and a page
// store. While an insertion, deletion or pagination runs, nested Paginate calls answer 1 at once
// and the operation paginates itself at its end. Owned by the document (and by the data-link
// import for its own album); the cache and the store are borrowed. Main thread only.
#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>

class CLayoutCache;
class CAlbumPageStore;
class CLayoutRecordset;

class CAlbumPageIndex {
public:
    CAlbumPageIndex() = default;
    virtual ~CAlbumPageIndex() = default;
    CAlbumPageIndex(const CAlbumPageIndex&) = delete;
    CAlbumPageIndex& operator=(const CAlbumPageIndex&) = delete;

    void Attach(CLayoutCache* layoutCache, CAlbumPageStore* pageStore);
    bool IsAttached() const { return m_layoutCache && m_pageStore; }
    // Whether the photo of a frame (its XMLID as text) is gone; repair mode drops a short page
    // only when this answers true for each of its frames. Without one no photo is gone.
    // Joining: the work photo store's FindPhotoFile.
    void SetPhotoGoneCheck(std::function<bool(qint32 frameNo, const QString& xmlId)> check) { m_photoGone = std::move(check); }

    // 0 when not attached, else 1 (also when suppressed).
    int Paginate(int registerPhotos = 1, int fillMode = 1);
    void Clear();

    int GetPageCount() const;
    // Frame number at position k (0-based) of page n; 0 when n or k is out of range.
    qint32 GetPageItem(int page, int position) const;
    qint32 GetLastPageItem(int page) const;
    // Layout code of page n's first item; 0 when n is out of range.
    qint32 GetPageLayout(int page) const;
    // Frame count of page n's layout; 0 for an unknown page.
    qint16 GetPageFrameCount(int page) const;
    int GetPagePictureSlotCount(int page) const;
    int GetPageTextSlotCount(int page) const;
    int GetPageTableSlotCount(int page) const;
    int GetPageUserFixedTextCount(int page) const;
    // The page (from 1) that holds the frame; -1 when no page holds it, so test with "<= 0".
    int FindPageOfItem(qint32 frameNo) const;
    // 1 with the page and the 1-based position; 0 when not found, outs untouched.
    int FindItemPosition(qint32 frameNo, int& page, int& position) const;
    // The largest paper width and the largest height over all pages (each on its own).
    void GetMaxPaperSize(int& width, int& height) const;

    // A new page of the layout before page n (it becomes page n) or after it (page n + 1).
    int InsertPage(qint32 layoutCode, int page, int before);
    // Deletes page n; the only page is first followed by a new page of its layout.
    int DeletePage(int page);
    // Deletes the pages (numbers as before the call, in the album view's selection order); when
    // every page is listed a new page of the last listed page's layout is kept.
    int DeleteSelectedPages(const QList<int>& pages);
    // Moves page a in front of page b. 1 when all three relinks succeeded.
    int MovePageBefore(int pageA, int pageB);
    // Blanks the header cell texts of page n (missing rows are added blank). 1 when a stored
    // text was blanked.
    int ClearHeaderCells(int page);

private:
    // The last item of the run of the layout from the first item, and how many frames it lacks.
    int CountMissingFrames(qint32 firstItem, qint32 layoutCode, qint32& lastItem) const;
    int FillShortPage(qint32 firstItem, int registerPhotos);
    int RepairShortPage(qint32 firstItem, int page, int registerPhotos);
    void DeletePageFrames(int page);
    int InsertPageHeaderRows(qint32 layoutCode, int page);
    int RemovePageHeaderRows(int page);
    // Every header row (table 30 or 31) of the pages from..to moves by delta pages.
    void shiftHeaderRows(CLayoutRecordset& table, int from, int to, int delta, bool cells);
    void deleteHeaderRows(CLayoutRecordset& table, int page, bool cells);
    qint32 layoutOf(int page) const;

    QList<qint32> m_pages;  // the first item of every page
    bool m_inserting = false;
    bool m_deleting = false;
    bool m_paginating = false;
    CLayoutCache* m_layoutCache = nullptr;   // not owned
    CAlbumPageStore* m_pageStore = nullptr;  // not owned
    int m_maxWidth = 0;
    int m_maxHeight = 0;
    std::function<bool(qint32, const QString&)> m_photoGone;
};
