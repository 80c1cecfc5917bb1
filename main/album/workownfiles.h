#pragma once
// CWorkOwnFiles: what the programs made in a work's album folder, known by the work's own records
// and never by the look of a name. Before the databases are read: the work's databases and the
// albums the album list names (with the engine's journal of each), the locks, the list itself, the
// settings copy, the folders the programs make there and the safety copies the store keeps of
// those databases with its notes. Once the photo table and the album read: the photos, their
// objects, texts and drawings and their small images, by the names and numbers those rows give.
// A user's own file or folder in the work (a memo, a picture, a copy of a database) is none of
// these, whatever its name, and keeps its mode and group. Plain value, any thread.
#include <QSet>
#include <QString>
#include <QStringList>

class CWorkOwnFiles {
public:
    // Where an entry lies in the work: the album folder itself (Work) is the programs'.
    enum class Place { Work, Album, Small, Backup, TextDraw, Other };

    // The names the album folder's records give before its databases are read: prefix is the
    // album files' prefix (empty: no album file found), settingsCopy the name of the settings
    // copy in the folder.
    CWorkOwnFiles(const QString& albumFolder, const QString& prefix, const QString& settingsCopy);

    // What the photo table and the open album name: file names (of the album folder), and the
    // numbers (photo ids, frames) whose item files carry the prefix.
    void AddRecordedNames(const QStringList& names);
    void AddRecordedNumbers(const QList<qint64>& numbers);

    // Whether the programs made the entry of that name (a folder when folder) at place.
    bool Holds(Place place, const QString& name, bool folder) const;
    // Whether the programs made the folder of that name at place (known without the records).
    static bool IsOwnFolder(Place place, const QString& name);
    // The place of what lies beneath the folder name at place.
    static Place Below(Place place, const QString& name);

private:
    bool isItemFile(const QString& stem) const;

    QString m_prefix;
    QSet<QString> m_album;     // file names in the album folder
    QSet<QString> m_titles;    // ... those the photo table names, without their kind (small images)
    QSet<QString> m_databases; // the work's and the albums' databases
    QSet<QString> m_copied;    // what the store keeps copies of in Backup
    QSet<qint64> m_numbers;
};
