#include "xmldocument.h"
#include "regularfile.h"
#include "argtext.h"

#include "cp932.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace {

#if LIBXML_VERSION >= 21200
using XmlErrorArg = const xmlError*;
#else
using XmlErrorArg = xmlErrorPtr;
#endif

// Errors of one libxml2 call, gathered instead of going to stderr.
struct ErrorSink {
    QStringList messages;
    int firstCode = 0;
};
thread_local ErrorSink* t_sink = nullptr;

void collectError(void*, XmlErrorArg e)
{
    if (!t_sink || !e || e->level < XML_ERR_ERROR) return;
    if (t_sink->firstCode == 0) t_sink->firstCode = e->code;
    QString msg = QString::fromUtf8(e->message ? e->message : "").trimmed();
    if (e->line > 0) msg = QStringLiteral("line %1: %2").arg(rz::argText(e->line), rz::argText(msg));
    t_sink->messages.append(msg);
}

// Routes this thread's libxml2 errors into a sink for the lifetime of the guard.
class ErrorGuard {
public:
    explicit ErrorGuard(ErrorSink* sink)
        : m_prevSink(t_sink), m_prevFunc(xmlStructuredError), m_prevCtx(xmlStructuredErrorContext)
    {
        t_sink = sink;
        xmlSetStructuredErrorFunc(nullptr, collectError);
    }
    ~ErrorGuard()
    {
        xmlSetStructuredErrorFunc(m_prevCtx, m_prevFunc);
        t_sink = m_prevSink;
    }

private:
    ErrorSink* m_prevSink;
    xmlStructuredErrorFunc m_prevFunc;
    void* m_prevCtx;
};

// What a document being loaded may read besides itself: files of its own folder only.
struct LoadScope {
    QString folder;         // canonical path of the document's folder
    bool documentIsCp932 = false;
    bool strict = false;    // bytes go to libxml2 as they are: it decodes the declared encoding
    QStringList refused;    // what was asked for and not given, for the error text
    std::vector<QByteArray> buffers;  // kept alive while the parser may read them
};
thread_local LoadScope* t_scope = nullptr;

xmlExternalEntityLoader g_previousLoader = nullptr;

// Names under which a reader expects Shift_JIS proper (JIS X 0208), without the code page 932
// extensions.
bool isStrictShiftJisName(const QString& name)
{
    static const QStringList names = {QStringLiteral("shift_jis"), QStringLiteral("shift-jis"), QStringLiteral("sjis"),
                                      QStringLiteral("x-sjis"), QStringLiteral("ms_kanji"), QStringLiteral("csshiftjis")};
    return names.contains(name, Qt::CaseInsensitive);
}

bool isCp932Name(const QString& name)
{
    static const QStringList names = {QStringLiteral("shift_jis"), QStringLiteral("shift-jis"), QStringLiteral("sjis"),
                                      QStringLiteral("x-sjis"), QStringLiteral("ms_kanji"), QStringLiteral("csshiftjis"),
                                      QStringLiteral("windows-31j"), QStringLiteral("cp932"), QStringLiteral("ms932"),
                                      QStringLiteral("x-ms-cp932"), QStringLiteral("csWindows31J")};
    return names.contains(name, Qt::CaseInsensitive);
}

// The encoding named by the XML (or text) declaration at the start of bytes; empty when none.
// UTF-16 documents carry no ASCII-readable declaration and come back empty (libxml2 reads them).
const QRegularExpression& declarationPattern()
{
    static const QRegularExpression re(
        QStringLiteral("^(\\x{FEFF})?<\\?xml\\s[^>]*?encoding\\s*=\\s*([\"'])([A-Za-z][A-Za-z0-9._\\-]*)\\2"));
    return re;
}

QString declaredEncodingOf(const QByteArray& bytes)
{
    QByteArray head = bytes.left(512);
    if (head.startsWith("\xEF\xBB\xBF")) head.remove(0, 3);
    const auto m = declarationPattern().match(QString::fromLatin1(head));
    return m.hasMatch() ? m.captured(3) : QString();
}

// The same declaration with another encoding name.
QString withDeclaredEncoding(const QString& text, const QString& name)
{
    const auto m = declarationPattern().match(text);
    if (!m.hasMatch()) return text;
    QString out = text;
    out.replace(m.capturedStart(3), m.capturedLength(3), name);
    return out;
}

int lineOf(const QString& text, qsizetype pos)
{
    return int(QStringView(text).left(pos).count(QLatin1Char('\n'))) + 1;
}

// Turns the bytes of the document or of its DTD into what libxml2 reads: code page 932 text is
// decoded here (libxml2's iconv Shift_JIS lacks the code page 932 characters) and declared as
// UTF-8. False when the bytes are not code page 932 text; *error then says where.
bool prepareBytes(const QByteArray& raw, bool fallbackCp932, QByteArray* out, QString* error)
{
    const QString declared = declaredEncodingOf(raw);
    const bool cp932 = isCp932Name(declared) || (declared.isEmpty() && fallbackCp932 && !raw.startsWith("\xEF\xBB\xBF")
                                                 && QString::fromUtf8(raw).contains(QChar::ReplacementCharacter));
    if (!cp932) {
        *out = raw;
        return true;
    }
    bool ok = true;
    const QString text = cp932::decode(raw, &ok);
    if (!ok) {
        *error = QStringLiteral("line %1: bytes that are not code page 932 text")
                     .arg(lineOf(text, text.indexOf(QChar::ReplacementCharacter)));
        return false;
    }
    *out = withDeclaredEncoding(text, QStringLiteral("UTF-8")).toUtf8();
    return true;
}

QByteArray fileUrl(const QString& path)
{
    return QUrl::fromLocalFile(path).toEncoded();
}

// The local file a reference names, resolved against base (a file URL); empty when it names
// something that is not a local file (http:, ftp:, ...).
QString resolveReference(const QString& reference, const QString& base)
{
    QString path;
    if (reference.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl u(reference);
        if (!u.isLocalFile()) return {};
        path = u.toLocalFile();
    } else if (reference.contains(QLatin1String("://"))) {
        return {};
    } else {
        path = reference;
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    }
    if (QFileInfo(path).isAbsolute()) return QDir::cleanPath(path);
    const QString baseFile = QUrl(base).isLocalFile() ? QUrl(base).toLocalFile() : base;
    if (baseFile.isEmpty()) return {};
    return QDir::cleanPath(QFileInfo(baseFile).absolutePath() + QLatin1Char('/') + path);
}

// The file of the scope's folder that path (a path in that folder) names, matching the file name
// without regard to case when the exact name is missing (delivered data sets come from case-blind
// file systems). Empty when there is no such file.
QString fileInScope(const QString& path)
{
    const QFileInfo fi(path);
    QString found;
    if (fi.isFile()) {
        found = fi.absoluteFilePath();
    } else {
        const QStringList hits = QDir(t_scope->folder).entryList({fi.fileName()}, QDir::Files);  // glob is case-blind
        for (const QString& h : hits)
            if (h.compare(fi.fileName(), Qt::CaseInsensitive) == 0) found = t_scope->folder + QLatin1Char('/') + h;
    }
    // A link beside the document that points elsewhere is elsewhere.
    if (found.isEmpty() || QFileInfo(QFileInfo(found).canonicalFilePath()).absolutePath() != t_scope->folder) return {};
    return found;
}

// The parser's resolver for the DTD of a document being loaded.
xmlParserInputPtr resolveEntity(void* ctx, const xmlChar* publicId, const xmlChar* systemId)
{
    Q_UNUSED(publicId);
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    if (!t_scope || !ctxt || !systemId) return nullptr;
    const QString reference = QString::fromUtf8(reinterpret_cast<const char*>(systemId));
    const QString base = ctxt->input && ctxt->input->filename ? QString::fromUtf8(ctxt->input->filename) : QString();
    const QString wanted = resolveReference(reference, base);
    const bool beside = !wanted.isEmpty() && QFileInfo(QFileInfo(wanted).absolutePath()).canonicalFilePath() == t_scope->folder;
    const QString path = beside ? fileInScope(wanted) : QString();
    if (path.isEmpty()) {
        t_scope->refused.append(beside ? QStringLiteral("\"%1\" (no such file beside the document)").arg(reference)
                                       : QStringLiteral("\"%1\" (only files beside the document are read)").arg(reference));
        return nullptr;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        t_scope->refused.append(QStringLiteral("\"%1\": %2").arg(path, f.errorString()));
        return nullptr;
    }
    QByteArray prepared;
    QString error;
    if (t_scope->strict) {
        prepared = f.readAll();
    } else if (!prepareBytes(f.readAll(), t_scope->documentIsCp932, &prepared, &error)) {
        t_scope->refused.append(QStringLiteral("\"%1\": %2").arg(path, error));
        return nullptr;
    }
    t_scope->buffers.push_back(prepared);
    const QByteArray& kept = t_scope->buffers.back();
    xmlParserInputBufferPtr buf = xmlParserInputBufferCreateMem(kept.constData(), int(kept.size()), XML_CHAR_ENCODING_NONE);
    if (!buf) return nullptr;
    xmlParserInputPtr in = xmlNewIOInputStream(ctxt, buf, XML_CHAR_ENCODING_NONE);
    if (!in) {
        xmlFreeParserInputBuffer(buf);
        return nullptr;
    }
    in->filename = reinterpret_cast<char*>(xmlStrdup(reinterpret_cast<const xmlChar*>(fileUrl(path).constData())));
    return in;
}

// Process-wide loader: while a document is being loaded here nothing passes through it (the
// resolver above serves the DTD; anything else, an external entity above all, is refused).
// Other libxml2 users keep the loader they had.
xmlParserInputPtr guardedLoader(const char* url, const char* id, xmlParserCtxtPtr ctxt)
{
    if (t_scope) {
        t_scope->refused.append(QStringLiteral("\"%1\" (external entities are not read)").arg(QString::fromUtf8(url ? url : "")));
        return nullptr;
    }
    return g_previousLoader ? g_previousLoader(url, id, ctxt) : nullptr;
}

void initLibxml()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        g_previousLoader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(guardedLoader);
    });
}

QString fromXml(const xmlChar* s)
{
    return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString();
}

// All the text of a node, references expanded. xmlNodeGetContent joins the parts of an
// attribute one at a time (time grows with the square of the references); this is linear.
QString contentOf(xmlNodePtr node)
{
    xmlBufferPtr buf = xmlBufferCreate();
    if (!buf) return {};
    xmlNodeBufGetContent(buf, node);
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buf)), xmlBufferLength(buf));
    xmlBufferFree(buf);
    return s;
}

// Internal entities stay references, expanded on every read. libxml2 2.9 refuses nested
// expansion but not one large entity referenced many times, so what the references of a
// document expand to is counted at load (without expanding them) and bounded like later
// libxml2 versions do: at most 1,000,000 bytes, or else 5 times the document's own size.
class ExpansionCount {
public:
    explicit ExpansionCount(xmlDocPtr doc) : m_doc(doc) {}
    // Every reference in element content and attribute values, each counted in full.
    qint64 ofDocument() { return refsIn(xmlDocGetRootElement(m_doc)); }

private:
    static qint64 add(qint64 a, qint64 b) { return std::min<qint64>(a + b, qint64(1) << 50); }

    qint64 entity(xmlNodePtr ref)
    {
        xmlEntityPtr e = ref->children && ref->children->type == XML_ENTITY_DECL ? reinterpret_cast<xmlEntityPtr>(ref->children)
                                                                                  : xmlGetDocEntity(m_doc, ref->name);
        if (!e) return 0;
        if (e->etype == XML_INTERNAL_PREDEFINED_ENTITY) return e->length;
        const auto it = m_sizes.find(e);
        if (it != m_sizes.end()) return it->second;  // 0 while being counted: a loop adds nothing
        m_sizes[e] = 0;
        const qint64 n = e->children ? textOf(e->children) : qint64(e->length);
        m_sizes[e] = n;
        return n;
    }
    // What the content of a sibling list reads as.
    qint64 textOf(xmlNodePtr first)
    {
        qint64 n = 0;
        for (xmlNodePtr c = first; c; c = c->next) {
            if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) n = add(n, xmlStrlen(c->content));
            else if (c->type == XML_ENTITY_REF_NODE) n = add(n, entity(c));
            else if (c->type == XML_ELEMENT_NODE) n = add(n, textOf(c->children));
        }
        return n;
    }
    qint64 refsIn(xmlNodePtr element)
    {
        qint64 n = 0;
        for (xmlAttrPtr a = element ? element->properties : nullptr; a; a = a->next)
            for (xmlNodePtr c = a->children; c; c = c->next)
                if (c->type == XML_ENTITY_REF_NODE) n = add(n, entity(c));
        for (xmlNodePtr c = element ? element->children : nullptr; c; c = c->next) {
            if (c->type == XML_ENTITY_REF_NODE) n = add(n, entity(c));
            else if (c->type == XML_ELEMENT_NODE) n = add(n, refsIn(c));
        }
        return n;
    }

    xmlDocPtr m_doc;
    std::map<xmlEntityPtr, qint64> m_sizes;
};

// Code page 932 bytes of serialised XML; characters the code page lacks become references, and
// so do those a strict Shift_JIS reader lacks when strict is set (a file declared "Shift_JIS").
QByteArray toCp932Xml(const QString& text, bool strict)
{
    if (strict ? FirstNonShiftJisChar(text) == 0 : !cp932::hasNonCp932(text)) return cp932::encode(text);
    QString escaped;
    escaped.reserve(text.size() + 16);
    const QList<uint> cps = text.toUcs4();
    for (uint cp : cps) {
        const QString ch = QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1);
        if (strict ? FirstNonShiftJisChar(ch) != 0 : cp932::hasNonCp932(ch)) escaped += QStringLiteral("&#x%1;").arg(cp, 0, 16);
        else escaped += ch;
    }
    return cp932::encode(escaped);
}

// Attribute declarations of the element's DTD that give a default or fixed value: such an
// attribute reads as present even where the document leaves it out (it is not written on save).
std::vector<xmlAttributePtr> dtdDefaults(xmlNodePtr element)
{
    std::vector<xmlAttributePtr> out;
    if (!element->doc || element->ns) return out;
    for (xmlDtdPtr dtd : {element->doc->intSubset, element->doc->extSubset}) {
        if (!dtd) continue;
        xmlElementPtr decl = xmlGetDtdElementDesc(dtd, element->name);
        for (xmlAttributePtr a = decl ? decl->attributes : nullptr; a; a = a->nexth)
            if (a->defaultValue) out.push_back(a);
    }
    return out;
}

bool isPlainNode(xmlNodePtr n)
{
    return n && n->type != XML_NAMESPACE_DECL && n->type != XML_DOCUMENT_NODE && n->type != XML_HTML_DOCUMENT_NODE
        && n->type != XML_DTD_NODE;
}
}  // namespace

struct CXmlDocument::Impl {
    xmlDocPtr doc = nullptr;
    xmlXPathObjectPtr selection = nullptr;
    int nextIndex = 0;
    xmlNodePtr current = nullptr;
    // Nodes taken out of the tree; the selection may still point at them, so they live until
    // the document goes.
    std::vector<xmlNodePtr> detached;
    // Node lists kept by name, and the variables bound to one node each (KeepNodes, BindNode).
    QHash<QByteArray, std::vector<xmlNodePtr>> kept;
    QHash<QByteArray, xmlNodePtr> bound;
    // One XPath context for the document, its variables registered again only after a bind, and
    // the expressions compiled once: an import reads the same few paths for every photo.
    xmlXPathContextPtr xpath = nullptr;
    bool variablesChanged = true;
    static constexpr qsizetype kCompiledKept = 512;
    QHash<QByteArray, xmlXPathCompExprPtr> compiled;
    QString declaredEncoding;
    bool cp932 = false;
    QString lastError;

    int count() const
    {
        return selection && selection->nodesetval ? selection->nodesetval->nodeNr : 0;
    }
    xmlNodePtr item(int i) const { return selection->nodesetval->nodeTab[i]; }

    // The current-node rule.
    int currentNode(xmlNodePtr* out)
    {
        if (!selection) return XmlResult::NoCurrentNode;
        if (!current) {
            const int n = count();
            if (n > 1) return XmlResult::AmbiguousNode;
            if (n == 0) return XmlResult::NoCurrentNode;
            current = item(0);
        }
        *out = current;
        return XmlResult::Ok;
    }

    void detach(xmlNodePtr n)
    {
        xmlUnlinkNode(n);
        detached.push_back(n);
    }

    void releaseSelection()
    {
        current = nullptr;
        if (selection) xmlXPathFreeObject(selection);
        selection = nullptr;
        nextIndex = 0;
    }

    void close()
    {
        releaseSelection();
        // Freed before the document: their names may live in its dictionary.
        dropCompiled();
        if (xpath) xmlXPathFreeContext(xpath);
        xpath = nullptr;
        variablesChanged = true;
        kept.clear();
        bound.clear();
        for (xmlNodePtr n : detached) xmlFreeNode(n);
        detached.clear();
        if (doc) xmlFreeDoc(doc);
        doc = nullptr;
        declaredEncoding.clear();
        cp932 = false;
    }

    void dropCompiled()
    {
        for (xmlXPathCompExprPtr c : std::as_const(compiled)) xmlXPathFreeCompExpr(c);
        compiled.clear();
    }

    // Nodes matching xpath, or null for an invalid expression or one that gives no node set.
    xmlXPathObjectPtr evaluate(const QString& text)
    {
        ErrorSink sink;
        ErrorGuard guard(&sink);
        if (!xpath) {
            xpath = xmlXPathNewContext(doc);
            if (!xpath) return nullptr;
            variablesChanged = true;
        }
        if (variablesChanged) {
            // The context owns the values and frees them with itself or when they are replaced.
            xmlXPathRegisteredVariablesCleanup(xpath);
            for (auto it = bound.cbegin(); it != bound.cend(); ++it)
                xmlXPathRegisterVariable(xpath, reinterpret_cast<const xmlChar*>(it.key().constData()), xmlXPathNewNodeSet(it.value()));
            variablesChanged = false;
        }
        const QByteArray expr = text.toUtf8();
        xmlXPathCompExprPtr comp = compiled.value(expr);
        if (!comp) {
            comp = xmlXPathCtxtCompile(xpath, reinterpret_cast<const xmlChar*>(expr.constData()));
            if (!comp) return nullptr;
            if (compiled.size() >= kCompiledKept) dropCompiled();
            compiled.insert(expr, comp);
        }
        // As a new context starts: no context node, no position.
        xpath->node = nullptr;
        xpath->contextSize = -1;
        xpath->proximityPosition = -1;
        xmlXPathObjectPtr obj = xmlXPathCompiledEval(comp, xpath);
        if (obj && obj->type != XPATH_NODESET) {
            xmlXPathFreeObject(obj);
            obj = nullptr;
        }
        return obj;
    }
};

CXmlDocument::CXmlDocument()
    : d(std::make_unique<Impl>())
{
    initLibxml();
}

CXmlDocument::~CXmlDocument()
{
    d->close();
}

bool CXmlDocument::HasDocument() const { return d->doc != nullptr; }
QString CXmlDocument::LastErrorText() const { return d->lastError; }
QString CXmlDocument::DeclaredEncoding() const { return d->declaredEncoding; }

int CXmlDocument::Load(const QString& path)
{
    return LoadWith(path, false);
}

int CXmlDocument::LoadStrict(const QString& path)
{
    return LoadWith(path, true);
}

int CXmlDocument::CheckWellFormed(const QString& path)
{
    return LoadWith(path, false, false);
}

int CXmlDocument::LoadWith(const QString& path, bool strict, bool withDtd)
{
    if (path.isEmpty() || d->doc) return -1;
    d->lastError.clear();
    const QFileInfo info(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        d->lastError = QStringLiteral("%1: %2").arg(path, file.errorString());
        return info.exists() ? XML_IO_EACCES : XML_IO_ENOENT;
    }
    const QByteArray raw = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        d->lastError = QStringLiteral("%1: %2").arg(path, file.errorString());
        return XML_IO_LOAD_ERROR;
    }
    file.close();

    const QString declared = declaredEncodingOf(raw);
    QByteArray prepared;
    QString error;
    if (strict) {
        prepared = raw;
    } else if (!prepareBytes(raw, false, &prepared, &error)) {
        d->lastError = QStringLiteral("%1: %2").arg(path, error);
        return XML_ERR_INVALID_CHAR;
    }

    LoadScope scope;
    scope.folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    scope.documentIsCp932 = isCp932Name(declared);
    scope.strict = strict;
    ErrorSink sink;
    xmlDocPtr doc = nullptr;
    int result = 0;
    {
        ErrorGuard guard(&sink);
        LoadScope* const previousScope = t_scope;
        t_scope = &scope;
        xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
        if (ctxt) {
            ctxt->sax->resolveEntity = resolveEntity;
            // No NOENT, no DTDVALID (both would read external entities); the DTD is loaded and
            // checked below instead.
            const int options = XML_PARSE_NONET | (withDtd ? XML_PARSE_DTDLOAD : 0) | XML_PARSE_NOBLANKS | XML_PARSE_BIG_LINES;
            const QByteArray url = fileUrl(info.absoluteFilePath());
            doc = xmlCtxtReadMemory(ctxt, prepared.constData(), int(prepared.size()), url.constData(), nullptr, options);
            if (!doc || !ctxt->wellFormed) {
                if (sink.firstCode == 0) {
                    auto* e = xmlCtxtGetLastError(ctxt);
                    sink.firstCode = e && e->code ? e->code : XML_ERR_DOCUMENT_EMPTY;
                }
                result = sink.firstCode;
            }
            xmlFreeParserCtxt(ctxt);
        } else {
            result = XML_ERR_NO_MEMORY;
        }
        if (result == 0 && doc) {
            const qint64 expanded = ExpansionCount(doc).ofDocument();
            if (expanded > 1000000 && expanded > 5 * qint64(raw.size())) {
                result = XML_ERR_ENTITY_LOOP;
                sink.messages.append(QStringLiteral("entity references expand to %1 bytes, too many for a document of %2 bytes")
                                         .arg(rz::argText(expanded), rz::argText(raw.size())));
            }
        }
        if (result == 0 && doc && withDtd) {
            xmlDtdPtr dtd = xmlGetIntSubset(doc);
            if (dtd && (dtd->SystemID || dtd->ExternalID) && !doc->extSubset) {
                result = XML_IO_LOAD_ERROR;
                sink.messages.append(QStringLiteral("the DTD %1 cannot be read").arg(scope.refused.isEmpty() ? fromXml(dtd->SystemID) : scope.refused.first()));
                scope.refused.clear();
            } else if (dtd) {
                xmlValidCtxtPtr vctxt = xmlNewValidCtxt();
                const int valid = vctxt ? xmlValidateDocument(vctxt, doc) : 0;
                if (vctxt) xmlFreeValidCtxt(vctxt);
                if (!valid) result = sink.firstCode ? sink.firstCode : XML_DTD_CONTENT_MODEL;
            }
        }
        t_scope = previousScope;
    }
    if (result != 0) {
        if (doc) xmlFreeDoc(doc);
        QStringList why = sink.messages;
        why += scope.refused;
        d->lastError = QStringLiteral("%1: %2").arg(path, why.isEmpty() ? QStringLiteral("not a well-formed XML document") : why.join(QLatin1String("; ")));
        return result;
    }
    if (!withDtd) {
        // Only read through: nothing is held.
        xmlFreeDoc(doc);
        return 0;
    }
    d->doc = doc;
    d->cp932 = isCp932Name(declared);
    d->declaredEncoding = d->cp932 ? declared : fromXml(doc->encoding);
    return 0;
}

int CXmlDocument::Save(const QString& path)
{
    if (path.isEmpty() || !d->doc) return 0;
    d->lastError.clear();
    ErrorSink sink;
    QByteArray bytes;
    {
        ErrorGuard guard(&sink);
        const QByteArray encoding = d->cp932 || d->declaredEncoding.isEmpty() ? QByteArray("UTF-8") : d->declaredEncoding.toLatin1();
        xmlChar* mem = nullptr;
        int size = 0;
        xmlDocDumpFormatMemoryEnc(d->doc, &mem, &size, encoding.constData(), 1);
        if (!mem) {
            d->lastError = QStringLiteral("%1: the document cannot be written as %2 %3")
                               .arg(path, QString::fromLatin1(encoding), sink.messages.join(QLatin1String("; ")));
            return 0;
        }
        bytes = QByteArray(reinterpret_cast<const char*>(mem), size);
        xmlFree(mem);
    }
    if (d->cp932)
        bytes = toCp932Xml(withDeclaredEncoding(QString::fromUtf8(bytes), d->declaredEncoding), isStrictShiftJisName(d->declaredEncoding));

    // The old file stays until the new one is complete.
    CWholeFileSave out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        d->lastError = QStringLiteral("%1: %2").arg(path, out.errorString());
        return 0;
    }
    return 1;
}

void CXmlDocument::Close()
{
    d->close();
}

int CXmlDocument::SelectNodes(const QString& xpath)
{
    if (d->selection || xpath.isEmpty() || !d->doc) return 0;
    d->selection = d->evaluate(xpath);
    d->nextIndex = 0;
    d->current = nullptr;
    return d->selection ? 1 : 0;
}

void CXmlDocument::ReleaseSelection()
{
    d->releaseSelection();
}

int CXmlDocument::KeepNodes(const QString& name, const QString& xpath)
{
    if (name.isEmpty() || xpath.isEmpty() || !d->doc) return -1;
    xmlXPathObjectPtr found = d->evaluate(xpath);
    if (!found) return -1;
    std::vector<xmlNodePtr> nodes;
    if (found->nodesetval) nodes.assign(found->nodesetval->nodeTab, found->nodesetval->nodeTab + found->nodesetval->nodeNr);
    xmlXPathFreeObject(found);
    const int n = int(nodes.size());
    d->kept.insert(name.toUtf8(), std::move(nodes));
    return n;
}

bool CXmlDocument::BindNode(const QString& variable, const QString& name, int n)
{
    const QByteArray var = variable.toUtf8();
    d->variablesChanged = true;
    d->bound.remove(var);
    const auto it = d->kept.constFind(name.toUtf8());
    if (var.isEmpty() || it == d->kept.cend() || n < 1 || size_t(n) > it->size()) return false;
    d->bound.insert(var, (*it)[size_t(n - 1)]);
    return true;
}

int CXmlDocument::GetNodeCount() const
{
    return d->selection ? d->count() : -1;
}

int CXmlDocument::NextNode()
{
    if (!d->selection || d->count() == 0) return XmlResult::NextNoList;
    d->current = nullptr;
    if (d->nextIndex >= d->count()) return XmlResult::EndOfList;
    d->current = d->item(d->nextIndex++);
    return XmlResult::Ok;
}

int CXmlDocument::GetNodeText(int bufferSize, QString* text)
{
    if (!text || bufferSize < 1) return XmlResult::NoBuffer;
    xmlNodePtr node = nullptr;
    if (const int rc = d->currentNode(&node)) return rc;
    QString content;
    if (node->type == XML_NAMESPACE_DECL) content = fromXml(reinterpret_cast<xmlNsPtr>(node)->href);
    else content = contentOf(node);
    *text = cp932::cutToBytes(content, bufferSize - 1);
    return XmlResult::Ok;
}

int CXmlDocument::SetNodeText(const QString& text)
{
    xmlNodePtr node = nullptr;
    if (const int rc = d->currentNode(&node)) return rc;
    if (!isPlainNode(node)) return XmlResult::NoCurrentNode;
    const QByteArray utf8 = text.toUtf8();
    const auto* value = reinterpret_cast<const xmlChar*>(utf8.constData());
    switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
    case XML_DOCUMENT_FRAG_NODE: {
        // The children may be in the selection: detach them rather than free them.
        while (node->children) d->detach(node->children);
        if (!text.isEmpty()) {
            xmlNodePtr t = xmlNewDocText(d->doc, value);
            if (t) xmlAddChild(node, t);
        }
        break;
    }
    default:
        // Text, CDATA, comment, processing instruction: the content itself, taken literally.
        xmlNodeSetContent(node, value);
        break;
    }
    return XmlResult::Ok;
}

int CXmlDocument::GetAttribute(const QString& name, int bufferSize, QString* value)
{
    if (name.isEmpty() || !value || bufferSize < 1) return XmlResult::AttributeArguments;
    xmlNodePtr node = nullptr;
    if (const int rc = d->currentNode(&node)) return rc;
    if (node->type != XML_ELEMENT_NODE) return XmlResult::NoAttributes;
    const std::vector<xmlAttributePtr> defaults = dtdDefaults(node);
    if (!node->properties && !node->nsDef && defaults.empty()) return XmlResult::NoAttributes;
    for (xmlAttrPtr a = node->properties; a; a = a->next) {
        QString qname = fromXml(a->name);
        if (a->ns && a->ns->prefix) qname = fromXml(a->ns->prefix) + QLatin1Char(':') + qname;
        if (qname == name) {
            *value = cp932::cutToBytes(contentOf(reinterpret_cast<xmlNodePtr>(a)), bufferSize - 1);
            return XmlResult::Ok;
        }
    }
    // Namespace declarations are attributes to the callers.
    for (xmlNsPtr ns = node->nsDef; ns; ns = ns->next) {
        const QString qname = ns->prefix ? QStringLiteral("xmlns:") + fromXml(ns->prefix) : QStringLiteral("xmlns");
        if (qname == name) {
            *value = cp932::cutToBytes(fromXml(ns->href), bufferSize - 1);
            return XmlResult::Ok;
        }
    }
    for (xmlAttributePtr a : defaults) {
        QString qname = fromXml(a->name);
        if (a->prefix) qname = fromXml(a->prefix) + QLatin1Char(':') + qname;
        if (qname == name) {
            *value = cp932::cutToBytes(fromXml(a->defaultValue), bufferSize - 1);
            return XmlResult::Ok;
        }
    }
    return XmlResult::NoSuchAttribute;
}

int CXmlDocument::RemoveCurrentNode()
{
    xmlNodePtr node = nullptr;
    if (const int rc = d->currentNode(&node)) return rc;
    if (!isPlainNode(node) || !node->parent) return XmlResult::RemoveFailed;
    d->detach(node);
    d->current = nullptr;
    return XmlResult::Ok;
}

int CXmlDocument::InsertNodeCopy(const QString& xpath)
{
    xmlNodePtr node = nullptr;
    if (const int rc = d->currentNode(&node)) return rc;
    if (!isPlainNode(node) || node->type == XML_ATTRIBUTE_NODE) return XmlResult::CopyFailed;

    xmlNodePtr ref = nullptr;
    xmlNodePtr parent = node->parent;
    if (!xpath.isEmpty()) {
        xmlXPathObjectPtr found = d->evaluate(xpath);
        if (!found || !found->nodesetval || found->nodesetval->nodeNr == 0) {
            if (found) xmlXPathFreeObject(found);
            return XmlResult::NoCurrentNode;
        }
        ref = found->nodesetval->nodeTab[0];
        xmlXPathFreeObject(found);
        if (!isPlainNode(ref) || ref->type == XML_ATTRIBUTE_NODE) return XmlResult::InsertFailed;
        parent = ref->parent;
    }
    // A document holds one root element: never a second one beside it.
    if (!parent || (parent->type == XML_DOCUMENT_NODE && node->type == XML_ELEMENT_NODE)) return XmlResult::InsertFailed;

    xmlNodePtr copy = xmlDocCopyNode(node, d->doc, 1);
    if (!copy) return XmlResult::CopyFailed;
    xmlNodePtr added = ref ? xmlAddPrevSibling(ref, copy) : xmlAddChild(parent, copy);
    if (!added) {
        xmlFreeNode(copy);
        return XmlResult::InsertFailed;
    }
    return XmlResult::Ok;
}

namespace {
// The BMP characters whose code page 932 bytes libxml2's own "Shift_JIS" converter decodes.
// Built once from the converter itself, so the answer is the strict reader's and not a copy of
// the JIS tables.
struct ShiftJisTable {
    std::vector<bool> ok = std::vector<bool>(0x10000, false);
    ShiftJisTable()
    {
        initLibxml();
        // The converter's complaints about the codes it refuses are the answer, not errors.
        ErrorSink sink;
        ErrorGuard guard(&sink);
        xmlCharEncodingHandlerPtr h = xmlFindCharEncodingHandler("Shift_JIS");
        xmlBufferPtr in = xmlBufferCreate();
        xmlBufferPtr out = xmlBufferCreate();
        auto decodes = [&](const QByteArray& bytes) {
            if (!h || !in || !out) return false;
            xmlBufferEmpty(in);
            xmlBufferEmpty(out);
            xmlBufferAdd(in, reinterpret_cast<const xmlChar*>(bytes.constData()), int(bytes.size()));
            return xmlCharEncInFunc(h, out, in) > 0 && xmlBufferLength(in) == 0;
        };
        auto take = [&](const QByteArray& code) {
            bool ok1 = true;
            const QString ch = cp932::decode(code, &ok1);
            if (!ok1 || ch.size() != 1) return;
            // The bytes the writer will put in the file for this character.
            bool ok2 = true;
            const QByteArray bytes = cp932::encode(ch, &ok2);
            if (ok2 && decodes(bytes)) ok[ch.at(0).unicode()] = true;
        };
        for (int b = 0x01; b <= 0xFF; ++b)
            if (!cp932::isLeadByte(uchar(b))) take(QByteArray(1, char(b)));
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!cp932::isLeadByte(uchar(lead))) continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                if (trail == 0x7F) continue;
                const char pair[2] = {char(lead), char(trail)};
                take(QByteArray(pair, 2));
            }
        }
        if (in) xmlBufferFree(in);
        if (out) xmlBufferFree(out);
        if (h) xmlCharEncCloseFunc(h);
    }
};
}  // namespace

char32_t FirstUndeliverableChar(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A whole pair is one character outside the BMP; Shift_JIS holds none, named below by
        // its code point.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        // Characters XML itself does not allow are no text of any reader.
        const ushort u = c.unicode();
        if ((u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) || u == 0xFFFE || u == 0xFFFF || c.isSurrogate()) return u;
    }
    return FirstNonShiftJisChar(text);
}

QString UndeliverableCharText(char32_t ch)
{
    const QString code = QStringLiteral("U+") + QString::number(uint(ch), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    // Format characters (RLO turns the text after it around) are shown by their code alone.
    const bool printable = ch >= 0x20 && ch != 0xFFFE && ch != 0xFFFF && !(ch >= 0xD800 && ch <= 0xDFFF) &&
                           QChar::category(ch) != QChar::Other_Format && QChar::category(ch) != QChar::Other_Control;
    const QString shown = printable ? QStringLiteral("「") + QString::fromUcs4(&ch, 1) + QStringLiteral("」") : QString();
    return shown + QLatin1Char('(') + code + QLatin1Char(')');
}

char32_t FirstNonShiftJisChar(const QString& text)
{
    static const ShiftJisTable table;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            return QChar::surrogateToUcs4(c, text.at(i + 1));
        if (table.ok[c.unicode()]) continue;
        // A JIS form that code page 932 writes as its own (U+301C as 81 60) reads as that one.
        bool encoded = false;
        const QByteArray bytes = cp932::encode(QString(c), &encoded);
        const QString back = encoded ? cp932::decode(bytes) : QString();
        if (back.size() != 1 || !table.ok[back.at(0).unicode()]) return c.unicode();
    }
    return 0;
}
