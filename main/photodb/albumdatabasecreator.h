#pragma once
// CAlbumDatabaseCreator: makes sure an album's data folder holds its work databases when the
// document creates a new album. Each creator makes a file or table only when it is missing and
// leaves existing ones as they are.
//
// The photo database ("Photo.mdb") is made by CPhotoTable. The work-information database
// ("Construction.mdb") is made by its own table class, given here as a hook until it is wired
// (SetConstructionDatabaseHook); without the hook the operation only tests that the file exists.
//
// The creators open their files privately (new files, before any pool has them); every file
// opened is closed before an operation returns. User-interface thread only.
#include <QString>
#include <functional>

class CAlbumDatabaseCreator {
public:
    // folder: the album's data folder (a trailing "/" is added when missing).
    using Hook = std::function<int(const QString& folder)>;

    static void SetConstructionDatabaseHook(Hook hook);

    // Creates "Photo.mdb" and its fixed tables when missing (an older file is upgraded) and adds
    // the columns and item tables of the standard's photo items it lacks (item database
    // <standardFolder>/<standardName>.MDB). 1 when the file exists afterwards and the item
    // columns were added without error; else 0.
    static int EnsurePhotoDatabase(const QString& folder, const QString& standardFolder, const QString& standardName);
    // 1 when "Construction.mdb" exists afterwards; else 0 (the hook's result is not looked at).
    static int EnsureConstructionDatabase(const QString& folder);
    // Creates, when missing, "TreeFrm.mdb", "PhotoPoint.mdb", "PhotoDate.mdb",
    // "FindResultList.mdb" and "CustomTree.mdb" (with its root folder). 1 when all five exist
    // afterwards, else 0.
    static int EnsureTreeDatabases(const QString& folder);
};
