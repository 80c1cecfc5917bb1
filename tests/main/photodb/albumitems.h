#pragma once
// Photo item definitions of an album's standard, and the value requests the item store takes.
#include "albumfixture.h"
#include "itemdefinitiontable.h"
#include "photoitemvaluerecord.h"

#include <gtest/gtest.h>

namespace album {

// The standard's definition of a photo item.
inline ItemDefinition definition(const Album& a, qint32 itemId)
{
    CItemDefinitionTable defs;
    defs.SetStandardFolder(a.standardFolder());
    defs.SetStandardKey(a.standard());
    EXPECT_EQ(defs.LoadDefinitions(), 0);
    const ItemDefinition* d = defs.FindItem(itemId, 1);
    EXPECT_NE(d, nullptr) << itemId;
    return d ? *d : ItemDefinition{};
}

// A request for the value of item d of a photo under the given keys, read into or written from buffer.
inline PhotoItemValueRecord request(qint32 photoId, const ItemDefinition& d, QList<qint32> keys, void* buffer)
{
    PhotoItemValueRecord r;
    r.PhotoID = photoId;
    r.ItemID = d.ItemID;
    r.Definition = d;
    r.KeyCount = qint16(keys.size());
    for (int k = 0; k < keys.size(); ++k) r.Keys[k] = keys[k];
    r.ValueBuffer = buffer;
    return r;
}

}  // namespace album
