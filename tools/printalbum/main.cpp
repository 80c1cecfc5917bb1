// printalbum: prints an album's pages to a PDF file through the album view's print job, with no
// window (for benchmarks and checks); the margins, mirroring and centre mark of "PrintSetting":
//   build/tools/bin/printalbum [--from n] [--to n] [--dpi n] <album data folder> <pdf file>
// Exit 0 when every photo printed as itself; 3 when the file was made but some were not (named
// on stderr with their pages); 1 when no file was made.
#include "killpoint.h"
#include "printrun.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("printalbum"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Prints an album's pages to a PDF file."));
    parser.addHelpOption();
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("First printed page."), QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("Last printed page (default the last)."), QStringLiteral("n"),
                                QStringLiteral("-1"));
    const QCommandLineOption dpi(QStringLiteral("dpi"), QStringLiteral("Resolution of the PDF."), QStringLiteral("n"), QStringLiteral("300"));
    parser.addOptions({from, to, dpi});
    parser.addPositionalArgument(QStringLiteral("album"), QStringLiteral("The album's data folder."));
    parser.addPositionalArgument(QStringLiteral("pdf"), QStringLiteral("The PDF file to write."));
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    if (args.size() != 2) parser.showHelp(2);
    PrintRunOptions o;
    o.albumFolder = args[0];
    o.pdfPath = args[1];
    o.fromPage = parser.value(from).toInt();
    o.toPage = parser.value(to).toInt();
    o.dpi = std::max(36, parser.value(dpi).toInt());
    // Tests stop the tool at a named point of the job, as a kill would.
    if (qEnvironmentVariableIsSet("RZ_KILL_POINT")) db::testing::setKillPoint(qEnvironmentVariable("RZ_KILL_POINT"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const PrintRunResult r = RunPrintAlbum(o, out);
    if (!r.error.isEmpty()) err << r.error << '\n';
    // A file with photos not printed as themselves is made, but the print is not whole.
    return !r.ok ? 1 : r.unprinted.isEmpty() ? 0 : 3;
}
