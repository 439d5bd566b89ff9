/*
 * Fetches the product page with a hand-written HTTP/1.1 GET over a TCP socket and reports a single
 * FetchResult through finished. start() resets the state and wires up the socket signals. Each
 * readyRead appends to m_buffer, and parse() moves m_stage from Header to a body stage:
 * Content-Length, chunked, or read until close. A single-shot deadline bounds the whole exchange.
 * Success, error, time-out and abort all pass through finish(), which clears m_running so later
 * signals do nothing. fetchProductPage runs this inside a local event loop to give a blocking
 * call.
 */
#include "shopplanner/gui/ProductPageFetcher.h"

#include "shopplanner/ProductPage.h"

#include <QEventLoop>
#include <QTcpSocket>

ProductPageFetcher::ProductPageFetcher(QObject* parent)
    : QObject(parent)
{
    m_deadline.setSingleShot(true);
    // The deadline covers connecting, sending and receiving together. It is started in start() and
    // stopped only in finish().
    connect(&m_deadline, &QTimer::timeout, this, [this] { fail(QStringLiteral("time-out")); });
}

ProductPageFetcher::~ProductPageFetcher()
{
    if (m_socket) {
        // The socket is disconnected first so abort() cannot call back into this object's slots
        // while it is destroyed. No finished signal is emitted here.
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

QUrl ProductPageFetcher::pageUrl(const QUrl& baseUrl)
{
    QUrl url = baseUrl;
    url.setPath(QString::fromLatin1(shopplanner::PRODUCT_PAGE_PATH.data(),
        static_cast<qsizetype>(shopplanner::PRODUCT_PAGE_PATH.size())));
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

QByteArray ProductPageFetcher::requestBytes(const QUrl& pageUrl)
{
    QByteArray host = pageUrl.host(QUrl::FullyEncoded).toLatin1();
    // An IPv6 literal such as ::1 comes from host() without brackets, and the Host header needs
    // them: [::1].
    if (host.contains(':'))
        host = '[' + host + ']';
    const int port = pageUrl.port(80);
    // The default port is left out of Host. Port 8080 gives host:8080.
    if (port != 80)
        host += ':' + QByteArray::number(port);
    QByteArray request;
    request += "GET " + pageUrl.path(QUrl::FullyEncoded).toLatin1() + " HTTP/1.1\r\n";
    request += "Host: " + host + "\r\n";
    request += "Accept: " + QByteArray(shopplanner::FETCH_ACCEPT.data(), shopplanner::FETCH_ACCEPT.size()) + "\r\n";
    request += "User-Agent: "
        + QByteArray(shopplanner::FETCH_USER_AGENT.data(), shopplanner::FETCH_USER_AGENT.size()) + "\r\n";
    request += "\r\n";
    return request;
}

void ProductPageFetcher::start(const QUrl& baseUrl, const FetchLimits& limits)
{
    // A request still running is reported as failed with "aborted" before the fields are reset for
    // the new one.
    abort();
    m_limits = limits;
    m_url = pageUrl(baseUrl);
    m_buffer.clear();
    m_body.clear();
    m_stage = Stage::Header;
    m_chunkStage = ChunkStage::Size;
    m_remaining = 0;
    m_status = 0;
    m_running = true;
    // m_running is already true here, so the deferred fail() is not ignored by finish().
    if (!m_url.isValid() || m_url.scheme() != QLatin1String("http") || m_url.host().isEmpty()) {
        // Reported from the event loop, as every other outcome.
        QTimer::singleShot(0, this, [this] { fail(QStringLiteral("invalid URL")); });
        return;
    }
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, &ProductPageFetcher::onConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &ProductPageFetcher::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &ProductPageFetcher::onDisconnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &ProductPageFetcher::onSocketError);
    // The timer is started before connecting, so a host that never answers also ends in
    // "time-out".
    m_deadline.start(m_limits.timeoutMs);
    m_socket->connectToHost(m_url.host(), static_cast<quint16>(m_url.port(80)));
}

void ProductPageFetcher::abort()
{
    if (!m_running)
        return;
    fail(QStringLiteral("aborted"));
}

void ProductPageFetcher::onConnected() { m_socket->write(requestBytes(m_url)); }

void ProductPageFetcher::onReadyRead()
{
    if (!m_running)
        return;
    m_buffer += m_socket->readAll();
    parse();
}

void ProductPageFetcher::onDisconnected()
{
    if (!m_running)
        return;
    // Bytes that arrived with the close are read before the response is judged, so a body ended by
    // the close is complete.
    m_buffer += m_socket->readAll();
    parse();
    if (!m_running)
        return;
    // Only a read-until-close body is complete at a close. A Content-Length or chunked body that
    // stops early is an error.
    if (m_stage == Stage::CloseBody)
        succeed();
    else
        fail(QStringLiteral("connection closed before the response was complete"));
}

void ProductPageFetcher::onSocketError()
{
    if (!m_running)
        return;
    // A peer closing the connection also arrives as an error. It is handled as a close so that a
    // CloseBody response can still succeed.
    if (m_socket->error() == QAbstractSocket::RemoteHostClosedError) {
        onDisconnected();
        return;
    }
    fail(m_socket->errorString());
}

void ProductPageFetcher::parse()
{
    // Loops while a stage finishes and leaves bytes for the next one. Each stage returns when it
    // needs more bytes or the request has ended.
    while (m_running) {
        switch (m_stage) {
        case Stage::Header:
            if (!parseHeader())
                return;
            break;
        case Stage::LengthBody: {
            // Bytes past the declared length stay in m_buffer unused, because the request ends
            // here.
            const qint64 take = std::min<qint64>(m_remaining, m_buffer.size());
            m_body += m_buffer.left(take);
            m_buffer.remove(0, take);
            m_remaining -= take;
            if (m_remaining == 0)
                succeed();
            return;
        }
        case Stage::ChunkedBody:
            if (!parseChunks())
                return;
            break;
        case Stage::CloseBody:
            m_body += m_buffer;
            m_buffer.clear();
            // Checked per batch, so the body may pass maxBodyBytes by one read before it is
            // refused.
            if (m_body.size() > m_limits.maxBodyBytes)
                fail(QStringLiteral("page too large"));
            return;
        case Stage::Done:
            return;
        }
    }
}

// Reads the status line and the header fields; false while more bytes are needed.
bool ProductPageFetcher::parseHeader()
{
    // The header may end with CRLFCRLF or a bare LFLF, whichever comes first. For "a\n\nb\r\n\r\n"
    // the LF form wins and 2 bytes are skipped.
    qsizetype end = m_buffer.indexOf("\r\n\r\n");
    qsizetype skip = 4;
    const qsizetype lfEnd = m_buffer.indexOf("\n\n");
    if (lfEnd >= 0 && (end < 0 || lfEnd < end)) {
        end = lfEnd;
        skip = 2;
    }
    if (end < 0) {
        // Without an end yet, the buffer is bounded by maxHeaderBytes so that an endless header is
        // refused.
        if (m_buffer.size() > m_limits.maxHeaderBytes)
            fail(QStringLiteral("response header too large"));
        return false;
    }
    const QByteArray header = m_buffer.left(end);
    m_buffer.remove(0, end + skip);

    const QList<QByteArray> lines = header.split('\n');
    // "HTTP/1.1 200 OK" splits into "HTTP/1.1", "200", "OK". trimmed() removes the CR left by
    // splitting on LF.
    const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
    bool numeric = false;
    const int status = statusLine.value(1).toInt(&numeric);
    if (!statusLine.value(0).startsWith("HTTP/1.") || !numeric) {
        fail(QStringLiteral("not an HTTP response"));
        return false;
    }
    m_status = status;
    // For 100 Continue the interim header is consumed and parse() loops back to Header for the
    // final response. 101 fails below.
    if (status >= 100 && status < 200 && status != 101)
        return true; // an interim response; the real one follows
    if (status < 200 || status >= 300) {
        fail(QStringLiteral("HTTP status %1").arg(status));
        return false;
    }

    bool chunked = false;
    qint64 length = -1;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "transfer-encoding" && value.toLower().contains("chunked")) {
            chunked = true;
        } else if (name == "content-length") {
            bool ok = false;
            length = value.toLongLong(&ok);
            if (!ok || length < 0) {
                fail(QStringLiteral("bad Content-Length"));
                return false;
            }
        }
    }
    // 204 and 205 carry no body, so they succeed with an empty body whatever length fields came.
    if (status == 204 || status == 205) {
        succeed();
        return false;
    }
    // When a header gives both chunked and Content-Length, chunked wins.
    if (chunked) {
        m_stage = Stage::ChunkedBody;
    } else if (length >= 0) {
        if (length > m_limits.maxBodyBytes) {
            fail(QStringLiteral("page too large"));
            return false;
        }
        m_remaining = length;
        m_stage = Stage::LengthBody;
        if (length == 0) {
            succeed();
            return false;
        }
    } else {
        // With neither a length nor chunking, the body runs until the server closes, which
        // onDisconnected turns into success.
        m_stage = Stage::CloseBody;
    }
    return true;
}

// Decodes as many chunks as the buffer holds; false while more bytes are needed.
bool ProductPageFetcher::parseChunks()
{
    while (m_running) {
        switch (m_chunkStage) {
        case ChunkStage::Size: {
            const qsizetype eol = m_buffer.indexOf('\n');
            if (eol < 0) {
                // A size line longer than 1024 bytes with no newline is refused rather than
                // buffered.
                if (m_buffer.size() > 1024)
                    fail(QStringLiteral("bad chunk"));
                return false;
            }
            QByteArray sizeText = m_buffer.left(eol).trimmed();
            m_buffer.remove(0, eol + 1);
            if (const qsizetype semi = sizeText.indexOf(';'); semi >= 0)
                sizeText.truncate(semi);
            bool ok = false;
            // Hexadecimal, with any extension after ';' cut off: "1a;ext=1" gives 26.
            const qint64 size = sizeText.trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0) {
                fail(QStringLiteral("bad chunk"));
                return false;
            }
            // Checked from the size line alone, before the data arrives.
            if (m_body.size() + size > m_limits.maxBodyBytes) {
                fail(QStringLiteral("page too large"));
                return false;
            }
            m_remaining = size;
            m_chunkStage = size == 0 ? ChunkStage::Trailer : ChunkStage::Data;
            break;
        }
        case ChunkStage::Data: {
            const qint64 take = std::min<qint64>(m_remaining, m_buffer.size());
            m_body += m_buffer.left(take);
            m_buffer.remove(0, take);
            m_remaining -= take;
            if (m_remaining > 0)
                return false;
            m_chunkStage = ChunkStage::DataEnd;
            break;
        }
        case ChunkStage::DataEnd: {
            const qsizetype eol = m_buffer.indexOf('\n');
            if (eol < 0)
                return false;
            // Drops the line end after the chunk data without checking that it is empty.
            m_buffer.remove(0, eol + 1);
            m_chunkStage = ChunkStage::Size;
            break;
        }
        case ChunkStage::Trailer: {
            const qsizetype eol = m_buffer.indexOf('\n');
            if (eol < 0) {
                if (m_buffer.size() > m_limits.maxHeaderBytes)
                    fail(QStringLiteral("bad chunk trailer"));
                return false;
            }
            // Trailer fields are skipped line by line. The first empty line ends the message.
            const bool last = m_buffer.left(eol).trimmed().isEmpty();
            m_buffer.remove(0, eol + 1);
            if (last) {
                succeed();
                return false;
            }
            break;
        }
        }
    }
    // Reached only once the request has ended inside the loop.
    return false;
}

void ProductPageFetcher::fail(const QString& error)
{
    FetchResult result;
    result.error = error;
    finish(std::move(result));
}

void ProductPageFetcher::succeed()
{
    if (!m_running)
        return;
    FetchResult result;
    result.ok = true;
    // The body is moved out, and finish() then clears m_body so nothing of this request remains.
    result.body = std::move(m_body);
    finish(std::move(result));
}

// Ends the request once: drops the connection and reports the outcome.
void ProductPageFetcher::finish(FetchResult result)
{
    if (!m_running)
        return;
    m_running = false;
    m_stage = Stage::Done;
    m_deadline.stop();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        // deleteLater rather than delete, because finish() can run inside one of this socket's own
        // signal handlers.
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    result.status = m_status;
    m_body.clear();
    // Emitted last, after the state is reset, so a slot may call start() again.
    emit finished(result);
}

FetchResult fetchProductPage(const QUrl& baseUrl, const FetchLimits& limits)
{
    ProductPageFetcher fetcher;
    FetchResult result;
    QEventLoop loop;
    QObject::connect(&fetcher, &ProductPageFetcher::finished, &loop, [&](const FetchResult& r) {
        result = r;
        loop.quit();
    });
    fetcher.start(baseUrl, limits);
    // Even an invalid URL leaves the fetcher running, with its failure posted, so the result
    // arrives inside the loop.
    if (fetcher.isRunning())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return result;
}
