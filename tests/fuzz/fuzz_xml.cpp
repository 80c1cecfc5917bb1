// XML loader: the input as a document (its DTD, when it names one, is "doc.dtd" beside it, the
// input's tail after a NUL byte), loaded, walked and saved.
#include "fuzzsupport.h"
#include "xmldocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t docSize = nul ? size_t(nul - data) : size;
    const QString path = fuzz::writeFile(QStringLiteral("doc.xml"), data, docSize);
    fuzz::writeFile(QStringLiteral("doc.dtd"), nul ? nul + 1 : data + size, nul ? size - docSize - 1 : 0);
    CXmlDocument x;
    const int rc = x.Load(path);
    FUZZ_CHECK((rc == 0) == x.HasDocument());
    if (rc != 0) {
        FUZZ_CHECK(rc > 0 && !x.LastErrorText().isEmpty());
        return 0;
    }
    for (const char* xpath : {"//*", "//@*", "//text()", "//comment()", "/*"}) {
        if (x.SelectNodes(QString::fromLatin1(xpath)) != 1) continue;
        QString text;
        while (x.NextNode() == XmlResult::Ok) {
            x.GetNodeText(520, &text);
            FUZZ_CHECK(text.size() <= 519);
            x.GetAttribute(QStringLiteral("a"), 514, &text);
        }
        x.ReleaseSelection();
    }
    // A kept list and a variable bound to one of its nodes.
    const int kept = x.KeepNodes(QStringLiteral("all"), QStringLiteral("//*"));
    FUZZ_CHECK(kept >= 1);
    FUZZ_CHECK(!x.BindNode(QStringLiteral("n"), QStringLiteral("all"), kept + 1));
    if (x.BindNode(QStringLiteral("n"), QStringLiteral("all"), kept)) {
        FUZZ_CHECK(x.SelectNodes(QStringLiteral("$n")) == 1 && x.GetNodeCount() == 1);
        x.ReleaseSelection();
        // Bound again: the same compiled expression reads the new node.
        FUZZ_CHECK(x.BindNode(QStringLiteral("n"), QStringLiteral("all"), 1));
        FUZZ_CHECK(x.SelectNodes(QStringLiteral("$n")) == 1 && x.GetNodeCount() == 1);
        x.ReleaseSelection();
    }
    if (x.SelectNodes(QStringLiteral("/*/*[1]")) == 1 && x.GetNodeCount() == 1) {
        x.InsertNodeCopy(QString());
        x.SetNodeText(QStringLiteral("新しい<text>&"));
        x.ReleaseSelection();
    }
    const QString saved = fuzz::folder() + QStringLiteral("/saved.xml");
    if (x.Save(saved) == 1) {
        // What was saved loads again (unless its DTD check fails on the edit).
        CXmlDocument again;
        const int rc2 = again.Load(saved);
        FUZZ_CHECK(rc2 >= 0);
    }
    return 0;
}
