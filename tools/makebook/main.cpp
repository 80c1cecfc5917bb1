// makebook: makes a local book on a server folder and prints its launch path, so that the
// programs can be started on it:
//   build/tools/bin/makebook [--server <folder>] [--size-mb <n>] [--work-folder <folder>] [<book name>]
//   build/bin/Rovezeru "<launch path>"
//   build/bin/Plexor " 0,0,<launch path>"
// Running it again for the same book prints the same launch path and changes nothing the
// programs wrote.
#include "zavelocalbook.h"
#include "zaveserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("makebook"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Makes a local book and prints its launch path."));
    parser.addHelpOption();
    const QCommandLineOption server(QStringLiteral("server"),
                                    QStringLiteral("Server folder (default: RZ_SERVER_ROOT or the configured one)."),
                                    QStringLiteral("folder"));
    const QCommandLineOption size(QStringLiteral("size-mb"), QStringLiteral("Book database size in MB."),
                                  QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption work(QStringLiteral("work-folder"), QStringLiteral("Work folder of the book."),
                                  QStringLiteral("folder"));
    parser.addOptions({server, size, work});
    parser.addPositionalArgument(QStringLiteral("book"), QStringLiteral("Book name (default: Sample)."));
    parser.process(app);

    QTextStream err(stderr);
    if (parser.positionalArguments().size() > 1) {
        err << "makebook: one book name at most\n";
        return 2;
    }
    bool ok = false;
    ZaVELocalBookRequest request;
    request.serverRoot = parser.isSet(server) ? parser.value(server) : ZaVEServerRoot();
    request.bookName = parser.positionalArguments().value(0, QStringLiteral("Sample"));
    request.sizeMb = parser.value(size).toInt(&ok);
    if (!ok || request.sizeMb < 0) {
        err << "makebook: --size-mb takes a number of 0 or more\n";
        return 2;
    }
    request.workFolder = parser.value(work);

    const ZaVELocalBookResult r = ZaVEMakeLocalBook(request);
    if (!r.ok) {
        err << "makebook: " << r.error << '\n';
        return 1;
    }
    QTextStream(stdout) << r.launchPath << '\n';
    return 0;
}
