/*
 * Moves the lines of text slots, each with its font, between album table 12 and plain records. New
 * lines come either one at a time in add mode or as a batch for a whole slot, and both ways take
 * their font from the same helper so that they look alike.
 */
#include "albrowinfotable.h"

#include "framerowloader.h"

CAlbRowInfoTable::CAlbRowInfoTable(CAlbumDatabase* database) : CLayoutRecordset(database) { m_tableNo = kAlbumTable; }

CAlbRowInfoTable::~CAlbRowInfoTable() = default;

namespace {
// The font of a new text row: neither bold nor italic, black.
TFontInfo defaultRowFont()
{
    TFontInfo font;
    font.name = QStringLiteral("ＭＳ ゴシック");
    font.size = 12;
    font.alignment = 1;
    return font;
}
}  // namespace

int CAlbRowInfoTable::AddDefaultRow()
{
    if (!AddNew()) return 0;
    SetFont(defaultRowFont());
    return 1;
}

int CAlbRowInfoTable::AddDefaultRows(qint32 frameNo, qint32 indexNo, int count)
{
    // The order must match the values appended below: three keys, then name, size, bold, italic,
    // colour and alignment. 文字列 is not listed, so the batch gives it no value.
    static const QStringList columns = {QStringLiteral("フレーム№"),   QStringLiteral("インデックス№"),  QStringLiteral("行№"),
                                        QStringLiteral("フォント名"),   QStringLiteral("フォントサイズ"), QStringLiteral("フォントBold"),
                                        QStringLiteral("フォントItalic"), QStringLiteral("フォントカラー"), QStringLiteral("配置タイプ")};
    // The values as the setters pass them (a flag as its low byte: the default font's are off).
    const TFontInfo font = defaultRowFont();
    QList<QVariantList> rows;
    // A negative count reserves nothing and the loop below does not run, so AddRows gets an empty
    // list.
    rows.reserve(qMax(0, count));
    for (int r = 1; r <= count; ++r)
        rows.append({int(frameNo), int(indexNo), int(qint16(r)), font.name, int(font.size), uint(0), uint(0), int(font.colour), int(font.alignment)});
    return AddRows(columns, rows);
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
    // The seek stops at the first row not below the key, which may belong to a later slot or
    // frame. The result is then still 1, with nothing appended.
    if (!SeekNotLess({int(frameNo), int(indexNo)})) return 0;
    // Rows of one slot are adjacent in key order. With rows (5,1,1), (5,2,1), (5,2,2) and (5,3,1),
    // asking for frame 5, slot 2 appends the middle two and stops at the last.
    while (IsFrameNo(frameNo) && IsIndexNo(indexNo)) {
        // A fresh record per row, because a Null number keeps its field and would otherwise carry
        // over the previous line's value.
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
