#pragma once
// One run of the folder import without windows, as tools/importfolder, the benchmark and the
// tests use it: the album's databases in the pool, the photo file store over the album folder
// (a run that was killed is put back to its last save when the next run opens the album), the
// import of a folder tree as a new classification folder under the root, and a save after
// every folder (or only at the end). Each save commits and settles the file store in one call
// (CDaoDatabasePool::CommitAndSettle), so a kill at any point leaves rows and files of one save.
// A save that fails ends the run as a failure: what it did not keep is rolled back, its photo
// files with it. A copy refused for want of room is followed by a "disk full:" line naming the
// album folder.
#include "workalbumside.h"

#include <QString>
#include <QTextStream>

// The album side as far as the import uses it without windows: the item prefix and the photo
// file store (none until set: files are then not kept aside); every notice to the screens is dropped.
class CHeadlessAlbumSide : public IWorkAlbumSide {
public:
    QString prefix = QStringLiteral("P");
    CPhotoSaveAsideStore* store = nullptr;
    QString GetAlbumItemPath() const override { return prefix; }
    QString GetTextFileExtension() const override { return QStringLiteral(".RTF"); }
    CPhotoSaveAsideStore* GetPhotoFileStore() override { return store; }
    int GetDrawingTitleLink() const override { return 0; }
    bool FindXmlLink(qint32, int*) override { return false; }
    int GetPicturePlaceCount(int) override { return 0; }
    QString GetPictureFile(int, int) override { return {}; }
    QString GetPictureExFile(int, int) override { return {}; }
    void SetPictureFile(int, int, const QString&) override {}
    void SetPictureExFile(int, int, const QString&) override {}
    void SetFrameXmlId(int, const QString&) override {}
    int HasFrameText(qint32) override { return 0; }
    void RefreshTextFrameRows(int, int) override {}
    void NotifyPhotosChanged(int, const QString&) override {}
    void SendToPhotoLists(qint32) override {}
    void PostTextToPhotoLists(int, const QString&) override {}
    void NotifyTreePanes(qint32, int) override {}
    void RefreshFramePicture(int, int) override {}
};

class CPhotoSaveAsideStore;
class CWorkFolderLock;

// Readies an album data folder for a run without windows: the work's lock (taken here when the
// folder was not there before: a run never changes a work another program has open), its "small"
// folder, the marker file the photo file store keeps with its saved state, and the store itself,
// which puts a killed run back to its last save before any database is opened. Empty on success,
// else why not (a full disk named as such, the program that has the work open). A killed
// session whose unsaved changes that put back dropped is named on out, as the program's start
// names it, before the run changes anything.
QString OpenAlbumFolderForRun(const QString& album, CPhotoSaveAsideStore& files, CWorkFolderLock& lock, QTextStream& out);

// When the album's disk is full (a megabyte or less left): the words that say so, for an error.
QString FullDiskOf(const QString& album);

// Why the album's databases could not be made or opened, as the user can mend it: a full disk,
// the standard's item database unreadable, the album folder or one of its databases this user
// cannot write; empty when none of these tells.
QString WhyAlbumDatabasesFailed(const QString& album, const QString& standardFolder, const QString& standard);

// Names on out what the run's openings set aside (files under the names of the work's own side
// files or leftovers that the work did not write), as the program's start names them.
void NameSetAsideFiles(QTextStream& out);

struct ImportRunOptions {
    QString albumFolder;     // the album's data folder
    QString pictureFolder;   // the folder tree to import
    QString edition = QStringLiteral("令和5年3月");  // edition of the shipped standard
    QString prefix = QStringLiteral("P");             // album item prefix of the stored files
    int prefetch = -1;       // small images decoded ahead on other cores; -1: by the core count
    bool saveEveryFolder = true;
    bool quiet = false;      // no line per file
    bool makeAlbum = true;   // make the album's databases when the folder holds none; else refuse
};

struct ImportRunResult {
    int imported = 0;
    int skipped = 0;
    int refused = 0;
    bool ok = false;
    QString error;
};

ImportRunResult RunFolderImport(const ImportRunOptions& options, QTextStream& out);
