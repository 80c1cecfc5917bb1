/*
 * Moves a header table's row count between the current database row and a CPageTableInfo, matching
 * columns by name. ReadRecord and WriteRecord use the row the recordset stands on, so the caller
 * must position it first.
 */
#include "pagetableinfotable.h"

CPageTableInfoTable::CPageTableInfoTable(CAlbumDatabase* database) : CLayoutRecordset(database) { m_tableNo = 30; }

CPageTableInfoTable::~CPageTableInfoTable() = default;

int CPageTableInfoTable::ReadRecord(CPageTableInfo& record)
{
    GetShort(QStringLiteral("ページ"), record.page);
    GetShort(QStringLiteral("ヘッダー№"), record.headerNo);
    GetShort(QStringLiteral("表№"), record.tableNo);
    GetShort(QStringLiteral("行数"), record.rowCount);
    return 1;
}

int CPageTableInfoTable::WriteRecord(const CPageTableInfo& record)
{
    SetShort(QStringLiteral("ページ"), record.page);
    SetShort(QStringLiteral("ヘッダー№"), record.headerNo);
    SetShort(QStringLiteral("表№"), record.tableNo);
    SetShort(QStringLiteral("行数"), record.rowCount);
    return 1;
}
