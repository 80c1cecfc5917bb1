#include "cellinfotable.h"

#include "layoutrowloader.h"

CCellInfoTable::CCellInfoTable(CAlbumDatabase* database) : CLayoutRecordset(database) { m_tableNo = kAlbumTable; }

CCellInfoTable::~CCellInfoTable() = default;

int CCellInfoTable::ReadRecord(CCellInfo& record)
{
    GetLong(QStringLiteral("レイアウトコード"), record.layoutCode);
    GetShort(QStringLiteral("左右タイプ"), record.leftRight);
    GetShort(QStringLiteral("ヘッダー№"), record.headerNo);
    GetShort(QStringLiteral("表№"), record.tableNo);
    GetShort(QStringLiteral("セル№"), record.cellNo);
    GetString(QStringLiteral("タイトル"), record.title);
    GetString(QStringLiteral("表示タイトル"), record.shownTitle);
    GetDouble(QStringLiteral("行高さ"), record.rowHeight);
    GetShort(QStringLiteral("共有指定"), record.shared);
    return 1;
}

int CCellInfoTable::WriteRecord(const CCellInfo& record)
{
    SetLong(QStringLiteral("レイアウトコード"), record.layoutCode);
    SetShort(QStringLiteral("左右タイプ"), record.leftRight);
    SetShort(QStringLiteral("ヘッダー№"), record.headerNo);
    SetShort(QStringLiteral("表№"), record.tableNo);
    SetShort(QStringLiteral("セル№"), record.cellNo);
    SetString(QStringLiteral("タイトル"), record.title);
    SetString(QStringLiteral("表示タイトル"), record.shownTitle);
    SetDouble(QStringLiteral("行高さ"), record.rowHeight);
    SetShort(QStringLiteral("共有指定"), record.shared);
    return 1;
}

int CCellInfoTable::LoadByLayout(qint32 code, QList<CCellInfo>& records)
{
    return LoadLayoutRows(*this, code, {code, qint16(1)}, records);
}
