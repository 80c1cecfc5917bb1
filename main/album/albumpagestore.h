#pragma once
// The frame items of an album and what each frame holds: pictures, texts, tables and the XML
// links that tie a frame to a photo of the work. It is the one object through which the rest of
// the program reads and changes an album's contents; every change is written to the album
// database at once (each its own row update).
//
// Frame items are frame numbers ("フレーム№", 1 and up; 0 none, -1 ends a chain). The items form
// a chain through table 10's 前ポインタ and 次ポインタ; the list in memory holds the chain in
// order and is kept equal to the table by the operations (or rebuilt by Reload). A new frame
// gets the highest frame number in table 10 plus 1, which may be a deleted frame's: a deleted
// frame's content rows go with it, and rows an older album kept under the number are cleared
// when it is given out. Operations that change the chain end by calling the page index's
// Paginate.
//
// Results: 1 success, 0 failure; -1 where a position is asked for and none exists. An unknown
// frame (not in the list) gives 0 (or an empty text) and changes nothing. The table-cell
// operations keep the photo database's convention (0 success). Nothing is shown but the
// message of a frame file that cannot be deleted (DeleteFrameFiles).
//
// A frame's XMLID is the PhotoID of the work photo linked to its first picture slot (table 77);
// 0 when it has none. Such a frame has no photo of its own: its table cells are refused (they
// would be another frame's) and its item files are named after the negated frame number
// ("P-12_1"), so two frames without links never share a file.
//
// Owned by the document (and by the data-link import over its own connection). The layout
// cache, the page index, the document and the work photo store are borrowed; set them right
// after construction. Main thread only.
#include "albfrmcellinfo.h"
#include "albfrmcellinfotable.h"
#include "albfrmsheetinfotable.h"
#include "albpictureexinfotable.h"
#include "albpictureinfotable.h"
#include "albrowinfotable.h"
#include "albtextexinfotable.h"
#include "albtextinfotable.h"
#include "filepath.h"
#include "itemdefinitiontable.h"
#include "photoitemstore.h"
#include "tframetable.h"
#include "xmllinktable.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QtGlobal>
#include <functional>

class CAlbumDatabase;
class CFrameAllInfo;
class CFrameFrameInfo;
class CFrameSheetInfo;
class CFrameTextInfo;
class QMimeData;
class CAlbumPageIndex;
class CLayoutCache;
class CPhotoPlacingRun;
class CVidavuDoc;

// One frame item in the chain.
class CFrameItem {
public:
    CFrameItem() = default;
    virtual ~CFrameItem() = default;
    CFrameItem(const CFrameItem&) = default;
    CFrameItem& operator=(const CFrameItem&) = default;
    TFrame frame;
};

// One picture slot of a frame as the clipboard and the cell functions use it.
class CFramePictureEntry {
public:
    CFramePictureEntry() = default;
    virtual ~CFramePictureEntry() = default;
    CFramePictureEntry(const CFramePictureEntry&) = default;
    CFramePictureEntry& operator=(const CFramePictureEntry&) = default;
    QString fileName;  // "ファイル名"
    QString xmlId;     // "XMLID"; empty when the slot has no link
};

class CAlbumPageStore {
public:
    explicit CAlbumPageStore(CAlbumDatabase* database);
    virtual ~CAlbumPageStore();
    CAlbumPageStore(const CAlbumPageStore&) = delete;
    CAlbumPageStore& operator=(const CAlbumPageStore&) = delete;

    void SetLayoutCache(CLayoutCache* cache) { m_layoutCache = cache; }
    void SetPageIndex(CAlbumPageIndex* index) { m_pageIndex = index; }
    // The document whose album folder, item prefix, photo file store and change notice serve
    // the frames' files.
    void SetDocument(CVidavuDoc* document) { m_document = document; }
    // The work photo store (the main frame's, keyed to the document): the photos of the frames.
    // Without it photos are neither registered nor updated.
    void SetItemDefinitions(CItemDefinitionTable* items) { m_photoStore = items; }
    // A placing run of that store (borrowed, set for the run's length): the photo rows that
    // slot changes update are written through it. Null outside a run.
    void SetPhotoRun(CPhotoPlacingRun* run) { m_photoRun = run; }
    CPhotoPlacingRun* GetPhotoRun() const { return m_photoRun; }
    // The album folder's file names, listed once for a run that makes and deletes no file there
    // (borrowed, set for as long as that holds): TextFileExists answers from it instead of asking
    // the file system for every frame. Null otherwise.
    void SetFolderListing(const QSet<QString>* names) { m_folderListing = names; }
    const QSet<QString>* FolderListing() const { return m_folderListing; }
    // The text file suffix of the album (".RTF" for the work's first album, else ".RT%03d").
    void SetTextFileSuffix(const QString& suffix) { m_textFileSuffix = suffix; }
    // The standard's date data format text put between the parts of a date cell.
    void SetStandardDateFormat(const QString& text) { m_dateFormat = text; }
    CAlbumDatabase* database() const { return m_database; }

    // ---- The chain of frame items ----
    // Open(1) also (re)loads the item list; Close(1) also clears it. 1 when every table opened.
    int Open(int loadItems = 1);
    int Close(int clearItems = 1);
    // Rebuilds the list from table 10: from the row whose 前ポインタ is -1 (the last one read
    // when several are), along 次ポインタ. A link to a missing row or back into the chain ends
    // the walk. 1.
    int LoadItems();
    int Reload() { return LoadItems(); }
    // Empties the list, then the page index.
    void ClearItems();

    int GetItemCount() const;
    qint32 GetItem(int position) const;        // 0 outside 0..count-1
    int IndexOfItem(qint32 frameNo) const;     // -1 when not in the list
    qint32 GetNextItem(qint32 frameNo) const;  // -1 after the last, 0 for an unknown frame
    qint32 GetPrevItem(qint32 frameNo) const;
    qint32 GetItemLayout(qint32 frameNo) const;  // layout code, 0 for an unknown frame

    // The first frame of an empty album with its contents, then Paginate. 0 when the album has
    // frames or the row could not be added.
    int AddFirstItem(qint32 layoutCode, int registerPhotos);
    // count new frames of the layout next to the anchor: before it in creation order, or behind
    // it (each right behind the anchor, so in reverse creation order). 0 when the anchor is not
    // in the list or a row could not be added (the frames made before stay).
    int InsertItems(qint32 anchor, qint32 layoutCode, int before, int count, int registerPhotos, int repaginate,
                    int paginationArg);
    // A new frame of the layout takes the frame's place; the old row stays in the tables but
    // leaves the chain. The result of Paginate; 0 for an unknown frame.
    int ReplaceItemLayout(qint32 frameNo, qint32 layoutCode);
    // Moves frame a in front of frame b. 1 when all three relinks succeeded; 0 for unknown
    // frames, a before itself or before the frame that follows it already (nothing changes).
    int MoveItemBefore(qint32 frameNo, qint32 beforeFrameNo);
    // Deletes one frame: its files when picture 1 is empty, else (notify) the photo is marked as
    // not placed and a kind-4 notice added; then the row with the frame's rows of the content
    // tables. 0 for an unknown frame.
    int DeleteItem(qint32 frameNo, int notify, int repaginate);
    // Deletes the given frames from the last to the first (the album view's selection); an album
    // left empty gets one new frame of the first frame's layout. The result of the last step.
    int DeleteSelectedItems(const QList<qint32>& frames);
    // Row a's 次ポインタ becomes b and row b's 前ポインタ a (a side of -1 is left); the list is not
    // changed (Reload). 0 when an existing row could not be written.
    int LinkFrames(qint32 a, qint32 b) { return m_frames.LinkFrames(a, b); }
    // Writes the row's links; the list is not changed. 0 when the row is missing.
    int SetItemLinksInTable(qint32 frameNo, qint32 prev, qint32 next);
    // The item's and the row's present flag. The result of the row update.
    int SetItemPresent(qint32 frameNo, int present);

    // ---- Frame contents: counts from the frame's layout (0 for an unknown frame) ----
    int GetItemPictureCount(qint32 frameNo) const;
    int GetItemTextCount(qint32 frameNo) const;
    int GetItemTableCount(qint32 frameNo) const;
    int GetTableRowCount(qint32 frameNo, int tableNo) const;
    int GetTextRowCount(qint32 frameNo, int textIndex) const;
    // Number of frame coordinate records of the frame's layout.
    int GetPictureCount(qint32 frameNo) const;

    // Creates every slot of a new frame from frame code 1 of its layout: tables with empty cells,
    // text slots with their rows, picture slots (with registerPhotos a new empty photo of the
    // work linked to every slot, and an empty reference-figure row for each slot after the
    // first). 1.
    int InitFrameContents(qint32 layoutCode, qint32 frameNo, int registerPhotos);

    // Picture slots (index from 1; 1 = the photo itself). The getters answer "row found".
    int GetPictureFile(qint32 frameNo, int index, QString& file);
    int GetPictureExFile(qint32 frameNo, int index, QString& file);
    // 1 when the row existed and was written; 0 when it was added, or the frame is unknown.
    int SetPictureFile(qint32 frameNo, int index, const QString& file);
    // Updates the row, or adds it when the slot's picture row exists. 1 written, else 0.
    int SetPictureExFile(qint32 frameNo, int index, const QString& file);
    int ClearPictureSlot(qint32 frameNo, int index, int deleteFiles);

    // Text slots: the three flags of a text and its rows (row from 1).
    int GetTextFlags(qint32 frameNo, int textIndex, qint32& underline, qint32& flagA, qint32& flagB);
    int SetTextFlags(qint32 frameNo, int textIndex, qint32 underline, qint32 flagA, qint32 flagB);
    // SetTextFlags on every frame of the frame's layout; stops at the first failure.
    int SetTextFlagsForLayout(qint32 frameNo, int textIndex, qint32 underline, qint32 flagA, qint32 flagB);
    // 1 when the row existed; 0 when it was added or the frame is unknown.
    int SetTextRow(qint32 frameNo, int textIndex, int rowNo, const QString& text);
    // SetTextRow for rows 1 to rows of the text box, row r taking lines[r - 1] (empty past the
    // last line).
    void SetTextRows(qint32 frameNo, int textIndex, int rows, const QStringList& lines);
    int ClearTextSlot(qint32 frameNo, int textIndex);
    // Every table, picture slot (with its files) and text slot of the frame emptied; the
    // present flag off. 1.
    int ClearFrame(qint32 frameNo);
    // Every cell of the table becomes an empty, unlinked cell. 1.
    int ClearTable(qint32 frameNo, int tableNo);

    // Table cells (rows of TBL_PHOTO_DIAGRAM under the frame's XMLID). OpenTableCells answers 0
    // on success (tableNo 0 or less = all tables of the frame); a frame without an XMLID is
    // refused. The reads and writes work only on the open cells of the same frame's photo.
    int OpenTableCells(qint32 frameNo, int tableNo);
    void CloseTableCells();
    // 1 with the cell's text (a linked cell shows its photo item's value); 0 for an unknown
    // frame or cells of another photo.
    int GetTableCellText(qint32 frameNo, int tableNo, int rowNo, QString& text, qint16* linked);
    // reset: the cell becomes empty and unlinked; otherwise a linked cell is left as it is.
    int SetTableCellText(qint32 frameNo, int tableNo, int rowNo, const QString& text, int reset);
    // The cells of one table (or all), in row order; the result of OpenTableCells.
    int ReadTableCells(qint32 frameNo, int tableNo, QList<CAlbFrmCellInfo>& cells);
    int ReadAllTableCells(qint32 frameNo, QList<CAlbFrmCellInfo>& cells);
    // 0 when every cell was written, 1 at the first failure.
    int WriteTableCells(qint32 frameNo, int tableNo, const QList<CAlbFrmCellInfo>& cells, int useFrameXmlId);
    int WriteAllTableCells(qint32 frameNo, const QList<CAlbFrmCellInfo>& cells, int useFrameXmlId);
    // 1 when the frame of the photo has a table cell with a text.
    int HasTableText(qint32 xmlId);

    // ---- XML links (byPosition: the first argument is a 0-based list position) ----
    // The frame's XMLID (its first link row); 0 / "0" when it has none. Result: a row was found.
    int GetXmlId(qint32 frameOrPosition, qint32& xmlId, int byPosition = 0);
    int GetXmlIdText(qint32 frameOrPosition, QString& xmlId, int byPosition = 0);
    // The frame that holds the photo; 0 when none (the out stays untouched).
    int FindXmlLink(qint32 xmlId, qint32& frameNo);
    // The album's frames, in their order, whose photo (XMLID) `shows` picks.
    QList<qint32> FramesShowing(const std::function<bool(qint32 xmlId)>& shows);
    // add: appends a link row; otherwise replaces the XMLID of the slot's own row. 1.
    int SetXmlLink(qint32 frameNo, int slot, const QString& xmlId, int add);
    // Every link row of the frame takes the XMLID; 0 when the frame has none.
    int SetFrameXmlId(qint32 frameNo, const QString& xmlId);
    // One link row per entry (slot = entry number + 1). The result of the last row update.
    int AddXmlLinks(qint32 frameOrPosition, const QList<CFramePictureEntry>& entries, int byPosition = 0);
    // The frame's picture rows in slot order with their slots' XMLIDs. 1 when it has one.
    int GetPictureEntries(qint32 frameOrPosition, QList<CFramePictureEntry>& entries, int byPosition = 0);

    // ---- Item files ----
    CFilePath GetAlbumFolderPath() const;
    CFilePath GetItemPrefixPath() const;
    // prefix + "%d_%d" of the frame's XMLID (the negated frame number when it has none; the
    // number itself when numberGiven) and the slot index.
    CFilePath GetItemFilePath(qint32 number, int slot, int numberGiven);
    CFilePath GetItemFullPath(qint32 frameNo, int slot);
    CFilePath GetTextFilePath(qint32 frameNo, int textIndex);
    // Whether GetTextFilePath names a file.
    bool TextFileExists(qint32 frameNo, int textIndex);
    CFilePath GetItemFileWithExt(qint32 frameNo, int slot, const QString& extension);
    // The album folder's "small" + "S_" + the item file name + ".jpg".
    CFilePath GetPictureSmallPath(qint32 number, int slot, int numberGiven);
    // The small image of any file: "small" beside it, "S_" + its title + ".jpg".
    static CFilePath GetThumbnailPath(const CFilePath& path);
    // 1 when the file did not exist or was deleted (after the document's photo file store kept
    // a copy; without a copy it stays and the result is 0).
    int DeleteItemFile(const CFilePath& path);
    int DeleteTextFile(qint32 frameNo, int textIndex);
    // The slot's picture, small image and ".ole" file; a notice of kind 3 for slot 1.
    int DeletePictureFiles(qint32 frameNo, int slot);
    // Every file of the frame. 0 when a file could not be deleted: the deletion stops there and
    // the message names the file.
    int DeleteFrameFiles(qint32 frameNo);
    // Copies source onto destination, or deletes the destination when the source is missing;
    // notices for slot 1 of a frame. The result of the copy or deletion (1 when neither exists).
    int CopyOrDeleteItemFile(const CFilePath& source, const CFilePath& destination, qint32 frameNo, int slot);

    // ---- Change notices for the photo lists ----
    // One entry per photo: a later notice for the same photo replaces the kind of its entry (a
    // kind 2 over that photo's kind 3 becomes kind 5).
    void AddPending(int kind, const QString& name);
    // Hands every kind's comma-joined photos to the document, kinds 3, 1, 4, 5, 2; the list
    // stays.
    void FlushPending();
    void ClearPending() { m_pending.clear(); }
    const QList<CPendingEntry>& GetPending() const { return m_pending; }


    // ---- The album clipboard (albumpagestore_copy.cpp) ----
    // Copies put one album clipboard format with a mark of this process and album into the
    // given data object (a drag keeps it), or, without one, onto the system clipboard, emptied
    // first. 1, or 0 when nothing is to be copied or a holder cannot be filled. A text file path
    // is carried only when the file exists (empty otherwise), so that a paste can tell a slot
    // without a file from a file that has gone.
    //
    // Pastes read from the data object or, without one, the clipboard. What another process put
    // there is outside input: a holder that cannot be read whole, whose lists disagree or which
    // names a file outside the album folder (or, for a transfer, outside the copying album's
    // folder), or a file that is not there, is refused with 62600 before anything changes.
    // Data is "own" only when this process copied it from this same album; then layout codes and
    // frame numbers are used as they are, otherwise the layouts are inserted into the album
    // first. Results: 1 pasted, 2 the user cancelled (nothing changed), 0 failed (after its
    // message; what was pasted before the failing frame stays).
    int CopyPages(const QList<int>& pages, QMimeData* source = nullptr);
    int PastePages(int firstPage, int& overlap, const QMimeData* data, int insert);
    // The frames in the given order, with the layout of the first one.
    int CopyFrames(const QList<qint32>& frames, QMimeData* source = nullptr);
    int PasteFrames(qint32 target, int& overlap, const QMimeData* data, int insert);
    int CopyTextSlot(qint32 frameNo, int textIndex, QMimeData* source = nullptr);
    // 0 also when the text is pasted onto the slot it was copied from.
    int PasteTextSlot(qint32 frameNo, int textIndex, const QMimeData* data);
    int CopyTableSlot(qint32 frameNo, int tableNo, QMimeData* source = nullptr);
    // 0 also when the table is pasted onto the table it was copied from.
    int PasteTableSlot(qint32 frameNo, int tableNo, const QMimeData* data);
    // True when the data (or the clipboard) holds what this process copied from this album.
    bool IsOwnClipboardData(const QMimeData* data) const;
    // Filled by this process from an album of this work: its photo numbers name this work's photos.
    bool IsThisWorksClipboardData(const QMimeData* data) const;

    // The holders: a frame's records (cells from table 33 or from the photo database), its
    // XMLID in frame.xmlLinkNo; no file paths. 0 when the row is missing or has no picture.
    int GetFrameInfo(qint32 frameNo, CFrameFrameInfo& info, int cellsFromTable33);
    // The holder's records written onto the frame (own frame number); the source photo's
    // information copied onto the frame's photo. 0 when the frame or its picture entries are
    // missing.
    int SetFrameInfo(qint32 frameNo, const CFrameFrameInfo& info, int useFrameXmlId, bool copyPhotoInfo = true);
    int GetTextInfo(qint32 frameNo, int textIndex, CFrameTextInfo& info);
    int SetTextInfo(qint32 frameNo, int textIndex, const CFrameTextInfo& info);

    // The source frame's photo (with its tables) goes onto the target frame; a target holding a
    // photo of its own first gets a new empty frame in front of it, which becomes the target
    // (handed back). The source frame is deleted; the photo and its files stay. 1, or 0 with
    // nothing changed. The photo is placed by the placer, or else by the document's
    // PlacePhotoInFrame.
    int MoveFramePhoto(qint32 source, qint32& target);
    // The photo holds nothing: no file of it in the album folder (pictures and text files alike)
    // and no table cell text. A link id that names no photo of the work is not empty.
    bool IsPhotoEmpty(qint32 xmlId);
    // The same for a frame's photo; a frame without a link is empty while its picture slot 1 is.
    bool IsFrameEmpty(qint32 frameNo);
    // The frames for another album: cells from table 33, text files named in folder with the
    // prefix, picture files from the names in folder.
    int CopyFramesForTransfer(const QList<qint32>& frames, const QString& folder, const QString& prefix,
                              QMimeData* source = nullptr);
    // Pastes frames copied for another album behind (insert) or onto target; their files are
    // taken only from sourceFolder (the copying album's) or this album's folder.
    int PasteTransferFrames(qint32 target, int& overlap, int insert, const QMimeData* data, int keepSelf,
                            const QString& sourceFolder);

    // The album view's selection: a pasted page or frame that overlapped its own source is
    // dropped from it. Joining: CVidavuView::DropSelectedPage / DropSelectedFrame.
    void SetSelectionDropHooks(std::function<void(int page)> dropPage, std::function<void(qint32 frameNo)> dropFrame)
    {
        m_dropPage = std::move(dropPage);
        m_dropFrame = std::move(dropFrame);
    }
    // Another placement of a photo into a frame for MoveFramePhoto than the document's (a store
    // without a document has none: MoveFramePhoto then answers 0).
    void SetPhotoPlacer(std::function<int(qint32 frameNo, qint32 photoId)> placer) { m_placePhoto = std::move(placer); }

private:
    CFrameItem* FindItemObject(qint32 frameNo);
    const CFrameItem* FindItemObject(qint32 frameNo) const;
    CFrameItem* GetItemObject(int position);
    qint32 frameAt(qint32 frameOrPosition, int byPosition) const;
    int SetItemLinks(qint32 a, qint32 b);
    int LinkItemFromTable(qint32 frameNo);
    int UnlinkItemRow(qint32 frameNo);
    void removeItem(qint32 frameNo);
    // A new frame row of the layout (present off): its frame number, 0 when it could not be added.
    // A new frame's row, its links to its neighbours written with it (-1: none).
    qint32 createFrameRow(qint32 layoutCode, qint32 prevFrame = -1, qint32 nextFrame = -1);
    // Deletes the frame's rows of the content tables (32, 33, 21, 47, 12, 11, 48 and 77). 1, or
    // 0 when a row could not be deleted (the rest of that table stays).
    int deleteFrameContents(qint32 frameNo);
    // Whether any contents table holds a row of the frame (true when that cannot be told).
    bool frameHasContents(qint32 frameNo);
    int paginate(int registerPhotos, int argument);
    // The XMLID of the frame's first picture entry (0 when it has none or no link).
    qint32 cellPhotoId(qint32 frameNo);
    int writeCell(qint32 frameNo, qint32 photoId, int tableNo, const CAlbFrmCellInfo& cell);
    QString formatLinkedValue(const DiagramRow& row);
    void refreshSlotPicture(qint32 frameNo, int index);
    bool preUpdate(const QString& path);
    void notifyDocument(int kind, const QString& list);
    // The album clipboard (albumpagestore_copy.cpp).
    QString clipAlbumKey() const;
    // Marks the filled data as this album's; without a caller's data object it goes onto the
    // clipboard (which owns it). 1, or 0 without a clipboard.
    int publishClip(QMimeData* filled, bool callersData) const;
    int fillFrameAllInfo(const QList<qint32>& frames, CFrameAllInfo& info, const QString& transferFolder,
                         const QString& transferPrefix);
    int resolvePastedLayout(CFrameAllInfo& holder, bool own, int transfer, int& asked);
    int pasteFramesAt(qint32 target, const QList<CFrameFrameInfo>& frames, int& overlap, int insert, bool own, bool thisWork);
    int pasteFrame(qint32 target, const CFrameFrameInfo& holder, int useFrameXmlId, int keepSelf, bool own, bool thisWork);
    int pasteTextFiles(qint32 target, const CFrameFrameInfo& holder);
    int pastePictureFiles(qint32 target, const CFrameFrameInfo& holder);
    // The frames' slots are the layout's and their files acceptable.
    bool pastedFramesAcceptable(const CFrameAllInfo& holder, const QString& transferFolder) const;
    bool pastedFileAcceptable(const QString& path, const QString& transferFolder) const;
    std::function<void(int)> m_dropPage;
    std::function<void(qint32)> m_dropFrame;
    std::function<int(qint32, qint32)> m_placePhoto;

    TFrameTable m_frames;                 // 10
    CAlbFrmSheetInfoTable m_sheets;       // 32
    CAlbFrmCellInfoTable m_cells;         // 33
    CAlbTextInfoTable m_texts;            // 21
    CAlbTextExInfoTable m_textExs;        // 47
    CAlbRowInfoTable m_rows;              // 12
    CAlbPictureInfoTable m_pictures;      // 11
    CAlbPictureExInfoTable m_pictureExs;  // 48
    CXmlLinkTable m_xmlLinks;             // 77
    CXmlLinkTable m_xmlQuery;             // 77, queries
    CPhotoItemStore m_cellRows;           // the open diagram rows
    CPhotoItemStore m_itemValues;         // the photo's item values for linked cells
    qint32 m_cellPhotoId = 0;             // whose diagram rows are open; 0 none
    QList<CPendingEntry> m_pending;
    CAlbumDatabase* m_database;  // not owned
    QList<CFrameItem> m_items;
    // Position of each frame in m_items, rebuilt on the first look-up after the list changed
    // shape: the page index asks for neighbours of every frame while it paginates.
    mutable QHash<qint32, int> m_positions;
    mutable bool m_positionsValid = false;
    // frameHasContents's statement over the contents tables the album file has, made once.
    struct ContentsProbe {
        QString sql;
        int database = -1;
        int keys = 0;
    } m_contentsProbe;
    // The last frame's photo id read from the XML links, while the links are as they were read.
    struct {
        qint32 frameNo = 0;
        quint64 generation = 0;
        int found = 0;
        QString xmlId;
    } m_lastXmlId;
    CLayoutCache* m_layoutCache = nullptr;     // not owned
    CAlbumPageIndex* m_pageIndex = nullptr;    // not owned
    CVidavuDoc* m_document = nullptr;          // not owned
    CItemDefinitionTable* m_photoStore = nullptr;  // not owned
    CPhotoPlacingRun* m_photoRun = nullptr;        // not owned
    const QSet<QString>* m_folderListing = nullptr;  // not owned
    QString m_textFileSuffix = QStringLiteral(".RTF");
    QString m_dateFormat;
};
