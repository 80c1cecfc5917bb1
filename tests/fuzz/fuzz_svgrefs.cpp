// Drawing reference stripper: whatever comes in, what comes out is well-formed, names no file or
// address, and stripping it again changes nothing and finds no reference to take out.
#include "fuzzsupport.h"
#include "svgreferences.h"

#include <QXmlStreamReader>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray in(reinterpret_cast<const char*>(data), qsizetype(size));
    int outside = -1;
    const QByteArray out = StripSvgExternalReferences(in, &outside);
    FUZZ_CHECK(outside >= 0);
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
    int again = -1;
    FUZZ_CHECK(StripSvgExternalReferences(out, &again) == out);
    FUZZ_CHECK(again == 0);  // nothing left to take out
    return 0;
}
