#pragma once
// The walk's step shared by the work and the photo check: the occurrences of a repeat group or of
// an item with child items, each with the keys its children are walked with.
#include "itemdefinition.h"

#include <QtGlobal>

namespace checkwalk {

// The flag handed to the children: the children of an optional item are not reported missing.
inline int ChildReportFlag(const ItemDefinition& d, int isItem) { return isItem == 1 && d.Necessary != 0 ? 0 : 1; }

// For each of the n rows: the given keys, and for a repeated item the row's key of its own level
// after them; visit(keys, count). A key that cannot be found ends the node (no further rows).
template <class Store, class Record, class Visit>
void ForEachOccurrence(Store& store, const ItemDefinition& d, const Record& record, const qint32* keys, int keyCount, int n,
                       Visit visit)
{
    const bool ownKey = d.MultiInput == 1 && d.Level >= 1 && d.Level <= 9;
    for (int i = 1; i <= n; ++i) {
        qint32 childKeys[9] = {};
        int childCount = keyCount;
        for (int k = 0; k < keyCount; ++k) childKeys[k] = keys[k];
        if (ownKey) {
            const qint32 key = store.FindItemRowByKey(d.SubIndexItem[d.Level - 1], &record, i);
            if (key < 0 || keyCount >= 9) return;  // the rest of this subtree cannot be addressed
            childKeys[childCount++] = key;
        }
        visit(childKeys, childCount);
    }
}

}  // namespace checkwalk
