#include "framecellinfotable.h"

#include "layoutrowloader.h"

CFrameCellInfoTable::CFrameCellInfoTable(CAlbumDatabase* database) : CCellInfoTable(database) { m_tableNo = kAlbumTable; }

CFrameCellInfoTable::~CFrameCellInfoTable() = default;

int CFrameCellInfoTable::ReadRecord(CFrameCellInfo& record)
{
    GetLong(QStringLiteral("レイアウトコード"), record.layoutCode);
    GetShort(QStringLiteral("左右タイプ"), record.leftRight);
    GetShort(QStringLiteral("フレームコード"), record.frameCode);
    GetShort(QStringLiteral("表№"), record.tableNo);
    GetShort(QStringLiteral("セル№"), record.cellNo);
    GetString(QStringLiteral("タイトル"), record.title);
    GetString(QStringLiteral("表示タイトル"), record.shownTitle);
    GetDouble(QStringLiteral("行高さ"), record.rowHeight);
    GetShort(QStringLiteral("共有指定"), record.shared);
    return 1;
}

int CFrameCellInfoTable::WriteRecord(const CFrameCellInfo& record)
{
    SetLong(QStringLiteral("レイアウトコード"), record.layoutCode);
    SetShort(QStringLiteral("左右タイプ"), record.leftRight);
    SetShort(QStringLiteral("フレームコード"), record.frameCode);
    SetShort(QStringLiteral("表№"), record.tableNo);
    SetShort(QStringLiteral("セル№"), record.cellNo);
    SetString(QStringLiteral("タイトル"), record.title);
    SetString(QStringLiteral("表示タイトル"), record.shownTitle);
    SetDouble(QStringLiteral("行高さ"), record.rowHeight);
    SetShort(QStringLiteral("共有指定"), record.shared);
    return 1;
}

int CFrameCellInfoTable::LoadByLayout(qint32 code, QList<CFrameCellInfo>& records)
{
    return LoadLayoutRows(*this, code, {code, qint16(1)}, records);
}
