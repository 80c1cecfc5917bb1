/*
 * Parses XML with DTD validation through libxml2 and edits the tree by XPath. parseValidated
 * installs the entity loader and error handler before it reads, so both serve the document and its
 * DTD. setText and remove find their target through one, so they change nothing unless exactly one
 * node matches.
 */
#include "xmlcheck.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/uri.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>

#include <QFile>

#include <cstring>

namespace xmlcheck {

namespace {
// libxml2 cannot form the base URI of a document whose path holds non-ASCII characters
// ("写真納品物_[1]/PHOTO/PHOTO.XML") and then hands the DTD's relative name over unresolved. This
// loader resolves a relative name against the document's folder and reads local files only.
xmlParserInputPtr localEntityLoader(const char* url, const char*, xmlParserCtxtPtr ctxt)
{
    if (!url || std::strstr(url, "://")) return nullptr;
    char* unescaped = xmlURIUnescapeString(url, 0, nullptr);
    if (!unescaped) return nullptr;
    QByteArray path(unescaped);
    xmlFree(unescaped);
    // With directory "/a/b", "X.DTD" becomes "/a/b/X.DTD"; an absolute path stays as it is.
    if (!path.startsWith('/') && ctxt && ctxt->directory) path = QByteArray(ctxt->directory) + '/' + path;
    return xmlNewInputFromFile(ctxt, path.constData());
}

void collect(void* ctx, xmlErrorPtr err)
{
    if (ctx && err && err->message) static_cast<QStringList*>(ctx)->append(QString::fromUtf8(err->message).trimmed());
}
}  // namespace

xmlDocPtr parseValidated(const QString& path, bool* valid, QStringList* errors)
{
    QStringList sink;
    QStringList* out = errors ? errors : &sink;
    xmlSetStructuredErrorFunc(out, collect);
    xmlSetExternalEntityLoader(localEntityLoader);
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    const QByteArray p = QFile::encodeName(path);
    xmlDocPtr doc = xmlCtxtReadFile(ctxt, p.constData(), nullptr, XML_PARSE_DTDLOAD | XML_PARSE_DTDVALID | XML_PARSE_NONET);
    if (valid) *valid = doc && ctxt->valid && ctxt->wellFormed;
    xmlFreeParserCtxt(ctxt);
    // The handler holds a pointer to out, which may be the local sink, so it is cleared before
    // returning. The entity loader stays installed.
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    return doc;
}

int count(xmlDocPtr doc, const QString& xpath)
{
    xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
    const QByteArray x = xpath.toUtf8();
    xmlXPathObjectPtr r = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(x.constData()), ctx);
    // A result that is not a node set, such as that of count(//a), gives 0, not its number.
    const int n = r ? (r->nodesetval ? r->nodesetval->nodeNr : 0) : -1;
    xmlXPathFreeObject(r);
    xmlXPathFreeContext(ctx);
    return n;
}

xmlNodePtr one(xmlDocPtr doc, const QString& xpath)
{
    xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
    const QByteArray x = xpath.toUtf8();
    xmlXPathObjectPtr r = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(x.constData()), ctx);
    xmlNodePtr node = (r && r->nodesetval && r->nodesetval->nodeNr == 1) ? r->nodesetval->nodeTab[0] : nullptr;
    // Frees the result set only; the node still belongs to doc.
    xmlXPathFreeObject(r);
    xmlXPathFreeContext(ctx);
    return node;
}

bool setText(xmlDocPtr doc, const QString& xpath, const QString& text)
{
    xmlNodePtr n = one(doc, xpath);
    if (!n) return false;
    const QByteArray t = text.toUtf8();
    // xmlNodeSetContent parses entity references in an element's content, so "a&b" goes in as
    // "a&amp;b" and is held as "a&b".
    xmlChar* escaped = xmlEncodeSpecialChars(doc, reinterpret_cast<const xmlChar*>(t.constData()));
    xmlNodeSetContent(n, escaped);
    xmlFree(escaped);
    return true;
}

bool remove(xmlDocPtr doc, const QString& xpath)
{
    xmlNodePtr n = one(doc, xpath);
    if (!n) return false;
    // xmlFreeNode does not detach the node, so without this the tree would keep pointers to freed
    // memory.
    xmlUnlinkNode(n);
    xmlFreeNode(n);
    return true;
}

}  // namespace xmlcheck
