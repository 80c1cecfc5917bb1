/*
 * Moves table cells between a record and the current row. ReadColumns and WriteColumns share one
 * set of column names and get the third key column as a name and a member pointer, so the same
 * code serves header cells and frame cells. ReadRecord and WriteRecord fix that key to the header
 * number.
 */
#include "cellinfotable.h"

#include "framecellinfo.h"
#include "layoutrowloader.h"

CCellInfoTable::CCellInfoTable(CAlbumDatabase* database) : CLayoutRecordset(database) { m_tableNo = kAlbumTable; }

CCellInfoTable::~CCellInfoTable() = default;

template <class Record>
int CCellInfoTable::ReadColumns(Record& record, const QString& keyColumn, qint16 Record::*key)
{
    GetLong(QStringLiteral("レイアウトコード"), record.layoutCode);
    GetShort(QStringLiteral("左右タイプ"), record.leftRight);
    // For a header cell this reads ヘッダー№ into headerNo.
    GetShort(keyColumn, record.*key);
    GetShort(QStringLiteral("表№"), record.tableNo);
    GetShort(QStringLiteral("セル№"), record.cellNo);
    GetString(QStringLiteral("タイトル"), record.title);
    GetString(QStringLiteral("表示タイトル"), record.shownTitle);
    GetDouble(QStringLiteral("行高さ"), record.rowHeight);
    GetShort(QStringLiteral("共有指定"), record.shared);
    return 1;
}

template <class Record>
int CCellInfoTable::WriteColumns(const Record& record, const QString& keyColumn, qint16 Record::*key)
{
    SetLong(QStringLiteral("レイアウトコード"), record.layoutCode);
    SetShort(QStringLiteral("左右タイプ"), record.leftRight);
    SetShort(keyColumn, record.*key);
    SetShort(QStringLiteral("表№"), record.tableNo);
    SetShort(QStringLiteral("セル№"), record.cellNo);
    SetString(QStringLiteral("タイトル"), record.title);
    SetString(QStringLiteral("表示タイトル"), record.shownTitle);
    SetDouble(QStringLiteral("行高さ"), record.rowHeight);
    SetShort(QStringLiteral("共有指定"), record.shared);
    return 1;
}

// The template bodies are visible only in this file, so each record type used elsewhere needs its
// read and write instantiated here; without them the program does not link.
template int CCellInfoTable::ReadColumns(CCellInfo&, const QString&, qint16 CCellInfo::*);
template int CCellInfoTable::ReadColumns(CFrameCellInfo&, const QString&, qint16 CFrameCellInfo::*);
template int CCellInfoTable::WriteColumns(const CCellInfo&, const QString&, qint16 CCellInfo::*);
template int CCellInfoTable::WriteColumns(const CFrameCellInfo&, const QString&, qint16 CFrameCellInfo::*);

int CCellInfoTable::ReadRecord(CCellInfo& record)
{
    return ReadColumns(record, QStringLiteral("ヘッダー№"), &CCellInfo::headerNo);
}

int CCellInfoTable::WriteRecord(const CCellInfo& record)
{
    return WriteColumns(record, QStringLiteral("ヘッダー№"), &CCellInfo::headerNo);
}

int CCellInfoTable::LoadByLayout(qint32 code, QList<CCellInfo>& records)
{
    // The search key is the first two key columns, with the second passed as qint16 like the field
    // for 左右タイプ. For code 12 it starts at (12, 1).
    return LoadLayoutRows(*this, code, {code, qint16(1)}, records);
}
