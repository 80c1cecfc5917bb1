/*
 * Copies a cell's four keys and its text by column name into the row of table 31 that the caller
 * has prepared; nothing is stored before the caller's Update.
 */
#include "pagecelltexttable.h"

CPageCellTextTable::CPageCellTextTable(CAlbumDatabase* database) : CLayoutRecordset(database) { m_tableNo = 31; }

CPageCellTextTable::~CPageCellTextTable() = default;

int CPageCellTextTable::WriteRecord(const CPageCellText& record)
{
    SetShort(QStringLiteral("ページ"), record.page);
    SetShort(QStringLiteral("ヘッダー№"), record.headerNo);
    SetShort(QStringLiteral("表№"), record.tableNo);
    SetShort(QStringLiteral("セル№"), record.cellNo);
    SetString(QStringLiteral("本文"), record.text);
    return 1;
}
