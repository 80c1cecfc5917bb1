/*
 * Adapts the shared table-layout code to frames by supplying the frame code column, and adds a
 * loader that takes frame 1 as the model for a layout's tables.
 */
#include "framesheetcrdinfotable.h"

#include "layoutrowloader.h"

CFrameSheetCrdInfoTable::CFrameSheetCrdInfoTable(CAlbumDatabase* database) : CSheetCrdInfoTable(database) { m_tableNo = kAlbumTable; }

CFrameSheetCrdInfoTable::~CFrameSheetCrdInfoTable() = default;

int CFrameSheetCrdInfoTable::ReadRecord(CFrameSheetCrdInfo& record)
{
    return ReadColumns(record, QStringLiteral("フレームコード"), &CFrameSheetCrdInfo::frameCode);
}

int CFrameSheetCrdInfoTable::WriteRecord(const CFrameSheetCrdInfo& record)
{
    return WriteColumns(record, QStringLiteral("フレームコード"), &CFrameSheetCrdInfo::frameCode);
}

int CFrameSheetCrdInfoTable::LoadByLayout(qint32 code, QList<CFrameSheetCrdInfo>& records)
{
    return LoadLayoutRows(*this, code, {code, qint16(1)}, records);
}

int CFrameSheetCrdInfoTable::LoadFrameOneSheets(qint32 code, QList<CTableLayoutInfo>& tables)
{
    if (!SeekNotLess({code, qint16(1), qint16(1)})) return 1;
    // Stops at the first row of another frame: for layout 5 with keys (5,1,1,1), (5,1,1,2),
    // (5,1,2,1), two tables are appended. Entries already in the list stay.
    while (IsLayoutCode(code) && IsFrameCode(1)) {
        CTableLayoutInfo table;
        ReadTableLayout(table);
        tables.append(table);
        if (!MoveNext() || IsEOF()) break;
    }
    return 1;
}
