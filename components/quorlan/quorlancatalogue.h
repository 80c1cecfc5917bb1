#pragma once
// The one description of every numbered table of the album and layout databases: its number,
// the database it belongs to, its name, its columns with their DAO types and its key. Empty
// databases are created from it (an album by clsQuorlan::CreateDatabase, the shipped
// "User/Layout2.pho" and "Template/Template.PHO" by the build), and older files are brought up to
// it. Table numbers are global: each belongs to exactly one database.
//
// Coordinate columns are named with full-width letters ("左上Ｘ座標"); the engine matches names
// regardless of width, so the layout program's half-width spellings reach the same columns.
#include "tabledef.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Database;
}

namespace quorlan {

// The databases of the component, by number (2 is not used).
enum DatabaseNumber : int {
    UserLibrary = 0,      // "User/Layout2.pho"
    AlbumDatabase = 1,    // the open album's database in its work folder
    TemplateLibrary = 3,  // "Template/Template.PHO", read only
};

struct TableSchema {
    int number = -1;
    int database = -1;
    QString name;
    QList<db::FieldInfo> fields;
    QStringList key;      // columns of the key index, in key order
    bool uniqueKey = true;
};

class QuorlanCatalogue {
public:
    // The name of the key index every catalogue table gets; recordsets are opened on it.
    static QString keyIndexName();

    // nullptr when the number is not a table of the catalogue.
    static const TableSchema* table(int number);
    // The tables of one database in ascending number.
    static QList<const TableSchema*> tablesOf(int database);
    static bool isDatabaseNumber(int database);
    // The number the same table has in another database (a layout table of the album and its
    // copies in the two libraries); -1 when that database has no such table.
    static int counterpart(int table, int database);

    // The table's definition for the engine: its fields and its key index.
    static db::TableDef tableDef(const TableSchema& schema);

    // Creates every catalogue table of `database` that the open file lacks and adds the columns
    // and key indexes a table of an older file lacks; nothing that is there is changed. Returns
    // the number of tables and columns added. Throws db::DbError; the caller holds the
    // transaction.
    static int bringUpToDate(db::Database& file, int database);

    // Creates an empty database file with every catalogue table of `database`, written under a
    // temporary name and renamed into place, so a failure leaves no file behind. Throws
    // db::DbError (3204 when the file exists).
    static void createFile(const QString& path, int database);
};

}  // namespace quorlan
