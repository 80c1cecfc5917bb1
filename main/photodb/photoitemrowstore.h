#pragma once
// CPhotoItemRowStore: the photo row store of the item-value texts (IPhotoItemValueStore) over
// CPhotoTable. A photo item's value lives in column "ID_<ItemID>" of the item's table
// (Definition.DBTableName) in the row of the photo (PhotoID) with the request's keys (the
// columns "No_<SubIndex k Item>", KeyCount of them, at most the item's Level).
//
// Reads: 0 and the value in the request's storage (texts at most BufferSize code page 932 bytes,
// 255 when BufferSize is 0 or less); 54 no such row; 69 the value is Null (storage untouched).
// Writes: the first matching row gets the value; without one a row with the PhotoID and the keys
// is added (54 instead when the table is TBL_PHOTO_MAIN: a photo's main row is made with the
// photo). A null ValueBuffer writes Null.
// Both: 2 no request or database, a table name that cannot be written into SQL, or a negative
// key (a new key number is not handed out here); otherwise the code of the query or column.
//
// The database is borrowed (normally the pool's "Photo.mdb"); nothing is opened, saved or closed
// here beyond the query. Stateless; user-interface thread.
#include "photoitemvaluestore.h"

class CPhotoItemRowStore : public IPhotoItemValueStore {
public:
    int ReadPhotoItem(qint32 photoId, ItemValueRecord* request, CDaoDatabase* database) override;
    int WritePhotoItem(qint32 photoId, ItemValueRecord* request, CDaoDatabase* database) override;
    // One query over the item's table for all the photos (in slices), the rows then matched to
    // the requests as ReadPhotoItem would match them.
    void ReadPhotoItems(const QList<qint32>& photoIds, QList<ItemValueRecord>* requests, CDaoDatabase* database,
                        QList<int>* codes) override;
};
