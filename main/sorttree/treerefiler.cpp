#include "treerefiler.h"

#include "customlinkitems.h"
#include "daoresult.h"
#include "daosavepoint.h"
#include "messagebox.h"
#include "mtreectrl.h"
#include "photofoldermatch.h"
#include "photoitemupdater.h"
#include "sorttreedocument.h"
#include "treecustomtable.h"
#include "treenodelookup.h"
#include "treepanemessages.h"

#include <QMap>
#include <QSet>

namespace {
// "length,...,value,..." of the values: the lengths keep values that hold commas apart.
template <typename Texts>
QString groupKey(const Texts& texts)
{
    QString key;
    for (const QString& t : texts) key += QString::number(t.size()) + u',';
    for (const QString& t : texts) key += t + u',';
    return key;
}

struct Groups {
    QMap<QString, QList<qint32>> photos;
    QMap<QString, qsizetype> first;  // index of the group's first photo, whose values stand for it
    void add(const QString& key, qint32 id, qsizetype index)
    {
        if (!first.contains(key)) first.insert(key, index);
        photos[key].append(id);
    }
};
}  // namespace

QString CTreeRefiler::AlbumFolder() const
{
    const CSortTreeDocument* doc = m_control ? m_control->Document() : nullptr;
    return doc ? doc->GetAlbumFolder() : QString();
}

int CTreeRefiler::Failed(int code, const char* step) const
{
    MessageBoxEx(QStringLiteral("データベース更新処理に失敗しました(%1)").arg(QLatin1String(step)), MB_OK, QString(), m_control);
    return code == DAO_OK ? DAO_FAILED : code;
}

int CTreeRefiler::RefileToCustomTree(const QList<qint32>& photoIds, bool skipTrash)
{
    if (!m_photos || photoIds.isEmpty()) return 0;
    QList<qint32> ids = photoIds;
    CPhotoItemUpdater reader;
    reader.AttachDatabase(m_photos->GetDatabase());
    if (skipTrash) {
        CPhotoFolderMatch trash;
        trash.AttachDatabase(m_photos->GetDatabase());
        QList<qint32> inTrash;
        if (trash.OpenTrashPhotoIds() == DAO_OK) {
            if (trash.GetRecordCount() > 0 && trash.MoveFirst() == DAO_OK) trash.ReadPhotoIdList(&inTrash);
            trash.CloseRecordset(0);
        }
        const QSet<qint32> skip(inTrash.cbegin(), inTrash.cend());
        ids.removeIf([&](qint32 id) { return skip.contains(id); });
        if (ids.isEmpty()) return 0;
    }
    QList<TreeItemTexts> texts;
    CDaoSavepoint step(m_photos->GetDatabase());
    int rc = reader.ReadItemTexts(&ids, &texts);
    if (rc != DAO_OK) return Failed(rc, "RefileToCustomTree");
    Groups groups;
    for (qsizetype i = 0; i < ids.size(); ++i) groups.add(groupKey(texts[i]), ids[i], i);
    // A custom tree without its root row has no levels: every photo belongs to 未仕分け.
    CustomNodeRecord root;
    CTreeCustomTable* table = m_control ? m_control->CustomTable() : nullptr;
    const bool hasLevels = table && table->OpenNode(QString::fromLatin1(CTreeCustomTable::kFileName), &root) == DAO_OK;
    CTreeNodeLookup lookup(1, AlbumFolder());
    for (auto it = groups.photos.cbegin(); it != groups.photos.cend(); ++it) {
        if (!hasLevels) {
            if ((rc = m_photos->MovePhotosToCustomFolderEnd(it.value(), kUnsortedFolder, 0)) != DAO_OK)
                return Failed(rc, "RefileToCustomTree");
            continue;
        }
        const TreeItemTexts& t = texts[groups.first.value(it.key())];
        QMap<qint32, QString> values;
        for (int k = 0; k < 9; ++k)
            if (!t[k].isEmpty()) values.insert(CCustomLinkItems::kItems[k], t[k]);
        CustomNodePath path;
        if (lookup.FindCustomNode(values, &path) != 1) return Failed(DAO_FAILED, "FindCustomNode");
        const qint32 folder = path.levels[path.deepestLevel].folderNo;
        if ((rc = m_photos->MovePhotosToCustomFolderEnd(it.value(), folder > 0 ? folder : kUnsortedFolder, 0)) != DAO_OK)
            return Failed(rc, "RefileToCustomTree");
    }
    step.Release();
    if (m_control) m_control->MirrorToOtherPane(kCustomMode, UM_TREEMIRRORREFILED, 0, kCustomMode);
    return 1;
}

int CTreeRefiler::RefileToLocationTree(const QList<qint32>& photoIds)
{
    if (!m_photos || photoIds.isEmpty()) return 0;
    CPhotoItemUpdater reader;
    reader.AttachDatabase(m_photos->GetDatabase());
    QList<QString> locations;
    CDaoSavepoint step(m_photos->GetDatabase());
    int rc = reader.ReadItemValueTexts(&photoIds, &locations);
    if (rc != DAO_OK) return Failed(rc, "RefileToLocationTree");
    QMap<QString, QList<qint32>> groups;
    for (qsizetype i = 0; i < photoIds.size(); ++i) groups[locations[i]].append(photoIds[i]);
    CTreeNodeLookup lookup(1, AlbumFolder());
    CPhotoFolderMatch mover;
    mover.AttachDatabase(m_photos->GetDatabase());
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        qint32 folder = kUnsortedFolder;
        if (!lookup.FindPhotoPoint(it.key(), &folder)) return Failed(DAO_FAILED, "FindPhotoPoint");
        if ((rc = mover.SetPositionFolder(it.value(), folder)) != DAO_OK) return Failed(rc, "RefileToLocationTree");
    }
    step.Release();
    if (m_control) m_control->MirrorToOtherPane(kPointMode, UM_TREEMIRRORREFILED, 0, kPointMode);
    return 1;
}

int CTreeRefiler::RefileToCategoryTree(const QList<qint32>& photoIds)
{
    if (!m_photos || photoIds.isEmpty()) return 0;
    CPhotoItemUpdater reader;
    reader.AttachDatabase(m_photos->GetDatabase());
    QList<ClassificationTexts> texts;
    CDaoSavepoint step(m_photos->GetDatabase());
    int rc = reader.ReadClassifications(&photoIds, &texts, 1);
    if (rc != DAO_OK) return Failed(rc, "RefileToCategoryTree");
    Groups groups;
    for (qsizetype i = 0; i < photoIds.size(); ++i) groups.add(groupKey(texts[i]), photoIds[i], i);
    CTreeNodeLookup lookup(1, AlbumFolder());
    for (auto it = groups.photos.cbegin(); it != groups.photos.cend(); ++it) {
        const ClassificationTexts& t = texts[groups.first.value(it.key())];
        QString names[5];
        for (int k = 0; k < 5; ++k) names[k] = t[k];
        qint32 numbers[5] = {0, 0, 0, 0, 0};
        qint32 folder = kUnsortedFolder;
        if (!names[0].isEmpty()) {
            if (lookup.FindCategoryNode(names, numbers) != 1) return Failed(DAO_FAILED, "FindCategoryNode");
            for (int k = 4; k >= 0 && folder == kUnsortedFolder; --k)
                if (numbers[k] > 0 && !names[k].isEmpty()) folder = numbers[k];
        }
        if ((rc = m_photos->MovePhotosToFolderEnd(it.value(), folder)) != DAO_OK) return Failed(rc, "RefileToCategoryTree");
    }
    step.Release();
    if (m_control) m_control->MirrorToOtherPane(kCategoryMode, UM_TREEMIRRORREFILED, 0, kCategoryMode);
    return 1;
}

int CTreeRefiler::RefileToDateTree(const QList<qint32>& photoIds)
{
    if (!m_photos || photoIds.isEmpty()) return 0;
    if (const int rc = m_photos->AssignDateValue(QString(), &photoIds, 0, 1); rc != DAO_OK) return Failed(rc, "RefileToDateTree");
    if (m_control) m_control->MirrorToOtherPane(kDateMode, UM_TREEMIRRORREFILED, 0, kDateMode);
    return 1;
}
