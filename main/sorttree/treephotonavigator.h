#pragma once
// The photos of one sorting-tree folder in the folder's own order, and the tree's folders as a
// flat list in tree order (未仕分け, ごみ箱, then depth first) for stepping to the previous or next
// folder that holds photos. One class per tree; the classification one is the base.
#include "photonavigator.h"

#include <QHash>

class CPhotoFolderListing;
struct PhotoListRecord;

class CCategoryPhotoNavigator : public CPhotoNavigator {
public:
    using CPhotoNavigator::CPhotoNavigator;
    enum : qint32 { kNoFolderFound = -100 };

    void SetFolder(qint32 folder) { m_folder = folder; }
    qint32 GetFolder() const { return m_folder; }
    void SetFolderCaption(const QString& caption) { m_caption = caption; }
    QString GetFolderName(qint32 folder) const { return m_names.value(folder); }
    QList<qint32> FolderList() const { return m_list; }

    // 0; 25 the tree database cannot be opened (list and names empty).
    virtual int BuildFolderList();
    // Lists the folder's photos; the number of rows the folder's query found (0 without Photo.mdb).
    int Load() override;
    qint32 FindPrevFolderWithPhotos() const { return findFolderWithPhotos(-1); }
    qint32 FindNextFolderWithPhotos() const { return findFolderWithPhotos(1); }

protected:
    virtual int OpenFolderPhotos(CPhotoFolderListing& photos, qint32 folder) const;
    // The rows in the folder's order; 0 or the failure (a broken chain).
    virtual int ReadFolderRows(CPhotoFolderListing& photos, QList<struct PhotoListRecord>* rows) const;
    virtual qint32 UnsortedId() const { return -1; }
    void startList();
    QString displayText(const struct PhotoListRecord& row) const;

    qint32 m_folder = 0;
    QString m_caption;
    QList<qint32> m_list;
    QHash<qint32, QString> m_names;

private:
    qint32 findFolderWithPhotos(int step) const;
    int folderHasPhotos(qint32 folder) const;
};

class CPointPhotoNavigator : public CCategoryPhotoNavigator {
public:
    using CCategoryPhotoNavigator::CCategoryPhotoNavigator;
    int BuildFolderList() override;

protected:
    int OpenFolderPhotos(CPhotoFolderListing& photos, qint32 folder) const override;
    int ReadFolderRows(CPhotoFolderListing& photos, QList<struct PhotoListRecord>* rows) const override;
};

// Folders are date keys; 0 and -1 both stand for the photos without a shooting date.
class CDatePhotoNavigator : public CCategoryPhotoNavigator {
public:
    using CCategoryPhotoNavigator::CCategoryPhotoNavigator;
    int BuildFolderList() override;

protected:
    int OpenFolderPhotos(CPhotoFolderListing& photos, qint32 folder) const override;
    int ReadFolderRows(CPhotoFolderListing& photos, QList<struct PhotoListRecord>* rows) const override;
    qint32 UnsortedId() const override { return 0; }
};

class CCustomPhotoNavigator : public CCategoryPhotoNavigator {
public:
    using CCategoryPhotoNavigator::CCategoryPhotoNavigator;
    int BuildFolderList() override;

protected:
    int OpenFolderPhotos(CPhotoFolderListing& photos, qint32 folder) const override;
    int ReadFolderRows(CPhotoFolderListing& photos, QList<struct PhotoListRecord>* rows) const override;
};
