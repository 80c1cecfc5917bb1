/*
 * Carries fixed text rows between the table's columns and CLiteralTextInfo, and finds the rows of
 * one layout. The searches seek in key order and may land on a later row, so each checks the code
 * of the row it stands on.
 */
#include "literaltextinfotable.h"

#include "layoutrowloader.h"

CLiteralTextInfoTable::CLiteralTextInfoTable(CAlbumDatabase* database) : CLayoutRecordset(database) { m_tableNo = kAlbumTable; }

CLiteralTextInfoTable::~CLiteralTextInfoTable() = default;

int CLiteralTextInfoTable::ReadRecord(CLiteralTextInfo& record)
{
    GetLong(QStringLiteral("レイアウトコード"), record.layoutCode);
    GetShort(QStringLiteral("左右タイプ"), record.leftRight);
    GetShort(QStringLiteral("インデックス№"), record.indexNo);
    GetString(QStringLiteral("文字列"), record.text);
    GetString(QStringLiteral("編集文字列"), record.editText);
    GetFont(record.font);
    GetCorners(record.corners);
    return 1;
}

int CLiteralTextInfoTable::WriteRecord(const CLiteralTextInfo& record)
{
    SetLong(QStringLiteral("レイアウトコード"), record.layoutCode);
    SetShort(QStringLiteral("左右タイプ"), record.leftRight);
    SetShort(QStringLiteral("インデックス№"), record.indexNo);
    SetString(QStringLiteral("文字列"), record.text);
    SetString(QStringLiteral("編集文字列"), record.editText);
    SetFont(record.font);
    SetCorners(record.corners);
    return 1;
}

int CLiteralTextInfoTable::LoadByLayout(qint32 code, QList<CLiteralTextInfo>& records)
{
    return LoadLayoutRows(*this, code, {code, qint16(1)}, records);
}

namespace {
int seekIndexRange(CLiteralTextInfoTable& t, qint32 code, qint16 low, qint16 high)
{
    // The seek leaves the index out, so the scan begins at the layout's first row from type 1 on
    // and tests each index itself.
    if (!t.SeekNotLess({code, qint16(1)})) return 0;
    while (t.IsLayoutCode(code)) {
        qint16 index = 0;
        // With indexes 2, 12 and 101, the footer search (11 to 99) passes 2 and stops on 12. A row
        // whose index cannot be read is passed over.
        if (t.GetShort(QStringLiteral("インデックス№"), index) && index >= low && index <= high) return 1;
        if (!t.MoveNext() || t.IsEOF()) break;
    }
    return 0;
}
}  // namespace

int CLiteralTextInfoTable::SeekHeaderText(qint32 code) { return seekIndexRange(*this, code, 1, 10); }

int CLiteralTextInfoTable::SeekFooterText(qint32 code) { return seekIndexRange(*this, code, 11, 99); }

int CLiteralTextInfoTable::SeekNumberedText(qint32 code, int n)
{
    const qint16 index = qint16(n + 100);
    // For n = 3 the index is 103; without that row the seek may stand on a later one, which these
    // checks refuse.
    return SeekNotLess({code, qint16(1), index}) && IsLayoutCode(code) && IsIndexNoShort(index) ? 1 : 0;
}
