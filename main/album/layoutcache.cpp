#include "layoutcache.h"

CLayoutCache::CLayoutCache(CAlbumDatabase* database) : m_database(database) {}

CLayoutCache::~CLayoutCache() { CloseTables(); }

int CLayoutCache::OpenTables() { return 1; }

int CLayoutCache::CloseTables()
{
    RemoveAllEntries();
    return 1;
}

void CLayoutCache::RemoveAllEntries() {}

qint16 CLayoutCache::GetFrameCount(qint32) { return 0; }
int CLayoutCache::GetFrameCrdCount(qint32) { return 0; }
int CLayoutCache::GetPictureSlotCount(qint32) { return 0; }
int CLayoutCache::GetTextSlotCount(qint32) { return 0; }
int CLayoutCache::GetTextSlotRowCount(qint32, int) { return 0; }
int CLayoutCache::GetTableSlotCount(qint32) { return 0; }
int CLayoutCache::GetTableSlotRowCount(qint32, int) { return 0; }

int CLayoutCache::GetCellData(qint32, int, int, int, CTableCellData&) { return 0; }

int CLayoutCache::GetXmlLinkedRows(qint32, QList<CRowXmlLink>& rows)
{
    rows.clear();
    return 0;
}

int CLayoutCache::SetRowXmlLink(qint32, const QList<CRowXmlLink>&) { return 0; }

int CLayoutCache::GetRowRecords(qint32, QList<CRowSpan>& spans)
{
    spans.clear();
    return 0;
}
