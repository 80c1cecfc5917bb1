/*
 * Answers every run with a notice and failure.
 */
#include "xmldatalinkimporter.h"

#include "datalinkstandin.h"

int CXmlDataLinkImporter::Run(const CFilePath& sourceFolder, const CFilePath&, int)
{
    // The returned 0 carries no reason itself.
    datalink::ShowNotAvailable(sourceFolder);
    return 0;
}
