#pragma once
// CAlbumSet: the albums of one work (the album folder) and the file work still to be done for
// them. The master album (id 0) always exists; further albums get the largest id plus 1. The
// set is kept in "Changer.dat" of the album folder. Creating, copying and deleting album files
// is not done here: AddAlbum, CopyAlbum and DeleteAlbum queue an operation that the document's
// album creation takes out with TakeOperation (creates, then copies, then deletes).
//
// File names of album n: the album file prefix (CVidavuDoc::GetAlbumItemPath) followed by
// GetAlbumSuffix(n) for its database and GetTextSuffix(n) for its text files.
//
// Owned by the document for its life; UI thread only. No call shows a message.
#include <QList>
#include <QString>
#include <QtGlobal>

struct CAlbumSetEntry {
    qint32 id = 0;
    QString name;
    quint32 colour = 0;  // COLORREF 0x00BBGGRR of the album's mark
    qint32 flag = 0;     // 1 in the master entry the constructor makes; kept as stored
    qint32 order = 0;    // display position, 0 for the master album
    bool operator==(const CAlbumSetEntry&) const = default;
};

struct AlbumSetOperation {
    enum Kind : qint32 { Create = 1, Copy = 2, Delete = 3 };
    qint32 kind = 0;
    qint32 albumId = 0;
    qint32 sourceId = -1;   // Copy: the album whose files are copied
    qint32 layoutCode = 1;  // Create: the layout of the first page (at least 1)
};

class CAlbumSet {
public:
    CAlbumSet();
    virtual ~CAlbumSet() = default;

    static QString masterAlbumName() { return QStringLiteral("マスターアルバム"); }
    static QString fileName() { return QStringLiteral("Changer.dat"); }

    // order < 0 (with entries present): after the last. Queues {Create, id, -1, max(layout, 1)}.
    qint32 AddAlbum(const QString& name, quint32 colour, qint32 order, qint32 layoutCode);
    // Queues {Copy, id, sourceId, 1}.
    qint32 CopyAlbum(const QString& name, quint32 colour, qint32 order, qint32 sourceId);
    // Appends an entry with flag 0; the new id (largest id + 1, 0 for an empty set).
    qint32 AddEntry(const QString& name, quint32 colour, qint32 order);
    // 1 when the id was found.
    int UpdateEntry(qint32 id, const QString& name, quint32 colour, qint32 order);
    // Queues {Delete, id}; the entry stays until the operation is taken. The master album
    // becomes current when id was current.
    void DeleteAlbum(qint32 id);
    // The master album unless id names an entry with no delete pending.
    void SetCurrentAlbum(qint32 id);

    static QString GetAlbumSuffix(qint32 id);  // ".ZAZOREDOZI", ".PA001", ...
    static QString GetTextSuffix(qint32 id);   // ".RTF", ".RT001", ...
    QString GetCurrentAlbumSuffix() const { return GetAlbumSuffix(m_currentId); }
    QString GetCurrentTextSuffix() const { return GetTextSuffix(m_currentId); }

    // The entry at that display position; *isCurrent set when it is the open album. 0 when no
    // entry has the order.
    int GetEntryByOrder(qint32 order, CAlbumSetEntry* entry, int* isCurrent) const;
    // The current album's entry, or the first entry when the current id is not found.
    void GetCurrentEntry(CAlbumSetEntry* entry) const;
    qint32 GetCurrentAlbumId() const { return m_currentId; }
    int GetAlbumCount() const { return int(m_entries.size()); }
    const QList<CAlbumSetEntry>& entries() const { return m_entries; }
    const QList<AlbumSetOperation>& pendingOperations() const { return m_operations; }

    // Takes out the oldest pending operation of the kind and returns its album id (-1: none).
    // Create gives its layout code, Copy its source id through *value. Delete also removes the
    // entry.
    qint32 TakeOperation(qint32 kind, qint32* value = nullptr);

    // Reads "Changer.dat" of the folder. A missing or unopenable file changes nothing (1); a
    // file that ends early or holds an impossible count changes nothing either and gives 0.
    // Pending operations are kept.
    int Load(const QString& albumFolder);
    // Writes "Changer.dat" whole through a temporary file and a rename, so a stopped or failed
    // write leaves the earlier file as it was. 1 written, 0 not written.
    int Save(const QString& albumFolder) const;

private:
    QList<AlbumSetOperation> m_operations;
    QList<CAlbumSetEntry> m_entries;
    qint32 m_currentId = 0;
};
