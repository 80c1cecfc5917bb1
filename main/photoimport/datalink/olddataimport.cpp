/*
 * Chooses the importer by kind and runs it to its end within the call; the importer is a local
 * object, so only the returned result outlives it.
 */
#include "olddataimport.h"

#include "datalinkimporter.h"
#include "filepath.h"
#include "xmldatalinkimporter.h"

int RunOldDataImport(CVidavuDoc* doc, CWorkPhotoStore* store, QWidget* parent, int kind, const QString& oldFolder,
                     const QString& sharedFolder, const std::function<int(const QString&, const QString&)>& convertOldAlbum)
{
    if (!doc || !store) return 0;
    const CFilePath from(oldFolder), to(sharedFolder);
    if (kind == 1) {
        CDataLinkImporter importer(doc, store, parent);
        // Must be set before Run; the other importer gets no such callback.
        importer.convertOldAlbum = convertOldAlbum;
        return importer.Run(from, to, 1);
    }
    CXmlDataLinkImporter importer(doc, store, parent);
    return importer.Run(from, to, 1);
}
