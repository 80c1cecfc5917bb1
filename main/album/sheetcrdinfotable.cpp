/*
 * Reads and writes header tables of layouts, as whole records or as the reduced CTableLayoutInfo.
 * ReadRecord and WriteRecord pass their third key to column templates that also serve
 * CFrameSheetCrdInfo. LoadTableLayouts walks a layout's rows in key order and builds each entry
 * through ReadTableLayout, which in turn uses ReadBorder.
 */
#include "sheetcrdinfotable.h"

#include "framesheetcrdinfo.h"
#include "layoutrowloader.h"

CSheetCrdInfoTable::CSheetCrdInfoTable(CAlbumDatabase* database) : CLayoutRecordset(database) { m_tableNo = kAlbumTable; }

CSheetCrdInfoTable::~CSheetCrdInfoTable() = default;

// The caller supplies the third key twice, as a column name and as a member pointer, and the two
// must refer to the same key. The other columns are shared, so a record type needs members with
// these same names.
template <class Record>
int CSheetCrdInfoTable::ReadColumns(Record& record, const QString& keyColumn, qint16 Record::*key)
{
    GetLong(QStringLiteral("レイアウトコード"), record.layoutCode);
    GetShort(QStringLiteral("左右タイプ"), record.leftRight);
    GetShort(keyColumn, record.*key);
    GetShort(QStringLiteral("表№"), record.tableNo);
    GetDouble(QStringLiteral("タイトル幅"), record.titleWidth);
    GetShort(QStringLiteral("行数"), record.rowCount);
    GetFlag(QStringLiteral("枠線有無"), record.border);
    GetFont(record.font);
    GetCorners(record.corners);
    GetShort(QStringLiteral("枠線太さ"), record.borderWidth);
    GetLong(QStringLiteral("枠線線色"), record.borderColour);
    GetLong(QStringLiteral("枠線線種"), record.borderLineStyle);
    return 1;
}

// Mirrors ReadColumns column for column; a column added to one belongs in the other, or its value
// is lost on a round trip.
template <class Record>
int CSheetCrdInfoTable::WriteColumns(const Record& record, const QString& keyColumn, qint16 Record::*key)
{
    SetLong(QStringLiteral("レイアウトコード"), record.layoutCode);
    SetShort(QStringLiteral("左右タイプ"), record.leftRight);
    SetShort(keyColumn, record.*key);
    SetShort(QStringLiteral("表№"), record.tableNo);
    SetDouble(QStringLiteral("タイトル幅"), record.titleWidth);
    SetShort(QStringLiteral("行数"), record.rowCount);
    SetFlag(QStringLiteral("枠線有無"), record.border);
    SetFont(record.font);
    SetCorners(record.corners);
    SetShort(QStringLiteral("枠線太さ"), record.borderWidth);
    SetLong(QStringLiteral("枠線線色"), record.borderColour);
    SetLong(QStringLiteral("枠線線種"), record.borderLineStyle);
    return 1;
}

// The template bodies live in this source file, so these instantiations let other source files
// link against them. Another record type needs its own pair here.
template int CSheetCrdInfoTable::ReadColumns(CSheetCrdInfo&, const QString&, qint16 CSheetCrdInfo::*);
template int CSheetCrdInfoTable::ReadColumns(CFrameSheetCrdInfo&, const QString&, qint16 CFrameSheetCrdInfo::*);
template int CSheetCrdInfoTable::WriteColumns(const CSheetCrdInfo&, const QString&, qint16 CSheetCrdInfo::*);
template int CSheetCrdInfoTable::WriteColumns(const CFrameSheetCrdInfo&, const QString&, qint16 CFrameSheetCrdInfo::*);

int CSheetCrdInfoTable::ReadRecord(CSheetCrdInfo& record)
{
    return ReadColumns(record, QStringLiteral("ヘッダー№"), &CSheetCrdInfo::headerNo);
}

int CSheetCrdInfoTable::WriteRecord(const CSheetCrdInfo& record)
{
    return WriteColumns(record, QStringLiteral("ヘッダー№"), &CSheetCrdInfo::headerNo);
}

int CSheetCrdInfoTable::LoadByLayout(qint32 code, QList<CSheetCrdInfo>& records)
{
    return LoadLayoutRows(*this, code, {code, qint16(1)}, records);
}

int CSheetCrdInfoTable::ReadBorder(CTableBorderInfo& border)
{
    GetFlag(QStringLiteral("枠線有無"), border.border);
    GetShort(QStringLiteral("枠線太さ"), border.width);
    GetLong(QStringLiteral("枠線線色"), border.colour);
    GetLong(QStringLiteral("枠線線種"), border.lineStyle);
    GetDouble(QStringLiteral("タイトル幅"), border.titleWidth);
    return 1;
}

int CSheetCrdInfoTable::ReadTableLayout(CTableLayoutInfo& table)
{
    GetShort(QStringLiteral("表№"), table.tableNo);
    GetShort(QStringLiteral("行数"), table.rowCount);
    ReadBorder(table.border);
    GetFont(table.font);
    GetCorners(table.corners);
    return 1;
}

int CSheetCrdInfoTable::LoadTableLayouts(qint32 code, QList<CTableLayoutInfo>& tables)
{
    // Finding no row still returns 1 and leaves the list unchanged; existing entries are never
    // cleared.
    if (!SeekNotLess({code, qint16(1), qint16(1)})) return 1;
    // The layout code alone ends the walk. For code 5, rows (5,1,1,1), (5,1,2,1) and (5,2,1,1) are
    // all appended, and the first row of layout 6 stops it.
    while (IsLayoutCode(code)) {
        // A new entry for each row keeps a Null number from inheriting the previous table's value.
        CTableLayoutInfo table;
        ReadTableLayout(table);
        tables.append(table);
        if (!MoveNext() || IsEOF()) break;
    }
    return 1;
}
