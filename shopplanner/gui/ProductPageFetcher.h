#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

class QTcpSocket;

// One HTTP/1.1 GET of the product-list page, spoken directly over a TCP socket so that the
// request carries exactly the headers the shop's server expects (Host, Accept, User-Agent)
// and nothing else. Only a 2xx status is a success; redirects are not followed. A deadline
// and a bound on the body keep a hung or endless server from hanging or exhausting the program.
struct FetchLimits {
    int timeoutMs = 30000; // for the whole request, name lookup included
    qint64 maxBodyBytes = 4 * 1024 * 1024;
    qint64 maxHeaderBytes = 64 * 1024;
};

struct FetchResult {
    bool ok = false;
    int status = 0; // the response's status code, 0 when none was read
    QByteArray body; // the page, byte for byte (only when ok)
    QString error; // why it failed, for diagnostics
};

class ProductPageFetcher : public QObject {
    Q_OBJECT
public:
    explicit ProductPageFetcher(QObject* parent = nullptr);
    ~ProductPageFetcher() override;

    // The page's full URL for a server's base URL ("http://host[:port]").
    static QUrl pageUrl(const QUrl& baseUrl);
    // The request as it goes on the wire.
    static QByteArray requestBytes(const QUrl& pageUrl);

    // Starts the GET; finished() follows exactly once (also for a bad URL).
    void start(const QUrl& baseUrl, const FetchLimits& limits = {});
    void abort();
    bool isRunning() const { return m_running; }

signals:
    void finished(const FetchResult& result);

private:
    void onConnected();
    void onReadyRead();
    void onDisconnected();
    void onSocketError();
    void fail(const QString& error);
    void succeed();
    void finish(FetchResult result);
    void parse();
    bool parseHeader();
    bool parseChunks();

    enum class Stage { Header, LengthBody, ChunkedBody, CloseBody, Done };
    enum class ChunkStage { Size, Data, DataEnd, Trailer };

    QTcpSocket* m_socket = nullptr;
    QTimer m_deadline;
    FetchLimits m_limits;
    QUrl m_url;
    QByteArray m_buffer;
    QByteArray m_body;
    Stage m_stage = Stage::Header;
    ChunkStage m_chunkStage = ChunkStage::Size;
    qint64 m_remaining = 0;
    int m_status = 0;
    bool m_running = false;
};

// Runs one fetch to its end inside a local event loop that keeps painting the windows but
// holds back the user's input, as a blocking GET in a click handler would.
FetchResult fetchProductPage(const QUrl& baseUrl, const FetchLimits& limits = {});
