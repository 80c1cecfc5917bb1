// The checker's context taken from the open work.
#include "photoinfochecker.h"

#include "vidavudoc.h"

PhotoCheckContext MakePhotoCheckContext(const CVidavuDoc& doc, const CItemDefinitionTable* definitions)
{
    PhotoCheckContext c;
    c.definitions = definitions;
    c.albumFolder = doc.GetAlbumFolder();
    c.standardId = doc.GetStandardId();
    c.standardFolder = doc.GetStandardFolder();
    c.standardDbName = doc.GetStandardDbName();
    c.dateSeparator = doc.GetDateDataFormat();
    c.omitCategoryByPhotoKind = doc.GetOmitCategoryByPhotoKind();
    return c;
}
