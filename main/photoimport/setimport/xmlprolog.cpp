// The prolog of an XML file as libxml2's push parser reads it.
#include "xmlprolog.h"

#include "cp932.h"

#include "picturesource.h"

#include <QFile>
#include <QRegularExpression>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>

namespace {

void prologInternalSubset(void* ctx, const xmlChar*, const xmlChar*, const xmlChar* systemId)
{
    auto* p = static_cast<XmlProlog*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
    if (p->doctype) return;
    p->doctype = true;
    p->systemId = systemId ? QString::fromUtf8(reinterpret_cast<const char*>(systemId)) : QString();
}

void prologEntity(void* ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*)
{
    static_cast<XmlProlog*>(static_cast<xmlParserCtxtPtr>(ctx)->_private)->entity = true;
}

void prologRoot(void* ctx, const xmlChar*, const xmlChar**)
{
    auto c = static_cast<xmlParserCtxtPtr>(ctx);
    static_cast<XmlProlog*>(c->_private)->rootSeen = true;
    xmlStopParser(c);
}

void prologQuiet(void*, const char*, ...) {}

// Where in bytes the first character that is no code page 932 text starts (a failed decode only).
qsizetype firstBadCp932Byte(const QByteArray& bytes)
{
    qsizetype i = 0;
    while (i < bytes.size()) {
        const qsizetype n = cp932::isLeadByte(uchar(bytes[i])) ? 2 : 1;
        bool ok = true;
        cp932::decode(bytes.mid(i, n), &ok);
        if (!ok) return i;
        i += n;
    }
    return i;
}

}  // namespace

bool ReadXmlProlog(const QString& file, XmlProlog* out)
{
    // Never waited on: a pipe put under the name since it was looked at is refused.
    const std::unique_ptr<QFile> opened = OpenPictureFile(file, QStringLiteral("/"));
    if (!opened) return false;
    QFile& f = *opened;
    xmlSAXHandler sax;
    memset(&sax, 0, sizeof sax);
    sax.internalSubset = prologInternalSubset;
    sax.entityDecl = prologEntity;
    sax.startElement = prologRoot;
    sax.warning = prologQuiet;
    sax.error = prologQuiet;
    xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr);
    if (!ctxt) return false;
    ctxt->_private = out;
    // Nothing from outside: no DTD or entity is loaded while the prolog is read.
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR);
    static const QRegularExpression declaration(QStringLiteral("^(\\x{FEFF})?<\\?xml\\s[^>]*?encoding\\s*=\\s*([\"'])([A-Za-z][A-Za-z0-9._\\-]*)\\2"));
    bool first = true, cp932 = false, failed = false;
    QByteArray carry;
    qint64 chunkStart = 0;  // file offset of the slice's first byte
    while (!failed && !out->rootSeen) {
        QByteArray chunk = f.read(64 * 1024);
        const bool last = chunk.isEmpty();
        if (first) {
            const auto m = declaration.match(QString::fromLatin1(chunk.left(512)));
            const QString name = m.hasMatch() ? m.captured(3).toLower() : QString();
            cp932 = name == QLatin1String("shift_jis") || name == QLatin1String("shift-jis") || name == QLatin1String("sjis") ||
                    name == QLatin1String("windows-31j") || name == QLatin1String("cp932") || name == QLatin1String("ms_kanji") ||
                    name == QLatin1String("x-sjis");
        }
        if (cp932) {
            chunk.prepend(carry);
            carry.clear();
            // A lead byte at the end waits for its second byte.
            qsizetype n = 0;
            while (n < chunk.size()) n += cp932::isLeadByte(uchar(chunk[n])) ? 2 : 1;
            if (n > chunk.size() && !last) {
                carry = chunk.right(1);
                chunk.chop(1);
            }
            bool ok = true;
            QString text = cp932::decode(chunk, &ok);
            if (!ok) {
                out->badByteAt = chunkStart + firstBadCp932Byte(chunk);
                failed = true;
                break;
            }
            chunkStart += chunk.size();
            if (first) {
                const auto m = declaration.match(text);
                if (m.hasMatch()) text.replace(m.capturedStart(3), m.capturedLength(3), QStringLiteral("UTF-8"));
            }
            chunk = text.toUtf8();
        }
        first = false;
        const int rc = xmlParseChunk(ctxt, chunk.constData(), int(chunk.size()), last ? 1 : 0);
        if (out->rootSeen) break;
        if (rc != 0 || !ctxt->wellFormed) failed = true;
        if (last) break;
    }
    // A declared entity makes the parser keep a document of its own for it, which the context
    // does not free.
    if (ctxt->myDoc) {
        xmlFreeDoc(ctxt->myDoc);
        ctxt->myDoc = nullptr;
    }
    xmlFreeParserCtxt(ctxt);
    return !failed && out->rootSeen;
}
