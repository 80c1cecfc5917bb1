#pragma once
// Placement of imported photos: the photos registered without information go into the folder
// selected in a sorting pane (and into the matching folders of the other trees), and the pane's
// tree is asked to select that folder (UM_SELECTTREEFOLDER, posted to the row's tree view).
//   pane: 0 the active pane, 1 the upper, 2 the lower.
// Result: false when a database update of the photos failed (the caller reports it); true
// otherwise, also without "Photo.mdb" in the pool (then only the folder is selected).
#include <QList>

class CVidavuDoc;

bool PlaceImportedPhotos(CVidavuDoc* doc, const QList<qint32>& photoIds, bool noDatabaseUpdate, int pane,
                         qint32* categoryNodeAdded = nullptr, qint32* customNodeAdded = nullptr);
