#pragma once
// The album's page layouts, by layout code: geometry of the paper, frames and areas, and the
// text rows and table cells kept with them in the album database.
//
// This is the least the photo list, the detail screen and the import need until the album page
// store is built: it knows no layout, so every lookup answers "none" (0, an empty list, outs
// untouched). The signatures are the lasting ones.
#include "rowxmllink.h"
#include "rowspan.h"
#include "tablecelldata.h"

#include <QList>
#include <QString>

class CAlbumDatabase;

class CLayoutCache {
public:
    explicit CLayoutCache(CAlbumDatabase* database);
    virtual ~CLayoutCache();
    CLayoutCache(const CLayoutCache&) = delete;
    CLayoutCache& operator=(const CLayoutCache&) = delete;

    CAlbumDatabase* database() const { return m_database; }

    // Called after the album database opened / before it closes; closing forgets every layout.
    int OpenTables();
    int CloseTables();
    void RemoveAllEntries();

    // Entry-based answers; 0 for an unknown code.
    qint16 GetFrameCount(qint32 layoutCode);
    // Number of frame coordinate records of the layout.
    int GetFrameCrdCount(qint32 layoutCode);
    int GetPictureSlotCount(qint32 layoutCode);
    int GetTextSlotCount(qint32 layoutCode);
    int GetTextSlotRowCount(qint32 layoutCode, int indexNo);
    int GetTableSlotCount(qint32 layoutCode);
    int GetTableSlotRowCount(qint32 layoutCode, int tableNo);

    // A cell of frame table `tableNo` of frame `frameCode`; 0 when there is none.
    int GetCellData(qint32 layoutCode, int frameCode, int tableNo, int cellNo, CTableCellData& cell);
    // The text rows of frame 1: the list is emptied, then one element per row. 0 when the layout
    // has no text rows.
    int GetXmlLinkedRows(qint32 layoutCode, QList<CRowXmlLink>& rows);
    // Writes frame 1's settings into the same rows of every frame of the layout.
    int SetRowXmlLink(qint32 layoutCode, const QList<CRowXmlLink>& rows);
    // The runs of XML-linked rows of frame 1 (the list is emptied first).
    int GetRowRecords(qint32 layoutCode, QList<CRowSpan>& spans);

private:
    CAlbumDatabase* m_database;  // not owned
};
