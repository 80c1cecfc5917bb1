#pragma once
// CAlbumDatabaseCreator: makes sure an album's data folder holds its work databases when the
// document creates a new album. Each creator makes a file or table only when it is missing and
// leaves existing ones as they are.
//
// The photo database ("Photo.mdb") and the work-information database ("Construction.mdb") are
// made by their own table classes; until the document wires them, they are given here as hooks
// (PhotoDatabaseHook, ConstructionDatabaseHook) that return 1 on success. Without a hook the
// operation only tests that the file exists.
//
// The creators open their files privately (new files, before any pool has them); every file
// opened is closed before an operation returns. User-interface thread only.
#include <QString>
#include <functional>

class CAlbumDatabaseCreator {
public:
    // folder: the album's data folder (a trailing "/" is added when missing).
    using Hook = std::function<int(const QString& folder)>;

    static void SetPhotoDatabaseHook(Hook hook);
    static void SetConstructionDatabaseHook(Hook hook);

    // 1 when "Photo.mdb" exists afterwards and the hook (if any) succeeded; else 0.
    static int EnsurePhotoDatabase(const QString& folder);
    // 1 when "Construction.mdb" exists afterwards; else 0 (the hook's result is not looked at).
    static int EnsureConstructionDatabase(const QString& folder);
    // Creates, when missing, "TreeFrm.mdb", "PhotoPoint.mdb", "PhotoDate.mdb",
    // "FindResultList.mdb" and "CustomTree.mdb" (with its root folder). 1 when all five exist
    // afterwards, else 0.
    static int EnsureTreeDatabases(const QString& folder);
};
