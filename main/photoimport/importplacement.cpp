/*
 * Gives imported photos the values of the folder selected in a sorting pane and asks that tree to
 * select it. The pane argument yields a row and its tree mode, and the mode picks the branch: 0
 * classification, 1 location, 2 date, 3 custom folder, 4 neither classification nor location.
 * Writes need a database, but modes 0 to 3 post the selection without one too. A failed main write
 * returns false before the post, and earlier writes are not taken back here; results of the
 * follow-up in the other trees are ignored.
 */
#include "importplacement.h"

#include "daodatabasepool.h"
#include "panemessages.h"
#include "photofoldermatch.h"
#include "photofolderquery.h"
#include "phototable.h"
#include "postedmessage.h"
#include "treenodelookup.h"
#include "treenoderecords.h"
#include "vidavudoc.h"

#include <QMap>

namespace {
// The index is the classification level from the top, the value its key in the item map: level 0
// stands under 19. Mode 0 fills the map by it and mode 3 reads by it, so the order must stay.
constexpr qint32 kPlacementLevelItems[5] = {19, 18, 1, 2, 3};

// The deepest custom folder for the item values, or 0 (best effort: failures are ignored).
qint32 customFolderFor(const QString& albumFolder, const QMap<qint32, QString>& values, qint32* added)
{
    CTreeNodeLookup lookup(1, albumFolder);
    CustomNodePath path;
    if (lookup.FindCustomNode(values, &path, added) != 1) return 0;
    // The index is held within 0 to 9, so a deepestLevel of -1 reads level 0.
    return path.levels[size_t(qBound(0, path.deepestLevel, 9))].folderNo;
}
}  // namespace

bool PlaceImportedPhotos(CVidavuDoc* doc, const QList<qint32>& ids, bool noDatabaseUpdate, int pane, qint32* categoryNodeAdded,
                         qint32* customNodeAdded)
{
    if (!doc) return false;
    ViewState state;
    doc->GetViewState(state);
    int mode = 0, row = 0;
    switch (pane) {
    case 0:
        // Any active pane other than 0 counts as the lower one.
        row = state.activePane == 0 ? 0 : 1;
        mode = row == 0 ? state.upperTreeMode : state.lowerTreeMode;
        break;
    case 1: mode = state.upperTreeMode, row = 0; break;
    case 2: mode = state.lowerTreeMode, row = 1; break;
    // Another pane value keeps row 0 and mode 0, the classification branch on the upper row.
    default: break;
    }
    QObject* tree = doc->GetTreeViewWindow(row);
    const QString albumFolder = doc->GetAlbumFolder();
    // Null both when updates are switched off and when the pool has no database; the branches test
    // only this pointer.
    CDaoDatabase* database = noDatabaseUpdate ? nullptr : GetPooledFolderDatabase(albumFolder, CPhotoTable::kFileName);
    CPhotoFolderQuery photos;
    if (database) photos.AttachDatabase(database);
    int titleLevel = 0;
    if (doc->GetPhotoTitleLink(&titleLevel)) photos.SetPhotoTitleLink(titleLevel);

    switch (mode) {
    case 0: {
        CategoryFolderValues path = doc->GetSelectedCategoryPath();
        // Folder -2 becomes -1 without level values, so the map below stays empty.
        if (path.folder == -2) path = CategoryFolderValues{-1, {}};
        if (database) {
            if (photos.MovePhotosToFolderEnd(ids, path.folder) != 0) return false;
            if (photos.AssignCategoryFolder(&path, &ids) != 0) return false;
            QMap<qint32, QString> values;
            // Stops at the first empty level: "A", "B", "" gives {19: A, 18: B}, and a level below
            // a gap is not used.
            for (int k = 0; k < 5 && !path.levelValues[size_t(k)].isEmpty(); ++k) values.insert(kPlacementLevelItems[k], path.levelValues[size_t(k)]);
            if (const qint32 custom = customFolderFor(albumFolder, values, customNodeAdded); custom > 0)
                photos.MovePhotosToCustomFolderEnd(ids, custom, 0);
        }
        PostMessageTo(tree, UM_SELECTTREEFOLDER, 0, path.folder);
        break;
    }
    case 1: {
        qint32 id = doc->GetPaneFolder(row);
        QString name = id > 0 ? doc->GetSelectedFolderInfo().label : QString();
        // Both -2 and 0 are written and selected as -1 with an empty name.
        if (id == -2 || id == 0) id = -1, name.clear();
        if (database) {
            if (photos.AssignPositionFolder(id, name, &ids) != 0) return false;
            if (const qint32 custom = customFolderFor(albumFolder, {{5, name}}, customNodeAdded); custom > 0)
                photos.MovePhotosToCustomFolderEnd(ids, custom, 0);
        }
        PostMessageTo(tree, UM_SELECTTREEFOLDER, 1, id);
        break;
    }
    case 2: {
        QString text = doc->GetSelectedDateText();
        // This text counts as no date: the photos get an empty value and the key becomes 0.
        if (text == QLatin1String("65535/255/254")) text.clear();
        if (database && photos.AssignDateValue(text, &ids, 0, 0) != 0) return false;
        const QStringList f = QString(text).replace(u'/', u',').split(u',');
        // Packs the three parts into one number: "2/3/4" gives 2 * 65536 + 3 * 256 + 4 = 131844.
        // Fewer than three parts give 0.
        const qint32 key = text.isEmpty() || f.size() < 3 ? 0 : (f[0].toInt() << 16 | f[1].toInt() << 8 | f[2].toInt());
        PostMessageTo(tree, UM_SELECTTREEFOLDER, 2, key);
        break;
    }
    case 3: {
        // The folder's conditions: the photos take the values of its path.
        qint32 folder = doc->GetPaneFolder(row);
        QMap<qint32, QString> values = doc->GetSelectedCustomValues(row);
        // Without a real folder the values are dropped too, so both follow-up lookups below are
        // skipped.
        if (folder < 1) folder = -1, values.clear();
        if (database) {
            if (photos.MovePhotosToCustomFolderEnd(ids, folder, 0) != 0) return false;
            if (photos.AssignCustomFolder(folder, values, &ids) != 0) return false;
            // The classification and location trees follow the written values (best effort).
            QString names[5];
            int n = 0;
            while (n < 5 && !values.value(kPlacementLevelItems[n]).isEmpty()) names[n] = values.value(kPlacementLevelItems[n]), ++n;
            CTreeNodeLookup lookup(1, albumFolder);
            qint32 nodes[5] = {-1, -1, -1, -1, -1};
            // n counts the filled levels, so nodes[n - 1] is the deepest: with two names it is
            // nodes[1]. The -1 start values fail the test if the lookup leaves them.
            if (n > 0 && lookup.FindCategoryNode(names, nodes, categoryNodeAdded) == 1 && nodes[n - 1] > 0)
                photos.MovePhotosToFolderEnd(ids, nodes[n - 1]);
            qint32 point = -1;
            // Key 5 is the location, the same key under which mode 1 passes its folder name.
            if (const QString location = values.value(5); !location.isEmpty() && lookup.FindPhotoPoint(location, &point, categoryNodeAdded) &&
                                                          point > 0) {
                CPhotoFolderMatch points;
                points.AttachDatabase(database);
                points.SetPositionFolder(ids, point);
            }
        }
        PostMessageTo(tree, UM_SELECTTREEFOLDER, 3, folder);
        break;
    }
    case 4:
        if (database) {
            // Folder -1 with empty values is what modes 0 and 1 write for no selection; here both
            // are written and no tree is asked to select.
            const CategoryFolderValues none{-1, {}};
            if (photos.AssignCategoryFolder(&none, &ids) != 0) return false;
            if (photos.AssignPositionFolder(-1, QString(), &ids) != 0) return false;
        }
        break;
    default: break;
    }
    return true;
}
