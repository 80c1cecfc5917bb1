#pragma once
// The cells of the layouts' header tables, keyed by レイアウトコード, 左右タイプ, ヘッダー№, 表№
// and セル№.
// Album table 26; the layout libraries hold it as table 37 (user) and 63 (templates), reached
// through CLibraryTable. The owner opens and closes it; main thread only.
#include "cellinfo.h"
#include "layoutrecordset.h"

#include <QList>

class CCellInfoTable : public CLayoutRecordset {
public:
    static constexpr int kAlbumTable = 26;
    static constexpr int kUserTable = 37;
    static constexpr int kTemplateTable = 63;

    explicit CCellInfoTable(CAlbumDatabase* database);
    ~CCellInfoTable() override;

    // The current row into the record: a Null or unreadable number keeps its field, such a
    // text reads as empty. 1.
    int ReadRecord(CCellInfo& record);
    // The record into the current row; AddNew or Edit before and Update after are the caller's.
    // Flags are written as yes/no (any non-zero value is true). 1.
    int WriteRecord(const CCellInfo& record);
    // The rows of one layout, in key order, replacing the list's content; positioned at (code, 1).
    // 1 when a row at or after the key exists (the list may stay empty), else 0.
    int LoadByLayout(qint32 code, QList<CCellInfo>& records);

protected:
    // The columns of the header and the frame tables, which differ only in their third key.
    template <class Record>
    int ReadColumns(Record& record, const QString& keyColumn, qint16 Record::*key);
    template <class Record>
    int WriteColumns(const Record& record, const QString& keyColumn, qint16 Record::*key);
};
