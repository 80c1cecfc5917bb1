#pragma once
// CAlbumDatabaseCreator: makes sure an album's data folder holds its work databases when the
// document creates a new album. Each creator makes a file or table only when it is missing and
// leaves existing ones as they are.
//
// The photo database ("Photo.mdb") is made by CPhotoTable, the work-information database
// ("Construction.mdb") by CConstructionTable.
//
// The creators open their files privately (new files, before any pool has them); every file
// opened is closed before an operation returns. User-interface thread only.
#include <QString>
#include <QStringList>

class CAlbumDatabaseCreator {
public:
    // folder: the album's data folder (a trailing "/" is added when missing).
    // Creates "Photo.mdb" and its fixed tables when missing (an older file is upgraded) and adds
    // the columns and item tables of the standard's photo items it lacks (item database
    // <standardFolder>/<standardName>.MDB). 1 when the file exists afterwards and the item
    // columns were added without error; else 0.
    static int EnsurePhotoDatabase(const QString& folder, const QString& standardFolder, const QString& standardName);
    // Creates "Construction.mdb", its table TBL_CONSTRUCT_NOT_CONVERT and the item tables of the
    // standard's work-information items, each only when missing (item database
    // <standardFolder>/<standardName>.MDB). The steps' results are not looked at: 1 when the file
    // exists afterwards, else 0.
    static int EnsureConstructionDatabase(const QString& folder, const QString& standardFolder, const QString& standardName);
    // Creates, when missing, "TreeFrm.mdb", "PhotoPoint.mdb", "PhotoDate.mdb",
    // "FindResultList.mdb" and "CustomTree.mdb" (with its root folder). 1 when all five exist
    // afterwards, else 0.
    static int EnsureTreeDatabases(const QString& folder);
};

// The databases a work's data folder holds that this program makes (the photos, the work
// information, the sorting trees, the stored searches): the only ".mdb" files of the folder that
// are the work's. A user's own file beside them ("Photo copy.mdb", a text file named ".mdb") is not.
const QStringList& WorkDatabaseNames();
bool IsWorkDatabaseName(const QString& name);
