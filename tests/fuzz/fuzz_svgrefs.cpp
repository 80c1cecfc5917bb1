// Drawing reference cleaner and the drawing sniff: whatever comes in, what comes out is well-formed, names no file or
// address, and cleaning it again changes nothing and finds no reference to take out. Every inline
// image the renderer would read as a drawing (the base64 after the last "base64,", told by its
// content) is checked the same way, to every depth.
#include "fuzzsupport.h"
#include "svgreferences.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QXmlStreamReader>

namespace {
void checkClean(const QByteArray& svg, int depth)
{
    FUZZ_CHECK(depth <= kMaxInlineDrawingDepth);
    QXmlStreamReader r(svg);
    while (!r.atEnd()) {
        r.readNext();
        FUZZ_CHECK(r.tokenType() != QXmlStreamReader::ProcessingInstruction && r.tokenType() != QXmlStreamReader::DTD);
        if (!r.isStartElement()) continue;
        FUZZ_CHECK(r.name() != QLatin1String("foreignObject"));
        const bool image = r.name() == QLatin1String("image");
        for (const QXmlStreamAttribute& a : r.attributes()) {
            FUZZ_CHECK(!(a.name() == QLatin1String("base") && a.namespaceUri() == QLatin1String("http://www.w3.org/XML/1998/namespace")));
            if (a.name() != QLatin1String("href")) continue;
            const QStringView v = a.value().trimmed();
            FUZZ_CHECK((!image && v.startsWith(u'#')) || v.startsWith(QLatin1String("data:")));
            const qsizetype at = v.lastIndexOf(QLatin1String("base64,"));
            if (!v.startsWith(QLatin1String("data:")) || at < 0) continue;
            const QByteArray payload = QByteArray::fromBase64(v.mid(at + 7).toLatin1());
            QBuffer b;
            b.setData(payload);
            b.open(QIODevice::ReadOnly);
            if (QImageReader::imageFormat(&b).startsWith("svg")) checkClean(payload, depth + 1);
        }
    }
    FUZZ_CHECK(!r.hasError());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_svgrefs";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);  // the image plugins that tell an inline drawing

    const QByteArray in(reinterpret_cast<const char*>(data), qsizetype(size));
    // The sniff every road takes: what it calls a drawing is one the cleaner's text starts as.
    if (IsDrawingText(in)) FUZZ_CHECK(DrawingTextAsUtf8(in).startsWith('<'));
    int outside = -1;
    const QByteArray out = StripSvgExternalReferences(in, &outside);
    FUZZ_CHECK(outside >= 0);
    if (out.isEmpty()) return 0;
    checkClean(out, 0);
    int again = -1;
    FUZZ_CHECK(StripSvgExternalReferences(out, &again) == out);
    FUZZ_CHECK(again == 0);  // nothing left to take out
    return 0;
}
