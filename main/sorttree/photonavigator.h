#pragma once
// CPhotoNavigator: the ordered photos the photo detail screen walks, each with its display
// text, file, photo id, slot (1 a photo, 2.. a reference drawing) and four flags. A navigator
// reads the work's "Photo.mdb" through the application's pool; only the entry list is kept.
#include <QList>
#include <QString>

struct EntryFlags {
    qint16 album = 0;      // AlubmAttached
    qint16 deliver = 0;    // DeliverItemPhoto
    qint16 necessary = 0;  // NecessaryItemInput
    qint16 reference = 0;  // ExistReferencePic
    friend bool operator==(const EntryFlags&, const EntryFlags&) = default;
};

class CPhotoNavigator {
public:
    // textMode: the photo item shown under a thumbnail (1017, 4, 5, 6 or 1042).
    CPhotoNavigator(const QString& albumFolder, int textMode) : m_albumFolder(albumFolder), m_textMode(textMode) {}
    virtual ~CPhotoNavigator() = default;

    int GetCount() const { return int(m_entries.size()); }
    quint32 GetEntryPhotoId(int index) const { return valid(index) ? m_entries[index].photoId : 0; }
    quint32 GetEntryValue(int index) const { return valid(index) ? m_entries[index].slot : 0; }
    int FindEntry(quint32 photoId) const;
    bool GetEntryFlags(int index, EntryFlags* flags) const;
    // Replaces the entry's flags in the list only (the caller writes the photo row); false out of range.
    bool SetEntryFlags(int index, const EntryFlags& flags)
    {
        if (!valid(index)) return false;
        m_entries[index].flags = flags;
        return true;
    }
    bool IsKindOne(int index) const { return valid(index) && m_entries[index].flags.album == 1; }
    bool IsStateZero(int index) const { return valid(index) && m_entries[index].flags.deliver == 0; }
    // album folder/small/S_<name>.jpg; empty out of range or without a file.
    QString GetThumbnailPath(int index) const;
    virtual QString GetDisplayText(int index) const { return valid(index) ? m_entries[index].text : QString(); }
    virtual QString GetFilePath(int index) const;
    virtual int Load() = 0;

    void AddEntry(const QString& text, const QString& file, quint32 photoId, quint32 slot, const EntryFlags& flags);
    void Clear() { m_entries.clear(); }

protected:
    bool valid(int index) const { return index >= 0 && index < m_entries.size(); }
    QString albumPath(const QString& name) const;

    QString m_albumFolder;
    int m_textMode;

private:
    struct Entry {
        QString text, file;
        quint32 photoId = 0, slot = 0;
        EntryFlags flags;
    };
    QList<Entry> m_entries;
};
