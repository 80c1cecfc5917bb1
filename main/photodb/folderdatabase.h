#pragma once
// The data folder's database file for a table object: the pool's database when the application
// has registered a pool (every change then stays in the work-long transaction), else a private
// shared open that the object owns. Let go with CloseDatabase.
#include "daodatabasepool.h"
#include "daotable.h"

// 0; 24 the file does not exist; 25 it could not be opened.
inline int AttachFolderDatabase(CDaoTable& table, const QString& folder, const QString& fileName, bool readOnly = false)
{
    QString path = folder;
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\'))) path += QLatin1Char('/');
    path += fileName;
    if (!CDaoTable::FileExists(path)) return DAO_FILE_NOT_FOUND;
    if (CDaoDatabasePool* pool = GetApplicationDatabasePool()) {
        CDaoDatabase* database = pool->GetDatabase(path);
        return database ? table.AttachDatabase(database) : DAO_OPEN_FAILED;
    }
    return table.OpenDatabase(path, false, readOnly) == DAO_OK ? DAO_OK : DAO_OPEN_FAILED;
}
