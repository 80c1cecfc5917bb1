#include "instanceprotocol.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <poll.h>
#include <sys/stat.h>
#include <vector>
#include <unistd.h>

namespace {
const QByteArray kGreeting = QByteArrayLiteral("Rovezeru-instance 1");
const QString kSocketPrefix = QStringLiteral("rovezeru-");

// A folder we may trust: a real directory (not a link), owned by us, closed to everyone else.
bool IsPrivateFolder(const QString& path)
{
    struct stat st {};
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
    return kGreeting + ' ' + QByteArray::number(message) + ' ' + QByteArray::number(kind) + ' '
         + (data.isEmpty() ? QByteArrayLiteral("-") : data.toBase64()) + '\n';
}

int RemainingMs(const QDeadlineTimer& deadline) { return int(qMax<qint64>(1, deadline.remainingTime())); }
}  // namespace

// Reads one line within the deadline; empty when none came.
static QByteArray ReadLine(QLocalSocket& socket, const QDeadlineTimer& deadline, const std::function<void(int)>& wait)
{
    while (!socket.canReadLine()) {
        if (socket.state() != QLocalSocket::ConnectedState && socket.bytesAvailable() == 0) return {};
        if (deadline.hasExpired()) return {};
        wait(RemainingMs(deadline));
    }
    return socket.readLine().trimmed();
}

void CInstanceProtocol::waitServing(QLocalSocket& socket, int timeoutMs)
{
    // One poll over the own answer, the listening socket and the open incoming connections.
    const QList<QLocalSocket*> clients = m_server->findChildren<QLocalSocket*>(Qt::FindDirectChildrenOnly);
    std::vector<pollfd> fds;
    fds.push_back({int(socket.socketDescriptor()), POLLIN, 0});
    fds.push_back({int(m_server->socketDescriptor()), POLLIN, 0});
    for (QLocalSocket* c : clients) fds.push_back({int(c->socketDescriptor()), POLLIN, 0});
    if (::poll(fds.data(), nfds_t(fds.size()), timeoutMs) <= 0) return;
    ++m_waiting;
    // Each of these hands its data to the usual slots, which answer at once.
    if (fds[1].revents) m_server->waitForNewConnection(0);
    for (qsizetype i = 0; i < clients.size(); ++i)
        if (fds[size_t(i) + 2].revents && m_server->children().contains(clients[i])) clients[i]->waitForReadyRead(0);
    --m_waiting;
    if (fds[0].revents) socket.waitForReadyRead(0);
}

CInstanceProtocol::CInstanceProtocol(QObject* parent) : QObject(parent) {}

CInstanceProtocol::~CInstanceProtocol() { Stop(); }

QString CInstanceProtocol::InstanceFolder()
{
    QString base = qEnvironmentVariable("RZ_RUNTIME_DIR");
    if (base.isEmpty()) base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty()) return {};
    const QString folder = QDir(base).filePath(QStringLiteral("Rovezeru-instances"));
    if (!QFileInfo::exists(folder)) {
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
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { serve(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            serve(socket);  // a posted message may arrive together with the hang-up
            socket->deleteLater();
        });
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
        if (socket->state() == QLocalSocket::ConnectedState) {
            socket->write(kGreeting + ' ' + QByteArray::number(result) + '\n');
            socket->flush();
        }
    }
}

qint64 CInstanceProtocol::answer(unsigned message, quint32 kind, const QByteArray& data)
{
    switch (message) {
    case UM_HELLO:
        return 1;
    case UM_QUERYBUSY:
        return m_handlers.isBusy && m_handlers.isBusy() ? 1 : 0;
    // The notices act on the windows: inside this copy's own wait they run when the wait is over.
    case UM_REFRESHALBUM:
        if (m_handlers.refreshAlbum) runNotice(m_handlers.refreshAlbum);
        return 0;
    case WM_ACTIVATE:
        if (m_handlers.activate) runNotice(m_handlers.activate);
        return 1;
    case WM_COPYDATA:
        if (kind != ALBUMPATH_COPYDATA) return 0;  // the default handling answers nothing
        return m_handlers.hasAlbum && m_handlers.hasAlbum(data) ? 1 : 0;
    default:
        return 0;
    }
}

void CInstanceProtocol::runNotice(const std::function<void()>& handler)
{
    if (m_waiting == 0) handler();
    else QMetaObject::invokeMethod(this, handler, Qt::QueuedConnection);
}

qint64 CInstanceProtocol::SendRequest(const QString& socketPath, unsigned message, quint32 kind, const QByteArray& data, bool wantAnswer)
{
    return sendRequest(socketPath, message, kind, data, wantAnswer, nullptr);
}

qint64 CInstanceProtocol::request(const QString& socketPath, unsigned message, quint32 kind, const QByteArray& data, bool wantAnswer) const
{
    // Answering while waiting changes only the connections, not what the caller sees.
    auto* self = const_cast<CInstanceProtocol*>(this);
    return sendRequest(socketPath, message, kind, data, wantAnswer, self->m_server ? self : nullptr);
}

qint64 CInstanceProtocol::sendRequest(const QString& socketPath, unsigned message, quint32 kind, const QByteArray& data, bool wantAnswer,
                                      CInstanceProtocol* serving)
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
        socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime())));
        socket.disconnectFromServer();
        if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(int(qMax<qint64>(1, deadline.remainingTime())));
        return 0;
    }
    // The request must be on its way before the wait that may not touch the socket's buffers.
    while (socket.bytesToWrite() > 0 && !deadline.hasExpired())
        if (!socket.waitForBytesWritten(RemainingMs(deadline))) break;
    const auto wait = [&socket, serving](int timeoutMs) {
        if (serving && serving->m_server) serving->waitServing(socket, timeoutMs);
        else socket.waitForReadyRead(timeoutMs);
    };
    const QList<QByteArray> parts = ReadLine(socket, deadline, wait).split(' ');
    socket.abort();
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
    const QFileInfoList entries = QDir(folder).entryInfoList({kSocketPrefix + QLatin1Char('*')}, QDir::System | QDir::Files, QDir::Name);
    for (const QFileInfo& fi : entries) {
        const QString path = fi.absoluteFilePath();
        if (path == own || (!own.isEmpty() && QFileInfo(path) == QFileInfo(own))) continue;  // never ourselves
        if (IsOwnSocket(path)) list.append(path);
    }
    return list;
}

QStringList CInstanceProtocol::OtherInstances() const
{
    QStringList list;
    for (const QString& path : candidateSockets())
        if (request(path, UM_HELLO, 0, {}, true) == 1) list.append(path);
    return list;
}

bool CInstanceProtocol::IsAnotherInstanceRunning() const
{
    for (const QString& path : candidateSockets())
        if (request(path, UM_HELLO, 0, {}, true) == 1) return true;
    return false;
}

bool CInstanceProtocol::IsAnotherInstanceBusy() const
{
    for (const QString& path : candidateSockets())
        if (request(path, UM_QUERYBUSY, 0, {}, true) > 0) return true;
    return false;
}

QString CInstanceProtocol::FindInstanceWithAlbum(const QString& albumPath) const
{
    const QByteArray data = albumPath.toUtf8();
    for (const QString& path : candidateSockets())
        if (request(path, WM_COPYDATA, ALBUMPATH_COPYDATA, data, true) > 0) return path;
    return {};
}

bool CInstanceProtocol::ActivateInstance(const QString& socketPath)
{
    return SendRequest(socketPath, WM_ACTIVATE, 0, {}, true) == 1;
}

void CInstanceProtocol::BroadcastRefreshAlbum() const
{
    for (const QString& path : candidateSockets()) request(path, UM_REFRESHALBUM, 0, {}, false);
}

#include "moc_instanceprotocol.cpp"
