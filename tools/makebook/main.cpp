// makebook: makes a local book on a server folder and prints its launch path, so that the
// programs can be started on it:
//   build/tools/bin/makebook [--server <folder>] [--size-mb <n>] [--work-folder <folder>]
//                            [--sample-album [--photos <n>]] [<book name>]
//   build/bin/Rovezeru "<launch path>"
//   build/bin/Plexor " 0,0,<launch path>"
// Running it again for the same book prints the same launch path and changes nothing the
// programs wrote.
#include "killpoint.h"
#include "programfolder.h"
#include "samplealbum.h"
#include "zavelocalbook.h"
#include "zaveserver.h"

#include <QDir>

#include <QCommandLineParser>
#include <QApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    // The sample photos are drawn with text and the album's texts copied in as the program
    // copies them (behind its progress window): a headless tool needs no display for that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("makebook"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Makes a local book and prints its launch path."));
    parser.addHelpOption();
    const QCommandLineOption server(QStringLiteral("server"),
                                    QStringLiteral("Server folder (default: RZ_SERVER_ROOT or the configured one); start the programs with RZ_SERVER_ROOT set to it."),
                                    QStringLiteral("folder"));
    const QCommandLineOption size(QStringLiteral("size-mb"), QStringLiteral("Book database size in MB."),
                                  QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption work(QStringLiteral("work-folder"), QStringLiteral("Work folder of the book."),
                                  QStringLiteral("folder"));
    const QCommandLineOption sample(QStringLiteral("sample-album"),
                                    QStringLiteral("Also make the book's sample album with drawn photos (once)."));
    const QCommandLineOption photos(QStringLiteral("photos"), QStringLiteral("Photos of the sample album."), QStringLiteral("n"),
                                    QStringLiteral("36"));
    parser.addOptions({server, size, work, sample, photos});
    parser.addPositionalArgument(QStringLiteral("book"), QStringLiteral("Book name (default: Sample)."));
    parser.process(app);

    QTextStream err(stderr);
    if (parser.positionalArguments().size() > 1) {
        err << "makebook: one book name at most\n";
        return 2;
    }
    bool ok = false;
    ZaVELocalBookRequest request;
    // The album is opened through the launcher's connection, which finds the server folder in
    // RZ_SERVER_ROOT: the folder given here must be the one it finds.
    if (parser.isSet(server)) {
        if (parser.value(server).isEmpty()) {
            err << "makebook: --server takes a folder\n";
            return 2;
        }
        qputenv("RZ_SERVER_ROOT", QDir(parser.value(server)).absolutePath().toLocal8Bit());
    }
    // Tests stop the tool at a named point (a write of the server database), as a kill would.
    if (qEnvironmentVariableIsSet("RZ_KILL_POINT")) db::testing::setKillPoint(qEnvironmentVariable("RZ_KILL_POINT"));
    request.serverRoot = ZaVEServerRoot();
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
    if (parser.isSet(sample)) {
        // The standards and layouts the album needs are those of the built programs.
        if (qEnvironmentVariableIsEmpty("RZ_PROGRAM_DIR"))
            SetProgramFolder(QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../../bin")).absolutePath());
        const int count = parser.value(photos).toInt(&ok);
        if (!ok || count < 1) {
            err << "makebook: --photos takes a number of 1 or more\n";
            return 2;
        }
        QString log;
        QTextStream logStream(&log);
        const SampleAlbumResult album = MakeSampleAlbum(r.launchPath, count, logStream);
        if (!album.ok) {
            err << "makebook: the sample album: " << album.error << '\n' << log;
            return 1;
        }
        if (!album.existed) err << "makebook: sample album " << album.infoFile << " with " << album.photos << " photos\n";
    }
    QTextStream(stdout) << r.launchPath << '\n';
    return 0;
}
