// Drawing reference stripper: whatever comes in, what comes out is well-formed, names no file or
// address, and stripping it again changes nothing.
#include "fuzzsupport.h"
#include "svgreferences.h"

#include <QXmlStreamReader>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray in(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray out = StripSvgExternalReferences(in);
    if (out.isEmpty()) return 0;
    QXmlStreamReader r(out);
    while (!r.atEnd()) {
        r.readNext();
        FUZZ_CHECK(r.tokenType() != QXmlStreamReader::ProcessingInstruction && r.tokenType() != QXmlStreamReader::DTD);
        if (r.isStartElement())
            for (const QXmlStreamAttribute& a : r.attributes())
                if (a.name() == QLatin1String("href")) {
                    const QStringView v = a.value().trimmed();
                    FUZZ_CHECK(v.startsWith(u'#') || v.startsWith(QLatin1String("data:"), Qt::CaseInsensitive));
                }
    }
    FUZZ_CHECK(!r.hasError());
    FUZZ_CHECK(StripSvgExternalReferences(out) == out);
    return 0;
}
