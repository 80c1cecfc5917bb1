#pragma once
// CPhotoDataBase: the main program's operations on a work's photo database beyond single rows:
// the two photo orders (category and custom: doubly linked lists in TBL_PHOTO_MAIN), moves
// between folders, new photos, hiding and restoring photos, and a few readers.
//
// Attach the pool's Photo.mdb (AttachDatabase) or set the folder; without an attached database
// an operation borrows the pool's file itself (see CPhotoTable) and lets it go again. At most one
// query is open at a time; most operations open one and close it before they return.
//
// Special values. Folder columns: a folder number (> 0); -1 the unsorted folder; -2 excluded from
// the tree (the trash when all four are -2); -10 newly registered, not yet placed; 0 in
// FolderIDDate shown under its date item; a hidden photo has bit 30 of FolderIDAssort and
// FolderIDCustom inverted. Order links: a PhotoID; -1 no neighbour (head or tail); -2 in no chain.
//
// Results are codes of daoresult.h (0 success) unless said otherwise; kChainBroken for a chain
// whose walk meets a missing or already visited photo. Nothing is shown. UI thread only.
#include "diagramrow.h"
#include "phototable.h"

#include <QList>
#include <QStringList>
#include <initializer_list>

class CPhotoDataBase : public CPhotoTable {
public:
    // A walk along a chain met a link to a photo that is not in the folder's rows, or one it had
    // visited already; the walk ends there.
    static constexpr int kChainBroken = 93;
    // Statements over many photos take at most this many PhotoIDs each.
    static constexpr int kPhotoIdBatch = 50;

    enum class Order { Category, Custom };

    CPhotoDataBase();
    ~CPhotoDataBase() override;

    // --- Diagram rows (TBL_PHOTO_DIAGRAM): the cell texts of a photo's table frames ---
    // Open the rows as the object's query (OpenPhotoMain): all of them ordered by photo, diagram
    // and row number; one photo's by diagram and row; one diagram's by row. 0; 51; open codes.
    int OpenAllDiagrams(int openType, int options);
    int OpenPhotoDiagrams(int openType, int options, qint32 photoId);
    int OpenDiagram(int openType, int options, qint32 photoId, qint32 diagramNo);
    // Makes the first row with that RowNo current. 0; 70 none (the caller then adds the row);
    // 52; 53.
    int FindDiagramRow(qint32 rowNo);
    // The current row, column by column in the record's order: a Null column leaves its field.
    // 0; 2 null record; 52; 53; the first failing read.
    int ReadDiagramRow(DiagramRow* row);
    // Each column in an edit of its own; stops at the first failure (the columns before stay).
    // 0; 52; 53; the write's code. The value is written whole.
    int WriteDiagramRow(DiagramRow row);

    // --- Item input history (TBL_MNG_PHOTO_INPUT_RECORD2) ---
    // Makes sure the table and its columns ItemID, InputString, DispOrder exist. When the table
    // or a column was new, the texts of the older TBL_MNG_PHOTO_INPUT_RECORD become the history
    // of the photo title (item 4) at positions 1, 2, ... Works on the database in use (the
    // pool's, inside its transaction). 0; the first failing code (rows added before it stay).
    int CreateInputHistoryTable();
    // The item's rows ordered by DispOrder, as the object's query. 0; 51; open codes.
    int OpenInputHistory2(int openType, int options, qint32 itemId);
    // Reads the given outputs from the current row (ItemID, InputString, DispOrder). 2 all three
    // null; 52; 53; the first failing read, Null (69) included.
    int ReadInputHistory2(qint32* itemId, QString* text, qint32* dispOrder);
    // Writes ItemID, InputString, DispOrder into the current row (after AddNewRecord for a new
    // entry), each in its own edit. 0; 2 text null; 52; 53; the first failing write.
    int AddInputHistory2(qint32 itemId, const QString& text, qint32 dispOrder);

    // --- Per-item rows of one photo and one item (the item's DBTableName, keyed by PhotoID and
    // the request's keys) ---
    // Each attaches database when given; with none given and none attached it borrows the pool's
    // Photo.mdb (privately opened without a pool) and lets go again. A table name that cannot be
    // written into SQL gives 2 (-1 for the count).
    // The photo's rows under all keys but the last; -1 for a null request or any failure.
    int CountItemRows(const PhotoItemValueRecord* request, CDaoDatabase* database);
    // The value of the first row with all keys into ValueBuffer (texts at most 254 code page 932
    // bytes). 0; 2 null request; the read's code (68 no row, 69 Null: buffer untouched).
    int ReadItemRow(PhotoItemValueRecord* request, CDaoDatabase* database);
    // Writes ValueBuffer (null: Null) into the first row with all keys, appending the row (with
    // PhotoID and the keys) when there is none. A value that does not fit the column is refused
    // (66) and nothing is written. 0; 2; 54 the table is TBL_PHOTO_MAIN and the photo has no row.
    int WriteItemRow(PhotoItemValueRecord* request, CDaoDatabase* database);
    // Deletes the first row with all keys. 0 also when there is none; 2; the delete's code.
    int DeleteItemRow(PhotoItemValueRecord* request, CDaoDatabase* database);

    // --- Text files and explanations of a photo ---
    // Stores the file name of the photo's text file number subIndex (TBL_PHOTO_MNG_TEXT), adding
    // the row when there is none. 0; 2 null name; the open or write code.
    int SetPhotoTextFile(qint32 photoId, qint32 subIndex, const QString& fileName);
    int DeletePhotoTextFile(qint32 photoId, qint32 subIndex);  // 0 also when there was none
    // The photo's non-empty explanation texts (item 1411) in key order; the array is emptied
    // first. Needs a database: 26 without. 0; 2 null array; the open or read code.
    int ReadExplanations(qint32 photoId, QStringList* texts);

    // --- Deleting photos from every table ---
    // The tables are those the standard's item database (<standard folder>/<name>.MDB) names for
    // photo items, then TBL_PHOTO_MNG_TEXT, TBL_PHOTO_NOT_CONVERT, TBL_PHOTO_DIAGRAM, and
    // TBL_PHOTO_MAIN when the standard did not name it. A name that cannot be read or written
    // into SQL is passed over, a table the file lacks holds nothing to delete; every other table
    // is tried and the first failing code is returned (the tables deleted before stay deleted,
    // inside the pool's transaction). database is attached when given.
    // One photo: first taken out of its category and custom chains. 0; 2 null name; 24/25 the
    // item database; the first failing statement's code.
    int DeletePhotoData(qint32 photoId, const QString& standardName, CDaoDatabase* database);
    // Photos that are in no chain (the trash): deleted without unlinking. 0 for an empty list.
    int DeletePhotosData(const QList<qint32>& photoIds, const QString& standardName, CDaoDatabase* database);
    // The photos' rows of one table, in statements of at most 51 PhotoIDs (then 50 each); every
    // statement runs. 0 for an empty list; 2 empty name; the last statement's code.
    int DeletePhotosFromTable(const QList<qint32>& photoIds, const QString& table);

    // --- Reference figures (item 1136): entries of the standard's photo items keyed by their
    // figure number "No_<SubIndex1Item of 1136>" in every table of the figure group; numbers of a
    // photo run 1 .. n, and figure i's file is stored as <prefix><PhotoID>_<i + 1><extension> ---
    // Appends figure m + 1 (m the photo's largest number) with the file name. The new number, or
    // -1 (null database or name, no definition, a failed step).
    int AddFigureRow(CDaoDatabase* database, qint32 photoId, const QString& fileName, const QString& standardName);
    // The stored file name of figure n (n of 1 or less: the first). 0; 2 null name or output; 54
    // fewer than n figures; the definition, query, move and read codes. The read uses a query
    // that is already open on the object (closing only one it opened itself).
    int ReadFigureFileName(qint32 photoId, const QString& standardName, int n, QString* fileName);
    int WriteFigureFileName(qint32 photoId, const QString& standardName, int n, const QString& fileName);
    // The figure tables (1136's table first, then every other table of the group, each once)
    // joined with "," and the key column "No_<k>". 0; the item database's codes (1 when it
    // does not define item 1136).
    int ListFigureTables(const QString& standardName, QString* tableList, QString* keyColumn);
    // Deletes the listed figures of the photo from every figure table (each table is tried) and
    // renumbers the rest. photoIdText must be a decimal PhotoID (2 otherwise). The last DELETE's
    // code (29 for an empty list: nothing is deleted); the listing's or the database's code.
    int DeleteFigureRows(const QString& standardName, CDaoDatabase* database, const QString& namePrefix,
                         const QString& photoIdText, const QList<int>& numbers);
    // Exchanges figure a of photo A with figure b of photo B in every figure table (A = B swaps
    // two numbers), then renumbers both photos. The last table's open code; the listing's or the
    // database's code.
    int SwapFigureRows(CDaoDatabase* database, const QString& standardName, const QString& namePrefix, qint32 photoA, int a,
                       qint32 photoB, int b);
    // On the open query: rows (A, a) become (B, b) and rows (B, b) become (A, a), from the first
    // row until one that is neither. 0; the first failing code.
    int SwapKeysInRecordset(qint32 photoA, int a, qint32 photoB, int b, const QString& keyColumn);
    // Numbers the photo's figures 1 .. n in key order in the first table (renaming the stored
    // files to the numbers) and carries the changed numbers over to the other tables. The first
    // table's open code; else the last code of the other tables. closeDatabase 1: let go of the
    // database at the end.
    int RenumberFigureRows(qint32 photoId, const QString& tableList, const QString& keyColumn, const QString& namePrefix,
                           int closeDatabase);

    // --- Readers and small operations ---
    // The photo's row and texts. 0; 2 null row; 54 no such photo (outputs untouched).
    int ReadPhotoById(qint32 photoId, PhotoRow* row, PhotoRowTexts* texts);
    // The PhotoID for the next new photo: the largest plus 1; 1 for an empty table; -1 failure.
    int GetMaxPhotoId();
    // Appends a row with the PhotoID (see CDaoRecordsetEx::AddNewPhotoRow).
    int AddPhotoRowWithId(qint32 photoId);
    // Leaves a dynaset open on the photo when it is in no album: its error, else the row count
    // (1 in no album, 0 otherwise). The caller closes the query.
    int OpenUnattachedPhoto(qint32 photoId);
    // Appends the non-empty PhotoFileName of the photos, in row order. 2 null list.
    int ReadPhotoFileNames(const QList<qint32>& photoIds, QStringList* names);
    // From the current row of the open query to its end, appends each PhotoID. 52; 53; read codes.
    int ReadPhotoIdList(QList<qint32>* photoIds);
    // Photos with a file in a real folder of tree 0 (category), 1 (location) or 3 (custom) that go
    // into the delivery; -1 for another tree, without a database or on failure.
    int CountDeliveredInFolders(int tree);
    // Inserts (PhotoID, position from 1, text) into TBL_PHOTO_DIVISION_RESERVE for each text.
    // 2 empty list or PhotoID 0; stops at the first failure (29 where the table does not exist).
    int AddDivisionReserve(const QStringList& texts, qint32 photoId);
    // "PhotoID = n OR ..." conditions of at most kPhotoIdBatch terms each (firstBatch for the
    // first), in list order.
    static QStringList PhotoIdConditions(const QList<qint32>& photoIds, int firstBatch = kPhotoIdBatch);

    // --- Order chains: primitives on the open query ---
    int LinkAfterCustom(qint32 a, qint32 b, int setFolder, qint32 folder);
    int UnlinkCustom(qint32 a);
    // The first row of the open query whose predecessor (Head) or successor (End) is -1; the
    // PhotoID is -1 on every failure. 2; 52; 53; 92 none.
    int FindChainHead(qint32* photoId);
    int FindCustomChainHead(qint32* photoId);
    int FindChainEnd(qint32* photoId);
    int FindCustomChainEnd(qint32* photoId);
    // Among the rows with successor -1, the first in the folder. 92 no row with successor -1;
    // 70 none of them in the folder.
    int FindChainTail(qint32 folder, qint32* photoId);
    int FindCustomChainTail(qint32 folder, qint32* photoId);

    // --- Moves (each opens all rows as a dynaset and closes them again) ---
    int MovePhotoBefore(qint32 a, qint32 b);
    int MovePhotoBeforeCustom(qint32 a, qint32 b);
    int MovePhotoToFolderEnd(qint32 photoId, qint32 folder);
    int MovePhotoToCustomFolderEnd(qint32 photoId, qint32 folder);
    // The photos follow the folder's old tail in list order; a photo that cannot be unlinked keeps
    // its place and the others are moved. The code of the last photo's last step.
    int MovePhotosToFolderEnd(const QList<qint32>& photoIds, qint32 folder);
    // As above on the custom order; alreadyUnlinked: the caller has set the custom links to -2.
    int MovePhotosToCustomFolderEnd(const QList<qint32>& photoIds, qint32 folder, int alreadyUnlinked);

    // --- Other chain operations ---
    // Creates the row of a newly registered photo at the end of both chains of folder -10 and
    // returns its PhotoID; -1 on failure (null database, no next PhotoID, a failed write).
    int AppendNewPhoto(CDaoDatabase* database, const QString& fileNameText);
    // hide 1: takes the photos out of both orders and inverts bit 30 of both folder columns;
    // hide 0: restores the folder values and puts restored photos at the ends of their folders.
    // The code of the last step done.
    int SetPhotosHidden(const QList<qint32>& photoIds, int hide);
    static qint32 HiddenFolderValue(qint32 v);
    static qint32 RestoredFolderValue(qint32 v);
    // The custom order and folders start as a copy of the category ones. 26 without a database.
    int CopyCategoryToCustom();

    // Walks the folder's chain from its head (the first row of the folder whose predecessor is -1)
    // along the successor links and lists the PhotoIDs. A link to a photo outside the folder's
    // rows, or back to one already listed, ends the walk with kChainBroken; the list holds the
    // photos up to there. 0; 92 the folder has rows but no head; the open codes.
    int ReadFolderChain(Order order, qint32 folder, QList<qint32>* photoIds);

private:
    int FindLinkValue(const char* column, qint32* photoId);
    int FindTailIn(const ChainColumns& c, qint32 folder, qint32* photoId);
    int MoveBeforeIn(const ChainColumns& c, qint32 a, qint32 b);
    int MoveToFolderEndIn(const ChainColumns& c, qint32 photoId, qint32 folder);
    int MoveListIn(const ChainColumns& c, const QList<qint32>& photoIds, qint32 folder, bool alreadyUnlinked);
    // Opens all rows of TBL_PHOTO_MAIN as a dynaset, borrowing the database when none is set.
    int OpenAllRows(bool* openedHere);
    // OpenAllRows for only a photo's row, the rows its links name and those orWhere adds (with
    // its values bound from orParams).
    int OpenRowsAround(qint32 photoId, std::initializer_list<qint32 PhotoRow::*> links, const QString& orWhere, const QVariantList& orParams,
                       bool* openedHere);
    // One photo of SetPhotosHidden, on the rows OpenRowsAround opened for it.
    int SetOneHidden(qint32 photoId, int hide);
    // OpenAllRows for taking one photo out of both orders: only its row and its neighbours'.
    int OpenLinkedRows(qint32 photoId, bool* openedHere);
    // OpenAllRows for moving one photo to the end of a folder in one order: its row, its
    // neighbours there and the rows that can end the folder's chain.
    int OpenMoveRows(const ChainColumns& c, qint32 photoId, qint32 folder, bool* openedHere);
    // Closes what OpenAllRows opened; returns rc (or the failure to store a private transaction).
    int CloseAllRows(bool openedHere, int rc);
    // The rows of one photo item's table that the request names, opened on database (when given)
    // or the album's own: to change them a dynaset on the own connection, else a read-only
    // snapshot (the pool's connection where there is one). Runs use on the open rows (its code),
    // closes them and gives back a database opened here. DAO_NULL_ARGUMENT for a request whose
    // table or key names cannot be written into SQL; else the codes of the open.
    template <typename Use>
    int OnItemRows(PhotoItemValueRecord* request, CDaoDatabase* database, bool change, Use use);

    bool m_ownTransaction = false;
};
