/*
 * Maps header texts to their database columns. Reading and writing list the same columns, so a new
 * field needs a line in both, and loading a layout leaves the row walk to the shared loader.
 */
#include "headerliteralinfotable.h"

#include "layoutrowloader.h"

CHeaderLiteralInfoTable::CHeaderLiteralInfoTable(CAlbumDatabase* database) : CLayoutRecordset(database) { m_tableNo = kAlbumTable; }

CHeaderLiteralInfoTable::~CHeaderLiteralInfoTable() = default;

int CHeaderLiteralInfoTable::ReadRecord(CHeaderLiteralInfo& record)
{
    GetLong(QStringLiteral("レイアウトコード"), record.layoutCode);
    GetShort(QStringLiteral("左右タイプ"), record.leftRight);
    GetShort(QStringLiteral("ヘッダー№"), record.headerNo);
    GetShort(QStringLiteral("インデックス№"), record.indexNo);
    GetString(QStringLiteral("文字列"), record.text);
    GetFont(record.font);
    GetCorners(record.corners);
    return 1;
}

int CHeaderLiteralInfoTable::WriteRecord(const CHeaderLiteralInfo& record)
{
    SetLong(QStringLiteral("レイアウトコード"), record.layoutCode);
    SetShort(QStringLiteral("左右タイプ"), record.leftRight);
    SetShort(QStringLiteral("ヘッダー№"), record.headerNo);
    SetShort(QStringLiteral("インデックス№"), record.indexNo);
    SetString(QStringLiteral("文字列"), record.text);
    SetFont(record.font);
    SetCorners(record.corners);
    return 1;
}

int CHeaderLiteralInfoTable::LoadByLayout(qint32 code, QList<CHeaderLiteralInfo>& records)
{
    // Only the code is given as the layout to match; the two ones just set the starting point. For
    // layout 7 the seek key is (7, 1, 1), so a row keyed (7, 0, 1) lies before it and is not
    // loaded.
    return LoadLayoutRows(*this, code, {code, qint16(1), qint16(1)}, records);
}
