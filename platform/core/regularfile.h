#pragma once
// The one way any program of the system opens a file it finds in a folder that others share (a
// work's notes and lists, its frame texts, its photos and drawings):
//
// - Only a regular file is opened, and the open never waits: a pipe, a device, a socket or a
//   folder at the name, or a link to one, is refused without waiting on it, also when the name is
//   swapped for one between the look and the open.
// - A file whose real place (after every link) lies outside the folder given, or without one
//   outside the folder it is named in, is refused: a link out is never followed.
//
// No windows, no shared state: any thread, one call per open.
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct stat;

enum class FileRefusal {
    None,
    Missing,     // nothing at the name, or a link to nothing
    NotAFile,    // a pipe, a device, a socket or a folder
    Outside,     // a link leading out of the folder
    Unopenable,  // a regular file the system would not open (permissions)
};

// Opens path read-only when it is a regular file that lies, after links, inside within (when
// empty: the folder path is named in). Null with *refusal set otherwise; a pipe or device is told
// as such before its place. The file has no name: no reader guesses its kind from a suffix.
// The folder is opened first and the file is reached beneath it without any link; a name with
// links is resolved to learn where it leads, and that place is then opened beneath the folder
// without any link: the file judged is the file opened, however the name is swapped meanwhile.
std::unique_ptr<QFile> OpenRegularFile(const QString& path, const QString& within = {}, FileRefusal* refusal = nullptr);

// A regular file opened for reading as a descriptor, with its status in *status: no link
// followed, no pipe or device waited on; -1 for anything else.
int OpenRegularFileDescriptor(const QString& path, struct stat* status = nullptr);

// A folder opened once and held: what is opened through it lies beneath the folder as it was
// opened, whatever is put at its name since. Judge a folder once (a listing's small images) and
// open each of its files with one look and one open. Move-only; a const one serves any thread.
class CHeldFolder {
public:
    CHeldFolder() = default;
    // The folder at path; links on its way are followed (the caller names its own root).
    explicit CHeldFolder(const QString& path);
    // The folder relative names beneath parent, judged as OpenRegularFile judges a file: a link
    // leading out of parent is not followed (*refusal Outside).
    CHeldFolder(const CHeldFolder& parent, const QString& relative, FileRefusal* refusal = nullptr);
    CHeldFolder(CHeldFolder&& other) noexcept;
    CHeldFolder& operator=(CHeldFolder&& other) noexcept;
    CHeldFolder(const CHeldFolder&) = delete;
    CHeldFolder& operator=(const CHeldFolder&) = delete;
    ~CHeldFolder();

    bool IsOpen() const { return m_fd >= 0; }
    // Whether its name (links followed) still leads to the folder held: false once the folder
    // was removed, moved away or replaced (by another folder or a link to one).
    bool IsStillAtItsName() const;
    // As it was named, absolute and clean; empty when not open.
    const QString& Path() const { return m_path; }
    int Handle() const { return m_fd; }

private:
    void noteIdentity();

    int m_fd = -1;
    QString m_path;
    quint64 m_device = 0, m_inode = 0;
};

// The file a user picked by hand (in a file dialog, or pasted or dropped as a file) is the file its
// name leads to, as desktop programs take it: the links on its way are resolved once, here, and the
// place returned is opened and judged as any other name (a link put there since is a link out of
// its folder). What lies inside a folder chosen as a whole is no such pick. The name itself when
// it leads to no regular file (its open then says what it is).
QString PickedFilePath(const QString& path);

// OpenRegularFile for relative (a path beneath folder; links within it followed as above).
std::unique_ptr<QFile> OpenRegularFileIn(const CHeldFolder& folder, const QString& relative, FileRefusal* refusal = nullptr);

// The whole content of such a file; false with *refusal set when it was refused or a read failed
// (Unopenable then).
bool ReadRegularFile(const QString& path, QByteArray* content, const QString& within = {}, FileRefusal* refusal = nullptr);

// Opens path to write, made when missing (emptied with truncate), when it is a regular file of
// its own name: a link at the name is never followed and a pipe or device is never waited on or
// written. Null with *refusal set otherwise.
std::unique_ptr<QFile> CreateRegularFile(const QString& path, bool truncate = true, FileRefusal* refusal = nullptr);

// The refusal as messages name it (Japanese, no full stop); empty for None.
QString FileRefusalText(FileRefusal refusal);

// True when path, after every link, lies inside folder (or is it).
bool IsInsideFolder(const QString& path, const QString& folder);

namespace regularfile::testing {
// Test seam: called with the name being opened between the look that judged it and its open
// (set only while no other thread opens a file; empty clears it).
void SetBetweenLookAndOpen(std::function<void(const QString& name)> action);
}  // namespace regularfile::testing

// QSaveFile writes to where a link at its name leads; a file of a work is written whole at its own
// name instead: open() removes a link standing there first (false when it cannot), so the new
// file takes the link's place and whatever the link led to stays as it was.
// The file it writes beside the name until it takes the name bears a mark of its own: what a
// kill stopped there is told from a user's file of a like name by IsWholeFileWritersTemporary.
// The mark goes before the file takes its name, so a committed file (and a user's copy of one,
// made with its attributes) bears none. A file replaced keeps its mode and group.
// A file made anew takes the mode and group of like (TakeModeAndGroupOf), when given, else of the
// folder it is made in; a file replaced takes the group's read and write where its folder gives
// them to its group (one an earlier writer made under a narrower umask comes back to the group).
// A failed open or commit is kept for LastWriteFailure.
class CWholeFileSave : public QSaveFile {
public:
    explicit CWholeFileSave(const QString& name, const QString& like = {}) : QSaveFile(name), m_like(like) {}
    bool open(OpenMode mode) override;
    // As QSaveFile::commit, the mark taken off before the file takes its name.
    bool commit();

private:
    QString m_like;
};

// Takes the writers' mark off the file a writer is about to put in place (before its commit, so
// no committed file, nor a user's copy of one, ever bears it).
void DropWholeFileWriterMark(QFileDevice& file);

// Whether path is a regular file (no link) that bears the writers' mark. An earlier version's
// mark, which its committed files kept too, marks no temporary.
bool IsWholeFileWritersTemporary(const QString& path);

// A file the program adds to a work (a note, a record, a safety copy) takes the mode and group of
// like, the work's file it belongs with (or, where there is none yet, the folder's: read and
// write as the folder gives them): others of a folder shared by a group write it as they write
// the work's own files, whoever made it first. A default ACL the folder gave the file stays, its
// mask following the mode. What the system refuses (a group the user is not in) stays as made.
void TakeModeAndGroupOf(int fd, const QString& like);

// The file just made at path (by a copy, an image writer, the database engine) given the mode and
// group a file of the folder it lies in takes (TakeModeAndGroupOf with the folder): the one step
// every road that adds a file to a work without CWholeFileSave ends with. A link or anything but
// a regular file at path is left alone.
void TakeWorkFolderModeAndGroup(const QString& path);

// The last write of a file through CWholeFileSave that failed on this thread, as a message line
// that names the file and why in the user's words (「…」に書き込めません（…）。); empty when none
// failed since ClearLastWriteFailure.
QString LastWriteFailure();
void ClearLastWriteFailure();
// Notes a write that failed for a reason the writer judged itself (why: the user's words).
void NoteWriteFailure(const QString& path, const QString& why);
// Why a write failed (errno), in the user's words.
QString WriteErrorText(int error);
// Why this user cannot write the file or folder at path (a folder: add to it), as a message line
// naming it, its owner and the cause in the user's words; empty when it can, or nothing is there.
QString UnwritableNote(const QString& path);
// UnwritableNote of each folder given and of what it holds (not beneath), at most two lines a
// folder: its own, and the first entry it holds with how many more are the same. The owners
// named are added to *owners when given.
QStringList UnwritableNotes(const QStringList& folders, QStringList* owners = nullptr);

// What a writer built in a stage of its own (made for its writer alone) and is about to rename
// into folder, given what folder gives what is made there: each folder beneath tree (tree too)
// the mode and group MakeWorkFolder gives, each file those TakeModeAndGroupOf gives. A folder
// everyone adds to (sticky) shares nothing: the umask's modes then. No link is followed.
void TakeFolderModeAndGroupBeneath(const QString& tree, const QString& folder);

// Gives back to the group of a folder its rights on an entry of it that an earlier writer made
// without them (under a narrower umask, in its own group): where the folder lets its group write
// (and is no folder everyone adds to), the entry takes the folder's group and the group's read
// and write (a folder: its search and set-group bits as the folder has them). Only the entry's
// owner can: another's entry, a link, and what the system refuses stay as they are.
void GiveFolderGroupItsRights(int folderFd, const char* name, const struct stat& entry, const struct stat& folder);

// QDir::mkpath for a folder the program adds to a work (a backup, a session's copies, small
// images): each folder it makes takes the mode (read, write, search and set-group bits) and the
// group of the folder it is made in, whatever the umask, so others of a group that shares the work
// add files there as they do beside the work's own. A folder already there stays as it is.
bool MakeWorkFolder(const QString& path);
