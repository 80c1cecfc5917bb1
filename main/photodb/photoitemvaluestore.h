#pragma once
// The row store of photo item values as the text conversions use it: reads and writes one value
// of one photo item (an ItemValueRecord) of one photo in the photo database. The photo database
// layer implements it; the conversions only borrow it.
#include "daorecordsetex.h"
#include "itemvaluerecord.h"

class IPhotoItemValueStore {
public:
    virtual ~IPhotoItemValueStore() = default;
    // The value of the photo's item with the request's keys, from database (the pool's
    // "Photo.mdb"). 0 and the value in the request's storage; the store's code otherwise.
    virtual int ReadPhotoItem(qint32 photoId, ItemValueRecord* request, CDaoDatabase* database) = 0;
    // Writes the request's value (creating the row when needed). 0; the store's code otherwise.
    virtual int WritePhotoItem(qint32 photoId, ItemValueRecord* request, CDaoDatabase* database) = 0;
    // ReadPhotoItem for many photos at once: codes[i] is the code of requests[i] for photoIds[i].
    // The requests are of one table (one item or items of the same keys). A store may read them
    // in fewer queries.
    virtual void ReadPhotoItems(const QList<qint32>& photoIds, QList<ItemValueRecord>* requests, CDaoDatabase* database,
                                QList<int>* codes)
    {
        codes->clear();
        for (qsizetype i = 0; i < photoIds.size(); ++i) codes->append(ReadPhotoItem(photoIds[i], &(*requests)[i], database));
    }
};
