#pragma once
// CFileChangeJournal: a run of file renames, removals and copies that can be taken back as a
// whole. Every step is checked; the caller stops at the first failing one and calls Undo (or
// lets the journal go), which puts back every file the earlier steps touched, newest first.
// Commit keeps the changes.
//
// A removed file is not deleted at once: it is renamed aside in its own folder (".rzundo-" and a
// number before its name) and deleted by Commit, so that Undo can bring it back. A copy that
// replaces a file removes that file first in the same way.
//
// Results are true for success. Undo reports whether every file could be put back (false: a file
// was left under its new name; the names are in Failures()). The journal works on its own; the
// caller hands each file to the photo file store before changing it. UI thread only.
#include <QString>
#include <QStringList>
#include <vector>

class CFileChangeJournal {
public:
    CFileChangeJournal() = default;
    // Undoes unless Commit was called.
    virtual ~CFileChangeJournal();
    CFileChangeJournal(const CFileChangeJournal&) = delete;
    CFileChangeJournal& operator=(const CFileChangeJournal&) = delete;

    // Renames a file; the new name must not exist (a folder or file standing there fails).
    bool Rename(const QString& from, const QString& to);
    // Removes a file when it exists (true when there is none); false for a folder or a failure.
    bool Remove(const QString& path);
    // Copies a file over target (an existing target is removed first, as Remove).
    bool Copy(const QString& source, const QString& target);

    // Puts every changed file back, newest step first, and empties the journal.
    bool Undo();
    // Keeps the changes: deletes the files set aside and empties the journal.
    void Commit();
    bool IsEmpty() const { return m_steps.empty(); }
    // The files that Undo could not put back (from the last Undo).
    const QStringList& Failures() const { return m_failures; }

private:
    enum class Kind { Renamed, SetAside, Created };
    struct Step {
        Kind kind;
        QString from;  // Renamed: the old name; SetAside: the file's name
        QString to;    // Renamed: the new name; SetAside: the aside name; Created: the copy
    };
    QString asideName(const QString& path);

    std::vector<Step> m_steps;
    QStringList m_failures;
    int m_serial = 0;
};
