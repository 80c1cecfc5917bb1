/*
 * Lets running copies of the program find and message each other through local sockets in a
 * private folder. Start puts a listening socket there; a request is a single text line that serve
 * parses and answer turns into a number by calling the handlers. On the sending side, the query
 * methods walk candidateSockets and pass the paths to SendRequest, which blocks until an answer, a
 * failure or the deadline. A copy can send without Start, but only a listening one can be found.
 */
#include "instanceprotocol.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// The greeting holds one space itself, so it takes up two fields when a line is split: a request
// has five fields, an answer three.
const QByteArray kGreeting = QByteArrayLiteral("Rovezeru-instance 1");
const QString kSocketPrefix = QStringLiteral("rovezeru-");

// A folder we may trust: a real directory (not a link), owned by us, closed to everyone else.
bool IsPrivateFolder(const QString& path)
{
    struct stat st {};
    // lstat looks at the entry itself, so even a link to a suitable folder fails the directory
    // test.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 0777) == 0700;
}

bool IsOwnSocket(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
    return S_ISSOCK(st.st_mode) && st.st_uid == ::getuid();
}

QByteArray RequestLine(unsigned message, quint32 kind, const QByteArray& data)
{
    // The dash keeps the field count at five when there is no data, and Base64 brings in no space
    // or line break that would split the line. Without data, message 7 of kind 0 ends in "7 0 -".
    return kGreeting + ' ' + QByteArray::number(message) + ' ' + QByteArray::number(kind) + ' '
         + (data.isEmpty() ? QByteArrayLiteral("-") : data.toBase64()) + '\n';
}

// Reads one line within the deadline; empty when none came.
QByteArray ReadLine(QLocalSocket& socket, const QDeadlineTimer& deadline)
{
    while (!socket.canReadLine()) {
        if (socket.state() != QLocalSocket::ConnectedState && socket.bytesAvailable() == 0) return {};
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            if (!socket.canReadLine()) return {};
        }
    }
    return socket.readLine().trimmed();
}
}  // namespace

CInstanceProtocol::CInstanceProtocol(QObject* parent) : QObject(parent) {}

CInstanceProtocol::~CInstanceProtocol() { Stop(); }

QString CInstanceProtocol::InstanceFolder()
{
    QString base = qEnvironmentVariable("RZ_RUNTIME_DIR");
    if (base.isEmpty()) base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty()) return {};
    const QString folder = QDir(base).filePath(QStringLiteral("Rovezeru-instances"));
    if (!QFileInfo::exists(folder)) {
        // mkdir makes one level only, so the base must exist first. Its result needs no test,
        // since the check below judges whatever is there, including a folder another copy has just
        // made.
        QDir().mkpath(base);
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
    }
    return IsPrivateFolder(folder) ? folder : QString();
}

bool CInstanceProtocol::Start(Handlers handlers)
{
    Stop();
    const QString folder = InstanceFolder();
    if (folder.isEmpty()) return false;
    m_handlers = std::move(handlers);
    static int serial = 0;  // more than one listener per process (tests)
    const QString path = QDir(folder).filePath(kSocketPrefix + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-')
                                               + QString::number(++serial));
    QLocalServer::removeServer(path);  // a socket left by an earlier process with our id
    m_server = new QLocalServer(this);
    // Takes effect only when set before listen.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &CInstanceProtocol::onNewConnection);
    return true;
}

void CInstanceProtocol::Stop()
{
    if (!m_server) return;
    m_server->close();
    delete m_server;
    m_server = nullptr;
}

bool CInstanceProtocol::isListening() const { return m_server && m_server->isListening(); }

QString CInstanceProtocol::socketPath() const { return m_server ? m_server->fullServerName() : QString(); }

void CInstanceProtocol::onNewConnection()
{
    // One signal may stand for several waiting connections.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { serve(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            serve(socket);  // a posted message may arrive together with the hang-up
            socket->deleteLater();
        });
        // A request that arrived before readyRead was connected would otherwise wait for a signal
        // that may not come.
        serve(socket);
    }
}

void CInstanceProtocol::serve(QLocalSocket* socket)
{
    while (socket->canReadLine()) {
        const QList<QByteArray> parts = socket->readLine().trimmed().split(' ');
        // "Rovezeru-instance 1 <message> <kind> <data>"
        if (parts.size() != 5 || parts[0] + ' ' + parts[1] != kGreeting) {
            socket->abort();  // not one of our copies: no answer at all
            return;
        }
        bool okMessage = false, okKind = false;
        const unsigned message = parts[2].toUInt(&okMessage);
        const quint32 kind = parts[3].toUInt(&okKind);
        if (!okMessage || !okKind) { socket->abort(); return; }
        const QByteArray data = parts[4] == "-" ? QByteArray() : QByteArray::fromBase64(parts[4]);
        const qint64 result = answer(message, kind, data);
        // A sender that wanted no answer may be gone by now; its request has still been carried
        // out.
        if (socket->state() == QLocalSocket::ConnectedState) {
            socket->write(kGreeting + ' ' + QByteArray::number(result) + '\n');
            socket->flush();
        }
    }
}

// Turns one request into its result number. Handlers are optional, and a query without one answers
// 0, the same as a no.
qint64 CInstanceProtocol::answer(unsigned message, quint32 kind, const QByteArray& data)
{
    switch (message) {
    case UM_HELLO:
        return 1;
    case UM_QUERYBUSY:
        return m_handlers.isBusy && m_handlers.isBusy() ? 1 : 0;
    case UM_REFRESHALBUM:
        if (m_handlers.refreshAlbum) m_handlers.refreshAlbum();
        return 0;
    case WM_ACTIVATE:
        if (m_handlers.activate) m_handlers.activate();
        return 1;
    case WM_COPYDATA:
        if (kind != ALBUMPATH_COPYDATA) return 0;  // the default handling answers nothing
        return m_handlers.hasAlbum && m_handlers.hasAlbum(data) ? 1 : 0;
    default:
        return 0;
    }
}

// Returns the peer's number, 0 for a request sent without waiting, or -1 when there is no valid
// answer. One deadline covers connecting, writing and reading together, so a silent peer costs
// about kAnswerTimeoutMs at most.
qint64 CInstanceProtocol::SendRequest(const QString& socketPath, unsigned message, quint32 kind, const QByteArray& data, bool wantAnswer)
{
    if (!IsOwnSocket(socketPath)) return -1;
    QLocalSocket socket;
    const QDeadlineTimer deadline(kAnswerTimeoutMs);
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime())))) {
        // Nobody listens: the socket was left by a copy that ended without removing it.
        if (socket.error() == QLocalSocket::ConnectionRefusedError) QFile::remove(socketPath);
        return -1;
    }
    socket.write(RequestLine(message, kind, data));
    if (!wantAnswer) {
        // The line must be written before closing, or the request could be lost with the local
        // socket object. The 0 returned does not prove that it arrived.
        socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime())));
        socket.disconnectFromServer();
        if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(int(qMax<qint64>(1, deadline.remainingTime())));
        return 0;
    }
    const QList<QByteArray> parts = ReadLine(socket, deadline).split(' ');
    socket.abort();
    // No answer leaves an empty line, which splits into one field and so fails here.
    if (parts.size() != 3 || parts[0] + ' ' + parts[1] != kGreeting) return -1;
    bool ok = false;
    const qint64 result = parts[2].toLongLong(&ok);
    return ok ? result : -1;
}

QStringList CInstanceProtocol::candidateSockets() const
{
    const QString folder = InstanceFolder();
    if (folder.isEmpty()) return {};
    const QString own = socketPath();
    QStringList list;
    // QDir::System is needed because sockets are not regular files, and QDir::Files alone would
    // leave them out.
    const QFileInfoList entries = QDir(folder).entryInfoList({kSocketPrefix + QLatin1Char('*')}, QDir::System | QDir::Files, QDir::Name);
    for (const QFileInfo& fi : entries) {
        const QString path = fi.absoluteFilePath();
        // The second test catches our own socket under a different spelling of its path.
        if (path == own || (!own.isEmpty() && QFileInfo(path) == QFileInfo(own))) continue;  // never ourselves
        if (IsOwnSocket(path)) list.append(path);
    }
    return list;
}

QStringList CInstanceProtocol::OtherInstances() const
{
    QStringList list;
    for (const QString& path : candidateSockets())
        if (SendRequest(path, UM_HELLO, 0, {}, true) == 1) list.append(path);
    return list;
}

bool CInstanceProtocol::IsAnotherInstanceRunning() const
{
    for (const QString& path : candidateSockets())
        if (SendRequest(path, UM_HELLO, 0, {}, true) == 1) return true;
    return false;
}

// An unreachable copy (-1) and an idle one (0) both count as not busy. Copies are asked one after
// another, so the waiting times add up until the first yes.
bool CInstanceProtocol::IsAnotherInstanceBusy() const
{
    for (const QString& path : candidateSockets())
        if (SendRequest(path, UM_QUERYBUSY, 0, {}, true) > 0) return true;
    return false;
}

// Sockets are asked in name order and the first yes wins; the returned path can be passed to
// ActivateInstance.
QString CInstanceProtocol::FindInstanceWithAlbum(const QString& albumPath) const
{
    const QByteArray data = albumPath.toUtf8();
    for (const QString& path : candidateSockets())
        if (SendRequest(path, WM_COPYDATA, ALBUMPATH_COPYDATA, data, true) > 0) return path;
    return {};
}

bool CInstanceProtocol::ActivateInstance(const QString& socketPath)
{
    return SendRequest(socketPath, WM_ACTIVATE, 0, {}, true) == 1;
}

void CInstanceProtocol::BroadcastRefreshAlbum() const
{
    for (const QString& path : candidateSockets()) SendRequest(path, UM_REFRESHALBUM, 0, {}, false);
}
