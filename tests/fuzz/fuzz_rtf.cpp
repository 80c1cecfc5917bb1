// RTF reader: any bytes read into a document; what it accepts must survive the writer, whose
// output it reads back to the same text in its code page 932 forms.
#include "cp932.h"
#include "fuzzsupport.h"
#include "rtftext.h"

#include <QApplication>
#include <QTextDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_rtf";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);  // fonts of the document need the GUI

    const QByteArray rtf(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)CRtfText::PlainText(rtf);
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("before"));
    QString error;
    if (!CRtfText::Read(rtf, &doc, &error)) {
        FUZZ_CHECK(doc.toPlainText() == QStringLiteral("before"));
        return 0;
    }
    const QByteArray written = CRtfText::Write(doc);
    QTextDocument again;
    FUZZ_CHECK(CRtfText::Read(written, &again));
    // The writer stores characters in their code page 932 forms ("£" as "￡").
    FUZZ_CHECK(again.toPlainText() == cp932::toCp932Forms(doc.toPlainText()));
    return 0;
}
