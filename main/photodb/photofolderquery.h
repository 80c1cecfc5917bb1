#pragma once
// CPhotoFolderQuery: the folder operations on the photo database's TBL_PHOTO_MAIN - the photo
// counts of the four sorting trees, the photos of one folder, and assigning photos to folders and
// renaming folders (which rewrites the photos' item values).
//
// The counts are one grouped statement per tree. A photo counts when its PhotoFileName is not
// empty; the date tree groups by the shooting date ID_6 and leaves out its trash (FolderIDDate
// -2). A date folder is a DbDateTime; all six 0 stands for the photos without a date (Null).
//
// The open operations leave their query open for the caller to read (the readers below, or the
// row readers of the photo table), closed with CloseRecordset. Without an attached database the
// file "Photo.mdb" of the folder is opened privately, shared.
//
// Texts enter the statements as Jet string expressions (MakeSqlString) and dates bound, so no
// value can change a statement.
// Photo lists run in statements of at most 50 photos, stopping at the first that fails (the
// batches already run stay changed). Results are the codes of daoresult.h. UI thread only.
#include "itemdefinition.h"
#include "photodatabase.h"

#include <QList>
#include <QMap>
#include <QString>
#include <array>
#include <functional>

// A folder of the category tree with its level values (items 19, 18, 1, 2, 3, top level first;
// empty below the folder). folder -2 is the trash.
struct CategoryFolderValues {
    qint32 folder = 0;
    std::array<QString, 5> levelValues;
};

// One key of a sorted photo list: a column of TBL_PHOTO_MAIN, descending when descending is 1.
struct PhotoSortKey {
    QString column;
    qint32 descending = 0;
};

class CPhotoFolderQuery : public CPhotoDataBase {
public:
    ~CPhotoFolderQuery() override = default;


    // While on (level 1, 2 or 3), the photo title (item 4) follows the value of that
    // classification level; 0 is off.
    void SetPhotoTitleLink(int level) { m_titleLinkLevel = level; }
    // Called with the photos whose title changed (the drawing-title hand-over); unset = off.
    void SetTitleChangedHandler(std::function<void(const QList<qint32>&)> handler) { m_titleChanged = std::move(handler); }

    // Moves photos to the end of the trash's order chains before they go to the trash. which:
    // 1 the category chain, 2 the custom chain, 3 both. Its result stops AssignCustomFolder's
    // update when not 0 and is not looked at elsewhere. Unset: the photos are moved to the end
    // of folder -2 of those chains (MovePhotosToFolderEnd, MovePhotosToCustomFolderEnd).
    using TrashChainHook = std::function<int(const QList<qint32>& photoIds, int which)>;
    void SetTrashChainHook(TrashChainHook hook) { m_trashChains = std::move(hook); }
    // While set (the sort-file-update preference), a changed shooting date also sets the times
    // of the photo files: called with the files and the date ("yyyy/MM/dd ...").
    using FileTimesHook = std::function<void(const QStringList& photoFiles, const QString& date)>;
    void SetFileTimesHook(FileTimesHook hook) { m_fileTimes = std::move(hook); }

    // Sets FolderIDAssort of the chain run first .. last of the open query (all photos, a
    // dynaset), following NextPhotoID. first -1: nothing. A broken chain (a missing photo or one
    // already visited) ends the walk with 68. The read and write codes otherwise.
    int SetChainRunFolder(qint32 first, qint32 last, qint32 folder);

    // --- Counts (read-only snapshots): rows of (folder key, IMG_TOTAL) ---
    int OpenCategoryFolderCounts();
    int OpenCategoryFolderCount(qint32 folder);
    int OpenCustomFolderCounts();
    int OpenCustomFolderCount(qint32 folder);
    int OpenPositionFolderCounts();
    int OpenPositionFolderCount(qint32 folder);
    int OpenDateFolderCounts();
    int OpenDateFolderCount(const DbDateTime& date);
    int OpenDateTrashCount();
    // Counts of the rows whose NecessaryItemInput is 1. 2 when definitions is null.
    int OpenNecessaryCounts(const QList<ItemDefinition>* definitions);
    int OpenCustomNecessaryCounts(const QList<ItemDefinition>* definitions);
    int OpenPositionNecessaryCounts(const QList<ItemDefinition>* definitions);
    int OpenDateNecessaryCounts(const QList<ItemDefinition>* definitions);

    // The current count row. 2 an output null; 52; 53; the read codes (a Null folder is 69).
    // The folder is read first; on its failure neither output changes.
    int GetCategoryFolderCount(qint32* folder, qint32* count);
    int GetCustomFolderCount(qint32* folder, qint32* count);
    int GetPositionFolderCount(qint32* folder, qint32* count);
    // A Null or unreadable date gives six zeros.
    int GetDateFolderCount(DbDateTime* date, qint32* count);
    int GetTrashCount(qint32* count);

    // --- The photos of one folder (dynasets) ---
    int OpenAllPhotos();                          // every row, for SetChainRunFolder
    int OpenCategoryFolderPhotos(qint32 folder);  // also rows without a file; no order
    int OpenCustomFolderPhotos(qint32 folder);    // also rows without a file; no order
    int OpenPositionFolderPhotos(qint32 folder);  // by PhotoID
    int OpenDateFolderPhotos(const DbDateTime& date);
    int OpenDateTrashPhotos();

    // --- Sorted lists (dynasets); equal keys keep PhotoID order ---
    // All photos by the keys (keys with an empty name are skipped). 2 keys or database null.
    int OpenPhotoMainSorted(const QList<PhotoSortKey>* keys, CDaoDatabase* database);
    // One folder by the keys; a Memo column sorts by its first 255 characters. Every key must
    // name a column of TBL_PHOTO_MAIN (34 otherwise). database null: the one set, or Photo.mdb.
    // 2 keys null.
    int OpenCategoryFolderSorted(qint32 folder, const QList<PhotoSortKey>* keys, CDaoDatabase* database);
    int OpenCustomFolderSorted(qint32 folder, const QList<PhotoSortKey>* keys, CDaoDatabase* database);

    // One row (PhotoID, Item) per photo and item table: the texts of the standard's changeable
    // photo items of that table joined by blanks. 0; 2 no name; 54 no changeable photo item;
    // the codes of reading the definitions and of opening the query.
    int OpenItemTextUnion(const QString& standardName);

    // The statement selecting the PhotoIDs of table's rows in which every one of its given
    // items is empty (Null or ""). 0; 2 a null argument.
    static int BuildMissingItemQuery(const QList<ItemDefinition>* definitions, const QString& table, QString* sql);

    // --- Assigning photos to folders (the callers attach the pool's Photo.mdb first) ---
    // Sets FolderIDAssort and the five classification values (and the title while linked).
    // The trash (-2) sets all four folder columns to -2 and keeps the values. 2 null arguments.
    int AssignCategoryFolder(const CategoryFolderValues* folder, const QList<qint32>* photoIds);
    // Sets FolderIDCustom (and takes the photos out of the date trash) and the folder's item
    // values; -2 moves them to the trash. 2 no photos; 26 no database.
    int AssignCustomFolder(qint32 folder, const QMap<qint32, QString>& values, const QList<qint32>* photoIds);
    // Sets FolderIDPosition and the location text (item 5); -2 moves them to the trash.
    int AssignPositionFolder(qint32 folder, const QString& location, const QList<qint32>* photoIds);
    // Sets the shooting date (item 6) from dateText ("yyyy/MM/dd" with an optional time;
    // empty = no date, Null) and takes the photos back into the date tree; with trash 1 they
    // go to the trash instead; with resetOnly they only go back into the date tree. 2 a date
    // text that is no date.
    int AssignDateValue(const QString& dateText, const QList<qint32>* photoIds, int trash, int resetOnly);

    // --- Renaming folders: rewrites the value of every photo of the folder and below ---
    // count is set to 0 first; ids is set only when at least one photo was found.
    int AllUpdateAssortFolderName(const CategoryFolderValues* folder, const QString& name, qint32* count,
                                  QList<qint32>* ids);
    int AllUpdateCustomFolderName(const QMap<qint32, QString>& values, qint32 itemId, const QString& name,
                                  qint32* count, QList<qint32>* ids);
    int AllUpdatePointFolderName(const QString& oldName, const QString& newName, qint32* count, QList<qint32>* ids);
    // A new date of 0, 0, 0 (the date folder deleted) leaves the photos without a date (Null).
    int AllUpdateDateFolderName(const DbDateTime& oldDate, qint32 year, qint32 month, qint32 day);

protected:
    const std::function<void(const QList<qint32>&)>& TitleChangedHandler() const { return m_titleChanged; }

private:
    int openCounts(const QString& sql);
    int openPhotos(const QString& sql);
    int readFolderCount(const char* column, qint32* folder, qint32* count);
    // Runs statementFormat (its last "%COND%" the batch condition) per batch of 50 with termFormat ("%1" id).
    int runPerBatch(const QString& statementFormat, const QList<qint32>& ids, const QString& termFormat,
                    const QVariantList& params = {});
    int readIds(const QString& sql, QList<qint32>* ids);
    int moveToTrashChains(const QList<qint32>& photoIds, int which);
    int readFileNames(const QString& sql, QStringList* files);
    int openFolderSorted(const char* folderColumn, qint32 folder, const QList<PhotoSortKey>* keys, CDaoDatabase* database);

    TrashChainHook m_trashChains;
    FileTimesHook m_fileTimes;

    int m_titleLinkLevel = 0;
    std::function<void(const QList<qint32>&)> m_titleChanged;
};
