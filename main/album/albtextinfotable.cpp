/*
 * Moves text slots between album table 21 and plain records. The record methods pass 行数 through
 * packed, while the two flag methods work on the current row and convert it to or from its parts.
 */
#include "albtextinfotable.h"

#include "framerowloader.h"

CAlbTextInfoTable::CAlbTextInfoTable(CAlbumDatabase* database) : CLayoutRecordset(database) { m_tableNo = kAlbumTable; }

CAlbTextInfoTable::~CAlbTextInfoTable() = default;

int CAlbTextInfoTable::ReadRecord(CAlbTextInfo& record)
{
    GetLong(QStringLiteral("フレーム№"), record.frameNo);
    GetLong(QStringLiteral("インデックス№"), record.indexNo);
    GetShort(QStringLiteral("行数"), record.rowCount);
    return 1;
}

int CAlbTextInfoTable::WriteRecord(const CAlbTextInfo& record)
{
    SetLong(QStringLiteral("フレーム№"), record.frameNo);
    SetLong(QStringLiteral("インデックス№"), record.indexNo);
    SetShort(QStringLiteral("行数"), record.rowCount);
    return 1;
}

int CAlbTextInfoTable::GetRowCountFlags(int& rows, int& flagA, int& flagB)
{
    // If the column is Null this 0 stays, and unpacks to no rows, flag A on and flag B off.
    qint16 value = 0;
    GetShort(QStringLiteral("行数"), value);
    TextRowCountFlags::Unpack(value, rows, flagA, flagB);
    return 1;
}

int CAlbTextInfoTable::SetRowCountFlags(int rows, int flagA, int flagB)
{
    // 12 rows with A off and B on give 12 + 100 + 1000 = 1112. Only 0 to 99 rows unpack correctly:
    // 100 rows with A on would read back as 0 rows with A off.
    SetShort(QStringLiteral("行数"), TextRowCountFlags::Pack(rows, flagA, flagB));
    return 1;
}

int CAlbTextInfoTable::LoadByFrame(qint32 frameNo, QList<CAlbTextInfo>& records)
{
    return LoadFrameRows(*this, frameNo, {int(frameNo)}, records, false);
}

int CAlbTextInfoTable::SaveByFrame(qint32 frameNo, const QList<CAlbTextInfo>& records)
{
    return SaveFrameRows(
        *this, frameNo, records, [](const CAlbTextInfo& r) { return QVariantList{int(r.frameNo), int(r.indexNo)}; },
        [this] { return AddNew(); });
}
