#include "platform/gui/WindowLinkServer.h"

#include "platform/WindowLinkSocket.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <algorithm>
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
    const std::optional<std::filesystem::path> path = socketPathFor(m_className, true);
    if (!path)
        return false;
    const int fd = listenOnSocket(*path);
    if (fd < 0)
        return false;
    m_server = new QLocalServer(this);
    if (!m_server->listen(fd)) {
        ::close(fd);
        ::unlink(path->c_str());
        delete m_server;
        m_server = nullptr;
        return false;
    }
    m_listenFd = fd;
    m_path = *path;
    connect(m_server, &QLocalServer::newConnection, this, &WindowLinkServer::acceptConnections);
    return true;
}

void WindowLinkServer::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        const auto open
            = std::count_if(m_connections.begin(), m_connections.end(), [](const auto& c) { return !c->closed; });
        if (!peerIsSameUser(static_cast<int>(socket->socketDescriptor()))
            || static_cast<std::size_t>(open) >= MAX_CONNECTIONS) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        connection->session = std::make_unique<LinkSession>(m_className, m_title);
        Connection* c = connection.get();
        m_connections.push_back(std::move(connection));
        connect(socket, &QLocalSocket::readyRead, this, [this, c] { readFrom(c); });
        connect(socket, &QLocalSocket::disconnected, this, [this, c] {
            c->closed = true;
            scheduleRemoval();
        });
        if (socket->bytesAvailable() > 0)
            readFrom(c);
    }
}

void WindowLinkServer::readFrom(Connection* connection)
{
    if (connection->closed)
        return;
    const QByteArray data = connection->socket->readAll();
    std::string out;
    connection->session->receive(std::string_view(data.constData(), static_cast<std::size_t>(data.size())), out);
    send(*connection, out);
    if (connection->session->closing())
        close(*connection);
    dispatchPending();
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
