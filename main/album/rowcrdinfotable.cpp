/*
 * Carries text-row records between the layout database and CRowCrdInfo, one named column at a
 * time. LoadByLayout delegates the walk over a layout's rows to LoadLayoutRows.
 */
#include "rowcrdinfotable.h"

#include "layoutrowloader.h"

CRowCrdInfoTable::CRowCrdInfoTable(CAlbumDatabase* database) : CLayoutRecordset(database) { m_tableNo = kAlbumTable; }

CRowCrdInfoTable::~CRowCrdInfoTable() = default;

int CRowCrdInfoTable::ReadRecord(CRowCrdInfo& record)
{
    GetLong(QStringLiteral("レイアウトコード"), record.layoutCode);
    GetShort(QStringLiteral("左右タイプ"), record.leftRight);
    GetShort(QStringLiteral("フレームコード"), record.frameCode);
    GetShort(QStringLiteral("インデックス№"), record.indexNo);
    GetShort(QStringLiteral("行№"), record.rowNo);
    // Each underline end is stored in two separate columns, so X and Y are read one by one. A Null
    // coordinate leaves the value already in the record, which matters when a record is reused.
    GetDouble(QStringLiteral("下線開始Ｘ座標"), record.underlineStart.X);
    GetDouble(QStringLiteral("下線開始Ｙ座標"), record.underlineStart.Y);
    GetDouble(QStringLiteral("下線終了Ｘ座標"), record.underlineEnd.X);
    GetDouble(QStringLiteral("下線終了Ｙ座標"), record.underlineEnd.Y);
    GetShort(QStringLiteral("ＸＭＬ連携"), record.xmlLink);
    return 1;
}

int CRowCrdInfoTable::WriteRecord(const CRowCrdInfo& record)
{
    SetLong(QStringLiteral("レイアウトコード"), record.layoutCode);
    SetShort(QStringLiteral("左右タイプ"), record.leftRight);
    SetShort(QStringLiteral("フレームコード"), record.frameCode);
    SetShort(QStringLiteral("インデックス№"), record.indexNo);
    SetShort(QStringLiteral("行№"), record.rowNo);
    SetDouble(QStringLiteral("下線開始Ｘ座標"), record.underlineStart.X);
    SetDouble(QStringLiteral("下線開始Ｙ座標"), record.underlineStart.Y);
    SetDouble(QStringLiteral("下線終了Ｘ座標"), record.underlineEnd.X);
    SetDouble(QStringLiteral("下線終了Ｙ座標"), record.underlineEnd.Y);
    SetShort(QStringLiteral("ＸＭＬ連携"), record.xmlLink);
    return 1;
}

int CRowCrdInfoTable::LoadByLayout(qint32 code, QList<CRowCrdInfo>& records)
{
    // For code 7 the walk starts at (7, 1). If the next stored row belongs to layout 8, the result
    // is still 1 but the list is empty, so callers must check the list too.
    return LoadLayoutRows(*this, code, {code, qint16(1)}, records);
}
