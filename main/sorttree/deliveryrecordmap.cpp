/*
 * Turns item definitions into delivery records and stores them by id, with a separate list for the
 * order of first insertion. AddDefinition fetches a copy of the parent, builds the child from it
 * and stores both again, because a change to a copied record counts only after SetAt. A parent has
 * to be added before its children; otherwise the child gets an empty path and appears in no child
 * list.
 */
#include "deliveryrecordmap.h"

DeliveryItemRecord DeliveryItemRecord::FromDefinition(const ItemDefinition& def, const DeliveryItemRecord* parent)
{
    DeliveryItemRecord r;
    r.ItemID = quint32(def.ItemID);
    r.ElementName = def.DeliverCategoryName;
    r.DeliverCategoryLevel = def.DeliverCategoryLevel;
    r.DeliverCategoryParentID = def.DeliverCategoryParentID;
    r.DataType = def.DataType;
    r.DBTableName = def.DBTableName;
    if (def.DeliverCategoryParentID == 0) r.ElementPath = QStringLiteral("/*/") + def.DeliverCategoryName;
    else if (def.DeliverCategoryParentID > 0 && parent) r.ElementPath = parent->ElementPath + QLatin1Char('/') + def.DeliverCategoryName;
    // Multi 0 with Necessary 2 gives 1 + 1 = 2, Multi 1 with Necessary 2 gives 3 + 1 = 4; other
    // Multi values leave the kind at 0.
    if (def.DeliverCategoryMulti == 0 || def.DeliverCategoryMulti == 1)
        r.ElementKind = (def.DeliverCategoryMulti == 0 ? 1 : 3) + (def.Necessary == 2 ? 1 : 0);
    r.OwnLevel = 1;
    // The range test comes first because Level - 1 is the array index. An item 12 on level 3 gets
    // OwnLevel 0 when SubIndexItem[2] is 100012.
    if (def.Level > 0 && def.Level <= 9 && def.SubIndexItem[def.Level - 1] == def.ItemID + 100000) r.OwnLevel = 0;
    r.Definition = def;
    return r;
}

void DeliveryItemRecord::AppendChild(quint32 childId)
{
    if (!ChildList.isEmpty()) ChildList += QLatin1Char(',');
    ChildList += QString::number(childId);
}

void CDeliveryRecordMap::SetAt(quint32 itemId, const DeliveryItemRecord& record)
{
    // Tested before the insert, so a parent stored again keeps its place in the order.
    if (!m_records.contains(itemId)) m_order.append(itemId);
    m_records.insert(itemId, record);
}

bool CDeliveryRecordMap::Lookup(quint32 itemId, DeliveryItemRecord* out) const
{
    if (!out || m_records.isEmpty()) return false;
    const auto it = m_records.constFind(itemId);
    if (it == m_records.cend()) return false;
    *out = *it;
    return true;
}

bool CDeliveryRecordMap::GetAt(int index, DeliveryItemRecord* out) const
{
    if (!out || index < 0 || index >= m_order.size()) return false;
    return Lookup(m_order[index], out);
}

void CDeliveryRecordMap::RemoveAll()
{
    m_order.clear();
    m_records.clear();
}

bool CDeliveryRecordMap::AddDefinition(const ItemDefinition& def)
{
    if (def.DeliverCategoryName.isEmpty()) return false;
    DeliveryItemRecord parent;
    const bool hasParent = def.DeliverCategoryParentID > 0 && Lookup(quint32(def.DeliverCategoryParentID), &parent);
    const DeliveryItemRecord record = DeliveryItemRecord::FromDefinition(def, hasParent ? &parent : nullptr);
    if (hasParent) {
        parent.AppendChild(record.ItemID);
        SetAt(parent.ItemID, parent);
    }
    SetAt(record.ItemID, record);
    return true;
}
