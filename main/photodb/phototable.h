#pragma once
// CPhotoTable: the accessor of a work's photo database "Photo.mdb" (in the album data folder):
// creating the file, creating or upgrading its six fixed tables, adding the columns and item
// tables of the delivery standard's photo items, and reading and writing single photo rows and
// item values through one open query.
//
// The database is the one attached (normally the pool's Photo.mdb). Where an operation has to
// open the file itself it borrows the file from the application's database pool, so that every
// change stays inside the pool's transaction; only without a registered pool is the file opened
// privately (exclusive, read-write) and closed again before the operation returns.
// The schema steps (CreatePhotoTables, AddItemColumns) are the exception: they run before the
// pool opens the file, on a private connection, and are kept at once, so that discarding the
// work never leaves a Photo.mdb without its tables.
//
// Every operation returns a result code of daoresult.h (0 = success). Nothing is shown.
// User-interface thread only.
#include "daotable.h"
#include "photoitemvaluerecord.h"
#include "photonotconvertrecord.h"
#include "photorow.h"

#include <QHash>
#include <QString>
#include <QVariant>

class CPhotoTable : public CDaoTable {
public:
    static inline const QString kFileName = QStringLiteral("Photo.mdb");
    static inline const QString kMainTable = QStringLiteral("TBL_PHOTO_MAIN");

    CPhotoTable();
    ~CPhotoTable() override;

    // <folder>Photo.mdb (the folder as given to SetFolder, with its trailing separator).
    QString PhotoDatabasePath() const { return GetFolder() + kFileName; }
    // The folder of the delivery standards' item databases (the document's standard folder).
    void SetStandardFolder(const QString& folder) { m_standardFolder = folder; }
    const QString& GetStandardFolder() const { return m_standardFolder; }
    // The standard whose items AddItemColumns added last (empty at first).
    const QString& GetItemStandardName() const { return m_itemStandardName; }

    // --- File and schema ---
    // 0; 21 the file exists (left as it is); 22 the engine failed; 27 a half-made file could not
    // be deleted.
    int CreatePhotoDatabaseFile();
    // Creates the seven fixed tables (the six of every work and TBL_PHOTO_DIVISION_RESERVE), or
    // appends what an older file lacks (in schema order; an existing table is only extended).
    // 0; 24 no Photo.mdb; 25 the file was refused (damaged, not a database, locked; it is left
    // untouched); else the first failing step's code.
    int CreatePhotoTables();
    // Adds the item tables and "ID_<ItemID>" columns of the standard's photo items
    // (InformationCategory 1) from <standard folder>/<name>.MDB; a text column has the item's
    // default value as its default, none when the item has none. 0; 2 null name; 24 Photo.mdb or
    // the standard database is missing; the codes of opening either; otherwise the outcome of the
    // last definition row (a failing item loses only its own column).
    int AddItemColumns(const QString& standardName);
    // Needs an open database: 0; 26; 34 no TBL_PHOTO_MAIN; the first failing column's code.
    int AddCustomTreeColumns();

    // "SELECT <the 20 fixed columns> FROM TBL_PHOTO_MAIN": the rows as ReadPhotoRow and
    // WritePhotoRow use them, without the standard's item columns (a query over every photo of
    // a large work loads a fraction of the values).
    static QString FixedColumnsSelect();

    // --- Queries and rows ---
    // Opens sql (or "SELECT * FROM TBL_PHOTO_MAIN") as the object's query. Without a database the
    // file is opened here (shared, read-only when no pool is registered); the caller then closes
    // with CloseRecordset(1). 0; 51 a query is open; the open codes.
    int OpenPhotoMain(int openType, int options, const QString& sql = QString());
    // The same with values bound to the query's "?" placeholders in order.
    int OpenPhotoMain(int openType, int options, const QString& sql, const QVariantList& params);
    int OpenByPhotoId(int openType, int options, qint32 photoId, const QString& table = kMainTable);
    // The photo's main row with only what ReadPhotoRow and WritePhotoRow use (the fixed columns,
    // the file name item and, with texts, the texts' items): the row of a work's photo table is
    // wide. The whole row when the work's table lacks one of the items.
    int OpenPhotoRowById(int openType, int options, qint32 photoId, bool texts = false);
    // The photo's rows of the record's item table with all given keys, ordered by the keys.
    int OpenItemRows(int openType, int options, const PhotoItemValueRecord* record);
    // The same rows with only the photo id, the keys and the record's item column: an item table
    // can be wide, and a value written or read one at a time loaded all of it. Fails (as the
    // query does) when the table lacks one of them.
    int OpenItemRowsOf(int openType, int options, const PhotoItemValueRecord* record);
    // The photo's rows that share all given keys but the last.
    int OpenItemRowsUnderParent(int openType, int options, const PhotoItemValueRecord* record);
    int MoveToFirstRow();  // 0; 52
    int GetCurrentPhotoId(qint32* photoId);
    // Reads the current row; a Null column leaves its field. 0; 2; 52; 53; the first failing read
    // other than Null.
    int ReadPhotoRow(PhotoRow* row, PhotoRowTexts* texts = nullptr);
    // Writes the 19 fixed columns other than PhotoID into the current row, stopping at the first
    // failure (columns written before it stay). 0; 52; 53; the write's code.
    int WritePhotoRow(PhotoRow row);
    // Finds the photo in the open query and reads or writes it. 92 not there.
    int FindPhotoRow(qint32 photoId, PhotoRow* row, PhotoRowTexts* texts = nullptr);
    int FindAndWritePhotoRow(qint32 photoId, PhotoRow row);
    // Column "ID_<itemId>" of the current row, typed by dataType: 1 int 0/1, 2 quint8, 3 qint16,
    // 4 qint32, 7 double, 8 DbDateTime, 10/12 QString cut to maxBytes code page 932 bytes; other
    // types read nothing (0). The output is written only on success. 0; 2; 52; 68; 69 Null.
    int ReadItemValues(qint32 itemId, int dataType, QVariant* value, int maxBytes = 255);
    // Writes value (of the type above) into "ID_<itemId>"; a null QVariant writes Null.
    int WriteItemValues(qint32 itemId, int dataType, const QVariant& value);
    // "DELETE FROM <table> WHERE PhotoID = ?". 0; 2 no table name; the codes of Execute.
    int DeletePhotoRows(qint32 photoId, const QString& table);

    // --- Side tables: text files of a photo (TBL_PHOTO_MNG_TEXT), the older input history
    // (TBL_MNG_PHOTO_INPUT_RECORD) and unconverted values (TBL_PHOTO_NOT_CONVERT) ---
    // Each opens the table's rows as the object's query through OpenPhotoMain: 0; 51 a query is
    // open; the open codes. Text rows of one photo and sub-index; unconverted rows of one photo
    // ordered by ItemID.
    int OpenPhotoTextRows(int openType, int options);
    int OpenPhotoTextRow(int openType, int options, qint32 photoId, qint32 subIndex);
    int OpenInputHistory(int openType, int options);
    int OpenNotConvertRows(int openType, int options);
    int OpenNotConvertRowsOf(int openType, int options, qint32 photoId);
    // On the current row: 52 without a query, 53 when it is not open. Reads and writes go column
    // by column in the record's order; a write stores each column in an edit of its own and the
    // columns before a failing one stay written. To add a row, AddNewRecord first.
    // PhotoID, SubIndex, TextFileName into the outputs as read; 2 an output null; the first
    // failing read, Null (69) included.
    int ReadPhotoTextRow(qint32* photoId, qint32* subIndex, QString* fileName);
    int WritePhotoTextRow(qint32 photoId, qint32 subIndex, const QString& fileName);  // 2 name null
    int ReadInputHistory(QString* text);         // 2; 69 Null (output untouched)
    int WriteInputHistory(const QString& text);  // 2 null
    // A Null column leaves its field; any other failure ends the read.
    int ReadNotConvertRow(PhotoNotConvertRecord* record);
    int WriteNotConvertRow(PhotoNotConvertRecord record);

    // --- Order chains (primitives on the open query, which must hold every row involved) ---
    // Links a directly behind b (b = -1: a chain of its own); with setFolder 1 a's folder column
    // takes folder. a = b: nothing, 0.
    int LinkAfter(qint32 a, qint32 b, int setFolder, qint32 folder);
    // Links a directly in front of b; the folder column is not touched.
    int LinkBefore(qint32 a, qint32 b);
    int LinkBeforeCustom(qint32 a, qint32 b);
    // Takes a out of its chain (both links -2) and joins its neighbours.
    int Unlink(qint32 a);

protected:
    // Makes sure a database is set: the attached one, else the pool's Photo.mdb (or a private
    // exclusive read-write open without a pool). *openedHere tells ReleaseOwnDatabase to let go.
    int UseOwnDatabase(bool* openedHere);
    void ReleaseOwnDatabase(bool openedHere);
    // A file opened privately (no pool registered) takes the steps of one operation in one
    // transaction of its own, synced once instead of once per row or column. What was done
    // before a failing step is kept, as inside the pool's transaction. EndOwnTransaction returns
    // rc, or 67 when storing the transaction failed after success.
    bool BeginOwnTransaction(bool openedHere);
    int EndOwnTransaction(bool begun, int rc);

    // The columns of one order (category or custom).
    struct ChainColumns {
        qint32 PhotoRow::*pre;
        qint32 PhotoRow::*next;
        qint32 PhotoRow::*folder;
        const char* preName;
        const char* nextName;
        const char* folderName;
    };
    static const ChainColumns kCategoryChain;
    static const ChainColumns kCustomChain;
    int FindLinkRows(const ChainColumns& c, qint32 a, qint32 b, PhotoRow* rowA, PhotoRow* rowB);
    int LinkAfterIn(const ChainColumns& c, qint32 a, qint32 b, int setFolder, qint32 folder);
    int LinkBeforeIn(const ChainColumns& c, qint32 a, qint32 b);
    // Reads the photo's row and points one of its links (c.pre or c.next) at target.
    int SetNeighbourLink(const ChainColumns& c, qint32 photoId, qint32 PhotoRow::*link, qint32 target);
    int UnlinkIn(const ChainColumns& c, qint32 a);

    // Makes the photo's row of the open query current: 0, or 92 when it is not there. Large
    // queries keep a map from PhotoID to row position (checked on every use, rebuilt when stale)
    // instead of a filtered search per call.
    int SeekPhoto(qint32 photoId);
    // Writes the order's two links (and with withFolder its folder column) of the photo's row.
    int WriteChainColumns(const ChainColumns& c, qint32 photoId, const PhotoRow& row, bool withFolder);
    // The position of a column in the open query, -1 when none.
    int ColumnIndex(const char* column) const;

private:
    int CreateTableColumns(const QString& table);
    void BuildRowIndex();

    QHash<qint32, int> m_rowIndex;
    const void* m_rowIndexOwner = nullptr;
    int m_rowIndexCount = -1;

    QString m_standardFolder;
    QString m_itemStandardName;
};
