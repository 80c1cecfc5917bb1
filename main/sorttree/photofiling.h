#pragma once
// Filing one photo into the folders of the sorting trees after its classification, location or
// shooting date changed. Each function takes the album's data folder, opens the database it
// needs through the application's pool (so the change stays in the work-long transaction) and
// leaves the tree views alone: the caller refreshes them.
//
// The shooting-date tree has no folder column: a photo's day follows from its shooting date,
// and FolderIDDate holds 0 (in the date tree) or -2 (trash), as the photo database stores it.
#include "treefolderitem.h"

#include <QList>
#include <QString>
#include <QStringList>

struct PhotoDateRecord {
    qint32 year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

inline qint32 MakeDateKey(const PhotoDateRecord& d) { return MakeDateKey(d.year, d.month, d.day); }
// Year, month and day of a key; zeros for -1 and -2.
PhotoDateRecord SplitDateKey(qint32 key);
// "%d/%d/%d".
QString FormatDateKey(qint32 key);

// TRUE when the photo's FolderIDAssort is -2; FALSE otherwise and when Photo.mdb cannot be opened.
bool IsPhotoInTrash(const QString& albumFolder, qint32 photoId);
// The photo's FolderIDAssort; -1 when Photo.mdb cannot be opened or the photo is missing.
qint32 GetPhotoAssortFolder(const QString& albumFolder, qint32 photoId);
// Moves the photo to the end of the folder's order chain and files it there. 0 or the failure's code.
int MovePhotoToAssortFolder(const QString& albumFolder, qint32 photoId, qint32 folder);
// Links a in front of b in the classification chain and files a in folder. 0 or the failure's
// code (also when Photo.mdb cannot be opened).
int MovePhotoBeforeInFolder(const QString& albumFolder, qint32 a, qint32 b, qint32 folder);
// The custom-tree twin of MovePhotoToAssortFolder.
int MovePhotoToCustomFolder(const QString& albumFolder, qint32 photoId, qint32 folder);
// Resolves names (level 0 first) to folder ids level by level; true when every level was found.
// A missing level leaves 0 and the walk goes on below it.
bool FindCategoryFolderPath(const QString& albumFolder, const QStringList& names, QList<qint32>* folders);
// True and the id when "PhotoPoint.mdb" has a location of exactly that name.
bool FindPointFolder(const QString& albumFolder, const QString& name, qint32* id);
// 0 or the failure's code.
int SetPhotoPositionFolder(const QString& albumFolder, qint32 photoId, qint32 location);
// Adds the date to the date table when it is missing: false when a row was added, true when one
// existed already (or could not be added: then *error is set).
bool AddPhotoDate(const QString& albumFolder, const PhotoDateRecord& date, int* error = nullptr);
// Takes the photo back into the date tree (FolderIDDate 0); its day is its shooting date. 0 or
// the failure's code.
int SetPhotoDateFolder(const QString& albumFolder, qint32 photoId, const PhotoDateRecord& date);
