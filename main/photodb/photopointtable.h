#pragma once
// CPhotoPointTable: the shooting locations of a work, table TBL_MNG_PHOTO_POINT of
// "PhotoPoint.mdb" (PhotoPointID automatic number, PhotoPointName, ViewOder). A location travels
// in a CategoryNodeRecord: PhotoPointID in FolderNo, PhotoPointName in Name, and ViewOder.
//
// Results are the codes of daoresult.h; queries follow CDaoTable's pattern. UI thread only.
#include "daotable.h"
#include "treenoderecords.h"

class CPhotoPointTable : public CDaoTable {
public:
    ~CPhotoPointTable() override = default;

    static const char* const kFileName;  // "PhotoPoint.mdb"

    // 0; 21 exists; 1 other failure (file deleted; 27 when that fails).
    int CreatePhotoPointFile();
    int OpenPoints(int openType, int options, const QString& sql = QString());
    int OpenPointsSorted(int openType, int options);  // by ViewOder
    int ReadPoint(CategoryNodeRecord* record);        // 2; 52; 53; Null columns skipped
    // The location whose id is in record->FolderNo; 54 unless exactly one row.
    int OpenPoint(CategoryNodeRecord* record);
    // 0 found (id set); 1 not found (binary comparison of the name).
    int FindByName(const QString& name, qint32* id);
    // Appends a location; a ViewOder below 1 becomes the last row's + 1 (1 when empty); the new
    // id goes to record->FolderNo. 2 no record.
    int AddPoint(CategoryNodeRecord* record);
    // At most 50 terms per statement; an empty list runs an empty condition (29). 26 no database.
    int DeletePoints(const QList<qint32>& ids);
    int RenamePoint(qint32 id, const QString& name);  // 2 null name
    // When the table has fewer rows than the list nothing changes and the result is 0; a row not
    // in the list gives 1 for that row (the result is the last row's).
    int ApplyViewOrder(const ViewOrderList& orders);
};
