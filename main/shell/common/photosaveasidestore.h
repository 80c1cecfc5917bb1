#pragma once
// CPhotoSaveAsideStore: makes the album folder behave like the album's databases, which stay in
// one transaction until the user saves. From opening until saving, a sibling folder named like
// the album folder with "$BA$" appended holds:
//   - a copy of the album's database (its main album file, "*00.ZAZOREDOZI", as the document
//     finds its album; none in a folder without an album) as last saved, and of the databases
//     added through the store since;
//   - "$SV$" + name: the album file (or, for "S_" names, the small image in "small") as it was
//     before its first change since the last save ("$SV_" + name while being written);
//   - "$DE$" + name: an empty marker for a file that did not exist at the last save;
//   - "$DL$" + number: the names of several such files, one a line, written whole before any of
//     them is created (one marker for a run of new files instead of one each);
//   - "$CM$" + number: an empty marker while a save of that number commits (see below).
// While the backup folder is built or rebuilt it is named with "$BA_"; such a folder and "$SV_"
// files are never taken for a finished backup. Discarding the changes, or opening an album whose
// backup was left by a run that did not end properly, puts the album folder back from it.
//
// Saves are numbered. The database pool writes the number of a save into the album's databases
// inside the transaction it commits, marks the save pending here first and renews the backup
// under the new number after the commit (CDaoDatabasePool::CommitAndSettle). An opening that finds
// a backup whose pending save the databases have committed keeps the album folder as it is (its
// files belong to the committed rows) and only drops the backup; any other leftover backup is
// restored. A leftover ".part" file (a copy being written) of a file the backup knows goes too.
//
// One object per album document, for the document's life. All operations return 1 for success
// and 0 for failure and show no message (the document reports). A failed step leaves what was
// done before it; a backup folder left in place is restored again by the next CreateBackup.
// UI thread only.
#include "databasewritelog.h"
#include "filepath.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

class CPhotoSaveAsideStore {
public:
    CPhotoSaveAsideStore() = default;
    virtual ~CPhotoSaveAsideStore();

    // Starts the backup of an album: RepairLeftover, then a fresh backup of the album's database
    // files.
    int CreateBackup(const CFilePath& albumFolder, qint64 committedSave = -1, bool unsavedRows = false);
    // Puts the album folder back to its last save where a run that ended without a save or a
    // discard left it changed, and makes no new backup: removes a leftover "$BA_" folder,
    // restores from a leftover "$BA$" folder and settles the backup's names found in the album
    // folder. committedSave is the save number the album's databases hold (-1: not known); a
    // leftover backup whose pending save is not above it was saved and is dropped instead of
    // restored. unsavedRows: a database of the folder holds rows that run wrote and did not
    // commit (HoldsUnsavedRows). 0 when the folder could not be put back (the backup stays for the
    // next try).
    int RepairLeftover(const CFilePath& albumFolder, qint64 committedSave = -1, bool unsavedRows = false);
    // The bytes the album folder's volume must have free to put back the leftover backup and to
    // make a fresh one: the backup folder's files and the album's database files.
    qint64 RoomForBackup();
    // After a save in place: the backup holds exactly the saved state again (the save number
    // stays, or becomes savedNumber). The album's databases are the ones the backup knows: its
    // copies and the databases kept or added through PreUpdateFile(s) since, each while it is a
    // file of the album folder; the album folder is not listed. A database copy it holds is
    // brought up to the saved file in place, writing only what the engine wrote since the copy
    // last equalled it (the pages that differ, found by reading both, where the write log cannot
    // vouch for that), and its data synced.
    int InitializeBackup();
    int InitializeBackup(qint64 savedNumber);
    // Marks in the active backup that the session changed the work's rows since it began (kept
    // across a kill, so the next opening tells the session as not saved; renewed away by a save,
    // gone with a discard or a clean close). 0 when no backup is active or it cannot be written.
    int MarkChanged();
    // Before the commit of save number: the "$CM$" marker. ClearSavePending drops it again after
    // a commit that failed.
    int MarkSavePending(qint64 number);
    void ClearSavePending();
    // The number of the save the backup holds (-1: not known).
    qint64 GetSaveNumber() const { return m_saveNumber; }
    // Whether the last RepairLeftover (or CreateBackup) dropped changes an earlier run made since
    // its last save: it found that run's backup holding kept files, markers or a save that did
    // not commit, or rows the run wrote and did not commit, and put the album folder back. A
    // backup left by a run that had changed nothing since its last save is put back silently.
    bool RestoredLeftover() const { return m_leftoverRestored; }
    // Whether a file name is one of the backup's own (a kept copy, a marker or a list), never a
    // file of the album even where it ends like one.
    static bool IsAsideName(const QString& fileName);
    // The album's main file in its folder: the first file with the suffix (any case) whose title
    // ends in "00" and that is not one of the backup's own; its absolute path, empty when none.
    static QString MainAlbumFile(const QString& folder, const QString& suffix);
    // Puts the album folder back into the backed-up state and ends the backup. 1 also when no
    // backup is active or its folder is missing.
    int RestoreBackup();
    // Ends the backup (its folder is deleted). Always 1.
    int ReleaseBackup();
    // Deletes the backup folder (renamed to the "$BA_" name first). 1 when it does not exist.
    int DestroyBackup();
    // Before a photo file or small image of the album is replaced, written or created: keeps
    // its saved state (a "$SV$" copy, or a "$DE$" marker for a file that does not exist yet).
    // Only the file name of path is used. 1 when no backup is active.
    int PreUpdateFile(const QString& path);
    // Creates the "$BA_" folder, copies the database files into it, renames it to "$BA$".
    int makeBackupFolder();

    // A run of file writes (one placing, one copy of photo information into text files): the
    // writers leave the flush to the disk to EndFileRun, which syncs the album folder's file
    // system once. Runs nest; the outermost end syncs. The files' saved state is kept as before
    // each is written (PreUpdateFile, PreUpdateFiles). EndFileRun: 1 when the sync succeeded.
    void BeginFileRun() { ++m_fileRuns; }
    int EndFileRun();
    bool IsFileRunOpen() const { return m_fileRuns > 0; }
    // PreUpdateFile for several files at once: one "$DL$" list names every file that does not
    // exist yet (and has no kept state); a file that exists is kept as by PreUpdateFile.
    int PreUpdateFiles(const QStringList& paths);
    // True when the open run's PreUpdateFiles found the file missing and nobody has announced
    // a write of it since (PreUpdateFile): a reader of the file knows it empty without opening it.
    bool IsMissingInRun(const QString& path) const;

    bool IsBackupActive() const { return !m_backupFolder.isEmpty(); }
    // Whether a file of the album was announced for writing (PreUpdateFile, PreUpdateFiles) since
    // the backup began or was last renewed by a save.
    bool ChangedSinceSave() const { return m_changedSinceSave; }
    const CFilePath& GetAlbumFolder() const { return m_albumFolder; }
    const CFilePath& GetBackupFolder() const { return m_backupFolder; }
    const CFilePath& GetBackupWorkFolder() const { return m_backupWorkFolder; }

private:
    void SetBackupFolders();
    QStringList databaseNames();  // the album's database the folder holds: its main album file
    int SettleStrayAsideFiles();
    int MarkNewFile(const QString& name);
    int ListBackupFiles(const QString& pattern, const QString& prefix);
    static bool BackupPathExists(const CFilePath& path);
    qint64 PendingSave();     // the "$CM$" number of the backup folder; -1 when none
    void RemovePartFiles();   // ".part" beside every file the backup knows
    bool HasKeptState(const QString& name) const;
    bool LeftoverHoldsChanges();  // the leftover backup keeps files, markers or a pending save
    CFilePath AlbumFileFor(const QString& name) const;  // "S_" names live in "small"
    static int QuietCopy(const CFilePath& source, const CFilePath& destination);
    static int QuietDelete(const CFilePath& path);
    static int QuietRename(const CFilePath& oldName, const CFilePath& newName);

    // The names of the "$DL$" lists of the active backup.
    int ListedNewFiles(QStringList& names);
    static QString nameOf(const QString& path);

    CFilePath m_albumFolder;       // without a trailing separator
    QStringList m_fileList;        // scratch list of ListBackupFiles
    CFilePath m_baseFolder;        // where restored files go back (the album folder)
    CFilePath m_backupFolder;      // album folder + "$BA$"; empty: no backup active
    CFilePath m_backupWorkFolder;  // album folder + "$BA_"
    qint64 m_saveNumber = -1;
    bool m_leftoverRestored = false;
    bool m_changedSinceSave = false;
    int m_fileRuns = 0;
    QStringList m_runFiles;  // the files the open run said it writes
    QSet<QString> m_runMissing;  // names the open run found missing and has not written yet
    // Names listed by "$DL$" lists of the active backup (a marker each, without a file each).
    QSet<QString> m_listedNew;
    // Names this store wrote a "$DE$" marker for since the backup began: marked once is enough.
    QSet<QString> m_marked;
    // A marker written as a file of its own, to which the next markers are hard links: an empty
    // marker needs no new file of the file system each (an import writes two a photo). Empty when
    // there is none yet; links refused (a file system without them) write every marker anew.
    QString m_markerSource;
    bool m_markerLinksRefused = false;
    // The state of each album database its copy in the backup holds.
    QHash<QString, CDatabaseWriteLog::Copy> m_databaseCopies;
};

// Copies a database file to <its folder>/<subfolder>/<prefix><file name>, replacing an older
// copy and creating the subfolder when missing. 0 when the file does not exist, when a file
// stands where the subfolder should be, or when the copy fails. The database pool passes
// "Backup" with "OP_" (first open) and "SV_" (each save). A copy this process made before and
// nobody changed since is brought up to date by what the engine wrote to the file since
// (CDatabaseWriteLog); a copy the log cannot vouch for (one an earlier run left) is brought up to
// the file page by page, written only where it differs. While either runs the copy carries the
// name ".part" behind its own, so a stop leaves no half-updated copy under the copy's name.
int BackupDatabaseFile(const QString& filePath, const QString& prefix, const QString& subfolder);

// Whether a database file has a rollback journal beside it that a transaction left unfinished
// once the engine had synced it (a commit under way): rows written and not committed when the
// run ended. The journal of a change not yet committing keeps a zero header and is not told
// here: the backup's change mark (MarkChanged) tells that one.
bool HoldsUnsavedRows(const QString& databasePath);
// Removes the database's journal when its header was never synced (all zero): the engine does not
// play it, and the file is as the last commit left it. Only once the run that wrote it is known to
// be over (the folder locked, no other program on its files).
void DropStaleJournal(const QString& databasePath);

// Files of a work that were removed or replaced under the program while it had them open (a save
// then refused to write into them). Noted in "Backup/" beside them, the note outlives the run, so
// that the next opening names a file standing there now as not the work's own and offers its
// safety copy, and no safety copy is ever taken of it. Best effort: a folder that cannot be
// written keeps no note.
void NoteFilesReplaced(const QStringList& paths);
// Whether path was noted as replaced and was not put back since.
bool IsFileNotedReplaced(const QString& path);
// Forgets the note of path (its safety copy was put in its place).
void ForgetFileReplaced(const QString& path);
// While one lives (an opening asks for the note once for every file of the work and for every
// safety copy), each folder's note is read once; what this process writes to it is kept in step.
class ReplacedNoteReading {
public:
    ReplacedNoteReading();
    ~ReplacedNoteReading();
    ReplacedNoteReading(const ReplacedNoteReading&) = delete;
    ReplacedNoteReading& operator=(const ReplacedNoteReading&) = delete;
};
