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

private:
    CPhotoItemRowStore m_rows;
    CItemValueText m_values;
};
