// importfolder: imports every picture of a folder tree into a work's album through the folder
// import, without windows; one line per file (imported, skipped, or why refused) and a summary:
//   build/tools/bin/importfolder [--edition 令和5年3月] [--prefetch n] [--save-at-end] [--quiet]
//                                [--new-album] <album data folder> <picture folder>
// A folder that holds no album is refused unless --new-album asks for its databases to be made.
// The chosen folder becomes a 写真-大分類 folder.
#include "importrun.h"
#include "decodebudget.h"
#include "killpoint.h"
#include "picturememory.h"
#include "programfolder.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QDir>
#include <QFileInfo>

int main(int argc, char* argv[])
{
    TunePictureMemory();
    // Drawings are rendered into their small images as the program does: text needs fonts, which
    // only the GUI side has (a core application object aborts at the first drawing with text).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("importfolder"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Imports a folder tree of pictures into an album."));
    parser.addHelpOption();
    const QCommandLineOption edition(QStringLiteral("edition"), QStringLiteral("Edition of the shipped standard."), QStringLiteral("name"),
                                     QStringLiteral("令和5年3月"));
    const QCommandLineOption prefetch(QStringLiteral("prefetch"), QStringLiteral("Small images decoded ahead (default by cores)."),
                                      QStringLiteral("n"), QStringLiteral("-1"));
    const QCommandLineOption atEnd(QStringLiteral("save-at-end"), QStringLiteral("Save once at the end, not after every folder."));
    const QCommandLineOption quiet(QStringLiteral("quiet"), QStringLiteral("Only the summary."));
    const QCommandLineOption program(QStringLiteral("program-folder"), QStringLiteral("The programs' folder (default build/bin)."),
                                     QStringLiteral("folder"));
    const QCommandLineOption newAlbum(QStringLiteral("new-album"), QStringLiteral("Make the album's databases when the folder holds none."));
    parser.addOptions({edition, prefetch, atEnd, quiet, program, newAlbum});
    parser.addPositionalArgument(QStringLiteral("album"), QStringLiteral("The album's data folder."));
    parser.addPositionalArgument(QStringLiteral("pictures"), QStringLiteral("The folder to import."));
    parser.process(app);
    QTextStream err(stderr), out(stdout);
    if (parser.positionalArguments().size() != 2) {
        err << "importfolder: give the album folder and the picture folder\n";
        return 2;
    }
    // An empty argument would make the album in the current folder.
    if (parser.positionalArguments()[0].trimmed().isEmpty() || parser.positionalArguments()[1].trimmed().isEmpty()) {
        err << "importfolder: the album folder and the picture folder must not be empty\n";
        return 2;
    }
    if (parser.isSet(program)) SetProgramFolder(parser.value(program));
    else if (qEnvironmentVariableIsEmpty("RZ_PROGRAM_DIR")) SetProgramFolder(QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../../bin")).absolutePath());
    // Tests stop the tool at a named point of a compaction or a save, as a kill would.
    if (qEnvironmentVariableIsSet("RZ_KILL_POINT")) db::testing::setKillPoint(qEnvironmentVariable("RZ_KILL_POINT"));
    ImportRunOptions o;
    o.albumFolder = parser.positionalArguments()[0];
    o.pictureFolder = QFileInfo(parser.positionalArguments()[1]).absoluteFilePath();
    o.edition = parser.value(edition);
    o.prefetch = parser.value(prefetch).toInt();
    o.saveEveryFolder = !parser.isSet(atEnd);
    o.quiet = parser.isSet(quiet);
    o.makeAlbum = parser.isSet(newAlbum);
    const ImportRunResult r = RunFolderImport(o, out);
    EndBackgroundDecodes();
    if (!r.ok) {
        err << "importfolder: " << r.error << '\n';
        return 1;
    }
    return 0;
}
