#pragma once
// CPhotoEditPaths: where the photo detail screen keeps the copies that let it undo changes of
// picture files: the album's undo folder "_$UNDO$_", with each picture's small image beside it
// ("S_" + title + ".jpg", as in the album's "small" folder). Results are those of the file
// operations (1 success, 0 failure). UI thread.
#include "filepath.h"

#include <QDateTime>
#include <QString>
#include <functional>

class CPhotoEditPaths {
public:
    CPhotoEditPaths() = default;
    virtual ~CPhotoEditPaths() = default;

    void SetAlbumFolder(const QString& folder);
    QString UndoFolder() const { return m_undoFolder; }
    QString AlbumFolder() const { return m_albumFolder; }
    QString SmallFolder() const { return m_smallFolder; }

    // Empties an existing undo folder (the folder stays; an empty one counts as emptied) or
    // creates a missing one with its parents.
    int PrepareUndoFolder();
    int RemoveUndoFolder();
    // A name free in the undo folder: title + "_" + day, hour, minute, second (plain numbers,
    // "_71359" on the 7th at 13:05:09) + extension; while taken, title + suffix + 0, 1, 2 ...
    QString MakeUndoName(const QString& fileName) const;
    int SaveToUndo(const QString& albumName, const QString& undoName, bool withSmall);
    // Moves the undo copy back; without one (the step added the file) the album file is
    // deleted.
    int RestoreFromUndo(const QString& undoName, const QString& albumName, bool withSmall);
    int DeleteFromUndo(const QString& undoName, bool withSmall);
    int DeleteFromAlbum(const QString& albumName, bool withSmall);
    // True when the album file and its undo copy have the same modification time (and, with the
    // flag, their small images too). When one of a pair is missing the pair differs; when both
    // are missing it does not.
    bool IsUnchangedSinceUndo(const QString& undoName, const QString& albumName, bool withSmall) const;

    // "S_" + title + ".jpg".
    static QString SmallImageName(const QString& fileName);

    // The clock MakeUndoName reads (tests set a fixed time; empty restores the real one).
    static void SetClockForTesting(std::function<QDateTime()> clock);

private:
    QString m_undoFolder;
    QString m_albumFolder;
    QString m_smallFolder;
};
