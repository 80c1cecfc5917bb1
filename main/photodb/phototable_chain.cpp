// CPhotoTable: the primitives of the two photo orders. A chain is a doubly linked list in the
// rows of TBL_PHOTO_MAIN: the head's predecessor is -1, the tail's successor -1, and both links
// of a photo in no chain are -2. Each step reads a whole row and writes it back whole.
#include "phototable.h"

const CPhotoTable::ChainColumns CPhotoTable::kCategoryChain = {&PhotoRow::PrePhotoID, &PhotoRow::NextPhotoID,
                                                               &PhotoRow::FolderIDAssort, "PrePhotoID",
                                                               "NextPhotoID", "FolderIDAssort"};
const CPhotoTable::ChainColumns CPhotoTable::kCustomChain = {&PhotoRow::PrePhotoIDCustom, &PhotoRow::NextPhotoIDCustom,
                                                             &PhotoRow::FolderIDCustom, "PrePhotoIDCustom",
                                                             "NextPhotoIDCustom", "FolderIDCustom"};

int CPhotoTable::LinkAfter(qint32 a, qint32 b, int setFolder, qint32 folder)
{
    return LinkAfterIn(kCategoryChain, a, b, setFolder, folder);
}
int CPhotoTable::LinkBefore(qint32 a, qint32 b) { return LinkBeforeIn(kCategoryChain, a, b); }
int CPhotoTable::LinkBeforeCustom(qint32 a, qint32 b) { return LinkBeforeIn(kCustomChain, a, b); }
int CPhotoTable::Unlink(qint32 a) { return UnlinkIn(kCategoryChain, a); }

// The rows of the photo to link (a) and of its new neighbour (b); b = -1 stands for no
// neighbour, an unlinked row.
int CPhotoTable::FindLinkRows(const ChainColumns& c, qint32 a, qint32 b, PhotoRow* rowA, PhotoRow* rowB)
{
    int rc = FindPhotoRow(a, rowA);
    if (rc != DAO_OK) return rc;
    if (b != -1) return FindPhotoRow(b, rowB);
    rowB->*c.pre = -1;
    rowB->*c.next = -1;
    return DAO_OK;
}

int CPhotoTable::LinkAfterIn(const ChainColumns& c, qint32 a, qint32 b, int setFolder, qint32 folder)
{
    if (a == b) return DAO_OK;
    PhotoRow rowA, rowB;
    int rc = FindLinkRows(c, a, b, &rowA, &rowB);
    if (rc != DAO_OK) return rc;
    const qint32 n = rowB.*c.next;
    rowA.*c.pre = b;
    rowA.*c.next = n;
    if (setFolder == 1) rowA.*c.folder = folder;
    if ((rc = WriteChainColumns(c, a, rowA, setFolder == 1)) != DAO_OK) return rc;
    if (n != -1 && (rc = SetNeighbourLink(c, n, c.pre, a)) != DAO_OK) return rc;
    if (b != -1) {
        rowB.*c.next = a;
        if ((rc = WriteChainColumns(c, b, rowB, false)) != DAO_OK) return rc;
    }
    return DAO_OK;
}

int CPhotoTable::LinkBeforeIn(const ChainColumns& c, qint32 a, qint32 b)
{
    if (a == b) return DAO_OK;
    PhotoRow rowA, rowB;
    int rc = FindLinkRows(c, a, b, &rowA, &rowB);
    if (rc != DAO_OK) return rc;
    const qint32 p = rowB.*c.pre;
    rowA.*c.pre = p;
    rowA.*c.next = b;
    if ((rc = WriteChainColumns(c, a, rowA, false)) != DAO_OK) return rc;
    if (p != -1 && (rc = SetNeighbourLink(c, p, c.next, a)) != DAO_OK) return rc;
    if (b != -1) {
        rowB.*c.pre = a;
        if ((rc = WriteChainColumns(c, b, rowB, false)) != DAO_OK) return rc;
    }
    return DAO_OK;
}

int CPhotoTable::UnlinkIn(const ChainColumns& c, qint32 a)
{
    PhotoRow rowA;
    int rc = FindPhotoRow(a, &rowA);
    if (rc != DAO_OK) return rc;
    const qint32 p = rowA.*c.pre;
    const qint32 n = rowA.*c.next;
    rowA.*c.pre = -2;
    rowA.*c.next = -2;
    if ((rc = WriteChainColumns(c, a, rowA, false)) != DAO_OK) return rc;
    // -2 never names a row: the pairings of -2 with -1 end with 92 here, as the order's rules
    // say such a row cannot occur.
    if ((p >= 0 || (p == -2 && n == -1)) && (rc = SetNeighbourLink(c, p, c.next, n)) != DAO_OK) return rc;
    if ((n >= 0 || (n == -2 && p == -1)) && (rc = SetNeighbourLink(c, n, c.pre, p)) != DAO_OK) return rc;
    return DAO_OK;
}

int CPhotoTable::SetNeighbourLink(const ChainColumns& c, qint32 photoId, qint32 PhotoRow::*link, qint32 target)
{
    PhotoRow row;
    const int rc = FindPhotoRow(photoId, &row);
    if (rc != DAO_OK) return rc;
    row.*link = target;
    return WriteChainColumns(c, photoId, row, false);
}

int CPhotoTable::WriteChainColumns(const ChainColumns& c, qint32 photoId, const PhotoRow& row, bool withFolder)
{
    // The other columns of the row hold what was just read from it, so only the order's columns
    // are stored: one store of them instead of nineteen.
    if (const int state = RecordsetState(); state != DAO_OK) return state;
    if (SeekPhoto(photoId) != DAO_OK) return DAO_NO_KEY;
    QList<QPair<QString, QVariant>> values{{QString::fromLatin1(c.preName), QVariant(qint32(row.*c.pre))},
                                           {QString::fromLatin1(c.nextName), QVariant(qint32(row.*c.next))}};
    if (withFolder) values.append({QString::fromLatin1(c.folderName), QVariant(qint32(row.*c.folder))});
    return m_recordset->SetFieldValues(values);
}
