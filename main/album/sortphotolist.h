#pragma once
// What the document asks of the photo list of a sorting row. The list lives in a library above
// the document, so the document reaches it through this interface.
#include <QString>
#include <QtGlobal>

class CSortPhotoList {
public:
    virtual ~CSortPhotoList() = default;
    // Shows the photos of the folder (folder value of the row's tree mode) of the work folder;
    // force loads again even when the folder is the one shown.
    virtual void LoadFolder(qint32 folder, const QString& workFolder, int force) = 0;
    // Reads the folder shown again and edits the rows in place (force: rebuilds them all), so
    // that the selection, the scroll place and the thumbnails of unchanged rows stay.
    virtual void RefreshList(int force) = 0;
};
