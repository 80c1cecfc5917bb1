/*
 * Reads table cells kept with copied frames into plain records, a frame at a time through the
 * shared row loader.
 */
#include "albfrmcellinfotable.h"

#include "framerowloader.h"

CAlbFrmCellInfoTable::CAlbFrmCellInfoTable(CAlbumDatabase* database) : CLayoutRecordset(database) { m_tableNo = kAlbumTable; }

CAlbFrmCellInfoTable::~CAlbFrmCellInfoTable() = default;

int CAlbFrmCellInfoTable::ReadRecord(CAlbFrmCellInfo& record)
{
    GetLong(QStringLiteral("フレーム№"), record.frameNo);
    GetShort(QStringLiteral("表№"), record.tableNo);
    GetShort(QStringLiteral("セル№"), record.cellNo);
    GetString(QStringLiteral("本文"), record.text);
    return 1;
}

int CAlbFrmCellInfoTable::LoadByFrame(qint32 frameNo, QList<CAlbFrmCellInfo>& records)
{
    // False makes the load replace the list; the sheet, picture and text line tables pass true to
    // append.
    return LoadFrameRows(*this, frameNo, {int(frameNo)}, records, false);
}
