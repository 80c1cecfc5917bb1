// A second process for the shell tests.
//   serve <busy 0|1> <album path>  answers as a running copy; prints "ready" once listening and
//                                  "refresh" for each refresh notice; ends when stdin closes
//   query <album path>             asks the other copies; prints "running=N busy=N album=N"
//   crossquery                     answers as a busy copy with no album; prints "ready", and on the
//                                  line "go" on stdin sends the other copies the refresh notice,
//                                  asks them at once and prints "busy=N"; ends when stdin closes
//   activate <album path>          brings the copy with the album to the front; prints "activated=N"
//   exit <code>                    ends at once with the code
//   block                          waits until it is killed
//   foreign <socket path>          listens like another program that speaks something else
#include "instanceprotocol.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

// Says "ready", then serves until the test closes our stdin.
static int runUntilStdinCloses(QCoreApplication& app)
{
    std::printf("ready\n");
    std::fflush(stdout);
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buf[64];
        if (::read(0, buf, sizeof buf) <= 0) app.quit();
    });
    return app.exec();
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    if (mode == QLatin1String("exit")) return args.value(2).toInt();
    if (mode == QLatin1String("block")) {
        for (;;) ::pause();
    }
    if (mode == QLatin1String("activate")) {
        CInstanceProtocol protocol;
        const QString other = protocol.FindInstanceWithAlbum(args.value(2));
        std::printf("activated=%d\n", int(!other.isEmpty() && CInstanceProtocol::ActivateInstance(other)));
        return 0;
    }
    if (mode == QLatin1String("query")) {
        CInstanceProtocol protocol;
        std::printf("running=%d busy=%d album=%d\n", int(protocol.IsAnotherInstanceRunning()), int(protocol.IsAnotherInstanceBusy()),
                    int(!protocol.FindInstanceWithAlbum(args.value(2)).isEmpty()));
        return 0;
    }
    if (mode == QLatin1String("foreign")) {
        QLocalServer server;
        QLocalServer::removeServer(args.value(2));
        if (!server.listen(args.value(2))) return 2;
        QObject::connect(&server, &QLocalServer::newConnection, &app, [&] {
            while (QLocalSocket* s = server.nextPendingConnection()) {
                s->write("HELLO 1\n");
                s->flush();
            }
        });
        return runUntilStdinCloses(app);
    }
    if (mode == QLatin1String("crossquery")) {
        CInstanceProtocol protocol;
        if (!protocol.Start({[] { return true; }, [](const QByteArray&) { return false; }, [] {}, [] {}})) return 2;
        std::printf("ready\n");
        std::fflush(stdout);
        QSocketNotifier input(0, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
            char buf[64];
            const ssize_t n = ::read(0, buf, sizeof buf);
            if (n <= 0) {
                app.quit();
                return;
            }
            protocol.BroadcastRefreshAlbum();
            std::printf("busy=%d\n", int(protocol.IsAnotherInstanceBusy()));
            std::fflush(stdout);
        });
        return app.exec();
    }
    if (mode == QLatin1String("serve")) {
        const bool busy = args.value(2) == QLatin1String("1");
        const QByteArray album = args.value(3).toUtf8();
        CInstanceProtocol protocol;
        const bool ok = protocol.Start({
            [busy] { return busy; },
            [album](const QByteArray& path) { return path == album; },
            [] {
                std::printf("refresh\n");
                std::fflush(stdout);
            },
            [] {
                std::printf("activate\n");
                std::fflush(stdout);
            },
        });
        if (!ok) return 2;
        return runUntilStdinCloses(app);
    }
    return 1;
}
