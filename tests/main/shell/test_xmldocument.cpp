#include "xmldocument.h"

#include "cp932.h"

#include <gtest/gtest.h>

#include "testenv.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <libxml/parser.h>
#include <libxml/valid.h>

namespace {
QString writeTestFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
    f.write(bytes);
    return path;
}

QString writeSjis(const QString& path, const char* utf8)
{
    bool ok = false;
    const QByteArray bytes = cp932::encode(QString::fromUtf8(utf8), &ok);
    EXPECT_TRUE(ok);
    return writeTestFile(path, bytes);
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A small delivery-style data set: a Shift_JIS document with Japanese names and its Shift_JIS
// DTD beside it, in a folder with a Japanese name.
const char* kPhotoDtd =
    "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n"
    "<!ELEMENT photodata (写真情報+, 空?)>\n"
    "<!ATTLIST photodata DTD_version CDATA #FIXED \"05\">\n"
    "<!ELEMENT 写真情報 (写真ファイル名, 写真タイトル?)>\n"
    "<!ELEMENT 写真ファイル名 (#PCDATA)>\n"
    "<!ATTLIST 写真ファイル名 種別 CDATA #IMPLIED 番号 CDATA #IMPLIED>\n"
    "<!ELEMENT 写真タイトル (#PCDATA)>\n"
    "<!ELEMENT 空 EMPTY>\n";

const char* kPhotoXml =
    "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n"
    "<!DOCTYPE photodata SYSTEM \"PHOTO05.DTD\">\n"
    "<photodata DTD_version=\"05\">\n"
    "  <写真情報>\n"
    "    <写真ファイル名 種別=\"本体\" 番号=\"1\">P0000001.JPG</写真ファイル名>\n"
    "    <写真タイトル>髙橋橋①～写真タイトル</写真タイトル>\n"
    "  </写真情報>\n"
    "  <写真情報>\n"
    "    <写真ファイル名>P0000002.JPG</写真ファイル名>\n"
    "  </写真情報>\n"
    "  <空/>\n"
    "</photodata>\n";

QString photoFolder() { return TestEnv::root() + QString::fromUtf8("/納品/PHOTO"); }

QString writePhotoSet()
{
    writeSjis(photoFolder() + QStringLiteral("/PHOTO05.DTD"), kPhotoDtd);
    return writeSjis(photoFolder() + QStringLiteral("/PHOTO.XML"), kPhotoXml);
}

QString U(const char* s) { return QString::fromUtf8(s); }

// libxml2's own verdict on a saved UTF-8 document and its DTD, independent of the wrapper.
bool validByLibxml2(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    xmlDocPtr doc = xmlCtxtReadFile(ctxt, p.constData(), nullptr, XML_PARSE_DTDVALID | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    const bool valid = doc && ctxt->valid && ctxt->wellFormed;
    if (doc) xmlFreeDoc(doc);
    xmlFreeParserCtxt(ctxt);
    return valid;
}
}  // namespace

TEST(XmlDocument, NodeOperationsGiveTheirResultCodes)
{
    const QString path = writePhotoSet();
    const QString files = U("/photodata/写真情報/写真ファイル名");
    struct Case { const char* name; std::function<int(CXmlDocument&)> run; int expected; };
    const Case cases[] = {
        {"count without a list", [](CXmlDocument& x) { return x.GetNodeCount(); }, -1},
        {"next without a list", [](CXmlDocument& x) { return x.NextNode(); }, 8},
        {"text without a list", [](CXmlDocument& x) { QString t; return x.GetNodeText(260, &t); }, 2},
        {"count of two", [&](CXmlDocument& x) { x.SelectNodes(files); return x.GetNodeCount(); }, 2},
        {"text of two before next", [&](CXmlDocument& x) { x.SelectNodes(files); QString t; return x.GetNodeText(260, &t); }, 3},
        {"text of two after next", [&](CXmlDocument& x) { x.SelectNodes(files); x.NextNode(); QString t; return x.GetNodeText(260, &t); }, 0},
        {"next past the end", [&](CXmlDocument& x) { x.SelectNodes(files); x.NextNode(); x.NextNode(); return x.NextNode(); }, 10},
        {"text after the end", [&](CXmlDocument& x) { x.SelectNodes(files); while (x.NextNode() == 0) {} QString t; return x.GetNodeText(260, &t); }, 3},
        {"text of one without next", [](CXmlDocument& x) { x.SelectNodes(U("//写真タイトル")); QString t; return x.GetNodeText(260, &t); }, 0},
        {"text without buffer", [](CXmlDocument& x) { x.SelectNodes(U("//写真タイトル")); return x.GetNodeText(260, nullptr); }, -1},
        {"empty list: count", [](CXmlDocument& x) { x.SelectNodes(QStringLiteral("//none")); return x.GetNodeCount(); }, 0},
        {"empty list: next", [](CXmlDocument& x) { x.SelectNodes(QStringLiteral("//none")); return x.NextNode(); }, 8},
        {"empty list: text", [](CXmlDocument& x) { x.SelectNodes(QStringLiteral("//none")); QString t; return x.GetNodeText(260, &t); }, 2},
        {"select empty expression", [](CXmlDocument& x) { return x.SelectNodes(QString()); }, 0},
        {"select invalid expression", [](CXmlDocument& x) { return x.SelectNodes(QStringLiteral("//[")); }, 0},
        {"select a number, not nodes", [](CXmlDocument& x) { return x.SelectNodes(QStringLiteral("count(//*)")); }, 0},
        {"attribute present", [](CXmlDocument& x) { x.SelectNodes(U("//写真ファイル名[@番号]")); QString v; return x.GetAttribute(U("種別"), 514, &v); }, 0},
        {"attribute missing", [](CXmlDocument& x) { x.SelectNodes(U("//写真ファイル名[@番号]")); QString v; return x.GetAttribute(U("撮影"), 514, &v); }, 4},
        {"no attributes", [](CXmlDocument& x) { x.SelectNodes(U("//写真タイトル")); QString v; return x.GetAttribute(U("種別"), 514, &v); }, 9},
        {"attribute without name", [](CXmlDocument& x) { x.SelectNodes(U("//写真タイトル")); QString v; return x.GetAttribute(QString(), 514, &v); }, 12},
        {"attribute without buffer", [](CXmlDocument& x) { x.SelectNodes(U("//写真タイトル")); return x.GetAttribute(U("種別"), 514, nullptr); }, 12},
        {"attribute of two nodes", [&](CXmlDocument& x) { x.SelectNodes(files); QString v; return x.GetAttribute(U("種別"), 514, &v); }, 3},
        {"remove", [](CXmlDocument& x) { x.SelectNodes(U("//空")); return x.RemoveCurrentNode(); }, 0},
        {"remove of two nodes", [&](CXmlDocument& x) { x.SelectNodes(files); return x.RemoveCurrentNode(); }, 3},
        {"remove the document", [](CXmlDocument& x) { x.SelectNodes(QStringLiteral("/")); return x.RemoveCurrentNode(); }, 15},
        {"copy before a reference", [](CXmlDocument& x) { x.SelectNodes(U("/photodata/写真情報[1]")); return x.InsertNodeCopy(U("//空")); }, 0},
        {"copy as last child", [](CXmlDocument& x) { x.SelectNodes(U("/photodata/写真情報[1]")); return x.InsertNodeCopy(QString()); }, 0},
        {"copy to a reference found nowhere", [](CXmlDocument& x) { x.SelectNodes(U("/photodata/写真情報[1]")); return x.InsertNodeCopy(QStringLiteral("//none")); }, 2},
        {"copy of the root element beside itself", [](CXmlDocument& x) { x.SelectNodes(QStringLiteral("/photodata")); return x.InsertNodeCopy(QString()); }, 22},
        {"copy of an attribute", [](CXmlDocument& x) { x.SelectNodes(U("//@番号")); return x.InsertNodeCopy(QString()); }, 21},
        {"set text without a list", [](CXmlDocument& x) { return x.SetNodeText(QStringLiteral("x")); }, 2},
    };
    for (const Case& c : cases) {
        CXmlDocument x;
        ASSERT_EQ(x.Load(path), 0) << qPrintable(x.LastErrorText());
        EXPECT_EQ(c.run(x), c.expected) << c.name;
    }
}

TEST(XmlDocument, SecondLoadAndSecondSelectionKeepWhatIsHeld)
{
    const QString path = writePhotoSet();
    CXmlDocument x;
    EXPECT_EQ(x.Load(QString()), -1);
    ASSERT_EQ(x.Load(path), 0);
    EXPECT_EQ(x.Load(path), -1);  // the first document stays
    ASSERT_EQ(x.SelectNodes(U("/photodata/写真情報/写真ファイル名")), 1);
    ASSERT_EQ(x.NextNode(), 0);
    EXPECT_EQ(x.SelectNodes(U("//写真タイトル")), 0);
    EXPECT_EQ(x.GetNodeCount(), 2);
    QString t;
    ASSERT_EQ(x.GetNodeText(260, &t), 0);
    EXPECT_EQ(t, QStringLiteral("P0000001.JPG"));  // the old current node
    ASSERT_EQ(x.NextNode(), 0);
    ASSERT_EQ(x.GetNodeText(260, &t), 0);
    EXPECT_EQ(t, QStringLiteral("P0000002.JPG"));
    x.ReleaseSelection();
    ASSERT_EQ(x.SelectNodes(U("//写真タイトル")), 1);
    ASSERT_EQ(x.GetNodeText(260, &t), 0);
    EXPECT_EQ(t, U("髙橋橋①～写真タイトル"));
    EXPECT_EQ(x.DeclaredEncoding(), QStringLiteral("Shift_JIS"));

    x.Close();
    EXPECT_FALSE(x.HasDocument());
    EXPECT_EQ(x.SelectNodes(QStringLiteral("/photodata")), 0);
    EXPECT_EQ(x.Save(TestEnv::root() + QStringLiteral("/out.xml")), 0);
    EXPECT_EQ(x.Load(path), 0);
}

// A variable bound to a kept node, read through the same expression as it moves from node to node
// (the import reads each photo so); an expression that does not compile leaves the next one whole.
TEST(XmlDocument, ABoundVariableFollowsItsNodeThroughTheSameExpression)
{
    CXmlDocument x;
    ASSERT_EQ(x.Load(writePhotoSet()), 0);
    ASSERT_EQ(x.KeepNodes(QStringLiteral("photos"), U("/photodata/写真情報")), 2);
    const QString file = U("$photo/写真ファイル名");
    QString t;
    for (int n : {2, 1, 2}) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(x.BindNode(QStringLiteral("photo"), QStringLiteral("photos"), n));
        ASSERT_EQ(x.SelectNodes(file), 1);
        ASSERT_EQ(x.GetNodeCount(), 1);
        ASSERT_EQ(x.GetNodeText(260, &t), 0);
        EXPECT_EQ(t, QStringLiteral("P000000%1.JPG").arg(n));
        x.ReleaseSelection();
        EXPECT_EQ(x.SelectNodes(QStringLiteral("$photo/[")), 0);  // no expression
        EXPECT_EQ(x.SelectNodes(QStringLiteral("$other")), 0);    // no such variable
    }
    EXPECT_FALSE(x.BindNode(QStringLiteral("photo"), QStringLiteral("photos"), 3));
    EXPECT_EQ(x.SelectNodes(file), 0);  // the failed bind unbinds
}

TEST(XmlDocument, TextsAreCutToTheBufferInCodePage932Bytes)
{
    const QString path = writePhotoSet();
    CXmlDocument x;
    ASSERT_EQ(x.Load(path), 0);
    ASSERT_EQ(x.SelectNodes(U("//写真タイトル")), 1);  // 髙橋橋①～写真タイトル: 2 bytes each
    struct Case { int size; const char* text; };
    const Case cases[] = {{1, ""}, {2, ""}, {3, "髙"}, {4, "髙"}, {7, "髙橋橋"}, {260, "髙橋橋①～写真タイトル"}};
    for (const Case& c : cases) {
        QString t = QStringLiteral("old");
        ASSERT_EQ(x.GetNodeText(c.size, &t), 0) << c.size;
        EXPECT_EQ(t, U(c.text)) << c.size;
    }
    x.ReleaseSelection();
    ASSERT_EQ(x.SelectNodes(U("//写真ファイル名[@番号]")), 1);
    QString v;
    ASSERT_EQ(x.GetAttribute(U("種別"), 514, &v), 0);
    EXPECT_EQ(v, U("本体"));
    ASSERT_EQ(x.GetAttribute(U("種別"), 3, &v), 0);
    EXPECT_EQ(v, U("本"));

    // A fixed value of the DTD reads as present; "写真タイトル" has neither attributes nor defaults.
    const QString noVersion = photoFolder() + QStringLiteral("/PHOTO2.XML");
    QByteArray bytes = readBytes(path);
    bytes.replace(" DTD_version=\"05\"", "");
    writeTestFile(noVersion, bytes);
    CXmlDocument y;
    ASSERT_EQ(y.Load(noVersion), 0) << qPrintable(y.LastErrorText());
    ASSERT_EQ(y.SelectNodes(QStringLiteral("/photodata")), 1);
    ASSERT_EQ(y.GetAttribute(QStringLiteral("DTD_version"), 514, &v), 0);
    EXPECT_EQ(v, QStringLiteral("05"));
    EXPECT_EQ(y.GetAttribute(QStringLiteral("other"), 514, &v), 4);
}

TEST(XmlDocument, ShiftJisDocumentKeepsSpecialAndCodePage932CharactersThroughSave)
{
    const QString path = writePhotoSet();
    const QString edited = U("A&B <C> \"①\" 髙～ 〜 𠮷");
    {
        CXmlDocument x;
        ASSERT_EQ(x.Load(path), 0) << qPrintable(x.LastErrorText());
        ASSERT_EQ(x.SelectNodes(U("//写真タイトル")), 1);
        ASSERT_EQ(x.SetNodeText(edited), 0);
        x.ReleaseSelection();
        ASSERT_EQ(x.SelectNodes(U("//写真ファイル名[@番号]/@種別")), 1);
        ASSERT_EQ(x.SetNodeText(U("<補足>&①")), 0);
        ASSERT_EQ(x.Save(path), 1) << qPrintable(x.LastErrorText());
    }
    const QByteArray bytes = readBytes(path);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>")) << bytes.left(60).constData();
    EXPECT_TRUE(bytes.contains("A&amp;B &lt;C&gt;"));
    // "①" and "髙" are code page 932 only (87 40, FB FC): a file declared Shift_JIS names them by
    // reference, so that a strict reader reads it. "～" 81 60 is Shift_JIS; "〜" takes the same
    // form; "𠮷" has no code page 932 form and is written as a reference.
    EXPECT_TRUE(bytes.contains("&#x2460;\" &#x9ad9;\x81\x60 \x81\x60 &#x20bb7;")) << bytes.constData();
    bool ok = false;
    cp932::decode(bytes, &ok);
    EXPECT_TRUE(ok);
    // libxml2 itself (its own Shift_JIS converter, none of ours) reads the file.
    xmlDocPtr strict = xmlReadFile(QFile::encodeName(path).constData(), nullptr, XML_PARSE_NONET);
    EXPECT_NE(strict, nullptr);
    if (strict) xmlFreeDoc(strict);
    CXmlDocument strictLoad;
    EXPECT_EQ(strictLoad.LoadStrict(path), 0) << qPrintable(strictLoad.LastErrorText());

    CXmlDocument back;
    ASSERT_EQ(back.Load(path), 0) << qPrintable(back.LastErrorText());  // still valid against its DTD
    ASSERT_EQ(back.SelectNodes(U("//写真タイトル")), 1);
    QString t;
    ASSERT_EQ(back.GetNodeText(520, &t), 0);
    EXPECT_EQ(t, U("A&B <C> \"①\" 髙～ ～ 𠮷"));
    back.ReleaseSelection();
    ASSERT_EQ(back.SelectNodes(U("//写真ファイル名[@番号]")), 1);
    ASSERT_EQ(back.GetAttribute(U("種別"), 514, &t), 0);
    EXPECT_EQ(t, U("<補足>&①"));
}

// What a strict Shift_JIS reader refuses: code page 932's NEC and IBM extensions and characters
// code page 932 lacks; Shift_JIS proper (JIS X 0208, half-width katakana, ASCII) passes.
TEST(XmlDocument, CharactersAStrictShiftJisReaderRefuses)
{
    const struct {
        const char* text;
        char32_t refused;
    } cases[] = {
        {"漢字かなカナABC123", 0}, {"ｱｲｳ", 0}, {"～－∥￠￡￢", 0}, {"∵≒≡∫√⊥∠", 0}, {"\\~", 0},
        {"掘削①", U'①'}, {"∑", U'∑'}, {"㈱", U'㈱'}, {"髙橋", U'髙'}, {"﨑", U'﨑'}, {"Ⅰ", U'Ⅰ'}, {"№", U'№'},
        {"𠮷", U'𠮷'}, {"é", U'é'}, {"😀", U'😀'},
    };
    for (const auto& c : cases) EXPECT_EQ(uint(FirstNonShiftJisChar(QString::fromUtf8(c.text))), uint(c.refused)) << c.text;

    // A file declared windows-31j keeps the code page's own bytes: its readers know them.
    const QString path = TestEnv::root() + QStringLiteral("/cp932.xml");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"windows-31j\"?><r>x</r>");
    }
    CXmlDocument x;
    ASSERT_EQ(x.Load(path), 0) << qPrintable(x.LastErrorText());
    ASSERT_EQ(x.SelectNodes(U("/r")), 1);
    ASSERT_EQ(x.SetNodeText(U("①髙")), 0);
    ASSERT_EQ(x.Save(path), 1);
    EXPECT_TRUE(readBytes(path).contains("\x87\x40\xFB\xFC"));
}

TEST(XmlDocument, TemplateCopiesFillAndSaveAsAValidDocument)
{
    const QString folder = TestEnv::root() + QStringLiteral("/out");
    writeTestFile(folder + QStringLiteral("/INDEX_C.DTD"),
              "<!ELEMENT index (info, record*, footer)>\n<!ELEMENT info (#PCDATA)>\n"
              "<!ELEMENT record (name, size)>\n<!ELEMENT name (#PCDATA)>\n<!ELEMENT size (#PCDATA)>\n"
              "<!ELEMENT footer EMPTY>\n");
    const QString path = writeTestFile(folder + QStringLiteral("/INDEX_C.XML"),
                                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE index SYSTEM \"INDEX_C.DTD\">\n"
                                   "<index><info>i</info><record><name/><size/></record><footer/></index>\n");
    CXmlDocument x;
    ASSERT_EQ(x.Load(path), 0) << qPrintable(x.LastErrorText());
    ASSERT_EQ(x.SelectNodes(QStringLiteral("/index/record")), 1);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(x.InsertNodeCopy(QStringLiteral("/index/record[last()]")), 0);
    EXPECT_EQ(x.GetNodeCount(), 1);  // the held list does not see the copies
    x.ReleaseSelection();
    ASSERT_EQ(x.SelectNodes(QStringLiteral("/index/record[position() < last()]/name")), 1);
    ASSERT_EQ(x.GetNodeCount(), 3);
    int n = 0;
    while (x.NextNode() == 0) ASSERT_EQ(x.SetNodeText(U("写真%1.JPG").arg(++n)), 0);
    x.ReleaseSelection();
    ASSERT_EQ(x.SelectNodes(QStringLiteral("/index/record[last()]")), 1);  // the template
    ASSERT_EQ(x.RemoveCurrentNode(), 0);
    QString t;
    EXPECT_EQ(x.GetNodeText(260, &t), 0);  // the list still holds it: the rule takes it again, safely
    x.ReleaseSelection();
    ASSERT_EQ(x.SelectNodes(QStringLiteral("/index/record")), 1);
    EXPECT_EQ(x.GetNodeCount(), 3);
    x.ReleaseSelection();

    const QString saved = folder + QStringLiteral("/INDEX_D.XML");
    ASSERT_EQ(x.Save(saved), 1);
    EXPECT_TRUE(validByLibxml2(saved));
    const QByteArray bytes = readBytes(saved);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE(bytes.contains(U("<name>写真3.JPG</name>").toUtf8()));
}

TEST(XmlDocument, ValidatesAgainstTheDtdBesideTheDocument)
{
    const QString folder = TestEnv::root() + QStringLiteral("/dtd");
    writeTestFile(folder + QStringLiteral("/photo05.dtd"), "<!ELEMENT r (a, b)>\n<!ELEMENT a (#PCDATA)>\n<!ELEMENT b EMPTY>\n");
    struct Case { const char* name; const char* xml; bool valid; };
    const Case cases[] = {
        {"valid", "<!DOCTYPE r SYSTEM \"photo05.dtd\"><r><a>x</a><b/></r>", true},
        // Delivered sets come from case-blind file systems.
        {"DTD named in other case", "<!DOCTYPE r SYSTEM \"PHOTO05.DTD\"><r><a>x</a><b/></r>", true},
        {"missing element", "<!DOCTYPE r SYSTEM \"photo05.dtd\"><r><a>x</a></r>", false},
        {"undeclared element", "<!DOCTYPE r SYSTEM \"photo05.dtd\"><r><a>x</a><b/><c/></r>", false},
        {"missing DTD", "<!DOCTYPE r SYSTEM \"none.dtd\"><r><a>x</a><b/></r>", false},
        {"no DTD at all", "<r><anything/></r>", true},
        {"internal subset", "<!DOCTYPE r [<!ELEMENT r (#PCDATA)>]><r>t</r>", true},
        {"internal subset broken", "<!DOCTYPE r [<!ELEMENT r EMPTY>]><r>t</r>", false},
    };
    for (const Case& c : cases) {
        const QString path = writeTestFile(folder + QStringLiteral("/doc.xml"), QByteArray("<?xml version=\"1.0\"?>\n") + c.xml);
        CXmlDocument x;
        const int rc = x.Load(path);
        if (c.valid) {
            EXPECT_EQ(rc, 0) << c.name << ": " << qPrintable(x.LastErrorText());
        } else {
            EXPECT_GT(rc, 0) << c.name;
            EXPECT_FALSE(x.HasDocument()) << c.name;
            EXPECT_FALSE(x.LastErrorText().isEmpty()) << c.name;
        }
    }
}

TEST(XmlDocument, ReadsNoFileButItsOwnDtd)
{
    const QString outside = TestEnv::root() + QStringLiteral("/outside");
    writeTestFile(outside + QStringLiteral("/secret.txt"), "TOPSECRET");
    writeTestFile(outside + QStringLiteral("/r.dtd"), "<!ELEMENT r (#PCDATA)>");
    writeTestFile(outside + QStringLiteral("/leak.ent"), "<!ENTITY leak \"TOPSECRET\">");
    const QString folder = TestEnv::root() + QStringLiteral("/set");
    writeTestFile(folder + QStringLiteral("/beside.txt"), "TOPSECRET");
    const QString secret = outside + QStringLiteral("/secret.txt");
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/r.dtd"), folder + QStringLiteral("/link.dtd")));

    // mustFail: a document whose DTD cannot be had is refused whole; otherwise it may load with
    // the reference left unread, or fail.
    struct Case { const char* name; QString xml; bool mustFail = false; };
    const Case cases[] = {
        {"external entity to another folder",
         QStringLiteral("<!DOCTYPE r [<!ELEMENT r (#PCDATA)><!ENTITY s SYSTEM \"%1\">]><r>&s;</r>").arg(secret)},
        {"external entity as a file URL",
         QStringLiteral("<!DOCTYPE r [<!ELEMENT r (#PCDATA)><!ENTITY s SYSTEM \"file://%1\">]><r>&s;</r>").arg(secret)},
        {"external entity beside the document",
         QStringLiteral("<!DOCTYPE r [<!ELEMENT r (#PCDATA)><!ENTITY s SYSTEM \"beside.txt\">]><r>&s;</r>")},
        {"external entity in an attribute",
         QStringLiteral("<!DOCTYPE r [<!ELEMENT r EMPTY><!ATTLIST r v CDATA #IMPLIED><!ENTITY s SYSTEM \"beside.txt\">]><r v=\"&s;\"/>")},
        {"parameter entity from another folder",
         QStringLiteral("<!DOCTYPE r [<!ELEMENT r (#PCDATA)><!ENTITY % p SYSTEM \"../outside/leak.ent\"> %p;]><r>&leak;</r>"), true},
        {"DTD from another folder", QStringLiteral("<!DOCTYPE r SYSTEM \"../outside/r.dtd\"><r>TOP</r>"), true},
        {"DTD by absolute path", QStringLiteral("<!DOCTYPE r SYSTEM \"%1/r.dtd\"><r>TOP</r>").arg(outside), true},
        {"DTD over the network", QStringLiteral("<!DOCTYPE r SYSTEM \"http://127.0.0.1:9/r.dtd\"><r>TOP</r>"), true},
        {"DTD beside as a link to another folder", QStringLiteral("<!DOCTYPE r SYSTEM \"link.dtd\"><r>TOP</r>"), true},
    };
    for (const Case& c : cases) {
        const QString path = writeTestFile(folder + QStringLiteral("/doc.xml"), c.xml.toUtf8());
        CXmlDocument x;
        const int rc = x.Load(path);
        if (c.mustFail) EXPECT_NE(rc, 0) << c.name;
        if (rc != 0) {
            EXPECT_GT(rc, 0) << c.name;
            EXPECT_FALSE(x.HasDocument()) << c.name;
            continue;
        }
        // Loaded: the reference stays a reference and nothing of the file came in.
        ASSERT_EQ(x.SelectNodes(QStringLiteral("/r")), 1) << c.name;
        QString t;
        ASSERT_EQ(x.GetNodeText(1024, &t), 0) << c.name;
        EXPECT_FALSE(t.contains(QStringLiteral("TOPSECRET"))) << c.name;
        ASSERT_EQ(x.Save(folder + QStringLiteral("/saved.xml")), 1) << c.name;
        EXPECT_FALSE(readBytes(folder + QStringLiteral("/saved.xml")).contains("TOPSECRET")) << c.name;
    }
}

TEST(XmlDocument, BrokenInputGivesTheFailureResult)
{
    const QString folder = TestEnv::root() + QStringLiteral("/bad");
    struct Case { const char* name; QByteArray bytes; };
    const Case cases[] = {
        {"unclosed element", "<?xml version=\"1.0\"?><r><a></r>"},
        {"bare ampersand", "<r>a & b</r>"},
        {"empty file", ""},
        {"two roots", "<r/><r/>"},
        {"broken Shift_JIS", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><r>\x82</r>"},
        {"Shift_JIS cut off", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><r>\x8E\xCA\x82"},
        {"not UTF-8", "<?xml version=\"1.0\"?><r>\x8E\xCA</r>"},
    };
    for (const Case& c : cases) {
        const QString path = writeTestFile(folder + QStringLiteral("/doc.xml"), c.bytes);
        CXmlDocument x;
        EXPECT_GT(x.Load(path), 0) << c.name;
        EXPECT_FALSE(x.HasDocument()) << c.name;
        EXPECT_TRUE(x.LastErrorText().contains(QStringLiteral("doc.xml"))) << c.name;
        EXPECT_EQ(x.SelectNodes(QStringLiteral("/r")), 0) << c.name;
    }
    CXmlDocument x;
    EXPECT_GT(x.Load(folder + QStringLiteral("/missing.xml")), 0);
    EXPECT_TRUE(x.LastErrorText().contains(QStringLiteral("missing.xml")));
    // A failed save keeps the file that was there.
    const QString path = writeTestFile(folder + QStringLiteral("/good.xml"), "<r>x</r>");
    ASSERT_EQ(x.Load(path), 0);
    EXPECT_EQ(x.Save(folder + QStringLiteral("/no/such/folder/out.xml")), 0);
    EXPECT_FALSE(x.LastErrorText().isEmpty());
    EXPECT_EQ(x.Save(QString()), 0);
}

TEST(XmlDocument, EntityReferencesThatExpandFarBeyondTheDocumentAreRefusedAtLoad)
{
    const QString folder = TestEnv::root() + QStringLiteral("/entities");
    auto repeated = [](const char* part, int times) { return QByteArray(part).repeated(times); };
    struct Case { const char* name; QByteArray bytes; };
    const Case cases[] = {
        {"nested entities (billion laughs)",
         "<!DOCTYPE r [<!ENTITY a \"" + repeated("x", 10) + "\"><!ENTITY b \"" + repeated("&a;", 10) + "\"><!ENTITY c \""
             + repeated("&b;", 10) + "\"><!ENTITY d \"" + repeated("&c;", 10) + "\"><!ENTITY e \"" + repeated("&d;", 10)
             + "\"><!ENTITY f \"" + repeated("&e;", 10) + "\"><!ENTITY g \"" + repeated("&f;", 10) + "\">]><r>&g;</r>"},
        {"one large entity referenced many times",
         "<!DOCTYPE r [<!ENTITY e \"" + repeated("x", 50000) + "\">]><r>" + repeated("&e;", 50000) + "</r>"},
        {"references in an attribute value",
         "<!DOCTYPE r [<!ENTITY e \"" + repeated("x", 1000) + "\">]><r a=\"" + repeated("&e;", 2000) + "\"/>"},
        {"references spread over elements",
         "<!DOCTYPE r [<!ENTITY e \"" + repeated("x", 1000) + "\">]><r>" + repeated("<a>&e;</a>", 2000) + "</r>"},
    };
    for (const Case& c : cases) {
        const QString path = writeTestFile(folder + QStringLiteral("/doc.xml"), c.bytes);
        CXmlDocument x;
        EXPECT_EQ(x.Load(path), XML_ERR_ENTITY_LOOP) << c.name;
        EXPECT_FALSE(x.HasDocument()) << c.name;
        EXPECT_TRUE(x.LastErrorText().contains(QStringLiteral("doc.xml"))) << c.name;
    }
    // A few small entities are fine, in text and attributes alike.
    const QString path = writeTestFile(folder + QStringLiteral("/small.xml"),
                                   "<!DOCTYPE r [<!ELEMENT r (#PCDATA)><!ATTLIST r a CDATA #IMPLIED><!ENTITY co \"Company\">]>"
                                   "<r a=\"&co;-&co;\">" + repeated("&co;", 100) + "</r>");
    CXmlDocument x;
    ASSERT_EQ(x.Load(path), 0) << qPrintable(x.LastErrorText());
    ASSERT_EQ(x.SelectNodes(QStringLiteral("/r")), 1);
    QString text;
    ASSERT_EQ(x.GetNodeText(2000, &text), 0);
    EXPECT_EQ(text, QStringLiteral("Company").repeated(100));
    ASSERT_EQ(x.GetAttribute(QStringLiteral("a"), 514, &text), 0);
    EXPECT_EQ(text, QStringLiteral("Company-Company"));
}

TEST(XmlDocument, EditsUnderNodesTheListStillHoldsAreSafe)
{
    const QString path = writePhotoSet();
    CXmlDocument x;
    ASSERT_EQ(x.Load(path), 0);
    // Each entry and its file name, in document order: entry 1, name 1, entry 2, name 2.
    ASSERT_EQ(x.SelectNodes(U("/photodata/写真情報 | /photodata/写真情報/写真ファイル名")), 1);
    ASSERT_EQ(x.GetNodeCount(), 4);
    QString t;
    ASSERT_EQ(x.NextNode(), 0);
    ASSERT_EQ(x.SetNodeText(QStringLiteral("x")), 0);  // takes name 1 out of the tree
    ASSERT_EQ(x.NextNode(), 0);
    ASSERT_EQ(x.GetNodeText(260, &t), 0);
    EXPECT_EQ(t, QStringLiteral("P0000001.JPG"));
    EXPECT_EQ(x.RemoveCurrentNode(), 15);  // no longer has a parent
    ASSERT_EQ(x.NextNode(), 0);
    ASSERT_EQ(x.RemoveCurrentNode(), 0);   // entry 2 with name 2 inside it
    ASSERT_EQ(x.NextNode(), 0);
    ASSERT_EQ(x.GetNodeText(260, &t), 0);
    EXPECT_EQ(t, QStringLiteral("P0000002.JPG"));
    EXPECT_EQ(x.RemoveCurrentNode(), 0);
    EXPECT_EQ(x.NextNode(), 10);

    const QString saved = TestEnv::root() + QStringLiteral("/edited.xml");
    ASSERT_EQ(x.Save(saved), 1);
    x.Close();
    const QString text = cp932::decode(readBytes(saved));
    EXPECT_TRUE(text.contains(U("<写真情報>x</写真情報>"))) << qPrintable(text);
    EXPECT_FALSE(text.contains(QStringLiteral("P000000")));
}

// The well-formedness check reads a document as Load does but without its DTD: a document cut
// short or damaged fails, one that only lacks its DTD (or whose DTD it breaks) passes, and
// nothing is held afterwards.
TEST(XmlDocument, WellFormedCheckTellsADamagedDocumentFromOneWithoutItsDtd)
{
    const QString folder = TestEnv::makeFolder(QStringLiteral("wellformed"));
    const QByteArray whole = cp932::encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n"
                                                          "<!DOCTYPE constdata SYSTEM \"INDEX_C05.DTD\">\n"
                                                          "<constdata><基礎情報><名称>市道①改良</名称></基礎情報></constdata>\n"));
    writeTestFile(folder + QStringLiteral("INDEX_C05.DTD"), "<!ELEMENT constdata (#PCDATA)>\n");  // the document breaks it
    struct Case {
        const char* name;
        QByteArray bytes;
        bool wellFormed;
    } cases[] = {
        {"whole, its DTD beside and broken by it", whole, true},
        {"cut in half", whole.left(whole.size() / 2), false},
        {"a tag damaged", QByteArray(whole).replace(cp932::encode(QStringLiteral("</名称>")), cp932::encode(QStringLiteral("</名"))), false},
        {"empty", QByteArray(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeTestFile(folder + QStringLiteral("INDEX_C.XML"), c.bytes);
        CXmlDocument doc;
        EXPECT_EQ(doc.CheckWellFormed(path) == 0, c.wellFormed) << doc.LastErrorText().toStdString();
        EXPECT_FALSE(doc.HasDocument());
        EXPECT_NE(doc.Load(path), 0);  // Load reads the DTD and finds the document breaks it (or cannot read it)
    }
    QFile::remove(folder + QStringLiteral("INDEX_C05.DTD"));
    const QString path = writeTestFile(folder + QStringLiteral("INDEX_C.XML"), whole);
    CXmlDocument doc;
    EXPECT_EQ(doc.CheckWellFormed(path), 0) << doc.LastErrorText().toStdString();
}
