#pragma once
// The tables of the layouts' headers, keyed by レイアウトコード, 左右タイプ, ヘッダー№ and 表№.
// Album table 25; the layout libraries hold it as table 36 (user) and 62 (templates), reached
// through CLibraryTable. The owner opens and closes it; main thread only.
#include "layoutrecordset.h"
#include "sheetcrdinfo.h"
#include "tablelayoutinfo.h"

#include <QList>

class CSheetCrdInfoTable : public CLayoutRecordset {
public:
    static constexpr int kAlbumTable = 25;
    static constexpr int kUserTable = 36;
    static constexpr int kTemplateTable = 62;

    explicit CSheetCrdInfoTable(CAlbumDatabase* database);
    ~CSheetCrdInfoTable() override;

    // The current row into the record: a Null or unreadable number keeps its field, such a
    // text reads as empty. 1.
    int ReadRecord(CSheetCrdInfo& record);
    // The record into the current row; AddNew or Edit before and Update after are the caller's.
    // Flags are written as yes/no (any non-zero value is true). 1.
    int WriteRecord(const CSheetCrdInfo& record);
    // The rows of one layout, in key order, replacing the list's content; positioned at (code, 1).
    // 1 when a row at or after the key exists (the list may stay empty), else 0.
    int LoadByLayout(qint32 code, QList<CSheetCrdInfo>& records);
    // 枠線有無, 枠線太さ, 枠線線色, 枠線線種 and タイトル幅 of the current row. 1.
    int ReadBorder(CTableBorderInfo& border);
    // 表№, 行数, the border, the font and the corners of the current row. 1.
    int ReadTableLayout(CTableLayoutInfo& table);
    // Appends the tables of every header of the layout, positioned at (code, 1, 1). 1.
    int LoadTableLayouts(qint32 code, QList<CTableLayoutInfo>& tables);

protected:
    // The columns of the header and the frame tables, which differ only in their third key.
    template <class Record>
    int ReadColumns(Record& record, const QString& keyColumn, qint16 Record::*key);
    template <class Record>
    int WriteColumns(const Record& record, const QString& keyColumn, qint16 Record::*key);
};
