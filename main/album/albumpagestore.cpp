#include "albumpagestore.h"

#include "albumpageindex.h"
#include "vidavudoc.h"

CAlbumPageStore::CAlbumPageStore(CAlbumDatabase* database) : m_database(database) {}

CAlbumPageStore::~CAlbumPageStore() = default;

int CAlbumPageStore::Open(int loadItems)
{
    if (loadItems) LoadItems();
    return 1;
}

int CAlbumPageStore::Close(int clearItems)
{
    if (clearItems) ClearItems();
    return 1;
}

int CAlbumPageStore::LoadItems() { return 1; }

void CAlbumPageStore::ClearItems()
{
    if (m_pageIndex) m_pageIndex->Clear();
}

int CAlbumPageStore::GetItemCount() const { return 0; }
qint32 CAlbumPageStore::GetItem(int) const { return 0; }
int CAlbumPageStore::IndexOfItem(qint32) const { return -1; }
qint32 CAlbumPageStore::GetNextItem(qint32) const { return 0; }
qint32 CAlbumPageStore::GetPrevItem(qint32) const { return 0; }
qint32 CAlbumPageStore::GetItemLayout(qint32) const { return 0; }

int CAlbumPageStore::GetItemPictureCount(qint32) const { return 0; }
int CAlbumPageStore::GetItemTextCount(qint32) const { return 0; }
int CAlbumPageStore::GetItemTableCount(qint32) const { return 0; }
int CAlbumPageStore::GetTableRowCount(qint32, int) const { return 0; }
int CAlbumPageStore::GetTextRowCount(qint32, int) const { return 0; }
int CAlbumPageStore::GetPictureCount(qint32) const { return 0; }

int CAlbumPageStore::GetPictureFile(qint32, int, QString& file)
{
    file.clear();
    return 0;
}

int CAlbumPageStore::GetPictureExFile(qint32, int, QString& file)
{
    file.clear();
    return 0;
}

int CAlbumPageStore::SetPictureFile(qint32, int, const QString&) { return 0; }
int CAlbumPageStore::SetPictureExFile(qint32, int, const QString&) { return 0; }
int CAlbumPageStore::ClearPictureSlot(qint32, int, int) { return 0; }

int CAlbumPageStore::GetTextFlags(qint32, int, qint32&, qint32&, qint32&) { return 0; }
int CAlbumPageStore::SetTextFlags(qint32, int, qint32, qint32, qint32) { return 0; }
int CAlbumPageStore::SetTextRow(qint32, int, int, const QString&) { return 0; }

// The photo database's convention: not 0 is a failure.
int CAlbumPageStore::OpenTableCells(qint32, int) { return 1; }
void CAlbumPageStore::CloseTableCells() {}

int CAlbumPageStore::GetTableCellText(qint32, int, int, QString& text, qint16* linked)
{
    text.clear();
    if (linked) *linked = 0;
    return 0;
}

int CAlbumPageStore::SetTableCellText(qint32, int, int, const QString&, int) { return 0; }

int CAlbumPageStore::GetXmlId(qint32, qint32& xmlId, int)
{
    xmlId = 0;
    return 0;
}

int CAlbumPageStore::GetXmlIdText(qint32, QString& xmlId, int)
{
    xmlId = QStringLiteral("0");
    return 0;
}

int CAlbumPageStore::FindXmlLink(qint32, qint32&) { return 0; }

CFilePath CAlbumPageStore::GetItemFilePath(qint32 number, int slot, int numberGiven)
{
    qint32 xmlId = number;
    if (!numberGiven) GetXmlId(number, xmlId);
    const QString prefix = m_document ? m_document->GetAlbumItemPath() : QString();
    return CFilePath(prefix + QString::number(xmlId) + QLatin1Char('_') + QString::number(slot));
}

CFilePath CAlbumPageStore::GetItemFullPath(qint32 frameNo, int slot)
{
    CFilePath path(m_document ? m_document->GetAlbumFolder() : QString());
    path.Append(GetItemFilePath(frameNo, slot, 0));
    return path;
}

CFilePath CAlbumPageStore::GetItemFileWithExt(qint32 frameNo, int slot, const QString& extension)
{
    CFilePath path = GetItemFullPath(frameNo, slot);
    path.RenameExtension(extension);
    return path;
}

CFilePath CAlbumPageStore::GetThumbnailPath(const CFilePath& path)
{
    CFilePath small = path.GetFolder();
    small.Append(QStringLiteral("small"));
    small.Append(QStringLiteral("S_") + path.GetFileTitle().text() + QStringLiteral(".jpg"));
    return small;
}
