#pragma once
// CPhotoListLoader: the photos one folder of a sorting tree shows, read from the album's
// "Photo.mdb" (the application's pool) as photo list records in the order the list shows them:
// category (0) and custom (3) folders in their chain order, shooting-location (1) and
// shooting-date (2) folders by PhotoID, a search result (4) in the order of its hits.
//
// A chain that is broken (a link to a photo outside the folder, a loop, no head) gives the
// photos up to the break and kChainBroken. UI thread only.
#include "photolistrecord.h"

#include <QList>
#include <QString>

class CPhotoListLoader {
public:
    static constexpr int kChainBroken = 93;

    // 0; kChainBroken (records up to the break); 26 the database cannot be opened; 2 a mode
    // outside 0-4; the query's code otherwise (no records).
    static int LoadPhotos(const QString& albumFolder, int mode, qint32 folder, QList<PhotoListRecord>* records);
    // The PhotoIDs of a category (0) or custom (3) folder in chain order, read narrowly so that
    // the list can show the first screen before the rows' texts are read; the same codes and
    // breaks as LoadPhotos.
    static int LoadChainIds(const QString& albumFolder, int mode, qint32 folder, QList<qint32>* ids);
    // The records of the photos, in the order of ids (photos no longer there left out); 26; 1
    // the query failed.
    static int LoadRecords(const QString& albumFolder, int mode, const QList<qint32>& ids, QList<PhotoListRecord>* records);
    // The date of a shooting-date folder value (year << 16 | month << 8 | day; 0 and -1: no date).
    static void SplitDateFolder(qint32 folder, int* year, int* month, int* day);
};
