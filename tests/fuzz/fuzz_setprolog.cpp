// The prolog reader of a delivered set's XML: the input as the file, read up to its document
// element (code page 932 when it says Shift_JIS).
#include "fuzzsupport.h"
#include "xmlprolog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::writeFile(QStringLiteral("PHOTO.XML"), data, size);
    XmlProlog prolog;
    const bool read = ReadXmlProlog(path, &prolog);
    FUZZ_CHECK(!read || prolog.rootSeen);
    FUZZ_CHECK(prolog.doctype || prolog.systemId.isEmpty());
    return 0;
}
