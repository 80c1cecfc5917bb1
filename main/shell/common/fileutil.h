#pragma once
// CFileUtil: file operations on plain path texts, used by the import of delivered data sets.
// No state; UI thread only. Results: non-zero for success, 0 for failure.
#include <QString>
#include <QStringList>

class CFileUtil {
public:
    CFileUtil() = default;
    virtual ~CFileUtil();

    bool FileExists(const QString& fileName) const;  // any entry that exists
    // 0 for an empty name, no output or a file that cannot be opened for reading; else the
    // size in bytes and 1.
    int GetFileSize(const QString& fileName, qint64* size) const;
    // The last-write time in UTC as "%02d/%02d/%d  %02d:%02d:%02d" (year, month, day, hour,
    // minute, second). 0 for an empty name, no output or a file that cannot be opened.
    int GetFileTimeText(const QString& fileName, QString* text) const;
    // Copies source (a file, a folder, or a pattern) to destination, replacing what is there.
    // A single source goes into destination when that is a folder, else becomes it; a pattern's
    // matches go into the folder destination (created when missing). With withFolders other
    // than 1 a pattern copies files only. 0 for an empty text or when nothing matches.
    int CopyFiles(const QString& source, const QString& destination, int withFolders) const;
    // Deletes a file, a folder tree or a pattern's matches, read-only ones too (no recycle bin).
    // 0 for an empty text, when nothing is found, or when something stays.
    int DeleteFiles(const QString& path) const;
    // Appends the full path of every file below folder (at any depth) whose name equals name
    // exactly; with an empty name every file. 1 when the folder could be searched, else 0.
    int FindFilesByName(const QString& name, const QString& folder, QStringList* list) const;
    int ListFiles(const QString& name, const QString& folder, QStringList* list) const
    {
        return FindFilesByName(name, folder, list);
    }
};
