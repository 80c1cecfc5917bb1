#include "datalinkimporter.h"

#include "datalinkstandin.h"

int CDataLinkImporter::Run(const CFilePath& sourceFolder, const CFilePath&, int)
{
    datalink::ShowNotAvailable(sourceFolder);
    return 0;
}
