/*
 * Moves the second file names of picture slots between album table 48 and plain records, one row
 * by the column methods and a whole frame by the shared row helpers.
 */
#include "albpictureexinfotable.h"

#include "framerowloader.h"

CAlbPictureExInfoTable::CAlbPictureExInfoTable(CAlbumDatabase* database) : CLayoutRecordset(database) { m_tableNo = kAlbumTable; }

CAlbPictureExInfoTable::~CAlbPictureExInfoTable() = default;

int CAlbPictureExInfoTable::ReadRecord(CAlbPictureExInfo& record)
{
    GetLong(QStringLiteral("フレーム№"), record.frameNo);
    GetLong(QStringLiteral("インデックス№"), record.indexNo);
    GetString(QStringLiteral("ファイル名"), record.fileName);
    return 1;
}

int CAlbPictureExInfoTable::WriteRecord(const CAlbPictureExInfo& record)
{
    SetLong(QStringLiteral("フレーム№"), record.frameNo);
    SetLong(QStringLiteral("インデックス№"), record.indexNo);
    SetString(QStringLiteral("ファイル名"), record.fileName);
    return 1;
}

int CAlbPictureExInfoTable::LoadByFrame(qint32 frameNo, QList<CAlbPictureExInfo>& records)
{
    return LoadFrameRows(*this, frameNo, {int(frameNo)}, records, false);
}

int CAlbPictureExInfoTable::SaveByFrame(qint32 frameNo, const QList<CAlbPictureExInfo>& records)
{
    // Frame and slot number form the key, so a changed file name edits the slot's row instead of
    // adding another. New rows get no defaults here, since WriteRecord covers every field of the
    // record.
    return SaveFrameRows(
        *this, frameNo, records, [](const CAlbPictureExInfo& r) { return QVariantList{int(r.frameNo), int(r.indexNo)}; },
        [this] { return AddNew(); });
}
