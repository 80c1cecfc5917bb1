#pragma once
// Shared by the provider's sources: item values as texts over the provider's own definitions.
#include "itemdefinitiontable.h"
#include "itemvaluetext.h"
#include "photoitemrowstore.h"

namespace provider {

// A value-text reader and writer of the provider's data folder (one per operation).
struct ValueTexts {
    CPhotoItemRowStore rows;
    CItemValueText text;
    explicit ValueTexts(const CItemDefinitionTable* table) : text(table)
    {
        text.SetDataFolder(table->GetDataFolder());
        text.SetPhotoStore(&rows);
    }
};

inline qint32 photoIdOf(const QString& text) { return qint32(CItemValueText::LeadingInteger(text)); }

}  // namespace provider
