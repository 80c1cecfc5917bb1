#pragma once
// The writer's private helpers shared by its source files.
#include "deliveryxmlwriter.h"
#include "daorecordsetex.h"

#include <functional>

// Where an item node's rows come from: the work's item tables, or one photo's.
class CDeliveryXmlWriter::NodeSource {
public:
    bool photo = false;
    qint32 photoId = 0;
    std::function<CDaoRecordsetEx*(const QString& table)> recordset;
};

// The rows of an item's table that belong to one occurrence: those whose first key columns equal
// the keys handed down by the enclosing repetitions (as many as the item has levels). An item
// inside an occurrence of its own repeat group thus reads that occurrence's row; an item repeated
// under its parent reads all the parent's rows.
struct CDeliveryXmlWriter::RowSet {
    CDaoRecordsetEx* rs = nullptr;
    QList<int> rows;  // positions in rs, in its (key) order

    static RowSet Match(NodeSource& src, const ItemDefinition& d, const qint32* keys, int keyCount);
    int count() const { return int(rows.size()); }
    bool position(int j) const;
    // 0 read; 69 Null; another code a failure. whole: a text is read whole (the caller fits it
    // to the item), else cut to the holder's bytes.
    int read(int j, const ItemDefinition& d, class ItemValueHolder* h, bool whole = false) const;
    // Column "No_<keyItem>" of row j; -1 when it cannot be read.
    qint32 key(int j, qint32 keyItem) const;
};
