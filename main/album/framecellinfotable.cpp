/*
 * Binds the shared cell table code to the frame variant: the base class moves the columns, and
 * this class supplies the key column's name and the member that holds it.
 */
#include "framecellinfotable.h"

#include "layoutrowloader.h"

CFrameCellInfoTable::CFrameCellInfoTable(CAlbumDatabase* database) : CCellInfoTable(database) { m_tableNo = kAlbumTable; }

CFrameCellInfoTable::~CFrameCellInfoTable() = default;

int CFrameCellInfoTable::ReadRecord(CFrameCellInfo& record)
{
    return ReadColumns(record, QStringLiteral("フレームコード"), &CFrameCellInfo::frameCode);
}

int CFrameCellInfoTable::WriteRecord(const CFrameCellInfo& record)
{
    return WriteColumns(record, QStringLiteral("フレームコード"), &CFrameCellInfo::frameCode);
}

int CFrameCellInfoTable::LoadByLayout(qint32 code, QList<CFrameCellInfo>& records)
{
    // The seek starts at 左右タイプ 1, so a row of the layout with type 0 is passed over.
    return LoadLayoutRows(*this, code, {code, qint16(1)}, records);
}
