#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

// A tiny HTTP server on 127.0.0.1 with a port the system picks, run by the test's own event
// loop. Each connection reads one request head and then does what the test asked.
class TestHttpServer : public QObject {
public:
    enum class Mode {
        Respond, // writes `response` and leaves the connection open
        RespondAndClose, // writes `response` and closes
        Silent, // accepts and never answers
        Endless, // a 200 head without length, then body bytes for ever
    };

    TestHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onRead(socket); });
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

    Mode mode = Mode::Respond;
    QByteArray response;
    QList<QByteArray> requests; // every request head received, in order

private:
    void onRead(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        requests.append(buffer.left(end + 4));
        buffer.remove(0, end + 4);
        switch (mode) {
        case Mode::Respond:
            socket->write(response);
            break;
        case Mode::RespondAndClose:
            socket->write(response);
            socket->disconnectFromHost();
            break;
        case Mode::Silent:
            break;
        case Mode::Endless: {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n");
            auto* timer = new QTimer(socket);
            QPointer<QTcpSocket> guard(socket);
            QObject::connect(timer, &QTimer::timeout, socket, [guard] {
                if (guard && guard->state() == QAbstractSocket::ConnectedState && guard->bytesToWrite() < (1 << 20))
                    guard->write(QByteArray(64 * 1024, 'x'));
            });
            timer->start(1);
            break;
        }
        }
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
