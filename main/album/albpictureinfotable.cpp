/*
 * Moves the pictures of a frame's slots between album table 11 and plain records, and adds rows
 * with usable defaults for slots that have none yet.
 */
#include "albpictureinfotable.h"

#include "framerowloader.h"

CAlbPictureInfoTable::CAlbPictureInfoTable(CAlbumDatabase* database) : CLayoutRecordset(database) { m_tableNo = kAlbumTable; }

CAlbPictureInfoTable::~CAlbPictureInfoTable() = default;

int CAlbPictureInfoTable::AddDefaultRow()
{
    // When no row could be added, the setters must not run, as there is no new row to take the
    // values.
    if (!AddNew()) return 0;
    SetLong(QStringLiteral("縮尺縦"), 100);
    SetLong(QStringLiteral("縮尺横"), 100);
    SetShort(QStringLiteral("回転角度"), 0);
    SetString(QStringLiteral("ファイル名"), QString());
    return 1;
}

int CAlbPictureInfoTable::ReadRecord(CAlbPictureInfo& record)
{
    GetLong(QStringLiteral("フレーム№"), record.frameNo);
    GetLong(QStringLiteral("インデックス№"), record.indexNo);
    GetString(QStringLiteral("ファイル名"), record.fileName);
    GetLong(QStringLiteral("縮尺縦"), record.scaleV);
    GetLong(QStringLiteral("縮尺横"), record.scaleH);
    GetShort(QStringLiteral("回転角度"), record.rotation);
    return 1;
}

int CAlbPictureInfoTable::WriteRecord(const CAlbPictureInfo& record)
{
    SetLong(QStringLiteral("フレーム№"), record.frameNo);
    SetLong(QStringLiteral("インデックス№"), record.indexNo);
    SetString(QStringLiteral("ファイル名"), record.fileName);
    // The scales go out as the record holds them: a default-constructed record stores 0 here, even
    // over the 100 that AddDefaultRow has just set.
    SetLong(QStringLiteral("縮尺縦"), record.scaleV);
    SetLong(QStringLiteral("縮尺横"), record.scaleH);
    SetShort(QStringLiteral("回転角度"), record.rotation);
    return 1;
}

int CAlbPictureInfoTable::LoadByFrame(qint32 frameNo, QList<CAlbPictureInfo>& records)
{
    return LoadFrameRows(*this, frameNo, {int(frameNo)}, records, true);
}

int CAlbPictureInfoTable::SaveByFrame(qint32 frameNo, const QList<CAlbPictureInfo>& records)
{
    // Rows are matched by frame and slot number. The second lambda turns AddDefaultRow's 1 or 0
    // into the bool result that the other tables get from AddNew.
    return SaveFrameRows(
        *this, frameNo, records, [](const CAlbPictureInfo& r) { return QVariantList{int(r.frameNo), int(r.indexNo)}; },
        [this] { return AddDefaultRow() != 0; });
}
