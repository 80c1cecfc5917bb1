/*
 * Moves a layout's master row between the table's current row and a CLayoutInfo, column by column,
 * and finds a row by its code. Reading and writing name the same eight columns, so a column
 * changed in one must be changed in the other.
 */
#include "layoutinfotable.h"

CLayoutInfoTable::CLayoutInfoTable(CAlbumDatabase* database) : CLayoutRecordset(database) { m_tableNo = kAlbumTable; }

CLayoutInfoTable::~CLayoutInfoTable() = default;

int CLayoutInfoTable::ReadRecord(CLayoutInfo& record)
{
    GetLong(QStringLiteral("レイアウトコード"), record.layoutCode);
    GetShort(QStringLiteral("左右タイプ"), record.leftRight);
    GetShort(QStringLiteral("グループコード"), record.groupCode);
    GetShort(QStringLiteral("サイズコード"), record.sizeCode);
    GetString(QStringLiteral("レイアウト名"), record.layoutName);
    GetShort(QStringLiteral("フレーム数"), record.frameCount);
    GetDouble(QStringLiteral("センターＸ座標"), record.centre.X);
    GetDouble(QStringLiteral("センターＹ座標"), record.centre.Y);
    return 1;
}

int CLayoutInfoTable::WriteRecord(const CLayoutInfo& record)
{
    SetLong(QStringLiteral("レイアウトコード"), record.layoutCode);
    SetShort(QStringLiteral("左右タイプ"), record.leftRight);
    SetShort(QStringLiteral("グループコード"), record.groupCode);
    SetShort(QStringLiteral("サイズコード"), record.sizeCode);
    SetString(QStringLiteral("レイアウト名"), record.layoutName);
    SetShort(QStringLiteral("フレーム数"), record.frameCount);
    SetDouble(QStringLiteral("センターＸ座標"), record.centre.X);
    SetDouble(QStringLiteral("センターＹ座標"), record.centre.Y);
    return 1;
}

int CLayoutInfoTable::FindLayout(qint32 code, CLayoutInfo& record)
{
    // With codes 101 and 103 stored, a search for 102 stops on 103; the second test rejects it
    // before the record is touched.
    if (!SeekNotLess({code}) || !IsLayoutCode(code)) return 0;
    ReadRecord(record);
    return 1;
}
