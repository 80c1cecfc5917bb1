#pragma once
// Whether a database file of a work can be read whole before the work is opened on it, and the
// safety copies ("Backup/SV_" after a save, "Backup/OP_" at an opening) that can stand in for a
// damaged one.
#include <QString>

// IndexesDamaged: every page reads and every row is there, only indexes disagree with their
// tables (MendDatabaseIndexes makes them again); Damaged: anything else the whole check finds.
enum class DatabaseFileState { Readable, Damaged, NotADatabase, InUse, Unreadable, IndexesDamaged };

// Opens the file (rolling back what a stopped run left in its journal, as every opening does),
// asks for its write lock and, with readWhole, reads every page of it (without: only what the
// opening reads, for a file known to be as it was left whole). InUse: another program has it
// locked, or holds its write lock (this process's pooled transaction does not count). detail:
// the engine's words when it is not Readable.
DatabaseFileState CheckDatabaseFile(const QString& path, QString* detail = nullptr, bool readWhole = true);

// Why a file in that state cannot be used, in the user's words (one sentence); empty for Readable.
QString DatabaseFileReason(DatabaseFileState state, const QString& detail = {});

// The first of the files that another program holds (locked, its write lock kept, or a read it
// keeps open: another process's lock that outlasts a statement's wait), as a
// message line naming it: "「Photo.mdb」に書き込めません。ほかのプログラムが使用しています。";
// empty when none is held. Reads no page beyond the first; a missing file is passed over.
QString HeldDatabaseNote(const QStringList& paths);

// As HeldDatabaseNote, for another process's hold only (no file is opened): safe while this
// process's own connections hold the files in their transactions.
QString OtherProgramHoldNote(const QStringList& paths);

// The number of the save that last wrote the database file (the engine's user version, read
// from its header); -1 when it is no database file.
qint64 SavedNumberOf(const QString& path);

// The file's safety copy of the latest save (the highest saved number; "SV_" before "OP_" of
// one save) that reads whole, or whose only fault is its indexes (mended once put back); empty
// when there is none.
QString ReadableBackupOf(const QString& path);

// Why no safety copy of the file can stand in for it, as the start of a sentence ending in
// "ため、…": none there ("バックアップがない"), or those there named with what is wrong with them
// ("バックアップ（「SV_Photo.mdb」）も壊れている"). Never says none when one stands in "Backup".
QString NoBackupReason(const QString& path);

// Makes the indexes of a file whose only fault they are (IndexesDamaged) again from its tables,
// on a copy put in its place; the file as it was stays beside it as ".damaged". The note that
// tells the user (one line naming the file and where the original stays); empty when it failed,
// with the engine's words in *detail.
QString MendDatabaseIndexes(const QString& path, QString* detail = nullptr);

// Puts the copy in the damaged file's place. The damaged file is kept beside it (its name with
// ".damaged", numbered when taken) and its journal goes; false when a step fails, the file then
// as it was.
bool PutBackDatabaseCopy(const QString& path, const QString& copy);

// Files the program left whole at a clean close, by what they hold (size, a database's change
// counter and identity, and a digest of the rest), kept in "Backup/" beside them. A file's digest
// is taken once a session: the note of the close takes the one the start took of a file nothing
// wrote since. A file still holding that need not be read whole at the next opening,
// whatever its times, file number, owner or mode say; another file, or one written since, is.
void NoteFilesLeftWhole(const QString& folder, const QStringList& paths);
// Whether path is one of the files last noted and still as it was left.
bool IsFileAsLeftWhole(const QString& path);
// Whether the note of path's folder vouches for each index agreeing with its table too: a note
// of this build's closes, whose sessions began on files checked whole. An earlier build's note
// was made when only the pages were checked (a file half written without its journal passes
// that): its files are read whole once more.
bool LeftWholeNoteSawIndexes(const QString& path);
// What the note says of path: not in it (no note, or the work was not closed cleanly), the very
// content left, or other content (copied over, written in place with its time put back, another
// work's file or an older backup put there).
enum class LeftWholeState { NotNoted, AsLeft, ChangedSince };
LeftWholeState FileLeftWholeState(const QString& path);
// A file's status as it stands, for NoteContentKept.
struct FileStatus {
    quint64 device = 0, inode = 0;
    qint64 size = -1, modified = 0, changed = 0;
};
FileStatus FileStatusOf(const QString& path);
// The file was written in place with its rows and counter as they were (its identity renewed by
// an opening): the digest this session took of it, when taken of the file in status before, still
// tells what it holds.
void NoteContentKept(const QString& path, const FileStatus& before);
// Forgets the note of folder's files: from the opening of a work until its clean close, nothing
// of it counts as left whole.
// False when the note stays as it was (its Backup takes no write).
bool ForgetFilesLeftWhole(const QString& folder);
// Why the work's "Backup" folder takes no file, naming it (a message line); empty when it does or
// is not there yet.
QString UnwritableBackupNote(const QString& folder);
// For a tool that writes the shut work without asking anything, before its first write: the
// note keeps only what it says of files changed since they were left (still no file the work
// left), and says nothing more of the others, so a stop from here on never has them read as
// replaced.
void LetGoOfFilesLeftWhole(const QString& folder);

// The one judgement of a work's database file before the work is opened on it or anything
// writes into it: the program's start and every tool that writes a work come here. A file this
// program closed cleanly and nothing changed since is only opened; any other (a journal played,
// a note of an earlier build, no note) is read whole. A file whose only fault is its indexes is
// mended (a note for the user in mended); where the mend cannot write (this user may only read
// the file or its folder, a medium that takes no writes, a full disk) the state stays
// IndexesDamaged and unmendable says why in the user's words: its tables are whole, and every
// later opening in this process reads it as it is through indexes made again in memory
// (db::readThroughMendedImage); nothing may write into it. journalSetAside: a journal of the file
// went aside unplayed.
struct WorkDatabaseVerdict {
    DatabaseFileState state = DatabaseFileState::Readable;
    QString detail;
    LeftWholeState left = LeftWholeState::NotNoted;  // as the file stood before any mend
    QString mended;
    QString unmendable;
    bool indexFault = false;  // the file's only fault was its indexes (mended or not)
    // The user whose killed save left a journal beside the file that this user may not read
    // (db::makerOfAJournalNotToBeRead): the file is not opened (state Unreadable) and nothing
    // offers its backup, which would drop what the journal keeps.
    QString journalMaker;
};
WorkDatabaseVerdict JudgeWorkDatabase(const QString& path, bool journalSetAside = false);

// Why the file cannot be opened while the journal its maker's killed save left stays unreadable
// to this user, and what opens it, in the user's words (what: "この工事" and the like).
QString JournalNotToBeReadText(const QString& path, const QString& maker, const QString& what);

// For a tool about to write the shut work in folder (its lock taken): each database of the work
// judged as the start judges it. Empty when every file may be written; else why
// not, in the user's words (nothing was written). The notes of mends made go to *mended.
QString JudgeWorkFilesBeforeWriting(const QString& folder, QStringList* mended);

// Finishes or undoes what a compaction of this program, stopped by a kill, left in folder (a
// database or album file of the work moved aside as ".ORG", its compacted copy as ".NEW"), so
// that no file of the work is judged missing while it only stands under one of those names.
// Other ".ORG"/".NEW" files of the folder are left alone.
void RecoverStoppedCompactions(const QString& folder);

// Removes what the program's own whole-file writers, stopped by a kill, left beside the work's
// files in folder: a file named as a file of the work (a database, an album file, the album list,
// an information file, a frame text) followed by a dot and six letters and digits, the other
// file there, that bears the writers' mark (IsWholeFileWritersTemporary): a user's file of a like
// name stays. Only regular files; only once the work is known to be this program's alone (its
// lock taken, no other program on its files). The names removed.
QStringList RemoveLeftWriterTemporaries(const QString& folder);
