/*
 * Maps layout headers to their database columns and loads them by layout, with two overloads that
 * differ only in where the seek starts.
 */
#include "headersetinfotable.h"

#include "layoutrowloader.h"

CHeaderSetInfoTable::CHeaderSetInfoTable(CAlbumDatabase* database) : CLayoutRecordset(database) { m_tableNo = kAlbumTable; }

CHeaderSetInfoTable::~CHeaderSetInfoTable() = default;

int CHeaderSetInfoTable::ReadRecord(CHeaderSetInfo& record)
{
    GetLong(QStringLiteral("レイアウトコード"), record.layoutCode);
    GetShort(QStringLiteral("左右タイプ"), record.leftRight);
    GetShort(QStringLiteral("ヘッダー№"), record.headerNo);
    GetString(QStringLiteral("ヘッダー名"), record.headerName);
    GetCorners(record.corners);
    return 1;
}

int CHeaderSetInfoTable::WriteRecord(const CHeaderSetInfo& record)
{
    SetLong(QStringLiteral("レイアウトコード"), record.layoutCode);
    SetShort(QStringLiteral("左右タイプ"), record.leftRight);
    SetShort(QStringLiteral("ヘッダー№"), record.headerNo);
    SetString(QStringLiteral("ヘッダー名"), record.headerName);
    SetCorners(record.corners);
    return 1;
}

int CHeaderSetInfoTable::LoadByLayout(qint32 code, QList<CHeaderSetInfo>& records)
{
    // With the code alone as key, reading begins at the layout's lowest 左右タイプ, 0 included.
    return LoadLayoutRows(*this, code, {code}, records);
}

int CHeaderSetInfoTable::LoadByLayout(qint32 code, qint16 leftRight, QList<CHeaderSetInfo>& records)
{
    // leftRight is part of the seek key only: with code 7 and leftRight 2, rows of type 1 are
    // passed over, but the loader is not told to stop after type 2.
    return LoadLayoutRows(*this, code, {code, leftRight}, records);
}
