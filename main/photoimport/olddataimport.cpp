/*
 * Hands both folders, converted to file paths, to one of two importers chosen by kind and returns
 * its result unchanged.
 */
#include "olddataimport.h"

#include "datalinkimporter.h"
#include "filepath.h"
#include "xmldatalinkimporter.h"

int RunOldDataImport(int kind, const QString& oldFolder, const QString& sharedFolder)
{
    const CFilePath from(oldFolder), to(sharedFolder);
    if (kind == 1) {
        CDataLinkImporter importer;
        return importer.Run(from, to, 1);
    }
    CXmlDataLinkImporter importer;
    return importer.Run(from, to, 1);
}
