#pragma once
// CDeliveryRecordMap: the delivery item records of one standard's item definitions, keyed by item
// id and remembering the order of first insertion (parents are stored before their children, so
// the order is the order of the delivery tree). Records are copied in and out whole.
// UI thread only.
#include "itemdefinition.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

struct DeliveryItemRecord {
    quint32 ItemID = 0;
    QString ElementName;  // DeliverCategoryName
    qint32 DeliverCategoryLevel = 0;
    qint32 DeliverCategoryParentID = 0;  // 0 for a top element
    qint16 DataType = 0;
    QString DBTableName;
    QString ElementPath;  // "/*/name" or parent path + "/" + name
    QString ChildList;    // child item ids joined by ","
    qint32 ElementKind = 0;  // 1 single, 3 repeated, +1 when necessary (Necessary 2); 0 otherwise
    qint32 OwnLevel = 1;     // 0 when the item is a key of its own level
    ItemDefinition Definition;

    // The record of one definition; parent is the enclosing element's record or null.
    static DeliveryItemRecord FromDefinition(const ItemDefinition& def, const DeliveryItemRecord* parent);
    void AppendChild(quint32 childId);
};

class CDeliveryRecordMap {
public:
    CDeliveryRecordMap() = default;
    virtual ~CDeliveryRecordMap() = default;

    // Stores a copy, replacing an earlier record of the id; a new id is appended to the order.
    void SetAt(quint32 itemId, const DeliveryItemRecord& record);
    // False when the id is absent or out is null.
    bool Lookup(quint32 itemId, DeliveryItemRecord* out) const;
    // The record of the index-th id in insertion order; false outside 0..count-1 or null out.
    bool GetAt(int index, DeliveryItemRecord* out) const;
    int GetCount() const { return int(m_records.size()); }
    void RemoveAll();

    // Adds one definition as the import does: a child is appended to its parent's child list and
    // the parent stored again before the child. False for a definition without an element name.
    bool AddDefinition(const ItemDefinition& def);

private:
    QList<quint32> m_order;
    QHash<quint32, DeliveryItemRecord> m_records;
};
