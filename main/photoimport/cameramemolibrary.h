#pragma once
// Camera memos: the short lists of named items some cameras store with each photo, read at
// import through the camera maker's library "vsxmeta32.dll" (loaded at run time from the
// program folder only), and the list file "CamMemList.mta" that the maker's list editor takes
// to the camera.
//
// What the library hands back is outside input: the walk over its two 2048-byte buffers never
// reads past them, whatever count it reports. Memo values are texts only; nothing of a memo is
// ever used as a path. UI thread.
#include "cameramemobuffers.h"

#include <QFile>
#include <QLibrary>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class CCameraMemoLibrary {
public:
    static const char* const kFileName;  // "vsxmeta32.dll"
    static const char* const kMaker;     // the maker text of the cameras that store memos
    static constexpr int kBufferSize = 2048;

    CCameraMemoLibrary();
    virtual ~CCameraMemoLibrary();
    CCameraMemoLibrary(const CCameraMemoLibrary&) = delete;
    CCameraMemoLibrary& operator=(const CCameraMemoLibrary&) = delete;

    static QString LibraryPath();
    bool IsLoaded() const { return m_module.isLoaded(); }

    // The photo's memo into names and values (both replaced). False, both unchanged, when the
    // library is missing, the photo is not from that maker, the function is missing or fails.
    // opened: the photo's one opening (CPhotoRegistrar::HeldSource), read in place of path's name.
    bool ReadCameraMemo(const QString& path, QStringList& names, QStringList& values, QFile* opened = nullptr);

private:
    QLibrary m_module;
};

// "大分類", "区分", "工種", "種別", "細別".
void GetCameraMemoCategoryTitles(QStringList& titles);

using CameraMemoLists = std::array<const QStringList*, 5>;
// Writes the list file: the header, then per category (while titles has an entry and its list
// is given) "//**n title" and its first 50 names, each cut to 32 code page 932 bytes (31 when a
// double-byte character would be split). Code page 932, CR LF. False when titles is null or the
// file cannot be written.
bool WriteCameraMemoList(const QString& path, const QStringList* titles, const CameraMemoLists& lists);

// The maker's list editor: the folder of the camera-memo tool registered under its App Paths
// key, with the editor's file name, when that file exists.
bool FindCameraMemoEditor(QString* outPath);
// Starts the editor, with a freshly written list file in the temporary folder when withList and
// titles are given (without it when the file cannot be written). False when the editor is not
// found or does not start.
bool LaunchCameraMemoEditor(bool withList, const QStringList* titles, const CameraMemoLists& lists);
// Tests start the editor instead while set: program and arguments, true when started.
std::function<bool(const QString& program, const QStringList& arguments)>& CameraMemoEditorStarter();
