#pragma once
// The navigators the photo detail screen needs beside the tree navigators: the single photo of
// a data-check or search result, and the reference drawings of the current photo as the work's
// photo database stores them (rows of item 1136). Plus the photo-row reads and writes behind a
// navigator entry's flags. All read "Photo.mdb" of the album folder through the application's
// pool, so every write stays in the work-long transaction. UI thread.
#include "photonavigator.h"

class CItemDefinitionTable;
class CWorkPhotoStore;

// TRUE and the four flags when the photo's row could be read.
bool ReadEntryFlags(const QString& albumFolder, quint32 photoId, EntryFlags* flags);
// The photo's DeliverItemPhoto; 1 when it cannot be read.
int ReadDeliverFlag(const QString& albumFolder, quint32 photoId);
// Rewrite one column of the photo's row; true when written.
bool WriteDeliverFlag(const QString& albumFolder, quint32 photoId, int value);
bool WriteReferenceFlag(const QString& albumFolder, quint32 photoId, int value);
// The photo's successor in the classification order (-1 at the end); false when unreadable.
bool ReadNextPhotoId(const QString& albumFolder, quint32 photoId, qint32* next);

// Entry flag setters that keep the list and the photo row in step: the entry changes also when
// the row cannot be written. false for an index out of range (nothing written).
bool SetEntryDeliverFlag(CPhotoNavigator& nav, const QString& albumFolder, int index, int value);
bool SetEntryReferenceFlag(CPhotoNavigator& nav, const QString& albumFolder, int index, int value);
// Re-reads the entry's flags from its photo row; false when unreadable (entry unchanged).
bool RefreshEntryFlags(CPhotoNavigator& nav, const QString& albumFolder, int index);
// The necessary word of drawing `slot` (>= 2) of a photo: 0 only when the standard defines
// photo item 9 as one that must be filled in (Necessary 0) and the photo's item 9 for that
// drawing (key slot - 1) is empty; 1 in every other case (also without a store).
qint16 ReadDrawingCheckFlag(CWorkPhotoStore* store, quint32 photoId, int slot);

class CSinglePhotoNavigator : public CPhotoNavigator {
public:
    using CPhotoNavigator::CPhotoNavigator;
    void SetCurrentPhoto(quint32 photoId) { m_photo = photoId; }
    // 1 when the photo exists, else 0 (empty list).
    int Load() override;
    // The one entry whatever the index.
    QString GetDisplayText(int) const override { return CPhotoNavigator::GetDisplayText(0); }
    QString GetFilePath(int) const override { return CPhotoNavigator::GetFilePath(0); }

private:
    quint32 m_photo = 0;
};

// Drawings of the current photo from its stored rows: slot i + 2 for row i, "NoImage" for a
// row without a file. The first drawings of a photo placed in the album carry the album flag as
// far as its album frame has places for drawings.
class CDrawingNavigator : public CPhotoNavigator {
public:
    CDrawingNavigator(const QString& albumFolder, int textMode, CWorkPhotoStore* store)
        : CPhotoNavigator(albumFolder, textMode), m_store(store)
    {
    }
    void SetCurrentPhoto(quint32 photoId) { m_photo = photoId; }
    quint32 CurrentPhoto() const { return m_photo; }
    CItemDefinitionTable* Items() const;
    CWorkPhotoStore* Store() const { return m_store; }
    // Number of stored drawing rows (0 without a store or database).
    int Load() override;

private:
    CWorkPhotoStore* m_store;
    quint32 m_photo = 0;
};

class CSingleDrawingNavigator : public CDrawingNavigator {
public:
    using CDrawingNavigator::CDrawingNavigator;
};

class CAlbumPageStore;
class CAlbumPageIndex;

// The frames of one album page in page order, one entry per frame (also an empty one): the
// frame's photo (its XML link id), its first picture, "NoImage" without one. The album flag of
// every entry is 1.
class CAlbumPhotoNavigator : public CPhotoNavigator {
public:
    // titleItemId: 1017 when the standard defines the photo's file name item, else 0.
    CAlbumPhotoNavigator(const QString& albumFolder, int textMode, CAlbumPageStore* store, CAlbumPageIndex* index, int titleItemId)
        : CPhotoNavigator(albumFolder, textMode), m_store(store), m_index(index), m_titleItem(titleItemId)
    {
    }
    void SetAlbumPage(qint32 firstItem, int page)
    {
        m_firstItem = firstItem;
        m_page = page;
    }
    int GetPage() const { return m_page; }
    // Number of frames of the page.
    int Load() override;

private:
    CAlbumPageStore* m_store;
    CAlbumPageIndex* m_index;
    int m_titleItem;
    qint32 m_firstItem = 0;
    int m_page = 0;
};

// The drawings of a photo placed in the album: from its album frame's pictures, unless the photo
// stores more drawings than the frame shows (then from the stored rows).
class CAlbumDrawingNavigator : public CDrawingNavigator {
public:
    CAlbumDrawingNavigator(const QString& albumFolder, int textMode, CWorkPhotoStore* items, CAlbumPageStore* store)
        : CDrawingNavigator(albumFolder, textMode, items), m_pages(store)
    {
    }
    int Load() override;

private:
    CAlbumPageStore* m_pages;
};
