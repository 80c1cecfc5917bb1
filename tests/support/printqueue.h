#pragma once
// A print system of the test's own: the system's print server (cupsd) started on a configuration,
// spool and socket in a folder of its own, with a queue of a PDF printer whose output (after the
// print system's own filtering: page ranges, copies, turning) lands in a file the test reads
// back. The process's print client is pointed at its socket; the server ends with the object.
// Needs root or a user the server may run its filters as; `skipReason` says why it could not
// start.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cups/cups.h>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace printqueue {

// A PDF printer with A4 and A3 paper: the print system turns, picks and copies the PDF pages
// itself before they reach the printer.
inline const char* kPdfPrinterPpd = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TESTPDF.PPD"
*Manufacturer: "Test"
*Product: "(Test PDF)"
*ModelName: "Test PDF"
*ShortNickName: "Test PDF"
*NickName: "Test PDF"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageSize A3/A3: "<</PageSize[842 1191]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageRegion A3/A3: "<</PageSize[842 1191]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*ImageableArea A3/A3: "0 0 842 1191"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension A3/A3: "842 1191"
)PPD";

class PrintServer {
public:
    PrintServer()
    {
        const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (cupsd.isEmpty()) {
            skipReason = QStringLiteral("the print server (cupsd) is not installed: scripts/install-deps.sh installs it");
            return;
        }
        // The server's filters run as another user: the folder must be open to it.
        m_dir.emplace(QDir::tempPath() + QStringLiteral("/rzcups-XXXXXX"));
        if (!m_dir->isValid()) {
            skipReason = QStringLiteral("no folder for the print server");
            return;
        }
        root = m_dir->path();
        for (const char* sub : {"conf", "spool", "tmp", "cache", "state", "log", "out"}) QDir(root).mkpath(QString::fromLatin1(sub));
        QStringList folders = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        folders << QString();
        for (const QString& d : folders)
            QFile::setPermissions(QDir(root).filePath(d), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                              QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                              QFileDevice::ExeOther);
        socket = root + QStringLiteral("/cups.sock");
        QString user;
        if (getuid() != 0) {
            // Not root: the server runs its filters as this user.
            const passwd* pw = getpwuid(getuid());
            const group* gr = getgrgid(getgid());
            if (pw && gr) user = QStringLiteral("User %1\nGroup %2\n").arg(QString::fromLocal8Bit(pw->pw_name), QString::fromLocal8Bit(gr->gr_name));
        }
        write(QStringLiteral("conf/cupsd.conf"), QStringLiteral("Listen %1\nLogLevel info\nDefaultAuthType None\nWebInterface No\nBrowsing Off\n"
                                                               "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                                               "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                                                     .arg(socket));
        write(QStringLiteral("conf/cups-files.conf"),
              QStringLiteral("ServerRoot %1/conf\nRequestRoot %1/spool\nTempDir %1/tmp\nCacheDir %1/cache\nStateDir %1/state\n"
                             "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\nPageLog %1/log/page_log\nPrintcap %1/printcap\nFileDevice Yes\n%2")
                  .arg(root, user));
        write(QStringLiteral("pdf.ppd"), QString::fromLatin1(kPdfPrinterPpd));
        m_server.setProgram(cupsd);
        m_server.setArguments({QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/conf/cupsd.conf"), QStringLiteral("-s"),
                               root + QStringLiteral("/conf/cups-files.conf")});
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start();
        const bool up = m_server.waitForStarted(10000) && QTest::qWaitFor([this] {
            return QFileInfo(socket).exists() || m_server.state() != QProcess::Running;
        }, 20000);
        if (!up || m_server.state() != QProcess::Running || !QFileInfo(socket).exists()) {
            skipReason = QStringLiteral("the print server (cupsd) could not run here: ") + QString::fromLocal8Bit(m_server.readAll()).trimmed() +
                         QLatin1Char(' ') + log();
            return;
        }
        qputenv("CUPS_SERVER", socket.toLocal8Bit());
        cupsSetServer(socket.toLocal8Bit().constData());
    }
    ~PrintServer()
    {
        cupsSetServer(nullptr);
        qunsetenv("CUPS_SERVER");
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(10000)) m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
    bool running() const { return skipReason.isEmpty(); }

    // A tool of the print system run against this server; its output on failure.
    bool admin(const QString& tool, const QStringList& args, QString* output = nullptr)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), socket);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        const QString program = QStandardPaths::findExecutable(tool, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/sbin")});
        p.start(program.isEmpty() ? tool : program, args);
        const bool ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (output) *output = QString::fromLocal8Bit(p.readAll());
        return ok;
    }
    // A queue of the PDF printer writing each job to `outFile`, accepting and enabled; made the
    // default with `asDefault`.
    bool addQueue(const QString& name, const QString& outFile, bool asDefault)
    {
        QString out;
        if (!admin(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"), QStringLiteral("file://") + outFile,
                                               QStringLiteral("-P"), root + QStringLiteral("/pdf.ppd")},
                   &out)) {
            ADD_FAILURE() << "lpadmin: " << out.toStdString();
            return false;
        }
        return !asDefault || admin(QStringLiteral("lpadmin"), {QStringLiteral("-d"), name});
    }
    // Whether the server has no job left to do (the queue's output is whole then), waited for.
    bool waitUntilIdle()
    {
        return QTest::qWaitFor([&] {
            QString out;
            return admin(QStringLiteral("lpstat"), {QStringLiteral("-o")}, &out) && out.trimmed().isEmpty();
        }, 60000);
    }
    QString log() const
    {
        QFile f(root + QStringLiteral("/log/error_log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll().right(3000)) : QString();
    }

    QString skipReason;
    QString root;
    QString socket;

private:
    void write(const QString& name, const QString& text)
    {
        QFile f(QDir(root).filePath(name));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text.toUtf8());
    }
    std::optional<QTemporaryDir> m_dir;
    QProcess m_server;
};

}  // namespace printqueue
