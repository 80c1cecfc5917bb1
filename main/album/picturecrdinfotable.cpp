/*
 * Reads and writes picture slots of layouts, either as full CPictureCrdInfo records or as the
 * smaller CPictureAreaInfo. LoadFrameOneAreas seeks once, then walks forward in key order, filling
 * each entry through ReadArea.
 */
#include "picturecrdinfotable.h"

#include "layoutrowloader.h"

CPictureCrdInfoTable::CPictureCrdInfoTable(CAlbumDatabase* database) : CLayoutRecordset(database) { m_tableNo = kAlbumTable; }

CPictureCrdInfoTable::~CPictureCrdInfoTable() = default;

int CPictureCrdInfoTable::ReadRecord(CPictureCrdInfo& record)
{
    GetLong(QStringLiteral("レイアウトコード"), record.layoutCode);
    GetShort(QStringLiteral("左右タイプ"), record.leftRight);
    GetShort(QStringLiteral("フレームコード"), record.frameCode);
    GetShort(QStringLiteral("インデックス№"), record.indexNo);
    GetCorners(record.corners);
    return 1;
}

int CPictureCrdInfoTable::WriteRecord(const CPictureCrdInfo& record)
{
    SetLong(QStringLiteral("レイアウトコード"), record.layoutCode);
    SetShort(QStringLiteral("左右タイプ"), record.leftRight);
    SetShort(QStringLiteral("フレームコード"), record.frameCode);
    SetShort(QStringLiteral("インデックス№"), record.indexNo);
    SetCorners(record.corners);
    return 1;
}

int CPictureCrdInfoTable::LoadByLayout(qint32 code, QList<CPictureCrdInfo>& records)
{
    return LoadLayoutRows(*this, code, {code, qint16(1)}, records);
}

int CPictureCrdInfoTable::LoadFrameOneAreas(qint32 code, QList<CPictureAreaInfo>& areas)
{
    // No row at or after the key still counts as success, and the list stays as it was.
    if (!SeekNotLess({code, qint16(1), qint16(1)})) return 1;
    // For code 5, slots (5,1,1,1) and (5,1,1,2) are taken and (5,1,2,1) ends the walk.
    while (IsLayoutCode(code) && IsFrameCode(1)) {
        CPictureAreaInfo area;
        ReadArea(area);
        areas.append(area);
        // Leaving here keeps the loop condition from testing columns when no current row remains.
        if (!MoveNext() || IsEOF()) break;
    }
    return 1;
}

int CPictureCrdInfoTable::ReadArea(CPictureAreaInfo& area)
{
    GetShort(QStringLiteral("インデックス№"), area.indexNo);
    GetCorners(area.corners);
    area.value = 0;
    return 1;
}
