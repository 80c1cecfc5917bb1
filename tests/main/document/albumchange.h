#pragma once
// One change of an open album that touches rows, photo files and the album database's file
// store the way the program's own operations do: the first photo's row is deleted with its file
// (kept aside first), and a new file is written (marked new first). An album state is read back
// from disk to tell whether rows and files agree and which of the two states it is in.
#include "daodatabasepool.h"
#include "database.h"
#include "photosaveasidestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace albumchange {

inline const QString kNewFile = QStringLiteral("ALBUM00NEW_1.JPG");

// The photo whose row and file the change removes: the lowest PhotoID.
inline qint32 firstPhotoId(const QString& folder)
{
    db::Database d;
    d.open(QDir(folder).filePath(QStringLiteral("Photo.mdb")));
    return d.scalar(QStringLiteral("SELECT MIN(PhotoID) FROM TBL_PHOTO_MAIN")).toInt();
}

inline QString photoFile(const QString& folder, qint32 id)
{
    db::Database d;
    d.open(QDir(folder).filePath(QStringLiteral("Photo.mdb")));
    return d.scalar(QStringLiteral("SELECT PhotoFileName FROM TBL_PHOTO_MAIN WHERE PhotoID = ?"), {id}).toString();
}

// Through the application's pool (inside its transaction) and the document's file store.
inline bool apply(const QString& folder, qint32 id, const QString& file, CPhotoSaveAsideStore* store)
{
    CDaoDatabase* photo = GetPooledFolderDatabase(folder, QStringLiteral("Photo.mdb"));
    if (!photo || !store) return false;
    const QString path = QDir(folder).filePath(file);
    const QString added = QDir(folder).filePath(kNewFile);
    if (!store->PreUpdateFile(path) || !store->PreUpdateFile(added)) return false;
    photo->execute(QStringLiteral("DELETE FROM TBL_PHOTO_MAIN WHERE PhotoID = ?"), {id});
    QFile::remove(path);
    QFile f(added);
    return f.open(QIODevice::WriteOnly) && f.write("new photo") > 0;
}

struct State {
    int rows = -1;
    bool oldFile = false;
    bool newFile = false;
    // "before", "after", or what disagrees.
    QString which() const
    {
        if (oldFile && !newFile) return rows == 6 ? QStringLiteral("before") : QStringLiteral("rows %1 with the old files").arg(rows);
        if (!oldFile && newFile) return rows == 5 ? QStringLiteral("after") : QStringLiteral("rows %1 with the new files").arg(rows);
        return QStringLiteral("files mixed (old %1, new %2), rows %3").arg(int(oldFile)).arg(int(newFile)).arg(rows);
    }
};

inline State read(const QString& folder, const QString& file)
{
    State s;
    db::Database d;
    d.open(QDir(folder).filePath(QStringLiteral("Photo.mdb")));
    s.rows = d.scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN")).toInt();
    s.oldFile = QFileInfo(QDir(folder).filePath(file)).isFile();
    s.newFile = QFileInfo(QDir(folder).filePath(kNewFile)).isFile();
    return s;
}

}  // namespace albumchange
