#pragma once
// CPhotoEditHistory: the bounded undo list of the photo detail screen, newest first, with
// groups. While no group is open at most kMaxEntries stay: adding one more drops the oldest,
// and when that one opened a group, the whole group goes with it (up to and including its
// closer). While a group is open nothing is dropped. UI thread.
#include <QString>
#include <list>

struct PhotoEditEntry {
    enum : qint32 { kGroupOpen = -2, kGroupClose = -1 };
    qint32 kind = 0;       // the caller's code of the step; -2 / -1 open and close a group
    qint64 number = 0;     // the caller's value (an identifier or an object's key)
    quint32 value = 0;     // the caller's second value
    QString text;          // e.g. "TRANSID=%ld" or a step text of MakeInsEntry and its siblings

    friend bool operator==(const PhotoEditEntry&, const PhotoEditEntry&) = default;
};

class CPhotoEditHistory {
public:
    static constexpr int kMaxEntries = 20;

    CPhotoEditHistory() = default;
    virtual ~CPhotoEditHistory() = default;

    // Each returns the number of entries afterwards.
    int AddEntry(const PhotoEditEntry& entry);
    int BeginGroup();
    int EndGroup(qint64 number, quint32 value, const QString& text);
    // Removes the newest entry into entry (untouched when the list is empty); the entries left.
    int PopEntry(PhotoEditEntry& entry);

    int Count() const { return int(m_entries.size()); }
    bool IsGroupOpen() const { return m_groupOpen; }
    const std::list<PhotoEditEntry>& Entries() const { return m_entries; }  // newest first

private:
    std::list<PhotoEditEntry> m_entries;
    bool m_groupOpen = false;
};
