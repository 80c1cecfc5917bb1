/*
 * Carries border-line rows between the layout database and CPicFrameLineInfo. LoadByLayout hands
 * this table to the shared LoadLayoutRows, which gathers one layout's rows.
 */
#include "picframelineinfotable.h"

#include "layoutrowloader.h"

CPicFrameLineInfoTable::CPicFrameLineInfoTable(CAlbumDatabase* database) : CLayoutRecordset(database) { m_tableNo = kAlbumTable; }

CPicFrameLineInfoTable::~CPicFrameLineInfoTable() = default;

int CPicFrameLineInfoTable::ReadRecord(CPicFrameLineInfo& record)
{
    GetLong(QStringLiteral("レイアウトコード"), record.layoutCode);
    GetShort(QStringLiteral("左右タイプ"), record.leftRight);
    GetShort(QStringLiteral("フレームコード"), record.frameCode);
    GetShort(QStringLiteral("インデックス№"), record.indexNo);
    GetFlag(QStringLiteral("枠線有無"), record.border);
    return 1;
}

int CPicFrameLineInfoTable::WriteRecord(const CPicFrameLineInfo& record)
{
    SetLong(QStringLiteral("レイアウトコード"), record.layoutCode);
    SetShort(QStringLiteral("左右タイプ"), record.leftRight);
    SetShort(QStringLiteral("フレームコード"), record.frameCode);
    SetShort(QStringLiteral("インデックス№"), record.indexNo);
    SetFlag(QStringLiteral("枠線有無"), record.border);
    return 1;
}

int CPicFrameLineInfoTable::LoadByLayout(qint32 code, QList<CPicFrameLineInfo>& records)
{
    // The start key names the first two key columns. With code 7 it is (7, 1), so a row with 左右タイプ
    // 0 lies before the starting point and is not loaded.
    return LoadLayoutRows(*this, code, {code, qint16(1)}, records);
}
