/*
 * Carries paper sizes between the database and CSizeInfo. FindSize positions the recordset by code
 * and then reuses ReadRecord, so the row it found stays current afterwards.
 */
#include "sizeinfotable.h"

CSizeInfoTable::CSizeInfoTable(CAlbumDatabase* database) : CLayoutRecordset(database) { m_tableNo = kAlbumTable; }

CSizeInfoTable::~CSizeInfoTable() = default;

int CSizeInfoTable::ReadRecord(CSizeInfo& record)
{
    GetShort(QStringLiteral("サイズコード"), record.sizeCode);
    GetString(QStringLiteral("サイズ名"), record.sizeName);
    GetFlag(QStringLiteral("向き"), record.orientation);
    GetLong(QStringLiteral("縦サイズ"), record.height);
    GetLong(QStringLiteral("横サイズ"), record.width);
    GetLong(QStringLiteral("上余白"), record.topMargin);
    GetLong(QStringLiteral("下余白"), record.bottomMargin);
    GetLong(QStringLiteral("左余白"), record.leftMargin);
    GetLong(QStringLiteral("右余白"), record.rightMargin);
    return 1;
}

int CSizeInfoTable::WriteRecord(const CSizeInfo& record)
{
    SetShort(QStringLiteral("サイズコード"), record.sizeCode);
    SetString(QStringLiteral("サイズ名"), record.sizeName);
    SetFlag(QStringLiteral("向き"), record.orientation);
    SetLong(QStringLiteral("縦サイズ"), record.height);
    SetLong(QStringLiteral("横サイズ"), record.width);
    SetLong(QStringLiteral("上余白"), record.topMargin);
    SetLong(QStringLiteral("下余白"), record.bottomMargin);
    SetLong(QStringLiteral("左余白"), record.leftMargin);
    SetLong(QStringLiteral("右余白"), record.rightMargin);
    return 1;
}

int CSizeInfoTable::FindSize(qint16 sizeCode, CSizeInfo& record)
{
    // The seek accepts the next greater code: with sizes 1, 3 and 5 stored, asking for 2 gives 3
    // and asking for 6 returns 0. A caller needing an exact match must compare record.sizeCode
    // with the code it asked for.
    if (!SeekNotLess({sizeCode})) return 0;
    ReadRecord(record);
    return 1;
}
