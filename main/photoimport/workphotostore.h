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

private:
    CPhotoItemRowStore m_rows;
    CItemValueText m_values;
};
