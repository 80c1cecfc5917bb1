// importset: reads an electronic-delivery set back into a work's album through the delivered-set
// import of the main program, without windows:
//   build/tools/bin/importset [--edition 令和5年3月] [--set-edition 平成28年3月] <album data folder> <set folder> [<next medium> ...]
// The set folder is the one that holds "PHOTO/PHOTO.XML"; a set split over several media names
// each further medium's folder in order. Messages are printed and answered with their default
// button. Exit code 0 when the set was read and saved, 1 when nothing was kept.
#include "importsetrun.h"
#include "killpoint.h"
#include "programfolder.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>

int main(int argc, char* argv[])
{
    // Drawings are rendered into their previews as the program does: fonts need the GUI side.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("importset"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Reads an electronic-delivery set into a work's album."));
    parser.addHelpOption();
    const QCommandLineOption edition(QStringLiteral("edition"), QStringLiteral("Edition of the work's shipped standard."), QStringLiteral("name"),
                                     QStringLiteral("令和5年3月"));
    const QCommandLineOption program(QStringLiteral("program-folder"), QStringLiteral("The programs' folder (default build/bin)."),
                                     QStringLiteral("folder"));
    const QCommandLineOption setEdition(QStringLiteral("set-edition"), QStringLiteral("Edition to choose for the set (default: the work's)."),
                                        QStringLiteral("name"));
    parser.addOptions({edition, setEdition, program});
    parser.addPositionalArgument(QStringLiteral("album"), QStringLiteral("The album's data folder."));
    parser.addPositionalArgument(QStringLiteral("set"), QStringLiteral("The set's folder, then further media."));
    parser.process(app);
    QTextStream err(stderr), out(stdout);
    const QStringList args = parser.positionalArguments();
    if (args.size() < 2) {
        err << "importset: give the album folder and the set folder\n";
        return 2;
    }
    if (parser.isSet(program)) SetProgramFolder(parser.value(program));
    else if (qEnvironmentVariableIsEmpty("RZ_PROGRAM_DIR")) SetProgramFolder(QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../../bin")).absolutePath());
    // Tests stop the tool at a named point of the import, as a kill would.
    if (qEnvironmentVariableIsSet("RZ_KILL_POINT")) db::testing::setKillPoint(qEnvironmentVariable("RZ_KILL_POINT"));
    ImportSetRunOptions o;
    o.albumFolder = args[0];
    o.setFolders = args.mid(1);
    o.edition = parser.value(edition);
    o.setEdition = parser.value(setEdition);
    const ImportSetRunResult r = RunSetImport(o, out);
    if (!r.ok) {
        err << "importset: " << r.error << '\n';
        return 1;
    }
    out << "standard " << r.standard << '\n';
    return 0;
}
