#pragma once
// CPhotoEraser: deletes a photo of the open album for good: its rows in every table of
// "Photo.mdb" (CPhotoDataBase::DeletePhotoData, inside the pool's transaction) and its files in
// the album folder: the photo file with its ".ole" companion and its small image, each reference
// figure's file with its companion and small image, and its text files.
//
// Every file is handed to the album's photo file store (PreUpdateFile) before anything changes,
// so that discarding the work (the pool's rollback and the store's restore) brings rows and files
// back together. The rows go first; when that fails no file is touched.
//
// Files that are missing are simply not there to delete. A file is kept, and reported in
// KeptFiles(), when the database names it with anything but a plain file name of the album
// folder (a damaged or foreign row: nothing outside the album is ever deleted), when the store
// cannot keep a copy of it (unreadable, or not a file), or when deleting it fails.
//
// The photo database and the store are borrowed. User-interface thread only.
#include <QString>
#include <QStringList>

class CPhotoDataBase;
class CPhotoSaveAsideStore;

class CPhotoEraser {
public:
    // The photo's rows are gone, but files listed in KeptFiles() are still on disk.
    static constexpr int kFilesKept = 94;

    // photos: folder and standard folder set, the pool's Photo.mdb attached. albumFolder: the
    // folder the photo's files live in (the database's folder).
    CPhotoEraser(CPhotoDataBase* photos, const QString& albumFolder, CPhotoSaveAsideStore* store);

    // 0; 2 no photo database or store, or a null standard name; the codes of DeletePhotoData
    // (nothing on disk changed); kFilesKept.
    int ErasePhoto(qint32 photoId, const QString& standardName);
    // The files the last ErasePhoto left on disk (as the database names them).
    const QStringList& KeptFiles() const { return m_kept; }

private:
    // The photo's files as the database names them: the picture's and figures' names (with
    // their companions and small images added) and the text files.
    QStringList FileNames(qint32 photoId, const QString& standardName);

    CPhotoDataBase* m_photos;
    QString m_albumFolder;
    CPhotoSaveAsideStore* m_store;
    QStringList m_kept;
};
