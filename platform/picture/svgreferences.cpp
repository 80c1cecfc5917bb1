#include "svgreferences.h"

#include <QBuffer>
#include <QImageReader>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <utility>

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
    // Only an inline picture stays: a page (data:text/html) or other text is no part of a drawing.
    if (!v.startsWith(QLatin1String("data:image/"), Qt::CaseInsensitive)) return {};
    const qsizetype at = v.lastIndexOf(QLatin1String("base64,"));
    // An inline drawing written out as text is not read by the renderer, nor cleaned here.
    if (at < 0) return v.contains(QLatin1String("svg"), Qt::CaseInsensitive) ? QString() : v;
    const QByteArray payload = QByteArray::fromBase64(v.mid(at + 7).toLatin1());
    QBuffer buffer;
    buffer.setData(payload);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray kind = QImageReader::imageFormat(&buffer);
    if (!kind.startsWith("svg") && !IsDrawingText(payload)) return v;
    // Compressed drawings cannot be cleaned here; a drawing past the depth is not read on.
    if (depth >= kMaxInlineDrawingDepth || payload.startsWith("\x1f\x8b")) return {};
    int inner = 0;
    const QByteArray own = stripAt(DrawingTextAsUtf8(payload), depth + 1, &inner);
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

// Style text with every url() that is not a "#fragment" or an inline picture, and every
// @import rule, taken out: the renderer fetches none of them, but the text goes on into what is
// stored and delivered.
QString cleanStyle(const QString& style, int* outside)
{
    static const QRegularExpression imports(QStringLiteral("@import[^;]*;?"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression urls(QStringLiteral("url\\(\\s*(['\"]?)([^)'\"]*)\\1\\s*\\)"), QRegularExpression::CaseInsensitiveOption);
    QString out = style;
    *outside += int(out.count(imports));
    out.remove(imports);
    QString kept;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = urls.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        kept += QStringView(out).mid(from, m.capturedStart() - from);
        const QString target = m.captured(2).trimmed();
        const bool own = target.startsWith(u'#') || target.startsWith(QLatin1String("data:image/"), Qt::CaseInsensitive);
        if (own && !target.contains(QLatin1String("svg"), Qt::CaseInsensitive)) {
            kept += m.captured(0);
        } else {
            kept += QLatin1String("none");
            ++*outside;
        }
        from = m.capturedEnd();
    }
    kept += QStringView(out).mid(from);
    return kept;
}

QByteArray stripAt(const QByteArray& svg, int depth, int* outsideReferences)
{
    int outside = 0;
    QXmlStreamReader in(svg);
    QByteArray out;
    QXmlStreamWriter w(&out);
    // Inside a foreignObject: a page of another kind, which may name anything; left out whole.
    int foreign = 0;
    bool inStyle = false;
    // A style element's text is judged whole: a comment, a processing instruction or a CDATA
    // boundary inside it splits it into pieces that are joined again once those are gone.
    QString styleText;
    bool styleCdata = false;
    const auto flushStyle = [&] {
        const QString text = cleanStyle(std::exchange(styleText, {}), &outside);
        // Nothing left (a style whose every rule named another file): the element stays empty
        // the same way however often the drawing is cleaned.
        if (!text.isEmpty()) styleCdata ? w.writeCDATA(text) : w.writeCharacters(text);
        styleCdata = false;
    };
    while (!in.atEnd()) {
        const QXmlStreamReader::TokenType token = in.readNext();
        if (foreign > 0) {
            if (token == QXmlStreamReader::StartElement) ++foreign;
            if (token == QXmlStreamReader::EndElement) --foreign;
            continue;
        }
        switch (token) {
        case QXmlStreamReader::StartDocument:
            w.writeStartDocument();
            break;
        case QXmlStreamReader::StartElement: {
            if (in.name() == QLatin1String("foreignObject")) {
                foreign = 1;
                ++outside;
                break;
            }
            if (inStyle) flushStyle();
            inStyle = in.name() == QLatin1String("style");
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
                // A base makes every relative name a name elsewhere.
                if (a.name() == QLatin1String("base") && a.namespaceUri() == QLatin1String("http://www.w3.org/XML/1998/namespace")) {
                    ++outside;
                    continue;
                }
                const QString value = a.value().toString();
                w.writeAttribute(a.qualifiedName().toString(),
                                 value.contains(QLatin1String("url"), Qt::CaseInsensitive) || value.contains(u'@') ? cleanStyle(value, &outside) : value);
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (inStyle) flushStyle();
            inStyle = false;
            w.writeEndElement();
            break;
        case QXmlStreamReader::Characters: {
            if (inStyle) {
                styleText += in.text();
                styleCdata = styleCdata || in.isCDATA();
                break;
            }
            const QString text = in.text().toString();
            if (text.isEmpty()) break;
            if (in.isCDATA()) w.writeCDATA(text);
            else w.writeCharacters(text);
            break;
        }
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
    QByteArray out = stripAt(DrawingTextAsUtf8(svg), 0, &outside);
    if (outsideReferences) *outsideReferences = out.isEmpty() ? 0 : outside;
    return out;
}

QByteArray DrawingTextAsUtf8(const QByteArray& bytes)
{
    QByteArray text = bytes;
    const bool le = text.startsWith("\xFF\xFE"), be = text.startsWith("\xFE\xFF");
    if (le || be) {
        QString decoded;
        decoded.resize((text.size() - 2) / 2);
        const auto* b = reinterpret_cast<const uchar*>(text.constData()) + 2;
        for (qsizetype i = 0; i < decoded.size(); ++i)
            decoded[i] = QChar(le ? ushort(b[2 * i] | (b[2 * i + 1] << 8)) : ushort((b[2 * i] << 8) | b[2 * i + 1]));
        decoded = decoded.trimmed();
        if (decoded.startsWith(QLatin1String("<?xml"))) {
            const qsizetype end = decoded.indexOf(QLatin1String("?>"));
            decoded = end < 0 ? QString() : decoded.mid(end + 2);
        }
        text = decoded.toUtf8();
    } else if (text.startsWith("\xEF\xBB\xBF")) {
        text.remove(0, 3);
    }
    qsizetype blank = 0;
    while (blank < text.size() && (text[blank] == ' ' || text[blank] == '\t' || text[blank] == '\r' || text[blank] == '\n')) ++blank;
    text.remove(0, blank);
    return text;
}

bool IsDrawingText(const QByteArray& bytes)
{
    const QByteArray text = DrawingTextAsUtf8(bytes.left(4096));
    qsizetype at = 0;
    // Past the declaration, processing instructions, comments and the document type.
    while (at < text.size()) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) ++at;
        if (at >= text.size() || text[at] != '<') return false;
        if (text.mid(at, 2) == "<?") {
            at = text.indexOf("?>", at);
        } else if (text.mid(at, 4) == "<!--") {
            at = text.indexOf("-->", at);
        } else if (text.mid(at, 2) == "<!") {
            // A document type's internal subset holds ">" of its own.
            const qsizetype close = text.indexOf('>', at), open = text.indexOf('[', at);
            at = open >= 0 && (close < 0 || open < close) ? text.indexOf("]", open) : at;
            if (at >= 0) at = text.indexOf('>', at);
        } else {
            qsizetype end = at + 1;
            while (end < text.size() && !QByteArrayView(" \t\r\n/>").contains(text[end])) ++end;
            const QByteArray name = text.mid(at + 1, end - at - 1);
            return name == "svg" || name.endsWith(":svg");
        }
        if (at < 0) return false;
        at += text[at] == '-' ? 3 : (text[at] == '?' ? 2 : 1);
    }
    return false;
}
