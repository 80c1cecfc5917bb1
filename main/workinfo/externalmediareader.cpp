#include "externalmediareader.h"

#include "cp932.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

namespace ExternalMedia {

const QList<TableRow>& CfdTable()
{
    static const QList<TableRow> rows = {
        {1, 1, -1, 1, 1},   {1, 3, -2, 1, 1},   {3, 4, 1062, 1, 0}, {3, 3, 1009, 1, 0},  {3, 22, 1045, 1, 0},
        {3, 24, 1046, 1, 0}, {3, 26, 1048, 1, 0}, {3, 27, 1048, 2, 0}, {3, 28, 1048, 3, 0}, {3, 29, 1048, 4, 0},
        {3, 30, 1048, 5, 0}, {3, 31, 1049, 1, 0}, {3, 32, 1050, 1, 0}, {3, 33, 1049, 2, 0}, {3, 34, 1050, 2, 0},
        {3, 58, 1010, 1, 0}, {3, 59, 1011, 1, 0}, {3, 6, 1015, 1, 0},  {3, 5, 1014, 1, 0},  {3, 18, 1040, 1, 0},
    };
    return rows;
}

const QList<TableRow>& FdTable()
{
    static const QList<TableRow> rows = {
        {35, 0, 1008, 1, 0}, {35, 0, 1062, 1, 0}, {14, 0, 1009, 1, 0}, {32, 0, 1049, 1, 0}, {33, 0, 1050, 1, 0},
        {30, 0, 1010, 1, 0}, {31, 0, 1011, 1, 0}, {17, 0, 1015, 1, 0}, {18, 0, 1012, 1, 0},
    };
    return rows;
}

namespace {

// A field or line is kept in 2048 bytes: at most 2047 bytes of text.
constexpr int kFieldBytes = 2047;

bool fail(QString* error, const QString& why)
{
    if (error) *error = why;
    return false;
}

// The text of a field's bytes; false when they are not code page 932 text.
bool decodeField(const QByteArray& bytes, QString* text)
{
    if (bytes.contains('\0')) return false;
    bool ok = true;
    const QString t = cp932::decode(bytes, &ok);
    if (!ok) return false;
    *text = cp932::cutToBytes(t, kFieldBytes);
    return true;
}

// Walks CR-ended lines (LF ignored) and, with fields, ","-separated fields; found(line, field,
// text) for each. false at the first field that is not code page 932 text.
template <typename Found>
bool walk(const QByteArray& bytes, bool fields, Found found, QString* error)
{
    int line = 1, field = 1;
    QByteArray current;
    auto flushField = [&]() {
        QString text;
        if (!decodeField(current, &text)) return fail(error, QStringLiteral("line %1 is not text").arg(line));
        found(line, field, text);
        current.clear();
        return true;
    };
    for (const char c : bytes) {
        if (c == '\r') {
            if (!flushField()) return false;
            ++line;
            field = 1;
        } else if (c == '\n') {
            continue;
        } else if (fields && c == ',') {
            if (!flushField()) return false;
            ++field;
        } else {
            current.append(c);
        }
    }
    // A last field or line without CR.
    if (!current.isEmpty()) return flushField();
    return true;
}

}  // namespace

int ReadCfd(const QByteArray& bytes, QList<ExternalMediaEntry>* out, QString* error)
{
    out->clear();
    const bool ok = walk(
        bytes, true,
        [&](int line, int field, const QString& text) {
            for (const TableRow& r : CfdTable()) {
                if (r.line != line || r.field != field) continue;
                out->append({r.kind, 1, r.itemId, text});
                break;
            }
        },
        error);
    if (!ok) out->clear();
    return ok ? 0 : 2;
}

int ReadFd(const QByteArray& bytes, QList<ExternalMediaEntry>* out, QString* error)
{
    out->clear();
    const bool ok = walk(
        bytes, false,
        [&](int line, int, const QString& text) {
            for (const TableRow& r : FdTable()) {
                if (r.line != line) continue;
                out->append({r.kind, 1, r.itemId, text});
                break;
            }
        },
        error);
    if (!ok) out->clear();
    return ok ? 0 : 2;
}

namespace {

struct XmlPathRow {
    qint32 itemId;
    const char* path;
    int count;
    qint16 kind;
};

const XmlPathRow kXmlPaths[] = {
    {-2, "コリンズ/様式バージョン", 1, 1},
    {1414, "コリンズ/登録番号", 1, 0},
    {1009, "コリンズ/件名", 1, 0},
    {1062, "コリンズ/対象水系_路線名称", 1, 0},
    {1379, "コリンズ/請負金額", 1, 0},
    {1010, "コリンズ/契約工期/開始年月日", 1, 0},
    {1011, "コリンズ/契約工期/完了年月日", 1, 0},
    {1015, "コリンズ/発注機関情報/発注機関コード", 1, 0},
    {1040, "コリンズ/請負者情報/請負者/請負者名称", 1, 0},
    {1045, "コリンズ/公共事業の分野/公共事業の分野", 1, 0},
    {1046, "コリンズ/本件登録工事の受注に対応した建設業許可業種/本件登録工事の受注に対応した建設業許可業種", 1, 0},
    {1047, "コリンズ/工種_工法_型式[%d]/工種", 10, 0},
    {1049, "コリンズ/施工場所等/施工場所[%d]/起点/施工場所コード", 10, 0},
    {1049, "コリンズ/施工場所等/施工場所[%d]/終点/施工場所コード", 10, 0},
    {1051, "コリンズ/工事概要", 1, 0},
};

// A parsed document, freed with the object.
class XmlDoc {
public:
    // The bytes as UTF-8 for the parser: a document declared in code page 932 (or its other
    // names) is decoded here, as libxml2's converter lacks the code page's extra characters.
    static bool prepare(const QByteArray& bytes, QByteArray* utf8, QString* error)
    {
        static const QRegularExpression decl(QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
        const QRegularExpressionMatch m = decl.match(QString::fromLatin1(bytes.left(200)));
        const QString enc = m.hasMatch() ? m.captured(1).toLower() : QString();
        static const QStringList cp932Names = {QStringLiteral("shift_jis"), QStringLiteral("shift-jis"), QStringLiteral("sjis"),
                                               QStringLiteral("windows-31j"), QStringLiteral("cp932"), QStringLiteral("ms932"),
                                               QStringLiteral("x-sjis")};
        if (!cp932Names.contains(enc)) {
            *utf8 = bytes;
            return true;
        }
        bool ok = true;
        QString text = cp932::decode(bytes, &ok);
        if (!ok) return fail(error, QStringLiteral("the file is not Shift_JIS text"));
        const int at = int(m.capturedStart(1));
        text.replace(at, m.capturedLength(1), QStringLiteral("UTF-8"));
        *utf8 = text.toUtf8();
        return true;
    }

    bool load(const QByteArray& bytes, QString* error)
    {
        QByteArray utf8;
        if (!prepare(bytes, &utf8, error)) return false;
        if (utf8.size() > kMaxFileSize * 4) return fail(error, QStringLiteral("the file is too large"));
        // No DTD loading, no entity substitution, no network; libxml2's messages stay quiet.
        const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
        m_doc = xmlReadMemory(utf8.constData(), int(utf8.size()), "external.xml", nullptr, options);
        if (!m_doc || !xmlDocGetRootElement(m_doc)) return fail(error, QStringLiteral("the file is not XML"));
        m_ctx = xmlXPathNewContext(m_doc);
        return m_ctx != nullptr || fail(error, QStringLiteral("no memory"));
    }
    ~XmlDoc()
    {
        if (m_ctx) xmlXPathFreeContext(m_ctx);
        if (m_doc) xmlFreeDoc(m_doc);
    }

    // The text of the first node of path (from the document), at most 519 code page 932 bytes;
    // empty when there is none.
    QString text(const QString& path) const
    {
        m_ctx->node = reinterpret_cast<xmlNodePtr>(m_doc);
        const QByteArray xp = path.toUtf8();
        xmlXPathObjectPtr r = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xp.constData()), m_ctx);
        QString out;
        if (r && r->type == XPATH_NODESET && r->nodesetval && r->nodesetval->nodeNr > 0) {
            QByteArray collected;
            collect(r->nodesetval->nodeTab[0], &collected, 0);
            out = cp932::cutToBytes(QString::fromUtf8(collected), 519);
        }
        if (r) xmlXPathFreeObject(r);
        return out;
    }

private:
    // Own text and the text of descendant elements; entity references add nothing.
    static void collect(xmlNodePtr n, QByteArray* out, int depth)
    {
        if (!n || depth > 64 || out->size() > 4096) return;
        if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
            if (n->content) out->append(reinterpret_cast<const char*>(n->content));
            return;
        }
        if (n->type == XML_ATTRIBUTE_NODE || n->type == XML_ELEMENT_NODE)
            for (xmlNodePtr c = n->children; c; c = c->next) collect(c, out, depth + 1);
    }

    xmlDocPtr m_doc = nullptr;
    xmlXPathContextPtr m_ctx = nullptr;
};

QString lastPartReplaced(const QString& path, const QString& name)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1) + name;
}

bool isDigits(const QString& s)
{
    if (s.isEmpty()) return false;
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

}  // namespace

int ReadCorinsXml(const QByteArray& bytes, const OrdererLookup& lookup, QList<ExternalMediaEntry>* out, QString* error)
{
    out->clear();
    XmlDoc doc;
    if (!doc.load(bytes, error)) return 2;
    QSet<QString> places;
    for (const XmlPathRow& row : kXmlPaths) {
        for (int index = 1; index <= row.count; ++index) {
            const QString path = QString::fromUtf8(row.path).replace(QStringLiteral("%d"), QString::number(index));
            const QString text = doc.text(path);
            if (text.isEmpty()) continue;
            switch (row.itemId) {
            case 1015: {
                // Only digits are an orderer code that the code table can be asked for.
                if (lookup && isDigits(text)) {
                    QStringList levels{text.left(1)};
                    if (text.size() >= 3) levels << text.mid(1, 2);
                    if (text.size() >= 5) levels << text.mid(3, 2);
                    if (text.size() >= 8) levels << text.mid(5, 3);
                    const QStringList names = lookup(levels);
                    for (int k = 1; k <= 3 && k < names.size(); ++k)
                        if (!names[k].isEmpty()) out->append({0, 1, 1011 + k, names[k]});
                }
                out->append({0, 1, 1015, text});
                break;
            }
            case 1047: {
                out->append({0, 1, 1047, text});
                const QString method = doc.text(lastPartReplaced(path, QStringLiteral("工法_型式")));
                if (!method.isEmpty()) out->append({0, 1, 1048, method});
                break;
            }
            case 1049: {
                const QString address = doc.text(lastPartReplaced(path, QStringLiteral("住所")));
                if (address.isEmpty()) break;
                const QString pair = text + QLatin1Char(',') + address;
                if (places.contains(pair)) break;
                places.insert(pair);
                out->append({0, 1, 1049, text});
                out->append({0, 1, 1050, address});
                break;
            }
            default:
                out->append({row.kind, 1, row.itemId, text});
            }
        }
    }
    return 0;
}

qint16 CheckCorinsXmlVersion(const QByteArray& bytes)
{
    XmlDoc doc;
    if (!doc.load(bytes, nullptr)) return -1;
    return doc.text(QStringLiteral("コリンズ/様式バージョン")) == QLatin1String("CTVer.0120") ? qint16(CorinsXml) : qint16(-1);
}

bool ReadBytes(const QString& path, QByteArray* bytes, QString* error)
{
    if (path.isEmpty()) return fail(error, QStringLiteral("no file"));
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) return fail(error, QStringLiteral("the file cannot be opened"));
    if (f.size() > kMaxFileSize) return fail(error, QStringLiteral("the file is too large"));
    *bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) return fail(error, QStringLiteral("the file cannot be read"));
    return true;
}

int ReadFile(const QString& path, qint16 kind, const OrdererLookup& lookup, QList<ExternalMediaEntry>* out, QString* error)
{
    out->clear();
    QByteArray bytes;
    if (!ReadBytes(path, &bytes, error)) return 2;
    switch (kind) {
    case Cfd:
        return ReadCfd(bytes, out, error);
    case Fd:
        return ReadFd(bytes, out, error);
    case CorinsXml:
        return ReadCorinsXml(bytes, lookup, out, error);
    default:
        return 0;
    }
}

}  // namespace ExternalMedia
