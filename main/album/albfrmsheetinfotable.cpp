/*
 * Copies between rows of album table 32 and plain records, with loading and saving by frame left
 * to the shared row helpers.
 */
#include "albfrmsheetinfotable.h"

#include "framerowloader.h"

CAlbFrmSheetInfoTable::CAlbFrmSheetInfoTable(CAlbumDatabase* database) : CLayoutRecordset(database) { m_tableNo = kAlbumTable; }

CAlbFrmSheetInfoTable::~CAlbFrmSheetInfoTable() = default;

int CAlbFrmSheetInfoTable::ReadRecord(CAlbFrmSheetInfo& record)
{
    GetLong(QStringLiteral("フレーム№"), record.frameNo);
    GetShort(QStringLiteral("表№"), record.tableNo);
    GetShort(QStringLiteral("行数"), record.rowCount);
    return 1;
}

int CAlbFrmSheetInfoTable::WriteRecord(const CAlbFrmSheetInfo& record)
{
    SetLong(QStringLiteral("フレーム№"), record.frameNo);
    SetShort(QStringLiteral("表№"), record.tableNo);
    SetShort(QStringLiteral("行数"), record.rowCount);
    return 1;
}

int CAlbFrmSheetInfoTable::LoadByFrame(qint32 frameNo, QList<CAlbFrmSheetInfo>& records)
{
    return LoadFrameRows(*this, frameNo, {int(frameNo)}, records, true);
}

int CAlbFrmSheetInfoTable::SaveByFrame(qint32 frameNo, const QList<CAlbFrmSheetInfo>& records)
{
    // The key lambda gives フレーム№ before 表№, the table's key order; 行数 is a value and stays out of
    // it. A bare AddNew will do for a missing row because WriteRecord sets all three columns.
    return SaveFrameRows(
        *this, frameNo, records, [](const CAlbFrmSheetInfo& r) { return QVariantList{int(r.frameNo), r.tableNo}; },
        [this] { return AddNew(); });
}
