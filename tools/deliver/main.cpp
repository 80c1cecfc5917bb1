// deliver: writes a work's electronic-delivery set into a folder through the delivery writer of
// the main program, without windows:
//   build/tools/bin/deliver [--edition 令和5年3月] [--order 1] [--split-mb n] [--building-tree 0|3]
//                           <album data folder> <output folder>
// Messages are printed and answered with their default button. Exit code 0 when the set is in
// place and complete, 1 otherwise.
#include "database.h"
#include "deliverrun.h"
#include "killpoint.h"
#include "programfolder.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>

#include <csignal>

int main(int argc, char* argv[])
{
    // Drawings are rendered as the program renders them: their texts need the GUI side's fonts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("deliver"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes an album's electronic-delivery set into a folder."));
    parser.addHelpOption();
    const QCommandLineOption edition(QStringLiteral("edition"), QStringLiteral("Edition of the shipped standard."), QStringLiteral("name"),
                                     QStringLiteral("令和5年3月"));
    const QCommandLineOption order(QStringLiteral("order"), QStringLiteral("Creation order: 1 work type, 2 location, 3 date, 5 custom."),
                                   QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption split(QStringLiteral("split-mb"), QStringLiteral("Split into volumes of n megabytes."), QStringLiteral("n"));
    const QCommandLineOption program(QStringLiteral("program-folder"), QStringLiteral("The programs' folder (default build/bin)."),
                                     QStringLiteral("folder"));
    const QCommandLineOption building(QStringLiteral("building-tree"),
                                      QStringLiteral("Building-works deliverables from tree 0 (work type) or 3 (custom)."), QStringLiteral("n"));
    parser.addOptions({edition, order, split, program, building});
    parser.addPositionalArgument(QStringLiteral("album"), QStringLiteral("The album's data folder."));
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("The output folder."));
    parser.process(app);
    QTextStream err(stderr), out(stdout);
    if (parser.positionalArguments().size() != 2) {
        err << "deliver: give the album folder and the output folder\n";
        return 2;
    }
    // An empty path would be the current folder: the set, and the removal of an earlier one,
    // would land where the tool was started.
    for (const QString& a : parser.positionalArguments())
        if (a.trimmed().isEmpty()) {
            err << "deliver: the album folder and the output folder must not be empty\n";
            return 2;
        }
    if (parser.isSet(program)) SetProgramFolder(parser.value(program));
    else if (qEnvironmentVariableIsEmpty("RZ_PROGRAM_DIR")) SetProgramFolder(QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../../bin")).absolutePath());
    // Tests stop the tool at a named point of the output, as a kill would.
    if (qEnvironmentVariableIsSet("RZ_KILL_POINT")) db::testing::setKillPoint(qEnvironmentVariable("RZ_KILL_POINT"));
    // Or hold it there as a run that is still going: it stops itself until SIGCONT.
    else if (qEnvironmentVariableIsSet("RZ_PAUSE_POINT")) db::testing::setKillPoint(qEnvironmentVariable("RZ_PAUSE_POINT"), [] { ::raise(SIGSTOP); });
    DeliverRunOptions o;
    o.albumFolder = parser.positionalArguments()[0];
    o.outputFolder = parser.positionalArguments()[1];
    o.edition = parser.value(edition);
    o.order = parser.value(order).toInt();
    if (parser.isSet(split)) {
        o.split = true;
        o.splitBytes = parser.value(split).toLongLong() * 1000000;
    }
    if (parser.isSet(building)) o.buildingTree = parser.value(building).toInt();
    const DeliverRunResult r = RunDelivery(o, err);
    // What the engine would have played or waited on beside the work's files, never used.
    for (const QString& moved : db::takeSetAsideSideFiles())
        err << "deliver: not the work's own, set aside unread: " << moved << '\n';
    // Counts only of a set that was put in place.
    if (r.made) out << "volumes " << r.volumes << ", photos " << r.photos << ", drawings " << r.drawings << '\n';
    if (!r.ok) {
        err << "deliver: " << r.error << '\n';
        return 1;
    }
    return 0;
}
