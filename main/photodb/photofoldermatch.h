#pragma once
// CPhotoFolderMatch: moving every photo whose item values match into a folder - a
// classification path (items 19, 18, 1, 2, 3), a custom folder's item values, a shooting
// location (item 5), a shooting date (item 6) - and the direct updates of the location folder
// column and the list of photos in the trash. The photos are found with one query, then moved
// with the chain moves of CPhotoDataBase and the folder updates of CPhotoFolderQuery.
//
// Only photos with a file count; the trash (-2) of the tree concerned is left out, hidden photos
// are found and moved like the others. Texts enter the statements as Jet string expressions
// (MakeSqlString); item numbers and folders are numbers.
//
// Without an attached database each operation borrows the pool's Photo.mdb for the call (a
// private open only without a pool), so every change stays in the work-long transaction.
// photoIds (optional) receives the matched PhotoIDs; it is emptied first. A move whose first
// statement fails leaves nothing changed; later failures leave the earlier photos moved.
// Results are the codes of daoresult.h. UI thread only.
#include "photofolderquery.h"

#include <QMap>

class CPhotoFolderMatch : public CPhotoFolderQuery {
public:
    ~CPhotoFolderMatch() override = default;

    // The photos whose non-empty level values all match go to the end of the folder's category
    // chain; for -1 (unsorted) and -2 (trash) their folder values are then set as
    // AssignCategoryFolder does (-1 empties the five values, -2 moves them to the trash).
    // Levels are given from the top: a lower level without the ones above makes the database
    // refuse the query (its code; nothing moves). 2 null values or no level given.
    int MoveMatchingToCategoryFolder(const CategoryFolderValues* values, qint32 folder, QList<qint32>* photoIds = nullptr);
    // The photos with all the condition's item values go to the end of the custom folder's chain,
    // then AssignCustomFolder(folder, folderValues); its code. 0 when none matches (also when the
    // query cannot run); 2 empty condition.
    int MoveMatchingToCustomFolder(const QMap<qint32, QString>& condition, qint32 folder,
                                   const QMap<qint32, QString>& folderValues, QList<qint32>* photoIds = nullptr);
    // The matching photos leave the custom tree: folder -10, both custom links -2; no neighbour's
    // link is rewritten (the caller releases whole folders and places the photos again). An empty
    // condition releases every photo of the custom tree. 0 or the first failing batch's code.
    int ReleaseMatchingFromCustomTree(const QMap<qint32, QString>& condition, QList<qint32>* photoIds = nullptr);
    // The photos of the location go to the location folder and lose their location text.
    int MoveMatchingToPositionFolder(const QString& location, qint32 folder, QList<qint32>* photoIds = nullptr);
    // The photos of the old date (all six 0: without a date) get the new date (year, month, day;
    // all six 0: no date); trash 1 moves them to the trash instead (AssignDateValue).
    int SetDateOfMatchingPhotos(DbDateTime oldDate, DbDateTime newDate, int trash);
    // FolderIDPosition of the photos, in batches of 50. 2 empty list.
    int SetPositionFolder(const QList<qint32>& photoIds, qint32 folder);
    // FolderIDPosition and the map's non-empty item values of one photo. 2 empty map or PhotoID 0.
    int SetPositionFolderAndItems(const QMap<qint32, QString>& values, qint32 photoId, qint32 folder);
    // Leaves a query of the PhotoIDs in the trash (all four folder columns -2, with a file) open
    // for ReadPhotoIdList; the caller closes it with CloseRecordset(1).
    int OpenTrashPhotoIds();

private:
    // The PhotoIDs of the rows that the statement selects, in row order.
    int readPhotoIds(const QString& sql, QList<qint32>* photoIds);
    int runBatches(const QString& statementFormat, const QList<qint32>& photoIds);
};
