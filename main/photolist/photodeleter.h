#pragma once
// CPhotoDeleter: removes photos for good - every file of the photo in the album folder (names
// "<prefix><PhotoID>_*", the ".ole" companions included) and its small images in "small"
// ("S_<prefix><PhotoID>_*"), then every database row of it. Emptying the trash deletes the trash
// photos that are not pasted in the album; deleting selected photos deletes the listed ones.
//
// Each file is handed to the album's photo file store before it goes, so that discarding the
// work brings the files back together with the rows (the rows are deleted inside the pool's
// transaction). A photo loses its rows only when all its files are gone (or were missing); a
// file that cannot be deleted keeps the photo and is reported (FailedFiles, and one message at
// the end). Only the files of the photos concerned are made writable first.
//
// The confirmations and the progress window go through the message-box function and
// CProgressDlg. UI thread only.
#include <QString>
#include <QStringList>
#include <functional>

class CPhotoSaveAsideStore;
class QWidget;

class CPhotoDeleter {
public:
    enum Result {
        Done = 0,
        Stopped = 1,
        AttributesFailed = 2,
        NotConfirmed = 3,
        AlbumPhotosLeft = 5,
        FilesLeft = 6,  // some photos stayed because a file of theirs could not be deleted
        Failed = 7,     // the database could not be opened or a delete failed
    };

    struct Context {
        QString albumFolder;     // the album's data folder ("Photo.mdb", the pictures, "small")
        QString standardFolder;  // the folder of the standard's item database
        QString standardName;    // its name without ".MDB"
        CPhotoSaveAsideStore* store = nullptr;  // null: files are deleted without keeping
        QWidget* owner = nullptr;
    };

    explicit CPhotoDeleter(Context context);
    virtual ~CPhotoDeleter();

    int EmptyTrash();
    // ids: PhotoIDs each followed by ",".
    int DeleteSelectedPhotos(const QString& ids);
    const QStringList& FailedFiles() const { return m_failed; }
    // The message the main frame shows for a result of EmptyTrash.
    static void ShowResult(int result, QWidget* owner);

    // The files of one photo in the album folder and its "small" folder (existing ones).
    static QStringList PhotoFiles(const QString& albumFolder, qint32 photoId, const QString& photoFileName);

    // Where the photo list takes the store of the open album from (set by the main window).
    static std::function<CPhotoSaveAsideStore*()>& FileStoreProvider();

private:
    int deletePhotos(const QList<qint32>& ids, bool albumCheck);

    Context m_context;
    QStringList m_failed;
};
