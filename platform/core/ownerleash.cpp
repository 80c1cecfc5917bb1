#include "ownerleash.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QSocketNotifier>

#include <cerrno>
#include <unistd.h>

namespace {
const char kLeashVariable[] = "RZ_OWNER_PIPE";
}

void LeashChildProcess(QProcess& child)
{
    QProcessEnvironment env = child.processEnvironment().isEmpty() ? QProcessEnvironment::systemEnvironment() : child.processEnvironment();
    env.insert(QString::fromLatin1(kLeashVariable), QStringLiteral("0"));
    child.setProcessEnvironment(env);
    child.setInputChannelMode(QProcess::ManagedInputChannel);
}

void WatchOwnerProgram(std::function<void()> ownerGone)
{
    if (qEnvironmentVariable(kLeashVariable) != QLatin1String("0")) return;
    // Programs this one starts are not on the leash.
    qunsetenv(kLeashVariable);
    auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, gone = std::move(ownerGone)] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n > 0 || (n < 0 && (errno == EINTR || errno == EAGAIN))) return;
        // End of the pipe (or a pipe that can no longer be read): the starter has gone.
        notifier->setEnabled(false);
        notifier->deleteLater();
        gone();
    });
}
