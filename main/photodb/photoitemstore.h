#pragma once
// CPhotoItemStore: the photo information of one photo, item by item. For one photo it opens the
// photo's rows of every named item table of "Photo.mdb" (TBL_PHOTO_MAIN and the per-item tables,
// each keyed by PhotoID and its "No_" columns) and keeps one dynaset per table in a map by table
// name (case counts). On them it offers the keyed row operations of the work-information item
// store (same row model and codes, see itemtablerows.h), reading and writing the photo's main
// row, copying a photo's rows to another store, and two key searches of the album texts.
//
// The owner attaches the pool's "Photo.mdb" (AttachDatabase), loads one photo, uses the store,
// and calls CloseAll before the store goes away (flag 1 only when it opened the database
// itself). Loading another photo replaces the entries of the tables named again (their earlier
// recordsets are closed). A table missing from the database is absent from the map.
//
// A photo's TBL_PHOTO_MAIN row is made and removed with the photo, never here: writes that would
// append one report 54, and CopyItemRows neither adds nor deletes main rows.
//
// Results are codes of daoresult.h unless said otherwise; nothing is shown. UI thread only.
#include "photodatabase.h"
#include "photoitemvaluerecord.h"

#include <QStringList>
#include <map>
#include <memory>

class CPhotoItemStore : public CPhotoDataBase {
public:
    CPhotoItemStore();
    ~CPhotoItemStore() override;

    // Opens "SELECT * FROM t WHERE PhotoID = ? ORDER BY its No_ columns;" (dynaset, the id bound) for every
    // named table that exists. 2 PhotoID below 1; 28 no database; 1 a recordset could not be
    // opened (the load stops; the tables loaded so far stay).
    int LoadPhotoItems(qint32 photoId, const QStringList& tables);
    // With on 1, LoadPhotoItems looks up whether a table exists and reads its definition once
    // per attached database and keeps them for the next photos, and each table's query, once
    // opened, is run again with the next photo's id instead of being opened anew (CloseAll(0)
    // keeps it aside for that): for a run over many photos of a database whose tables do not
    // change meanwhile (the data check). 0 (the default) reads them for every load.
    void KeepTableDefinitions(int on);
    // Closes every item recordset and empties the map; with closeDatabase 1 the database too. 0.
    int CloseAll(int closeDatabase);
    // The open recordset of the table; null when the name is empty or not loaded.
    CDaoRecordsetEx* GetItemRecordset(const QString& table) const;

    // The current row of the loaded TBL_PHOTO_MAIN (as CPhotoTable::ReadPhotoRow /
    // WritePhotoRow); 0 without reading or writing when that table is not loaded.
    int ReadMainRow(PhotoRow* row);
    int WriteMainRow(PhotoRow row);

    // The value of the item's table's current row into ValueBuffer (texts at most 254 code page
    // 932 bytes). 1 not loaded; 2 no buffer; the read's code (69 Null, buffer untouched).
    int GetItemValue(PhotoItemValueRecord* request);
    // Writes the value into the row the keys name; a missing row is appended with the request's
    // PhotoID, then its keys (-1: the next free number, written back into the request). A value
    // that does not fit the column is refused (66) and nothing is written. 0 also when the table
    // is not loaded; 54 a main row would be appended; 1 the row scan ended on an unreadable row.
    int SetItemValue(PhotoItemValueRecord* request);
    int FindItemRow(PhotoItemValueRecord* request);             // 0; 1 not loaded; 68 no row
    int FindItemRowNext(PhotoItemValueRecord* request);         // 0; 72; 1; 0 not loaded
    int CountItemRows(const PhotoItemValueRecord* request);     // a count; 0 not loaded
    qint32 FindItemRowByKey(qint32 keyItem, const PhotoItemValueRecord* request, int n);  // -1 none
    // Deletes the row the keys name. 0 also when there is no such row or the table is not
    // loaded; 1 the scan ended on an unreadable row; the delete's code.
    int DeleteItemRow(PhotoItemValueRecord* request);

    // The m-th distinct value (from 1, in key order) of key column n among the rows whose first
    // n - 1 keys equal keys[0 .. n-2], stored into keys[n-1]. 0 found; 1 arguments missing, n
    // outside 1 .. Level, or the table not loaded; otherwise the last read's code with keys
    // unchanged (0 when there were too few values).
    int GetDistinctKey(int n, qint32* keys, const ItemDefinition* definition, int m);
    // The number of rows whose first n keys equal keys[0 .. n-1] (n = 0 counts none); 1 when the
    // arguments are missing, n is outside 0 .. Level or the table is not loaded.
    int CountKeyRows(int n, const qint32* keys, const ItemDefinition* definition);
    // Makes the target store's rows of the table a copy of this store's: row by row, the columns
    // "ID_*", "No_*" and PhotoID (taking targetPhotoId), each in its own edit; missing target rows
    // are appended, surplus ones deleted. 0; 2 no target; 52 either store has not loaded the table.
    int CopyItemRows(CPhotoItemStore* target, qint32 targetPhotoId, const QString& table);
    // Positions the item's table on the row that the request's keys name as ordinals: per level,
    // the position (from 1) of a distinct value among the rows under the levels before. An item
    // whose MultiInput is not 1 stays on the first row. 0; 1 not loaded or unreadable key; 68 none.
    int FindItemRowByOrdinal(const PhotoItemValueRecord* request);

private:
    struct Entry {
        QString name;
        std::unique_ptr<CDaoRecordsetEx> recordset;
        QStringList copyColumns;  // ID_*, No_*, PhotoID in column order, no automatic numbers
    };
    Entry* entry(const QString& table);
    const Entry* entry(const QString& table) const;

    // What a load needs of a table, kept with KeepTableDefinitions.
    struct TableInfo {
        bool exists = false;
        QString select;           // the query text with the photo id as its parameter
        QStringList copyColumns;
        std::unique_ptr<CDaoRecordsetEx> spare;  // the query of an earlier photo, run again for the next
    };
    int ReadTableInfo(const QString& name, TableInfo* info) const;

    std::map<QString, Entry> m_tables;
    bool m_keepDefinitions = false;
    const CDaoDatabase* m_keptFor = nullptr;
    std::map<QString, TableInfo> m_kept;
};
