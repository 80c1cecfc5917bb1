#include "framesheetcrdinfotable.h"

#include "layoutrowloader.h"

CFrameSheetCrdInfoTable::CFrameSheetCrdInfoTable(CAlbumDatabase* database) : CSheetCrdInfoTable(database) { m_tableNo = kAlbumTable; }

CFrameSheetCrdInfoTable::~CFrameSheetCrdInfoTable() = default;

int CFrameSheetCrdInfoTable::ReadRecord(CFrameSheetCrdInfo& record)
{
    GetLong(QStringLiteral("レイアウトコード"), record.layoutCode);
    GetShort(QStringLiteral("左右タイプ"), record.leftRight);
    GetShort(QStringLiteral("フレームコード"), record.frameCode);
    GetShort(QStringLiteral("表№"), record.tableNo);
    GetDouble(QStringLiteral("タイトル幅"), record.titleWidth);
    GetShort(QStringLiteral("行数"), record.rowCount);
    GetFlag(QStringLiteral("枠線有無"), record.border);
    GetFont(record.font);
    GetCorners(record.corners);
    GetShort(QStringLiteral("枠線太さ"), record.borderWidth);
    GetLong(QStringLiteral("枠線線色"), record.borderColour);
    GetLong(QStringLiteral("枠線線種"), record.borderLineStyle);
    return 1;
}

int CFrameSheetCrdInfoTable::WriteRecord(const CFrameSheetCrdInfo& record)
{
    SetLong(QStringLiteral("レイアウトコード"), record.layoutCode);
    SetShort(QStringLiteral("左右タイプ"), record.leftRight);
    SetShort(QStringLiteral("フレームコード"), record.frameCode);
    SetShort(QStringLiteral("表№"), record.tableNo);
    SetDouble(QStringLiteral("タイトル幅"), record.titleWidth);
    SetShort(QStringLiteral("行数"), record.rowCount);
    SetByte(QStringLiteral("枠線有無"), record.border);
    SetFont(record.font);
    SetCorners(record.corners);
    SetShort(QStringLiteral("枠線太さ"), record.borderWidth);
    SetLong(QStringLiteral("枠線線色"), record.borderColour);
    SetLong(QStringLiteral("枠線線種"), record.borderLineStyle);
    return 1;
}

int CFrameSheetCrdInfoTable::LoadByLayout(qint32 code, QList<CFrameSheetCrdInfo>& records)
{
    return LoadLayoutRows(*this, code, {code, qint16(1)}, records);
}

int CFrameSheetCrdInfoTable::LoadFrameOneSheets(qint32 code, QList<CTableLayoutInfo>& tables)
{
    if (!SeekNotLess({code, qint16(1), qint16(1)})) return 1;
    while (IsLayoutCode(code) && IsFrameCode(1)) {
        CTableLayoutInfo table;
        ReadTableLayout(table);
        tables.append(table);
        if (!MoveNext() || IsEOF()) break;
    }
    return 1;
}
