#pragma once
// The photo items a custom-tree level can be linked to, with their names, shared by the custom
// folder dialogs: the nine fixed items (19, 18, 1, 2, 3, 4, 5, 7, 1042) named by the standard
// where it has a single-valued changeable photo item of that id, else by their built-in names.
#include <QList>
#include <QMap>
#include <QString>
#include <array>

class CItemDefinitionTable;

using CustomLevelLinks = std::array<qint32, 9>;  // item id per level 0..8, -1 unlinked

class CCustomLinkItems {
public:
    static const std::array<qint32, 9> kItems;

    // Built-in names, replaced by the standard's (table may be null: built-in only).
    static QMap<qint32, QString> LoadItemNames(CItemDefinitionTable* table);
    // The items not used by the levels from 0 up to the first link of 0 or less, in table order;
    // returns the number of used levels.
    static int CollectFreeLinkItems(const CustomLevelLinks& links, QList<qint32>* freeItems);
};
