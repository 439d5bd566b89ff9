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
            removeClosed();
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
    if (!bytes.empty() && !connection.closed)
        connection.socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void WindowLinkServer::close(Connection& connection)
{
    if (connection.closed)
        return;
    connection.closed = true;
    // Writes what is still buffered (the refusal), then closes.
    connection.socket->disconnectFromServer();
}

bool WindowLinkServer::hasPendingRequests() const
{
    return std::any_of(m_connections.begin(), m_connections.end(),
        [](const auto& c) { return !c->closed && c->session->hasPending(); });
}

void WindowLinkServer::dispatchPending()
{
    // A request may run a nested event loop (a search waits for its worker); requests that
    // arrive meanwhile are queued and handled by this outer loop once it returns.
    if (m_dispatching)
        return;
    m_dispatching = true;
    bool handled = true;
    while (handled && !m_target.busy()) {
        handled = false;
        for (std::size_t i = 0; i < m_connections.size(); ++i) {
            Connection& c = *m_connections[i];
            if (c.closed || !c.session->hasPending() || m_target.busy())
                continue;
            std::string out;
            c.session->dispatch(m_target, out);
            send(c, out);
            if (c.session->closing())
                close(c);
            handled = true;
        }
    }
    m_dispatching = false;
    removeClosed();
}

void WindowLinkServer::removeClosed()
{
    if (m_dispatching)
        return;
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
