#pragma once

#include "platform/WindowLinkSession.h"

#include <QObject>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace winlink {

// The window's end of the link: listens on the user's private socket of the window class
// (see WindowLinkSocket.h), refuses peers of other users, and hands each request to the
// target on the window's thread, one at a time, while the target is not busy. A request
// that leaves the target busy (a click that started a search) gets its reply only once the
// target is idle again, and the requests after it on that connection wait as well; the
// window calls dispatchPending when it becomes idle.
class WindowLinkServer : public QObject
{
    Q_OBJECT

public:
    static constexpr std::size_t MAX_CONNECTIONS = 32;

    WindowLinkServer(WindowLinkTarget& target, std::string className, std::string title, QObject* parent = nullptr);
    ~WindowLinkServer() override;

    // Creates the socket. false when the link directory is unusable or a live window of the
    // same class already answers there (the first window keeps the link).
    bool publish();
    bool isPublished() const { return m_listenFd >= 0; }
    const std::filesystem::path& socketPath() const { return m_path; }
    // Whether some request waits for the window to become free.
    bool hasPendingRequests() const;

public slots:
    // Handles the requests that wait; the window calls it whenever it stops being busy.
    void dispatchPending();

private:
    struct Connection
    {
        QLocalSocket* socket = nullptr;
        std::unique_ptr<LinkSession> session;
        std::string held; // replies that wait for the target to be idle
        bool closeWhenFlushed = false;
        bool closed = false;
    };

    void acceptConnections();
    void readFrom(Connection* connection);
    void send(Connection& connection, const std::string& bytes);
    void flushHeld(Connection& connection);
    void close(Connection& connection);
    void scheduleRemoval();
    void removeClosed();

    WindowLinkTarget& m_target;
    std::string m_className;
    std::string m_title;
    QLocalServer* m_server = nullptr;
    int m_listenFd = -1;
    std::filesystem::path m_path;
    std::vector<std::unique_ptr<Connection>> m_connections;
};

}
