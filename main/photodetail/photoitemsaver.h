#pragma once
// CPhotoItemSaver: moves the photo item editor's rows to and from the photo's item tables in the
// work's "Photo.mdb" (the application pool's database, inside its work-long transaction), and
// keeps the input histories of items 4 and 5 (TBL_MNG_PHOTO_INPUT_RECORD2).
//
// Image index 0 or 1 is the photo itself: a multi-value item's rows are its value rows in key
// order, every other item has one value. Image index n >= 2 is reference drawing n-1: every item
// has the one row whose first key is n-1.
//
// Values are typed by the definition's DataType: 3 and 4 decimal, 8 a date (written as
// "YYYYMMDD", or as "YYYY<sep>MM<sep>DD" in a date cell, and checked to be a real date), 10 and
// 12 text. An empty numeric or date value stores Null. A value that cannot be typed (a number
// that is none, an impossible date) is not written and is reported in failedRows.
//
// Nothing is shown; filing into the sorting trees and undo entries are the caller's. UI thread.
#include "photoitemrows.h"

#include <QList>
#include <QString>
#include <QStringList>

class CItemDefinitionTable;
class CPhotoItemStore;
struct DbDateTime;

class CPhotoItemSaver {
public:
    struct SaveResult {
        bool opened = false;
        QList<int> changedRows;  // written, and the value differs from the loaded one
        QList<int> failedRows;   // not written (the value could not be typed or the write failed)
        QStringList added;       // "%s=%s" (key and value) of rows stored for the first time
    };

    CPhotoItemSaver(const CItemDefinitionTable* definitions, const QString& albumFolder);

    // Loads the values of the rows (one row per item on entry; value rows are inserted for
    // multi-value items, which then have at least three rows). False when "Photo.mdb" cannot be
    // opened: the rows keep empty values.
    bool LoadValues(qint32 photoId, int imageIndex, QList<PhotoItemRow>* rows) const;
    // Writes every row, then deletes the rows of removed ("%s=%s" of key and value). Written rows
    // take their stored keys (path) and their value as the loaded one.
    SaveResult SaveValues(qint32 photoId, int imageIndex, QList<PhotoItemRow>* rows, const QStringList& removed) const;

    // The key of a row in the texts of the removed and added lists and of undo entries: the item
    // id, or (hashed) the item id, "@", the path, "#" and the offset inside the item's rows.
    static QString RowKey(const QList<PhotoItemRow>& rows, int row, int imageIndex);
    static bool UsesHashedKey(const PhotoItemRow& row, int imageIndex) { return imageIndex >= 2 || row.multi != 0; }

    // A date text as typed or stored: "YYYYMMDD" or ten characters with separators at 5 and 8;
    // false for anything else and for dates that do not exist (empty: true, all zero).
    static bool ParseDate(const QString& text, DbDateTime* date);

    // Tab-separated history of an item, newest first (the table is made when missing).
    static int LoadInputHistory(const QString& albumFolder, qint32 itemId, QString* tabText);
    // Stores the first 20 entries as the item's rows (DispOrder 1, 2, ...); an empty history
    // removes the item's rows. 0; a database code.
    static int StoreInputHistory(const QString& albumFolder, qint32 itemId, const QString& tabText);
    static constexpr int kHistoryEntries = 20;

private:
    bool open(CPhotoItemStore* store, qint32 photoId) const;
    QStringList itemTables() const;

    const CItemDefinitionTable* m_definitions;
    QString m_albumFolder;
};
