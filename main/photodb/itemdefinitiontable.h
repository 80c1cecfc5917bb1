#pragma once
// The item definitions of the active delivery standard, cached in memory, and the standard's
// photo-check settings ("Check.ini").
//
// The standard is named by its database folder (SetStandardFolder) and its key, the item
// database's file name without ".MDB" (SetStandardKey). LoadDefinitions reads the rows of
// TBL_FORMAT_CATEGORY once per key; lookups then scan the cache in table order. An item is keyed
// by (ItemID, InformationCategory): 1 photo information, 0 work information.
//
// Result codes: 0 success, the codes of CDaoTable, and kItemNotFound (101) for an item that is
// not in the cache. Nothing is shown; LastLoadError() describes why a load failed, naming the
// file. User-interface thread.
#include "itemdefinition.h"
#include "photochecksettings.h"
#include "pictureinfo.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class CFileChangeJournal;
class CFilePath;
class CPhotoDataBase;
class CPhotoTable;
class IWorkAlbumSide;
struct PhotoRow;
namespace db {
class Database;
}
using CDaoDatabase = db::Database;

struct ItemSummary {
    qint32 ItemID = 0;
    QString ItemName;
    qint16 InformationCategory = 0;
    qint16 EnableChange = 0;
    qint16 Necessary = 0;
};

// The order of OpenPhotosSorted: photo items in order; a flag whose low byte is 1 sorts that
// item descending. PhotoID always comes last.
struct PhotoSortRequest {
    QList<qint32> ItemIDs;
    QList<qint32> Flags;
};

// A change notice kept for the photo lists until the album operation ends.
struct CPendingEntry {
    qint32 Kind = 0;  // 1 a picture changed; 2 slot 1 received a file; 3 slot 1 lost its file; 4
    QString Text;     // the PhotoID in decimal
    friend bool operator==(const CPendingEntry&, const CPendingEntry&) = default;
};

class CItemDefinitionTable {
public:
    static constexpr int kItemNotFound = 101;
    static constexpr qint16 kWorkInformation = 0;
    static constexpr qint16 kPhotoInformation = 1;

    CItemDefinitionTable();
    virtual ~CItemDefinitionTable();
    CItemDefinitionTable(const CItemDefinitionTable&) = delete;
    CItemDefinitionTable& operator=(const CItemDefinitionTable&) = delete;

    // The folder of the standard's item database and "Check.ini" (the document's standard
    // folder). A different folder drops the cache like a different key.
    void SetStandardFolder(const QString& folder);
    QString GetStandardFolder() const { return m_folder; }
    // Stores the key and returns the previous one; a key that differs (case counts) drops the
    // cached definitions so that the next LoadDefinitions reads again.
    QString SetStandardKey(const QString& key);
    QString GetStandardKey() const { return m_key; }
    // <folder>/<key>.MDB
    QString GetStandardDatabasePath() const;

    // 0 loaded (or already loaded); 1 the item database could not be opened (item count -1).
    int LoadDefinitions();
    // Why the last LoadDefinitions failed (names the file); empty after a success.
    QString LastLoadError() const { return m_lastError; }
    // Definitions read by the last load; -1 before any load and after a failed one.
    int GetItemCount() const { return m_itemCount; }
    // The n-th definition (from 1). 2 when n is out of range or out is null.
    int GetItemAt(int n, ItemDefinition* out) const;
    // The first definition with both keys. 101 not found (also when nothing is loaded); 2 null out.
    int FindItem(qint32 itemId, qint16 category, ItemDefinition* out) const;
    // The cached definition itself, or null (for the many readers that only look).
    const ItemDefinition* FindItem(qint32 itemId, qint16 category) const;
    // The item holding a reference drawing's title: 260 when the standard defines it as a drawing
    // item, else 9 (参考図タイトル, as the shipped standards do) when that is one, else 260.
    static constexpr qint32 kDrawingTitleItem = 260;
    static constexpr qint32 kShippedDrawingTitleItem = 9;
    // The photo information item naming a photo's reference drawing file.
    static constexpr qint32 kFigureFileItem = 1136;
    qint32 DrawingTitleItem() const;
    int GetItemName(qint32 itemId, qint16 category, QString* out) const;
    // Appends, for each id in order, its definition; ids without one are skipped.
    // 0 at least one appended; 101 none; 2 null out.
    int FindItems(const QList<qint32>& itemIds, qint16 category, QList<ItemDefinition>* out) const;
    // Changeable photo items that must be filled in (InformationCategory 1, EnableChange 1,
    // Necessary 0).
    int CountNecessaryItems() const;
    // Replaces out with those items' definitions; 1 when their number equals expected, else 0.
    int CollectNecessaryItems(int expected, QList<ItemDefinition>* out) const;

    // Direct reads of the item database (no cache); outputs written only on success.
    // The n-th changeable photo item: its PhotoInfoCategory when 1 or 2, else 0 (also on failure).
    int ReadCategoryItems(int n, QString* itemName, QString* itemIdText, int* multiInput);
    // The n-th work-information item: 0; the query's code (-1 beyond the list); 2 null output.
    int ReadCategoryItemNames(int n, QString* itemName, QString* itemIdText, int* multiInput);
    // As ReadCategoryItemNames; on success the item's ConstructionInfoCategory when 1 or 2, else 0.
    int ReadWorkItemWithCategory(int n, QString* itemName, QString* itemIdText, int* multiInput);
    // 0 when the first work-information item can be read, -1 otherwise.
    int CheckStandardDatabase();

    // Reads <folder>/Check.ini: 1 when at least one entry was accepted, else 0 (not loaded).
    int LoadPhotoCheckSettings();
    // The settings when loaded, else null.
    const PhotoCheckSettings* GetPhotoCheckSettings() const { return m_checkLoaded ? &m_check : nullptr; }

    // ------------------------------------------------------------------------------------------
    // The work data provider: the open album's photos in "Photo.mdb" of the data folder, always
    // the application pool's database (every change stays in the pool's work-long transaction).
    // Without that database the operations give the result their comment names ("no database").
    // Nothing is shown. PhotoIDs given as texts are read as atol does (no digits: 0).

    // The open album's data folder (pictures, "Photo.mdb", "small", text files).
    void SetDataFolder(const QString& folder) { m_dataFolder = folder; }
    QString GetDataFolder() const { return m_dataFolder; }
    // The album document's side (borrowed; null while no album is open: the album is then not
    // updated, item names have no prefix and files are changed without the photo file store).
    void SetAlbumSide(IWorkAlbumSide* side) { m_albumSide = side; }
    IWorkAlbumSide* GetAlbumSide() const { return m_albumSide; }

    // --- Photo list (one at a time, read in order) ---
    // "SELECT * FROM TBL_PHOTO_MAIN ORDER BY <ID_n [DESC], ...,> PhotoID". The query's code;
    // 2 null request; 1 no database.
    int OpenPhotosSorted(const PhotoSortRequest* request);
    int ClosePhotoList();  // 0
    // Row n (from 0) of the list: its PhotoID and PhotoFileName. 0; 28 no list; 54 n beyond the
    // rows (n equal to the row count fails in the read); the read's code.
    int GetPhotoFileAt(int n, QString* photoId, QString* fileName);
    // As GetPhotoFileAt; delivered is 1 when the photo goes into the delivery
    // (DeliverItemPhoto 0); the folder outputs are optional.
    int GetPhotoAt(int n, QString* photoId, QString* fileName, int* delivered, qint32* folderAssort = nullptr,
                   qint32* folderDate = nullptr, qint32* folderPosition = nullptr);
    // Photos with a PhotoFileName; -1 without a database or when the query fails.
    int CountPhotosWithFile();

    // --- Single photos ---
    // A new photo at the end of folder -10 of both orders: its PhotoID, or -1.
    int AddNewPhoto(const QString& masterFileName);
    // A new photo with a master file name, placed at the end of the unsorted folder (-1) of both
    // orders and marked (hidden until the album operation shows it): its PhotoID as text ("-1"
    // when the row could not be added).
    QString AddMarkedPhoto(const QString& masterFileName);
    // Deletes the photo's rows from every table of the standard and the fixed side tables.
    int DeletePhoto(const QString& photoId);
    // Deletes the photos' rows from the standard's item tables other than TBL_PHOTO_MAIN and from
    // TBL_PHOTO_MNG_TEXT, TBL_PHOTO_NOT_CONVERT and TBL_PHOTO_DIAGRAM; the main rows stay.
    int DeletePhotosItemData(const QList<qint32>& photoIds);
    // MasterFilePath, MasterFileName, PhotoFileName, MasterFileNumberOfPixels and item 1017 (the
    // title output, read whatever the row read gave). The row read's code.
    int GetPhotoFiles(const QString& photoId, QString* masterPath, QString* masterName, QString* photoFile, QString* title,
                      qint32* pixels);
    // Writes the four columns and ThumbnailFileName ("S_" + file title + ".jpg", empty for no
    // file), then item 1017 from titleSource without its extension. The row write's code.
    int SetPhotoFiles(const QString& photoId, const QString& masterPath, const QString& masterName, const QString& photoFile,
                      const QString& titleSource, qint32 pixels);
    // Writes MasterFileNumberOfPixels alone (a photo's picture read whole after its import). The
    // row write's code.
    int SetPhotoPixelCount(const QString& photoId, qint32 pixels);
    QString GetPhotoFileName(const QString& photoId);  // empty when not found
    QString GetMasterFilePath(qint32 photoId);          // folder joined with name; empty when not found
    // 1 written, 0 not.
    int SetAlbumAttached(const QString& photoId, int flag);
    // To the end of the category folder, then of the custom folder; the second step's code.
    int MovePhotoToFolderEnd(const QString& photoId, qint32 categoryFolder, qint32 customFolder);
    // True when the database was had and no changeable photo item of the photo holds a value.
    bool HasNoItemValues(qint32 photoId);
    // 1 when the photo is in no album, 0 when it is, or the query's code.
    static int IsPhotoNotInAlbum(CDaoDatabase* database, qint32 photoId);
    // Copies every item row and the picture columns of an existing photo onto another existing
    // photo and puts the target at the end of the source's folders. 2 empty PhotoID.
    int CopyPhotoInformation(const QString& sourceId, const QString& targetId);
    // Recomputes the photo's NecessaryItemInput; incomplete becomes 1 when it is now 0. False
    // without a database or when the flag could not be read or written (incomplete untouched).
    bool RecheckPhotoNecessaryFlag(qint32 photoId, int* incomplete);
    // 1 when the photo holds nothing of the user's (no item value, no picture file, no frame
    // text), else 0.
    int IsPhotoUnused(qint32 photoId);
    // RelocateReferenceFigures without new photos.
    int RelocatePhoto(const QString& photoId, const QList<qint32>& figures);

    // --- Trash and marks ---
    static int CountTrashPhotos(CDaoDatabase* database);  // -1 on failure
    static int ReadTrashPhotoIds(CDaoDatabase* database, QList<qint32>* photoIds);
    // Comma-separated PhotoIDs; flag 1 marks (hides), 0 clears. 1 without a database.
    int MarkPhotos(const QString& photoIds, int flag);

    // --- Pending change notices of an album operation ---
    // One entry per text: a second notice for the same text replaces the first.
    void AddPendingChange(qint32 kind, const QString& text);
    // Hands the texts of each kind, comma-joined, to the document: kind 3, 1, 4, then 2. The list
    // stays.
    void FlushPendingChanges();
    void ClearPendingChanges() { m_pending.clear(); }
    const QList<CPendingEntry>& GetPendingChanges() const { return m_pending; }

    // Reloads text item n of the frame from its text file.
    void RefreshTextFrameRows(int frame, int textItem);

    // --- Picture slots and reference figures ---
    // Fills info from its PhotoID and Slot: the last read's code (Null counts as 0).
    int ReadPictureInfo(PictureInfo* info);
    // The last write's code. A reference-figure slot also recomputes ExistReferencePic.
    int WritePictureInfo(const PictureInfo& info);
    QString GetPictureFileName(qint32 photoId, int slot);
    // The photo's n-th figure file in key order. 0; 54 fewer figures; 1 no database.
    int GetReferenceFigureFile(qint16 n, const QString& photoId, QString* fileName);
    // A new last figure holding the file name: its number; -1 on failure or without a database.
    int AddReferenceFigure(const QString& photoId, const QString& fileName);
    // slotCode -1: the photo's PhotoFileName; n > 0: figure n's file. 1 no database.
    int SetPictureFileName(const QString& photoId, const QString& fileName, int slotCode);
    // Rows of item 1136 of the photo (-1 on error); 0 without a database.
    int CountReferenceFigures(const QString& photoId);
    int DeleteReferenceFigure(const QString& photoId, qint16 n);
    // ExistReferencePic from item 1136's values, then the photo lists hear of the photo.
    int RefreshReferencePicFlag(qint32 photoId);
    // Exchanges slot a of photo A with slot b of photo B in the database, then in the album.
    // 1 when both name the same slot (nothing done). When a database write fails, every row of
    // the exchange is as before and the album is not touched; the result is the failing code.
    int ExchangePictures(const QString& photoA, int slotA, const QString& photoB, int slotB);

    // --- Picture files (names follow the database: F/<prefix><PhotoID>_<slot><ext>) ---
    // Every file step is checked. When one fails, the files changed so far are put back and the
    // database rows of the operation are rolled back; the operation then reports the failure
    // (kFilesFailed) and nothing else changed. Pending notices are only added on success.
    static constexpr int kFilesFailed = -3;
    // Hands the picture, its small image and its ".ole" companion to the photo file store.
    void PreUpdatePhotoFiles(const QString& path);
    // Hands one file (a small image written on its own) to the photo file store.
    void PreUpdateFile(const QString& path) { preUpdate(path); }
    // Exchanges the files of two pictures (with small images and companions). 1; kFilesFailed.
    int SwapPictureFiles(const CFilePath& a, const CFilePath& b, const QString& photoA, const QString& photoB, int slotA, int slotB);
    // Exchanges two pictures, rows and files. 1; 0 neither has a file (nothing changed but the
    // reference-figure flags); 1 for a slot below 1; kFilesFailed; a database code.
    int RenamePhotoFiles(const CFilePath& a, const CFilePath& b, qint32 photoA, qint32 photoB, int slotA, int slotB, int relocate,
                         int noRedraw);
    // The photo's own picture against slot b of another photo. 1; kFilesFailed; a database code.
    int ExchangeMainPicture(qint32 photoA, qint32 photoB, int slotB);
    // Exchanges the text files of two photos with their TBL_PHOTO_MNG_TEXT rows. 1; kFilesFailed.
    int SwapPhotoTextFiles(qint32 photoA, qint32 photoB);
    // Exchanges the photos' TBL_PHOTO_DIAGRAM rows. 1; 0 without a database or when refused.
    int SwapDiagramPhotoIds(qint32 photoA, qint32 photoB);
    // Deletes the listed figures (numbers the photo has, each once, descending) and renumbers the
    // rest, files and rows alike; with newPhotos each listed figure first becomes a new photo
    // (photoId then receives the last new PhotoID). 0; 1 no database; a database code;
    // kFilesFailed.
    int RelocateReferenceFigures(QString* photoId, const QList<qint32>& figures, int newPhotos);
    // The figure as a photo of its own: the new PhotoID, or -1.
    int MoveFigureToNewPhoto(const QString& photoId, int figure);
    // The photos change album frames; each frame keeps its reference figures (the photo with
    // fewer gets empty ones, the surplus is deleted), text files and diagram rows. 1; 0 either
    // photo is in no frame; kFilesFailed when an exchange of files failed (the slots exchanged
    // before it stay exchanged, files and rows agreeing).
    int ExchangeAlbumPhotos(qint32 photoA, qint32 photoB);
    // The photo placed in a frame is deleted with its pictures; an empty photo with as many empty
    // figures as the frame has places after the first takes its place. 1; kFilesFailed or a
    // database code with nothing changed.
    int ReplaceWithEmptyPhoto(const QString& photoId);
    // The code of the read when not 0, else of the write.
    int CopyPictureToSlot(const QString& sourceId, int sourceSlot, const QString& targetId, int targetSlot);
    // 1 stored / deleted, else 0.
    int WritePhotoMngText(qint32 photoId, int n, const QString& fileName);
    int DeletePhotoMngText(qint32 photoId, int n);

private:
    friend class CPhotoPlacingRun;  // looks the photo database up once for a run
    // The pool's "Photo.mdb" of the data folder attached to pdb (standard folder set); false when
    // the pool has none.
    bool attachPhotoDatabase(CPhotoTable* pdb) const;
    // The photo's main row read, changed by change and written back: DAO_NO_KEY without one.
    int changePhotoRow(qint32 photoId, const std::function<void(PhotoRow&)>& change);
    CDaoDatabase* photoDatabase() const;
    QString itemFilePath(qint32 photoId, int slot) const;  // F/<prefix><id>_<slot>, no extension
    QString albumFile(const QString& name) const;         // F joined with name
    static QString smallImagePath(const QString& path);
    int exchangeRows(const QString& photoA, int slotA, const QString& photoB, int slotB, PictureInfo* first,
                     PictureInfo* second, bool* photoSide);
    void updateAlbumSide(qint32 photoId, int slot, const PictureInfo& info, bool recheck);
    int swapFiles(CFileChangeJournal* journal, const CFilePath& a, const CFilePath& b, const QString& photoA,
                  const QString& photoB, int slotA, int slotB, QList<CPendingEntry>* pending);
    void preUpdate(const QString& path);

    int readNth(int n, qint16 category, QString* itemName, QString* itemIdText, int* multiInput, qint16* group);

    QString m_folder;
    QString m_key;
    int m_itemCount = -1;
    QList<ItemSummary> m_summaries;
    QList<ItemDefinition> m_definitions;
    QString m_lastError;
    bool m_checkLoaded = false;
    PhotoCheckSettings m_check;

    QString m_dataFolder;
    IWorkAlbumSide* m_albumSide = nullptr;
    std::unique_ptr<CPhotoDataBase> m_photoList;
    QList<CPendingEntry> m_pending;
};
