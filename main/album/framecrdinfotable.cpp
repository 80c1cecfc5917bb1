/*
 * Moves frame positions between the current database row and a record, with reading and writing
 * using the same column names, and loads a layout's frames through the shared row loader.
 */
#include "framecrdinfotable.h"

#include "layoutrowloader.h"

CFrameCrdInfoTable::CFrameCrdInfoTable(CAlbumDatabase* database) : CLayoutRecordset(database) { m_tableNo = kAlbumTable; }

CFrameCrdInfoTable::~CFrameCrdInfoTable() = default;

int CFrameCrdInfoTable::ReadRecord(CFrameCrdInfo& record)
{
    GetLong(QStringLiteral("レイアウトコード"), record.layoutCode);
    GetShort(QStringLiteral("左右タイプ"), record.leftRight);
    GetShort(QStringLiteral("フレームコード"), record.frameCode);
    GetCorners(record.corners);
    return 1;
}

int CFrameCrdInfoTable::WriteRecord(const CFrameCrdInfo& record)
{
    SetLong(QStringLiteral("レイアウトコード"), record.layoutCode);
    SetShort(QStringLiteral("左右タイプ"), record.leftRight);
    SetShort(QStringLiteral("フレームコード"), record.frameCode);
    SetCorners(record.corners);
    return 1;
}

int CFrameCrdInfoTable::LoadByLayout(qint32 code, QList<CFrameCrdInfo>& records)
{
    // The loader's result is dropped, so a layout without frames also gives 1 and shows only as an
    // empty list.
    LoadLayoutRows(*this, code, {code}, records);
    return 1;
}
