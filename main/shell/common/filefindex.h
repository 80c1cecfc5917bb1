#pragma once
// CFileFindEx: the file finder every folder walk of the main program uses. A search takes a
// pattern "folder/name", where the name may hold "*" and "?" (matched without regard to case,
// "*.*" and a trailing ".*" also matching names without a dot, as the program's searches were
// written for) or be a plain name (that one entry, exact). A wildcard search also yields the
// dot entries "." and ".." when the pattern matches them, so that a search of "folder/*.*"
// finds something in an empty folder; callers skip them with IsDots().
//
// The folder is read once, when FindFile runs (sorted by name without regard to case); entries
// made or removed while the caller walks the result do not change it.
//
// Walking follows the framework's protocol:
//     bool more = ff.FindFile(pattern);
//     while (more) { more = ff.FindNextFile(); /* the entry just reached */ }
// FindNextFile reaches the next entry and answers whether another one follows it.
//
// UI thread or any one thread per object; no shared state.
#include <QDateTime>
#include <QString>
#include <vector>

class CFileFindEx {
public:
    // Why the last FindFile found nothing (numbers of the platform's error codes).
    enum Error : int { NoError = 0, FileNotFound = 2, PathNotFound = 3, AccessDenied = 5, InvalidName = 123 };
    enum class Case { Insensitive, Sensitive };

    CFileFindEx() = default;
    virtual ~CFileFindEx();

    // Starts a search; true when it matched at least one entry (dots included). An empty
    // pattern searches "*.*" in the current folder.
    bool FindFile(const QString& pattern = QString(), Case matchCase = Case::Insensitive);
    bool FindNextFile();
    void Close();
    int GetLastError() const { return m_error; }

    // The entry reached by FindNextFile.
    QString GetFileName() const;
    // Folder and name joined by exactly one separator.
    QString GetFilePath() const;
    QString GetFileTitle() const;  // the name without its last extension
    QString GetRoot() const { return m_root; }  // the searched folder, full
    qint64 GetLength() const;                    // bytes (0 for a folder)
    bool IsDirectory() const;                    // a folder, also when reached through a link
    bool IsSymLink() const;                      // the entry itself is a symbolic link
    bool IsDots() const;
    bool IsReadOnly() const;  // the owner may not write it
    bool IsHidden() const;    // the name begins with "."
    QDateTime GetLastWriteTime() const;

    // The matching rule of FindFile, for callers that filter names themselves.
    static bool MatchesPattern(const QString& name, const QString& pattern, Case matchCase = Case::Insensitive);

private:
    struct Entry {
        QString name;
        bool dots = false;
        bool dir = false;
        bool link = false;
        bool readOnly = false;
        qint64 size = 0;
        QDateTime modified;
    };
    const Entry* current() const;

    QString m_root;
    std::vector<Entry> m_entries;
    qsizetype m_next = 0;  // index of the entry FindNextFile reaches next
    int m_error = NoError;
};
