#include "svgreferences.h"

#include <QBuffer>
#include <QImageReader>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {
QByteArray stripAt(const QByteArray& svg, int depth, int* outside);

// The SVG renderer takes an href for inline data only when it starts with "data" as written;
// anything else is a file name to it. An image's "#fragment" is a file name too.
bool isInline(QStringView value) { return value.trimmed().startsWith(QLatin1String("data:")); }

// An inline image as the renderer would read it: the base64 after the last "base64,", its kind
// from its content. Returns the value to keep (the same, or the cleaned drawing re-encoded), or
// an empty string to take it out.
QString cleanInline(QStringView value, int depth, int* outside)
{
    const QString v = value.trimmed().toString();
    const qsizetype at = v.lastIndexOf(QLatin1String("base64,"));
    if (at < 0) return v;  // the renderer reads no picture from it
    const QByteArray payload = QByteArray::fromBase64(v.mid(at + 7).toLatin1());
    QBuffer buffer;
    buffer.setData(payload);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray kind = QImageReader::imageFormat(&buffer);
    if (!kind.startsWith("svg")) return v;
    // Compressed drawings cannot be cleaned here; a drawing past the depth is not read on.
    if (depth >= kMaxInlineDrawingDepth || payload.startsWith("\x1f\x8b")) return {};
    int inner = 0;
    const QByteArray own = stripAt(payload, depth + 1, &inner);
    if (own.isEmpty()) return {};
    *outside += inner;
    return QStringLiteral("data:image/svg+xml;base64,") + QString::fromLatin1(own.toBase64());
}

// A namespace name that can be written back between double quotes as it is.
bool isPlainNamespaceName(QStringView uri)
{
    for (QChar c : uri)
        if (c == u'"' || c == u'&' || c == u'<' || c.unicode() < 0x20) return false;
    return true;
}

QByteArray stripAt(const QByteArray& svg, int depth, int* outsideReferences)
{
    int outside = 0;
    QXmlStreamReader in(svg);
    QByteArray out;
    QXmlStreamWriter w(&out);
    while (!in.atEnd()) {
        switch (in.readNext()) {
        case QXmlStreamReader::StartDocument:
            w.writeStartDocument();
            break;
        case QXmlStreamReader::StartElement: {
            // Names as they stand, each declaration on its own element: a declaration written
            // before the element would land in the parent's still open tag.
            w.writeStartElement(in.qualifiedName().toString());
            for (const QXmlStreamNamespaceDeclaration& ns : in.namespaceDeclarations()) {
                // The writer puts namespace names out unescaped: a quote in one would end the
                // declaration and let the rest become attributes of the element (an href).
                if (!isPlainNamespaceName(ns.namespaceUri())) return {};
                if (ns.prefix().isEmpty()) w.writeDefaultNamespace(ns.namespaceUri().toString());
                else w.writeNamespace(ns.namespaceUri().toString(), ns.prefix().toString());
            }
            const bool image = in.name() == QLatin1String("image");
            for (const QXmlStreamAttribute& a : in.attributes()) {
                if (a.name() == QLatin1String("href")) {
                    QString kept;
                    if (isInline(a.value())) kept = cleanInline(a.value(), depth, &outside);
                    else if (!image && a.value().trimmed().startsWith(u'#')) kept = a.value().toString();
                    if (kept.isEmpty()) {
                        ++outside;
                        continue;
                    }
                    w.writeAttribute(a.qualifiedName().toString(), kept);
                    continue;
                }
                w.writeAttribute(a.qualifiedName().toString(), a.value().toString());
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            w.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (in.isCDATA()) w.writeCDATA(in.text().toString());
            else w.writeCharacters(in.text().toString());
            break;
        case QXmlStreamReader::DTD:
            for (const QXmlStreamEntityDeclaration& e : in.entityDeclarations())
                if (!e.systemId().isEmpty()) ++outside;
            break;
        case QXmlStreamReader::ProcessingInstruction:
            if (in.processingInstructionTarget().compare(QLatin1String("xml-stylesheet"), Qt::CaseInsensitive) == 0) ++outside;
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::EntityReference:  // undeclared: never resolved from outside
        default:
            break;
        }
    }
    if (in.hasError()) return {};
    w.writeEndDocument();
    *outsideReferences = outside;
    return out;
}
}  // namespace

QByteArray StripSvgExternalReferences(const QByteArray& svg, int* outsideReferences)
{
    int outside = 0;
    QByteArray out = stripAt(svg, 0, &outside);
    if (outsideReferences) *outsideReferences = out.isEmpty() ? 0 : outside;
    return out;
}
