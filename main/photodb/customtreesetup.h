#pragma once
// CCustomTreeSetup: the first fill of an album's custom sorting tree ("CustomTree.mdb") as a
// copy of its classification tree ("TreeFrm.mdb"), with every photo starting in the custom
// folder and order that match its classification folder and order, and the folder properties
// (the item ids that define the custom levels).
//
// The fill works through the application's database pool, inside the work-long transaction
// (a private shared open only without a pool); only the empty file with its table is made at
// once. The custom tree's root row is written last, in the same transaction: a tree without its
// root is a fill that failed or was discarded, and the next EnsureCustomTree clears what it left
// and fills again. folder is the album's data folder. UI thread only.
#include "treenoderecords.h"

#include <QList>
#include <QString>

class CCustomTreeSetup {
public:
    // 1 when the album has its custom tree (the file with its root row) or it was filled now
    // (columns prepared, folders copied, root written); else 0 (retried on the next call).
    // Classification folders that could not be copied do not hold the fill back: the tree is
    // made without them and they are listed in skipped (when given) by the call that fills, so
    // the caller reports them once; every other call leaves skipped empty. The photos filed in
    // them, or in folders below them, which the tree cannot show, go to 未仕分け (-1; a photo
    // hidden from such a folder is hidden from 未仕分け) and are listed in unsorted (when given)
    // for the same report.
    static int EnsureCustomTree(const QString& folder, QList<CategoryNodeRecord>* skipped = nullptr,
                                QList<qint32>* unsorted = nullptr);
    // Photo.mdb: adds the custom order columns when missing and copies the category order and
    // folders into them for every photo. 0, or the code of the first failing step.
    static int PrepareCustomColumns(const QString& folder);
    // Adds every classification folder to the custom tree with its number, parent, view order,
    // name and attribute and the properties 19, 18, 1, 2, 3, -1 x5. A folder that cannot be read
    // or added is passed over, appended to skipped (when given; as far as it was read) and the
    // copy goes on. 0, or the code of the first failure: with skipped still empty the copy could
    // not start (a tree file or the folder query could not be opened).
    static int CopyCategoryTreeToCustom(const QString& folder, QList<CategoryNodeRecord>* skipped = nullptr);
    // Property1 .. Property<n> of every custom folder, the root included, from values; the
    // others keep theirs. 0; 2 no value or more than ten; 25 "CustomTree.mdb" could not be had;
    // the statement's code.
    static int SetCustomFolderProperties(const QString& folder, const QList<qint32>& values);
};
