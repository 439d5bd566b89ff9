#include "platform/gui/WindowLinkServer.h"

#include "platform/WindowLinkSocket.h"

#include <QFileSystemWatcher>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <unistd.h>
#include <utility>

namespace winlink {

WindowLinkServer::WindowLinkServer(WindowLinkTarget& target, std::string className, std::string title, QObject* parent)
    : QObject(parent)
    , m_target(target)
    , m_className(std::move(className))
    , m_title(std::move(title))
{
}

WindowLinkServer::~WindowLinkServer()
{
    for (auto& c : m_connections) {
        c->socket->disconnect(this);
        c->socket->abort();
        delete c->socket;
    }
    m_connections.clear();
    if (m_server != nullptr)
        m_server->close();
    if (m_listenFd >= 0)
        ::unlink(m_path.c_str());
}

bool WindowLinkServer::publish()
{
    if (m_listenFd >= 0)
        return true;
    m_problem = checkSocketPath(m_className, true);
    if (!m_problem.ok())
        return false;
    const std::filesystem::path path = m_problem.socket;
    const int fd = listenOnSocket(path);
    if (fd < 0) {
        m_problem.error = errno;
        m_problem.problem = errno == EADDRINUSE ? LinkProblem::WindowAlreadyAnswers : LinkProblem::SocketFailed;
        return false;
    }
    m_server = new QLocalServer(this);
    if (!m_server->listen(fd)) {
        ::close(fd);
        ::unlink(path.c_str());
        delete m_server;
        m_server = nullptr;
        m_problem.problem = LinkProblem::SocketFailed;
        return false;
    }
    m_listenFd = fd;
    m_path = path;
    connect(m_server, &QLocalServer::newConnection, this, &WindowLinkServer::acceptConnections);
    return true;
}

void WindowLinkServer::publishWhenFree(std::chrono::milliseconds retryInterval)
{
    if (publish() || !linkProblemMayPass(m_problem.problem))
        return;
    if (m_retryTimer == nullptr) {
        m_retryTimer = new QTimer(this);
        connect(m_retryTimer, &QTimer::timeout, this, &WindowLinkServer::retryPublish);
    }
    m_retryTimer->start(retryInterval);
    if (m_directoryWatcher == nullptr) {
        m_directoryWatcher = new QFileSystemWatcher(this);
        connect(m_directoryWatcher, &QFileSystemWatcher::directoryChanged, this, &WindowLinkServer::retryPublish);
    }
    watchLinkDirectory();
}

void WindowLinkServer::watchLinkDirectory()
{
    // A directory that is not there yet is looked at again by the timer.
    std::error_code ec;
    const QString directory = QString::fromStdString(m_problem.directory.string());
    if (m_directoryWatcher != nullptr && std::filesystem::is_directory(m_problem.directory, ec)
        && !m_directoryWatcher->directories().contains(directory))
        m_directoryWatcher->addPath(directory);
}

bool WindowLinkServer::isWaitingToPublish() const { return m_retryTimer != nullptr && m_retryTimer->isActive(); }

void WindowLinkServer::retryPublish()
{
    if (!isWaitingToPublish())
        return;
    const LinkProblem before = m_problem.problem;
    if (publish()) {
        stopWaitingToPublish();
        emit published();
        return;
    }
    if (!linkProblemMayPass(m_problem.problem))
        stopWaitingToPublish();
    else
        watchLinkDirectory(); // it may have been made since the last try
    if (m_problem.problem != before)
        emit publishProblemChanged();
}

void WindowLinkServer::stopWaitingToPublish()
{
    if (m_retryTimer != nullptr)
        m_retryTimer->stop();
    if (m_directoryWatcher != nullptr && !m_directoryWatcher->directories().isEmpty())
        m_directoryWatcher->removePaths(m_directoryWatcher->directories());
}

std::size_t WindowLinkServer::openConnections() const
{
    return static_cast<std::size_t>(
        std::count_if(m_connections.begin(), m_connections.end(), [](const auto& c) { return !c->closed; }));
}

std::size_t WindowLinkServer::openConnections(bool greeted) const
{
    return static_cast<std::size_t>(std::count_if(m_connections.begin(), m_connections.end(),
        [greeted](const auto& c) { return !c->closed && c->session->greeted() == greeted; }));
}

void WindowLinkServer::abort(Connection& connection)
{
    connection.closed = true;
    connection.socket->abort();
    scheduleRemoval();
}

void WindowLinkServer::closeStaleConnections()
{
    const auto now = m_clock();
    for (const auto& c : m_connections) {
        if (c->closed)
            continue;
        // A connection whose requests or replies wait for a busy window is not idle.
        const bool waitsForWindow = m_target.busy() && (c->session->hasPending() || !c->held.empty());
        const bool handshakeLate = !c->session->greeted() && now - c->acceptedAt >= HANDSHAKE_TIME;
        const bool idle = c->session->greeted() && !waitsForWindow && now - c->lastActivity >= IDLE_TIME;
        if (handshakeLate || idle)
            abort(*c);
    }
}

bool WindowLinkServer::admit(const Connection& greeted)
{
    // The newcomer itself counts among the greeted ones.
    if (openConnections(true) <= MAX_CONNECTIONS)
        return true;
    closeStaleConnections();
    if (openConnections(true) <= MAX_CONNECTIONS)
        return true;
    // A connection whose peer has stopped reading goes first, then the one idle longest among
    // those with nothing under way (no request queued, no reply held or unsent); the one
    // quiet longest in either group.
    const auto now = m_clock();
    Connection* chosen = nullptr;
    bool chosenStopped = false;
    for (const auto& c : m_connections) {
        if (c.get() == &greeted || c->closed || !c->session->greeted())
            continue;
        const bool stopped = stoppedReading(*c, now);
        const bool underWay = c->session->hasPending() || !c->held.empty() || c->socket->bytesToWrite() > 0;
        if (!stopped && underWay)
            continue;
        if (chosen == nullptr || (stopped && !chosenStopped)
            || (stopped == chosenStopped && c->lastActivity < chosen->lastActivity)) {
            chosen = c.get();
            chosenStopped = stopped;
        }
    }
    if (chosen == nullptr)
        return false;
    abort(*chosen);
    return true;
}

bool WindowLinkServer::stoppedReading(const Connection& connection, std::chrono::steady_clock::time_point now) const
{
    // Replies are written only while the peer takes them (each taken piece counts as activity),
    // so unsent replies that have not moved for STALL_TIME, or that have reached the cap, wait
    // for a peer that no longer reads. Replies held for a busy window are not its fault.
    const qint64 unsent = connection.socket->bytesToWrite();
    return unsent > 0 && (writeBlocked(connection) || now - connection.lastActivity >= STALL_TIME);
}

void WindowLinkServer::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!peerIsSameUser(static_cast<int>(socket->socketDescriptor()))) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A newcomer always gets a place to greet in: the time-outs first, then the one that
        // has waited longest for its handshake makes room.
        if (openConnections(false) >= MAX_HANDSHAKING)
            closeStaleConnections();
        if (openConnections(false) >= MAX_HANDSHAKING) {
            const auto oldest = std::find_if(m_connections.begin(), m_connections.end(),
                [](const auto& c) { return !c->closed && !c->session->greeted(); });
            if (oldest != m_connections.end())
                abort(**oldest);
        }
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        connection->session = std::make_unique<LinkSession>(m_className, m_title);
        connection->acceptedAt = connection->lastActivity = m_clock();
        // Bytes beyond this stay with the peer until its requests are answered.
        socket->setReadBufferSize(64 * 1024);
        Connection* c = connection.get();
        m_connections.push_back(std::move(connection));
        connect(socket, &QLocalSocket::readyRead, this, [this, c] {
            readFrom(*c);
            dispatchPending();
        });
        connect(socket, &QLocalSocket::bytesWritten, this, [this, c] {
            c->lastActivity = m_clock();
            dispatchPending();
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, c] {
            c->closed = true;
            scheduleRemoval();
        });
        if (socket->bytesAvailable() > 0) {
            readFrom(*c);
            dispatchPending();
        }
    }
}

void WindowLinkServer::readFrom(Connection& connection)
{
    // A frame is at least its length field and a type byte, so a piece of this size
    // completes at most REQUESTS_PER_ROUND frames, counting one begun before it.
    constexpr qint64 PIECE = static_cast<qint64>((WIRE_LENGTH_SIZE + 1) * (REQUESTS_PER_ROUND - 1) + 1);
    while (!connection.closed && !connection.session->closing() && !connection.session->hasPending()
        && connection.socket->bytesAvailable() > 0) {
        const QByteArray data = connection.socket->read(PIECE);
        if (data.isEmpty())
            break;
        connection.lastActivity = m_clock();
        const bool greetedBefore = connection.session->greeted();
        std::string out;
        connection.session->receive(std::string_view(data.constData(), static_cast<std::size_t>(data.size())), out);
        if (!greetedBefore && connection.session->greeted() && !admit(connection)) {
            // Every slot is busy with work under way: the newcomer is told so instead of welcomed.
            Message refusal;
            refusal.type = MessageType::Error;
            refusal.error = LinkError::Overloaded;
            out.clear();
            encodeFrame(out, refusal);
            send(connection, out);
            close(connection);
            return;
        }
        send(connection, out);
        if (connection.session->closing())
            close(connection);
    }
}

bool WindowLinkServer::writeBlocked(const Connection& connection) const
{
    return connection.socket->bytesToWrite() > MAX_UNSENT_REPLY_BYTES;
}

void WindowLinkServer::send(Connection& connection, const std::string& bytes)
{
    if (bytes.empty() || connection.closed)
        return;
    // Replies held for a busy window go out first, so the order of the replies stays.
    if (!connection.held.empty()) {
        connection.held += bytes;
        return;
    }
    connection.socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void WindowLinkServer::close(Connection& connection)
{
    if (connection.closed)
        return;
    if (!connection.held.empty()) {
        // The refusal waits behind the held replies.
        connection.closeWhenFlushed = true;
        return;
    }
    connection.closed = true;
    // Writes what is still buffered (the refusal), then closes.
    connection.socket->disconnectFromServer();
    scheduleRemoval();
}

bool WindowLinkServer::hasPendingRequests() const
{
    return std::any_of(m_connections.begin(), m_connections.end(),
        [](const auto& c) { return !c->closed && (c->session->hasPending() || !c->held.empty()); });
}

void WindowLinkServer::flushHeld(Connection& connection)
{
    if (connection.held.empty() || connection.closed)
        return;
    const std::string bytes = std::move(connection.held);
    connection.held.clear();
    send(connection, bytes);
    if (connection.closeWhenFlushed)
        close(connection);
}

void WindowLinkServer::dispatchPending()
{
    if (m_target.busy())
        return;
    // The replies that waited for the window to finish its job.
    for (const auto& c : m_connections)
        flushHeld(*c);
    bool handled = true;
    while (handled && !m_target.busy()) {
        handled = false;
        for (std::size_t i = 0; i < m_connections.size() && !m_target.busy(); ++i) {
            Connection& c = *m_connections[i];
            if (c.closed || writeBlocked(c))
                continue;
            if (!c.session->hasPending())
                readFrom(c);
            if (c.closed || !c.session->hasPending())
                continue;
            std::string out;
            c.session->dispatch(m_target, out);
            if (m_target.busy()) {
                // The last request started a job (a search): its reply, and with it every
                // later request of this connection, waits until the window is idle again,
                // so that a click still returns only when its work is done.
                c.held += out;
            } else {
                send(c, out);
            }
            if (c.session->closing())
                close(c);
            handled = true;
        }
    }
}

void WindowLinkServer::scheduleRemoval()
{
    // Connections are removed from the event loop, never while a loop above walks them.
    QMetaObject::invokeMethod(this, &WindowLinkServer::removeClosed, Qt::QueuedConnection);
}

void WindowLinkServer::removeClosed()
{
    auto it
        = std::stable_partition(m_connections.begin(), m_connections.end(), [](const auto& c) { return !c->closed; });
    for (auto j = it; j != m_connections.end(); ++j) {
        QLocalSocket* socket = (*j)->socket;
        socket->disconnect(this);
        if (socket->state() == QLocalSocket::UnconnectedState) {
            socket->deleteLater();
        } else {
            // Still flushing a refusal: delete once it is closed.
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    }
    m_connections.erase(it, m_connections.end());
}

}
