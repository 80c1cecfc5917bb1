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

#include <memory>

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
std::unique_ptr<QFile> OpenRegularFile(const QString& path, const QString& within = {}, FileRefusal* refusal = nullptr);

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

// QSaveFile writes to where a link at its name leads; a file of a work is written whole at its own
// name instead: open() removes a link standing there first (false when it cannot), so the new
// file takes the link's place and whatever the link led to stays as it was.
// The file it writes beside the name until it takes the name bears a mark of its own: what a
// kill stopped there is told from a user's file of a like name by IsWholeFileWritersTemporary.
// The mark goes again once the file has its name, so a committed file (and a user's copy of one,
// made with its attributes) bears none. A file replaced keeps its mode and group.
class CWholeFileSave : public QSaveFile {
public:
    explicit CWholeFileSave(const QString& name) : QSaveFile(name) {}
    bool open(OpenMode mode) override;
    // As QSaveFile::commit, the mark taken off the file put in place.
    bool commit();
};

// Takes the writers' mark off the file at path (a file such a writer committed through
// QSaveFile::commit).
void DropWholeFileWriterMark(const QString& path);

// Whether path is a regular file (no link) that bears the writers' mark.
bool IsWholeFileWritersTemporary(const QString& path);
