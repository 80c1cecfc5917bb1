#include "albrowinfotable.h"

#include "framerowloader.h"

CAlbRowInfoTable::CAlbRowInfoTable(CAlbumDatabase* database) : CLayoutRecordset(database) { m_tableNo = kAlbumTable; }

CAlbRowInfoTable::~CAlbRowInfoTable() = default;

int CAlbRowInfoTable::AddDefaultRow()
{
    if (!AddNew()) return 0;
    TFontInfo font;
    font.name = QStringLiteral("ＭＳ ゴシック");
    font.size = 12;
    font.alignment = 1;
    SetFont(font);
    return 1;
}

int CAlbRowInfoTable::ReadRecord(CAlbRowInfo& record)
{
    GetLong(QStringLiteral("フレーム№"), record.frameNo);
    GetLong(QStringLiteral("インデックス№"), record.indexNo);
    GetShort(QStringLiteral("行№"), record.rowNo);
    GetString(QStringLiteral("文字列"), record.text);
    GetFont(record.font);
    return 1;
}

int CAlbRowInfoTable::WriteRecord(const CAlbRowInfo& record)
{
    SetLong(QStringLiteral("フレーム№"), record.frameNo);
    SetLong(QStringLiteral("インデックス№"), record.indexNo);
    SetShort(QStringLiteral("行№"), record.rowNo);
    SetString(QStringLiteral("文字列"), record.text);
    SetFont(record.font);
    return 1;
}

int CAlbRowInfoTable::LoadByFrame(qint32 frameNo, QList<CAlbRowInfo>& records)
{
    return LoadFrameRows(*this, frameNo, {int(frameNo)}, records, true);
}

int CAlbRowInfoTable::LoadByFrameIndex(qint32 frameNo, qint32 indexNo, QList<CAlbRowInfo>& records)
{
    if (!SeekNotLess({int(frameNo), int(indexNo)})) return 0;
    while (IsFrameNo(frameNo) && IsIndexNo(indexNo)) {
        CAlbRowInfo record;
        ReadRecord(record);
        records.append(record);
        if (!MoveNext()) break;
    }
    return 1;
}

int CAlbRowInfoTable::SaveByFrame(qint32 frameNo, const QList<CAlbRowInfo>& records)
{
    return SaveFrameRows(
        *this, frameNo, records,
        [](const CAlbRowInfo& r) { return QVariantList{int(r.frameNo), int(r.indexNo), r.rowNo}; },
        [this] { return AddDefaultRow() != 0; });
}
