#pragma once
// The common reader of the layout tables: the rows of one layout code, from the first row at or
// after the key values, while the row's レイアウトコード is the code.
#include <QList>
#include <QVariantList>

// Empties the list, then appends one record per row, each read into a fresh record so that a
// Null column of one row never takes the value of the row before. 1 when the seek found a row
// (the list may still stay empty when that row belongs to a later code), else 0.
template <class Table, class Record>
int LoadLayoutRows(Table& table, qint32 code, const QVariantList& keys, QList<Record>& records)
{
    records.clear();
    if (!table.SeekNotLess(keys)) return 0;
    while (table.IsLayoutCode(code)) {
        Record record;
        table.ReadRecord(record);
        records.append(record);
        if (!table.MoveNext() || table.IsEOF()) break;
    }
    return 1;
}
