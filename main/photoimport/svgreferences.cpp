#include "svgreferences.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {
bool isInternalReference(QStringView value)
{
    const QStringView v = value.trimmed();
    return v.startsWith(u'#') || v.startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
}
}  // namespace

QByteArray StripSvgExternalReferences(const QByteArray& svg)
{
    QXmlStreamReader in(svg);
    QByteArray out;
    QXmlStreamWriter w(&out);
    while (!in.atEnd()) {
        switch (in.readNext()) {
        case QXmlStreamReader::StartDocument:
            w.writeStartDocument();
            break;
        case QXmlStreamReader::StartElement: {
            // Declared before the element so that its own name finds its prefix.
            for (const QXmlStreamNamespaceDeclaration& ns : in.namespaceDeclarations()) {
                if (ns.prefix().isEmpty()) w.writeDefaultNamespace(ns.namespaceUri().toString());
                else w.writeNamespace(ns.namespaceUri().toString(), ns.prefix().toString());
            }
            w.writeStartElement(in.namespaceUri().toString(), in.name().toString());
            for (const QXmlStreamAttribute& a : in.attributes()) {
                if (a.name() == QLatin1String("href") && !isInternalReference(a.value())) continue;
                w.writeAttribute(a);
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
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:  // undeclared: never resolved from outside
        case QXmlStreamReader::ProcessingInstruction:
        default:
            break;
        }
    }
    if (in.hasError()) return {};
    w.writeEndDocument();
    return out;
}
