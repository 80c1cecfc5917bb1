#pragma once
// File and folder operations shared by the whole main program. Results follow the shell's
// habit: 1 (non-zero) for success, 0 for failure, and no message unless a function says so.
// UI thread only. Paths are CFilePath values or QStrings with "/" separators.
//
// The read-only attribute of the programs' files is the owner's write permission here: a file
// the owner may not write cannot be replaced or deleted by these operations (even when the
// process could), until SetAttributesTree gives it FILE_ATTRIBUTE_NORMAL.
#include "filepath.h"

#include <QString>
#include <functional>

// Attribute bits of the programs' files (the numbers they were written with). Here only
// READONLY and DIRECTORY have a meaning on disk; HIDDEN is reported for names beginning with ".".
enum : quint32 {
    FILE_ATTRIBUTE_READONLY = 0x1,
    FILE_ATTRIBUTE_HIDDEN = 0x2,
    FILE_ATTRIBUTE_SYSTEM = 0x4,
    FILE_ATTRIBUTE_DIRECTORY = 0x10,
    FILE_ATTRIBUTE_ARCHIVE = 0x20,
    FILE_ATTRIBUTE_NORMAL = 0x80,
    FILE_ATTRIBUTE_TEMPORARY = 0x100,
    FILE_ATTRIBUTE_OFFLINE = 0x1000,
    FILE_ATTRIBUTE_NOT_CONTENT_INDEXED = 0x2000,
    INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF,
};

// The names in a folder that keep() takes, read from the folder itself: a name is looked at before
// its entry, so a folder of thousands of photos costs no status call per photo. As QDir::Files
// lists them: plain files (links followed), names beginning with "." only with hidden, and with
// special also FIFOs, sockets, devices and broken links. Unsorted; empty when it cannot be read.
QStringList FolderFileNames(const QString& folder, const std::function<bool(const QString&)>& keep, bool hidden = false, bool special = false);
// Every name in a folder that keep() takes, whatever its entry is (a file, a folder, a pipe, a
// link leading nowhere), hidden ones too; no status call at all. Unsorted; empty when the folder
// cannot be read.
QStringList FolderEntryNames(const QString& folder, const std::function<bool(const QString&)>& keep);

// Bytes kept free on the system volume and on the volume of the shared folder.
inline constexpr qint64 kFreeSpaceReserve = 0x19000000;  // 400 MiB

// --- Single entries ---
// The attributes of an entry; INVALID_FILE_ATTRIBUTES when it does not exist.
quint32 GetFileAttributesOf(const QString& path);
// Sets READONLY (owner, group and others lose write permission) or clears it (the owner gets
// write permission, and for a folder also read and search). Other bits are ignored.
bool SetFileAttributesOf(const QString& path, quint32 attributes);
// Copies a file, replacing an existing target unless that one is read-only or a folder. The
// target is written beside itself and swapped in whole, so a failed copy (disk full) leaves the
// old target as it was. Permissions and the modification time come with the copy.
bool CopyFileReplacing(const QString& source, const QString& target);
// Deletes one file (or symbolic link); false for a folder or a read-only file.
bool DeleteFileEntry(const QString& path);
// Renames a file or folder; false when the new name already exists (never replaces).
bool MoveFileEntry(const QString& oldPath, const QString& newPath);

// --- Operations of the program ---
// Renames within one folder: 0 when the two names lie in different folders (IsSamePath of the
// folders) or the rename fails. Shows the wait cursor.
int RenameInSameFolder(const QString& oldName, const QString& newName);
// Sets the attribute bits 0x31A7 of a file, or of a folder and everything below it (symbolic
// links are not followed). 1 when the path is neither; 0 at the first failure.
int SetAttributesTree(const CFilePath& path, quint32 attributes);
// 1 when the folder exists or was created with all missing parents; else 0.
int CreateFolderPath(const CFilePath& path);
// Bytes a file or folder tree takes on its volume, each file rounded up to whole clusters;
// 0 when the path is not found. When the cluster size cannot be read, lengths are not rounded.
qint64 GetAllocatedSize(const CFilePath& path);
// Bytes in use on the volume of the folder (total minus available to the caller); 0 for an
// empty text, a missing folder or a failed query.
qint64 GetDriveUsedSpace(const QString& folder);
inline qint64 GetUsedDiskSpace(const QString& folder) { return GetDriveUsedSpace(folder); }
// Free bytes of the path's volume, less kFreeSpaceReserve on the system volume and on the
// shared folder's volume, less needed. When the free space cannot be read it counts as none.
// At 0 or less, with showMessage set, message 62574 is shown (OK button).
qint64 GetUsableFreeSpace(const CFilePath& path, qint64 needed, bool showMessage);
// Where a relative name read from outside data (a set, a data folder) leads from folder:
// Inside an existing regular file within it (links followed); NotAFile something else there (a
// folder, a pipe, a device: opening one may block for good); Missing nothing there yet (or an
// empty name or folder); Outside when it would leave the folder (an absolute or drive path, a
// ":", ".." past the top, a link leading out or dangling). *path: the joined path for Inside,
// NotAFile and Missing, else empty. Backslashes count as separators.
enum class FolderPlace { Inside, Missing, Outside, NotAFile };
FolderPlace ResolveInFolder(const QString& folder, const QString& relative, QString* path);

// After a failed write: when the folder's volume has less than `needed` and a megabyte left for
// the user, the line that says the disk is full, naming the folder, the bytes left and (when
// given) the bytes needed, for the failure's message; otherwise empty (the failure had another
// cause). The need named is always above the room left (the megabyte counts in it when the room
// left covers `needed`).
QString DiskFullNote(const QString& folder, qint64 needed = 0);
// -1 for a relative or invalid path, 1 when the place can be written, 2 when it cannot. For
// a missing path the nearest existing parent folder is probed.
int CheckWriteAccess(const CFilePath& path);
// 3 when a temporary file can be created in the folder, 4 when not.
int TestWriteProbe(const CFilePath& folder);
// An existing file: true when nobody else holds it open under this program's file lock (a
// shared or exclusive flock, as the open album holds its lock file). A missing file: the
// registered album-information writer fills the file's folder, and the result is true.
bool CanOpenExclusively(const CFilePath& path);

// The folder a file or folder dialog opens on: wanted (the documents folder when empty) when it
// is there, else its nearest folder that is, else the home folder. The dialogs take a start
// folder that is not there for a name and type it into their name field.
QString DialogStartFolder(const QString& wanted);

// --- Seams set by the application (and by tests) ---
struct DiskSpaceInfo {
    bool valid = false;
    QString volume;  // identifies the volume (its device), compared only
    qint64 bytesTotal = 0;
    qint64 bytesFree = 0;       // all free bytes
    qint64 bytesAvailable = 0;  // free bytes the caller may use
    qint64 clusterSize = 0;     // allocation unit; 0 when unknown
};
// The volume of the path (of its nearest existing parent when it does not exist).
DiskSpaceInfo QueryDiskSpace(const QString& path);
using DiskSpaceQuery = std::function<DiskSpaceInfo(const QString& path)>;
void SetDiskSpaceQuery(DiskSpaceQuery query);  // empty restores the real query
// The folder whose volume counts as the system's ("/").
QString SystemFolder();
// The application's shared folder (its volume keeps the reserve too); empty when none.
void SetSharedFolderLookup(std::function<QString()> lookup);
// Writes the open album's information files into a folder (the album document registers it).
void SetAlbumInfoFilesWriter(std::function<void(const CFilePath& folder)> writer);

// --- The open work's folder ---
// Holds the identity (device and inode) of the work's folder as it was opened; an empty folder
// lets go. One work is open at a time.
void HoldWorkFolder(const QString& folder);
// Whether folder is a folder and, when it is the held work's, still the very folder opened: the
// work moved away and another folder (another work's, or a link to it) put at its name is no
// longer the work's, and nothing of the work is read from it or written into it.
bool IsWorkFolderAsOpened(const QString& folder);
// Why folder is not the work's as opened (one or two sentences naming it); empty when it is.
QString WorkFolderChangeNote(const QString& folder);
// Whether the subfolder (a work's "Backup", its "small") is a folder of the work itself: a real
// folder, no link to one, which would take what is written there into another place.
bool IsOwnSubfolder(const QString& path);
// Why the work's subfolder at path (its "Backup", its "small") takes nothing of the work: a link
// standing at its name (to another work's folder, or anywhere), named as the start names it. Empty
// when no link stands there.
QString LinkedSubfolderNote(const QString& path);
// The same while the work is open, with what becomes of it (nothing written there; set aside at
// the next start). Empty when no link stands there.
QString LinkedSubfolderWhileOpenNote(const QString& path);

// The framework's file-status test as the tree operations use it: an existing entry, or a
// pattern that matches at least one entry.
bool FileStatusExists(const CFilePath& path);
