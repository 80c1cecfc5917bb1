#pragma once
// The frame items of an album and what each frame holds: pictures, texts, tables and the XML
// links that tie a frame to a photo of the work. Frame items are frame numbers ("フレーム№", 1
// and up); 0 means none. Frame-based answers give 0 (or an empty text) for an unknown frame.
//
// This is the least the photo list, the detail screen and the import need until the album page
// store is built: the album it knows is empty (no frame items), so every lookup answers "none"
// and every change reports that nothing was written. The signatures are the lasting ones.
#include "filepath.h"

#include <QString>
#include <QtGlobal>

class CAlbumDatabase;
class CAlbumPageIndex;
class CLayoutCache;
class CVidavuDoc;

class CAlbumPageStore {
public:
    explicit CAlbumPageStore(CAlbumDatabase* database);
    virtual ~CAlbumPageStore();
    CAlbumPageStore(const CAlbumPageStore&) = delete;
    CAlbumPageStore& operator=(const CAlbumPageStore&) = delete;

    void SetLayoutCache(CLayoutCache* cache) { m_layoutCache = cache; }
    void SetPageIndex(CAlbumPageIndex* index) { m_pageIndex = index; }
    // The document whose album folder and item prefix name the frames' files.
    void SetDocument(const CVidavuDoc* document) { m_document = document; }
    CAlbumDatabase* database() const { return m_database; }

    // Open(1) also (re)loads the item list; Close(1) also clears it.
    int Open(int loadItems = 1);
    int Close(int clearItems = 1);
    int LoadItems();
    int Reload() { return LoadItems(); }
    void ClearItems();

    // The chain of frame items.
    int GetItemCount() const;
    qint32 GetItem(int position) const;  // 0 outside 0..count-1
    int IndexOfItem(qint32 frameNo) const;  // -1 when not in the list
    qint32 GetNextItem(qint32 frameNo) const;  // -1 after the last, 0 for an unknown frame
    qint32 GetPrevItem(qint32 frameNo) const;
    qint32 GetItemLayout(qint32 frameNo) const;  // layout code, 0 for an unknown frame

    // Counts taken from the frame's layout.
    int GetItemPictureCount(qint32 frameNo) const;
    int GetItemTextCount(qint32 frameNo) const;
    int GetItemTableCount(qint32 frameNo) const;
    int GetTableRowCount(qint32 frameNo, int tableNo) const;
    int GetTextRowCount(qint32 frameNo, int textIndex) const;
    // Number of frame coordinate records of the frame's layout.
    int GetPictureCount(qint32 frameNo) const;

    // Picture slots (index from 1; 1 = the photo itself). The getters answer "row found".
    int GetPictureFile(qint32 frameNo, int index, QString& file);
    int GetPictureExFile(qint32 frameNo, int index, QString& file);
    int SetPictureFile(qint32 frameNo, int index, const QString& file);
    int SetPictureExFile(qint32 frameNo, int index, const QString& file);
    int ClearPictureSlot(qint32 frameNo, int index, int deleteFiles);

    // Text slots: the three row flags of a text and its rows (row from 1).
    int GetTextFlags(qint32 frameNo, int textIndex, qint32& underline, qint32& flagA, qint32& flagB);
    int SetTextFlags(qint32 frameNo, int textIndex, qint32 underline, qint32 flagA, qint32 flagB);
    int SetTextRow(qint32 frameNo, int textIndex, int rowNo, const QString& text);

    // Table cells: OpenTableCells answers 0 on success (tableNo -1 = all tables of the frame).
    int OpenTableCells(qint32 frameNo, int tableNo);
    void CloseTableCells();
    int GetTableCellText(qint32 frameNo, int tableNo, int rowNo, QString& text, qint16* linked);
    int SetTableCellText(qint32 frameNo, int tableNo, int rowNo, const QString& text, int reset);

    // XML links: a frame's XMLID is the PhotoID of the photo placed in it.
    int GetXmlId(qint32 frameOrPosition, qint32& xmlId, int byPosition = 0);
    int GetXmlIdText(qint32 frameOrPosition, QString& xmlId, int byPosition = 0);
    // The frame that holds the photo; 0 when none (the out stays untouched).
    int FindXmlLink(qint32 xmlId, qint32& frameNo);

    // Item files: prefix + "%d_%d" of the XMLID (or the number itself when numberGiven) and
    // the slot index, in the album folder.
    CFilePath GetItemFilePath(qint32 number, int slot, int numberGiven);
    CFilePath GetItemFullPath(qint32 frameNo, int slot);
    CFilePath GetItemFileWithExt(qint32 frameNo, int slot, const QString& extension);
    // The small image of any file: "small" beside it, "S_" + its title + ".jpg".
    static CFilePath GetThumbnailPath(const CFilePath& path);

private:
    CAlbumDatabase* m_database;                // not owned
    CLayoutCache* m_layoutCache = nullptr;     // not owned
    CAlbumPageIndex* m_pageIndex = nullptr;    // not owned
    const CVidavuDoc* m_document = nullptr;    // not owned
};
