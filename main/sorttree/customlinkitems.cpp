/*
 * Supplies the names of the linkable photo items and works out which of them a set of level links
 * still leaves free. Both methods are stateless and work from the fixed item list.
 */
#include "customlinkitems.h"

#include "itemdefinitiontable.h"

const std::array<qint32, 9> CCustomLinkItems::kItems = {19, 18, 1, 2, 3, 4, 5, 7, 1042};

QMap<qint32, QString> CCustomLinkItems::LoadItemNames(CItemDefinitionTable* table)
{
    QMap<qint32, QString> names = {{19, QStringLiteral("写真-大分類")}, {18, QStringLiteral("写真区分")}, {1, QStringLiteral("工種")},
                                   {2, QStringLiteral("種別")},       {3, QStringLiteral("細別")},    {4, QStringLiteral("写真タイトル")},
                                   {5, QStringLiteral("撮影箇所")},   {7, QStringLiteral("施工管理値")}, {1042, QStringLiteral("請負者説明文")}};
    if (!table) return names;
    for (int n = 1;; ++n) {
        QString name, id;
        int multi = 0;
        const int group = table->ReadCategoryItems(n, &name, &id, &multi);
        if (group != 1 && group != 2) break;
        // Only single-valued entries of group 1 replace or add a name; entries of group 2 are
        // passed over, and any other result ends the loop.
        if (group == 1 && multi == 0) names.insert(id.toInt(), name);
    }
    return names;
}

int CCustomLinkItems::CollectFreeLinkItems(const CustomLevelLinks& links, QList<qint32>* freeItems)
{
    QList<qint32> used;
    for (qint32 l : links) {
        // Links after the first gap do not count: {19, 1, -1, 5, ...} returns 2 and leaves 5 among
        // the free items.
        if (l <= 0) break;
        used.append(l);
    }
    freeItems->clear();
    for (qint32 item : kItems)
        if (!used.contains(item)) freeItems->append(item);
    return int(used.size());
}
