#pragma once
// CTreeOrderPhotoCache: every photo of the open album's work in the order in which one sorting
// tree shows it - the classification tree ("TreeFrm.mdb"), the shooting-location list
// ("PhotoPoint.mdb") or the custom tree ("CustomTree.mdb") - built once into a cache that the
// album's batch operations and the delivery output read by position and then clear.
//
// Folder order: a tree's folders depth first, siblings in their view order (the custom tree to
// nine levels below its root), then the unsorted folder -1 and the trash -2. Within a folder the
// photos follow its order chain (the location list: PhotoID order). Only photos with a file are
// cached; a photo whose folder is not in the order (a folder left out, -10, a hidden photo) is
// not. The files are the data folder's, taken from the pool (a private open without one).
//
// A build that fails before it empties the cache leaves the previous entries; the cache means
// something only after a result of 0. UI thread only.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

struct PhotoEntry {
    qint32 PhotoID = 0;
    QString FileName;             // PhotoFileName
    qint16 DeliverItemPhoto = 0;  // 0: goes into the delivery
    qint32 Folder = 0;            // category or custom folder; location order: FolderIDAssort
    qint32 DateFolder = 0;        // location order: FolderIDDate
    qint32 LocationFolder = 0;    // location order: FolderIDPosition
    friend bool operator==(const PhotoEntry&, const PhotoEntry&) = default;
};

class CTreeOrderPhotoCache {
public:
    // The album's data folder.
    void SetDataFolder(const QString& folder) { m_folder = folder; }
    const QString& GetDataFolder() const { return m_folder; }

    // 0 built; 1 the tree could not be read or the photo counts could not be opened; 25
    // "TreeFrm.mdb" (resp. "PhotoPoint.mdb") or "Photo.mdb" could not be had.
    int CachePhotosInCategoryOrder();
    int CachePhotosInLocationOrder();
    // 0 built; the code of a failed read of a deeper level (the cache is built all the same);
    // 1 the first level could not be read or no custom folder holds a photo with a file (the
    // cache is left as it was); 25 "CustomTree.mdb" or "Photo.mdb" could not be had.
    int CachePhotosInCustomOrder();

    int GetCachedPhotoCount() const { return int(m_cache.size()); }
    const QList<PhotoEntry>& CachedPhotos() const { return m_cache; }
    // Entry n (from 1): the PhotoID in decimal, the file name, delivered 1 when the photo goes
    // into the delivery; folder, dateFolder and locationFolder where given. 2 n out of range.
    int GetCachedPhotoAt(int n, QString* photoIdText, QString* fileName, int* delivered, qint32* folder = nullptr,
                         qint32* dateFolder = nullptr, qint32* locationFolder = nullptr) const;
    int ClearPhotoCache();

    // Appends to names[k] the distinct folder names of level k (0 to 4) of the classification
    // tree, in the tree's order (exact comparison). 0; 1 the tree has no folder or could not be
    // read; 25 "TreeFrm.mdb" could not be had.
    int ReadCategoryTreeNames(std::array<QStringList, 5>* names);

private:
    enum class Tree { Category, Custom, Location };
    int fill(Tree tree, const QList<qint32>& order);

    QString m_folder;
    QList<PhotoEntry> m_cache;
};
