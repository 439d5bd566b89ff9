#pragma once

#include "platform/WindowLinkSession.h"
#include "platform/WindowLinkSocket.h"

#include <QObject>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QFileSystemWatcher;
class QLocalServer;
class QLocalSocket;
class QTimer;

namespace winlink {

// The window's end of the link: listens on the user's private socket of the window class
// (see WindowLinkSocket.h), refuses peers of other users, and hands each request to the
// target on the window's thread, one at a time, while the target is not busy. A request
// that leaves the target busy (a click that started a search) gets its reply only once the
// target is idle again, and the requests after it on that connection wait as well; the
// window calls dispatchPending when it becomes idle.
//
// A client may pipeline any number of requests: the server reads a connection's bytes only
// as its requests are answered, and stops answering a connection while too many of its
// replies are unsent, so a client that reads its replies is always served and one that does
// not read costs bounded memory.
//
// No client can lock the others out by holding connections: a connection waits for its
// handshake in one of MAX_HANDSHAKING places (a newcomer that finds them all taken closes the
// one that has waited longest), and takes one of MAX_CONNECTIONS slots when it has greeted.
// When every slot is taken, the connections whose handshake is later than HANDSHAKE_TIME or
// that have been idle for IDLE_TIME are closed, and if that frees none, a connection whose
// peer has stopped reading its replies (see stoppedReading), or else the connection idle
// longest, gives up its slot to the one that has just greeted, so that a live client is
// always served at once. A connection whose requests or replies are under way (its peer
// takes its replies) is never closed for another.
class WindowLinkServer : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // Connections that have completed the handshake.
    static constexpr std::size_t MAX_CONNECTIONS = 32;
    // Connections that wait for their handshake.
    static constexpr std::size_t MAX_HANDSHAKING = 8;
    static constexpr std::chrono::seconds HANDSHAKE_TIME { 5 };
    static constexpr std::chrono::seconds IDLE_TIME { 60 };
    // Requests taken from one connection's bytes at a time (at most): the bytes are handed
    // to its session in pieces that cannot hold more whole frames than this.
    static constexpr std::size_t REQUESTS_PER_ROUND = 8;
    // A connection is not answered while more reply bytes than this wait to be sent to it.
    static constexpr qint64 MAX_UNSENT_REPLY_BYTES = 256 * 1024;
    // A connection whose peer has taken none of its unsent replies for this long has stopped
    // reading, as has one whose unsent replies are at the cap above.
    static constexpr std::chrono::milliseconds STALL_TIME { 500 };
    // How often publishWhenFree tries again besides when the link directory changes.
    static constexpr std::chrono::milliseconds PUBLISH_RETRY_INTERVAL { 1000 };

    WindowLinkServer(WindowLinkTarget& target, std::string className, std::string title, QObject* parent = nullptr);
    ~WindowLinkServer() override;

    // Creates the socket. false when the link directory is unusable or a live window of the
    // same class already answers there (the first window keeps the link); publishProblem()
    // then says why.
    bool publish();
    // Publishes the link now or, when that fails for a reason that may pass (another window
    // answers, the directory is not usable yet), as soon as it can: whenever the link
    // directory changes (the window that answered removes its socket as it closes) and every
    // retryInterval (a window that ended without removing it). published() says when.
    void publishWhenFree(std::chrono::milliseconds retryInterval = PUBLISH_RETRY_INTERVAL);
    bool isPublished() const { return m_listenFd >= 0; }
    // Whether publishWhenFree still waits for its chance.
    bool isWaitingToPublish() const;
    const LinkCheck& publishProblem() const { return m_problem; }
    const std::filesystem::path& socketPath() const { return m_path; }
    // Whether some request waits for the window to become free.
    bool hasPendingRequests() const;
    std::size_t openConnections() const;

    // The time source for the handshake and idle limits (tests turn it by hand).
    void setClock(Clock clock) { m_clock = std::move(clock); }

public slots:
    // Handles the requests that wait; the window calls it whenever it stops being busy.
    void dispatchPending();

signals:
    // publishWhenFree has published the link.
    void published();
    // A later try of publishWhenFree failed for another reason than the one before
    // (publishProblem() says which).
    void publishProblemChanged();

private:
    struct Connection
    {
        QLocalSocket* socket = nullptr;
        std::unique_ptr<LinkSession> session;
        std::string held; // replies that wait for the target to be idle
        std::chrono::steady_clock::time_point acceptedAt;
        std::chrono::steady_clock::time_point lastActivity;
        bool closeWhenFlushed = false;
        bool closed = false;
    };

    void acceptConnections();
    void closeStaleConnections();
    std::size_t openConnections(bool greeted) const;
    // Gives a connection that has just greeted its slot, closing the one idle longest when
    // every slot is taken. false when no slot can be had.
    bool admit(const Connection& greeted);
    // Closes the connection at once, without sending what is unsent.
    void abort(Connection& connection);
    // Feeds the connection's waiting bytes to its session while it has no request queued.
    void readFrom(Connection& connection);
    bool writeBlocked(const Connection& connection) const;
    // Whether the peer has stopped reading: its unsent replies are at the cap, or none of them
    // has been taken for STALL_TIME. Such a connection is not under way.
    bool stoppedReading(const Connection& connection, std::chrono::steady_clock::time_point now) const;
    void send(Connection& connection, const std::string& bytes);
    void flushHeld(Connection& connection);
    void close(Connection& connection);
    void scheduleRemoval();
    void removeClosed();
    void retryPublish();
    void watchLinkDirectory();
    void stopWaitingToPublish();

    WindowLinkTarget& m_target;
    std::string m_className;
    std::string m_title;
    QLocalServer* m_server = nullptr;
    int m_listenFd = -1;
    std::filesystem::path m_path;
    LinkCheck m_problem;
    Clock m_clock = [] { return std::chrono::steady_clock::now(); };
    std::vector<std::unique_ptr<Connection>> m_connections;
    QTimer* m_retryTimer = nullptr;
    QFileSystemWatcher* m_directoryWatcher = nullptr;
};

}
