#pragma once
// The common readers and writers of the album content tables, whose rows belong to one frame
// item (フレーム№) and are told apart by a second key column.
#include <QList>
#include <QVariantList>

// Appends one record per row of the frame, from the first row at or after the frame number
// while the row's フレーム№ is the frame (tested before every row, the first one included, so a
// frame without rows adds nothing even when a later frame has rows). Each row is read into a
// fresh record, so a Null column never takes the value of the row before. The list is emptied
// first unless append is set. 1 when the seek found a row at or after the frame, else 0.
template <class Table, class Record>
int LoadFrameRows(Table& table, qint32 frameNo, const QVariantList& keys, QList<Record>& records, bool append)
{
    if (!append) records.clear();
    if (!table.SeekNotLess(keys)) return 0;
    while (table.IsFrameNo(frameNo) && !table.IsEOF()) {
        Record record;
        table.ReadRecord(record);
        records.append(record);
        if (!table.MoveNext()) break;
    }
    return 1;
}

// Writes every record into the frame's rows, in list order: each copy takes the frame number,
// the row its key values (keysOf) name is edited or, when missing, added with addRow; then the
// copy is written and the row updated. Rows of the frame that no record names stay as they
// are. 1 when every row was written (also for an empty list); 0 at the first edit, addition or
// update that failed (the rows written before it stay).
template <class Table, class Record, class KeysOf, class AddRow>
int SaveFrameRows(Table& table, qint32 frameNo, const QList<Record>& records, KeysOf keysOf, AddRow addRow)
{
    for (const Record& element : records) {
        Record copy = element;
        copy.frameNo = frameNo;
        const bool opened = table.SeekEqual(keysOf(copy)) ? table.Edit() : addRow();
        if (!opened) return 0;
        table.WriteRecord(copy);
        if (!table.Update()) return 0;
    }
    return 1;
}
