#pragma once
// CWorkPhotoStore: the main frame's one store of the active standard's item definitions and the
// work's photo item values. The main frame keys it to the open document before every use.
//
// This is the least the main frame needs until photo import and the data links are built: the
// definitions (inherited) and the item values as texts over the album's "Photo.mdb" and
// "Construction.mdb" (from the application's pool, through the photo row store).
#include "itemdefinitiontable.h"
#include "itemvaluetext.h"
#include "photoitemrowstore.h"

// One run of linked text rows of a frame's layout: the text box (from 1), its first and last
// row (from 1) and the link number as text.
struct FrameRowLink {
    int textBox = 0;
    int firstRow = 0;
    int lastRow = 0;
    QString link;
};

// What copying photo information into a frame's texts needs of the album.
class IFrameTextTarget {
public:
    virtual ~IFrameTextTarget() = default;
    // The photo placed in the frame (its picture 1); 0 when none.
    virtual qint32 FramePhotoId(qint32 frame) = 0;
    virtual QList<FrameRowLink> FrameRowLinks(qint32 frame) = 0;
    // Row `row` (from 1) of text box `textBox` takes the text.
    virtual void SetTextRow(qint32 frame, int textBox, int row, const QString& text) = 0;
};

class CWorkPhotoStore : public CItemDefinitionTable {
public:
    CWorkPhotoStore();
    ~CWorkPhotoStore() override;

    // The open album's data folder; empty while no album is open.
    void SetDataFolder(const QString& folder)
    {
        CItemDefinitionTable::SetDataFolder(folder);
        m_values.SetDataFolder(folder);
    }

    // Item values as texts over this store's definitions and data folder.
    CItemValueText* ItemValues() { return &m_values; }

    // A picture file as a new photo: the next PhotoID, the file name as item 1017, filed at the
    // end of the unsorted folders and then hidden until a later move files it. The PhotoID as
    // text; "-1" without the photo database.
    QString CreatePhotoRow(const QString& pictureFileName);
    // Link number n of the photo items album text rows can take (the n-th item, from 1, of
    // category 1 with a photo-information category and changeable): 1 or 2 by that category,
    // -1 past the last. A category-2 item is repeated repeatCount times (ids id, id+1, ...,
    // names N, N2, N3, ...): the caller passes the same counter to every call of one walk.
    int ResolveTextLinkValue(qint16& n, QString* itemName, QString* itemIdText, int* multiInput, int repeatCount, int& counter) const;
    // The item's name followed by ":", or empty when no link number gives the id.
    QString FindItemTitle(const QString& itemIdText, int repeatCount = 0) const;

    // Copies the photo information of the frame's photo into the frame's linked text rows: a
    // run of n rows takes the item's values 1 to n, one per row (an item with one value fills
    // the first row); a row whose value is empty keeps its text. Link numbers are read as the
    // album copy reads them (ItemValues). Non-zero when the frame was handled; 0 without a
    // target or without definitions.
    int CopyPhotoInfoToFrame(qint32 frame, IFrameTextTarget* target);

private:
    CPhotoItemRowStore m_rows;
    CItemValueText m_values;
};
