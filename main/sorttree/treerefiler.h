#pragma once
// CTreeRefiler: files photos again in the sorting trees that derive their folder from the
// photos' item values, after one tree changed those values or took the photos out of the trash.
// Photos with equal values form one group: each group's folder is looked up (or created) once
// and the group moves with one list of statements. The other pane is told to take the new
// folders when it shows the tree concerned (two-tier screen).
//
// Each member runs in a savepoint: a failure says so in a message and leaves the photos where
// they were. UI thread only.
#include <QList>
#include <QtGlobal>

class CmTreeCtrl;
class CPhotoFolderQuery;

class CTreeRefiler {
public:
    // control: the tree whose pane made the change (its document gives the work and the other
    // pane); photos: its photo database.
    CTreeRefiler(CmTreeCtrl* control, CPhotoFolderQuery* photos) : m_control(control), m_photos(photos) {}

    // Each: 1 done; 0 nothing to do (no photos); a database code when it failed (message shown).
    // FolderIDCustom from the nine custom-key items. skipTrash: photos in the trash stay there.
    int RefileToCustomTree(const QList<qint32>& photoIds, bool skipTrash = false);
    // FolderIDPosition from the location value (item 5); missing locations are added at the end.
    int RefileToLocationTree(const QList<qint32>& photoIds);
    // FolderIDAssort from the five classification values; missing folders are added.
    int RefileToCategoryTree(const QList<qint32>& photoIds);
    // Back into the date tree (FolderIDDate 0): the day follows from the shooting date.
    int RefileToDateTree(const QList<qint32>& photoIds);

private:
    QString AlbumFolder() const;
    int Failed(int code, const char* step) const;

    CmTreeCtrl* m_control;
    CPhotoFolderQuery* m_photos;
};
