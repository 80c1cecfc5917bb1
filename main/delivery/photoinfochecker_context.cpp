// The checker's context taken from the open work.
#include "photoinfochecker.h"

#include "deliveryxmlwriter.h"
#include "vidavudoc.h"

template <class Context>
void FillOpenWorkContext(const CVidavuDoc& doc, decltype(Context::definitions) definitions, Context* c)
{
    c->definitions = definitions;
    c->albumFolder = doc.GetAlbumFolder();
    c->standardId = doc.GetStandardId();
    if constexpr (requires { c->standardXmlFolder; }) c->standardXmlFolder = doc.GetStandardXmlFolder();
    c->standardFolder = doc.GetStandardFolder();
    c->standardDbName = doc.GetStandardDbName();
    c->dateSeparator = doc.GetDateDataFormat();
    c->omitCategoryByPhotoKind = doc.GetOmitCategoryByPhotoKind();
}

template void FillOpenWorkContext(const CVidavuDoc&, const CItemDefinitionTable*, PhotoCheckContext*);
template void FillOpenWorkContext(const CVidavuDoc&, CItemDefinitionTable*, DeliveryContext*);

PhotoCheckContext MakePhotoCheckContext(const CVidavuDoc& doc, const CItemDefinitionTable* definitions)
{
    PhotoCheckContext c;
    FillOpenWorkContext(doc, definitions, &c);
    return c;
}
