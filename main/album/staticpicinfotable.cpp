/*
 * Carries fixed header pictures between the database and CStaticPicInfo. LoadByLayout uses the
 * shared row loader, while LoadHeaderOnePictures seeks with a three-part key and appends to the
 * caller's list through ReadRecord.
 */
#include "staticpicinfotable.h"

#include "layoutrowloader.h"

CStaticPicInfoTable::CStaticPicInfoTable(CAlbumDatabase* database) : CLayoutRecordset(database) { m_tableNo = kAlbumTable; }

CStaticPicInfoTable::~CStaticPicInfoTable() = default;

int CStaticPicInfoTable::ReadRecord(CStaticPicInfo& record)
{
    GetLong(QStringLiteral("レイアウトコード"), record.layoutCode);
    GetShort(QStringLiteral("左右タイプ"), record.leftRight);
    GetShort(QStringLiteral("ヘッダー№"), record.headerNo);
    GetShort(QStringLiteral("インデックス№"), record.indexNo);
    GetString(QStringLiteral("ファイル名"), record.fileName);
    GetCorners(record.corners);
    return 1;
}

int CStaticPicInfoTable::WriteRecord(const CStaticPicInfo& record)
{
    SetLong(QStringLiteral("レイアウトコード"), record.layoutCode);
    SetShort(QStringLiteral("左右タイプ"), record.leftRight);
    SetShort(QStringLiteral("ヘッダー№"), record.headerNo);
    SetShort(QStringLiteral("インデックス№"), record.indexNo);
    SetString(QStringLiteral("ファイル名"), record.fileName);
    SetCorners(record.corners);
    return 1;
}

int CStaticPicInfoTable::LoadByLayout(qint32 code, QList<CStaticPicInfo>& records)
{
    return LoadLayoutRows(*this, code, {code, qint16(1)}, records);
}

int CStaticPicInfoTable::LoadHeaderOnePictures(qint32 code, QList<CStaticPicInfo>& pictures)
{
    // Returns 0 when no row lies at or after the key. If the seek lands on a later layout, the
    // loop does not run and the result is 1 with nothing added.
    if (!SeekNotLess({code, qint16(1), qint16(1)})) return 0;
    while (IsLayoutCode(code)) {
        // Starting from a default record keeps a Null number at 0 instead of the previous
        // picture's value.
        CStaticPicInfo picture;
        ReadRecord(picture);
        pictures.append(picture);
        if (!MoveNext() || IsEOF()) break;
    }
    return 1;
}
