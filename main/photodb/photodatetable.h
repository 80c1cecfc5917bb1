#pragma once
// CPhotoDateTable: the shooting dates of a work, table TBL_MNG_PHOTO_DATE of "PhotoDate.mdb"
// (one Date column PhotoDate, no index).
//
// Results are the codes of daoresult.h; queries follow CDaoTable's pattern. UI thread only.
#include "daotable.h"
#include "treenoderecords.h"

class CPhotoDateTable : public CDaoTable {
public:
    ~CPhotoDateTable() override = default;

    static const char* const kFileName;  // "PhotoDate.mdb"

    // 0; 21 exists; 1 other failure (file deleted; 27 when that fails).
    int CreatePhotoDateFile();
    int OpenDates(int openType, int options, const QString& sql = QString());
    int OpenDatesSorted(int openType, int options);  // by PhotoDate
    // 2; 52; 53; a Null date gives 0 and leaves date unchanged.
    int ReadDate(DbDateTime* date);
    int AddDate(const DbDateTime& date);  // 2 an invalid date; 26; the write's code
    // At most 50 terms per statement; an empty list runs an empty condition (29). 26 no database.
    int DeleteDates(const QList<DbDateTime>& dates);
    // True when no row has this date; false when one has or the query cannot run.
    bool IsDateMissing(qint32 year, qint32 month, qint32 day, qint32 hour, qint32 minute, qint32 second);
};
