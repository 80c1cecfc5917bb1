#include "svgreferences.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {
bool isInternalReference(QStringView value)
{
    const QStringView v = value.trimmed();
    return v.startsWith(u'#') || v.startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
}

// A namespace name that can be written back between double quotes as it is.
bool isPlainNamespaceName(QStringView uri)
{
    for (QChar c : uri)
        if (c == u'"' || c == u'&' || c == u'<' || c.unicode() < 0x20) return false;
    return true;
}
}  // namespace

QByteArray StripSvgExternalReferences(const QByteArray& svg, int* outsideReferences)
{
    int outside = 0;
    if (outsideReferences) *outsideReferences = 0;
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
            for (const QXmlStreamAttribute& a : in.attributes()) {
                if (a.name() == QLatin1String("href") && !isInternalReference(a.value())) {
                    ++outside;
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
    if (outsideReferences) *outsideReferences = outside;
    return out;
}
