#pragma once
// The paper sizes, keyed by サイズコード.
// Album table 13; the layout libraries hold it as table 1 (user) and 53 (templates), reached
// through CLibraryTable. The owner opens and closes it; main thread only.
#include "layoutrecordset.h"
#include "sizeinfo.h"

#include <QList>

class CSizeInfoTable : public CLayoutRecordset {
public:
    static constexpr int kAlbumTable = 13;
    static constexpr int kUserTable = 1;
    static constexpr int kTemplateTable = 53;

    explicit CSizeInfoTable(CAlbumDatabase* database);
    ~CSizeInfoTable() override;

    // The current row into the record: a Null or unreadable number keeps its field, such a
    // text reads as empty. 1.
    int ReadRecord(CSizeInfo& record);
    // The record into the current row; AddNew or Edit before and Update after are the caller's.
    // Flags are written as yes/no (any non-zero value is true). 1.
    int WriteRecord(const CSizeInfo& record);
    // The paper row at or after the size code into the record (a missing code gives the next
    // greater one); the seek's result, the record untouched when it fails.
    int FindSize(qint16 sizeCode, CSizeInfo& record);
};
