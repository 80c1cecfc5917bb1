/*
 * Moves the extra settings of text slots between album table 47 and plain records, using the
 * shared row helpers for a whole frame.
 */
#include "albtextexinfotable.h"

#include "framerowloader.h"

CAlbTextExInfoTable::CAlbTextExInfoTable(CAlbumDatabase* database) : CLayoutRecordset(database) { m_tableNo = kAlbumTable; }

CAlbTextExInfoTable::~CAlbTextExInfoTable() = default;

int CAlbTextExInfoTable::ReadRecord(CAlbTextExInfo& record)
{
    GetLong(QStringLiteral("フレーム№"), record.frameNo);
    GetLong(QStringLiteral("インデックス№"), record.indexNo);
    GetFlag(QStringLiteral("上部下線"), record.topUnderline);
    return 1;
}

int CAlbTextExInfoTable::WriteRecord(const CAlbTextExInfo& record)
{
    SetLong(QStringLiteral("フレーム№"), record.frameNo);
    SetLong(QStringLiteral("インデックス№"), record.indexNo);
    // A flag loaded as -1 and one set to 1 by code are both stored as true, so compare the field
    // with zero, not with 1.
    SetFlag(QStringLiteral("上部下線"), record.topUnderline);
    return 1;
}

int CAlbTextExInfoTable::LoadByFrame(qint32 frameNo, QList<CAlbTextExInfo>& records)
{
    return LoadFrameRows(*this, frameNo, {int(frameNo)}, records, false);
}

int CAlbTextExInfoTable::SaveByFrame(qint32 frameNo, const QList<CAlbTextExInfo>& records)
{
    // The flag is not part of the key, so changing it edits the slot's row.
    return SaveFrameRows(
        *this, frameNo, records, [](const CAlbTextExInfo& r) { return QVariantList{int(r.frameNo), int(r.indexNo)}; },
        [this] { return AddNew(); });
}
