/*
 * Exercises fetchProductPage against a local TestHttpServer: the exact request bytes sent, bodies
 * framed by Content-Length, chunked encoding or a closed connection, which statuses succeed, and
 * failures from a deadline, an oversized body, a closed port or a bad URL. Each test sets the
 * server's response or mode, fetches, then checks the FetchResult and the requests the server
 * recorded. One server serves several fetches in a row, so its requests count across them. The
 * last test covers the static helpers pageUrl and requestBytes.
 */
#include "shopplanner/gui/ProductPageFetcher.h"

#include "TestServer.h"

#include <gtest/gtest.h>

namespace {

// Generous for a loaded machine; the silent server needs a deadline of its own.
FetchLimits testLimits(int timeoutMs = 20000)
{
    FetchLimits limits;
    limits.timeoutMs = timeoutMs;
    // 256 KiB is the bound that the endless body, the 999999999-byte Content-Length and the
    // 0xFFFFFFF chunk size in BodiesBeyondTheBoundFail all exceed.
    limits.maxBodyBytes = 256 * 1024;
    return limits;
}

QByteArray expectedRequest(quint16 port)
{
    // Compared byte for byte, so header order and the closing blank line matter; the Host header
    // carries the port because the test server gives its own port.
    return "GET /wifilist.cgi HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
        + "\r\nAccept: text/html, */*\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n\r\n";
}

TEST(ProductPageFetcher, SendsExactlyTheRequestAndReadsALengthBody)
{
    TestHttpServer server;
    // Content-Length 11 is the 10 bytes of "<h3>T</h3>" plus the lone byte 0x82, which comes back
    // as a raw byte, undecoded.
    server.response = "HTTP/1.1 200 OK\r\nContent-Length: 11\r\nContent-Type: text/html\r\n\r\n<h3>T</h3>\x82";
    const FetchResult result = fetchProductPage(QUrl(server.baseUrl()), testLimits());
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, QByteArray("<h3>T</h3>\x82"));
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0], expectedRequest(server.port()));
}

TEST(ProductPageFetcher, ReadsChunkedAndCloseDelimitedBodies)
{
    TestHttpServer server;
    // Chunk sizes are hexadecimal: 4 gives "<tr>", B (11) gives "</td><td>ab"; the ";x=y"
    // extension must be skipped.
    server.response = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4;x=y\r\n<tr>\r\nB\r\n</td><td>ab\r\n0\r\n\r\n";
    FetchResult result = fetchProductPage(QUrl(server.baseUrl()), testLimits());
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.body, QByteArray("<tr></td><td>ab"));

    // No length header here: the body runs until the server closes the connection.
    server.mode = TestHttpServer::Mode::RespondAndClose;
    server.response = "HTTP/1.0 200 OK\r\n\r\nuntil the end";
    result = fetchProductPage(QUrl(server.baseUrl()), testLimits());
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.body, QByteArray("until the end"));
}

TEST(ProductPageFetcher, OnlyATwoHundredStatusIsASuccess)
{
    TestHttpServer server;
    server.response = "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found";
    FetchResult result = fetchProductPage(QUrl(server.baseUrl()), testLimits());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.status, 404);
    EXPECT_TRUE(result.body.isEmpty());

    // A redirect is a failure and is not followed.
    server.response = "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:" + QByteArray::number(server.port())
        + "/elsewhere\r\nContent-Length: 0\r\n\r\n";
    result = fetchProductPage(QUrl(server.baseUrl()), testLimits());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.status, 302);
    // Two requests in all, one per fetch, so the Location address was never requested.
    EXPECT_EQ(server.requests.size(), 2);

    // An interim response is passed over.
    server.response = "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 204 No Content\r\n\r\n";
    result = fetchProductPage(QUrl(server.baseUrl()), testLimits());
    // The 100 Continue is skipped and the final 204 decides the result.
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.status, 204);

    server.response = "SSH-2.0-nonsense\r\n\r\n";
    EXPECT_FALSE(fetchProductPage(QUrl(server.baseUrl()), testLimits()).ok);
}

TEST(ProductPageFetcher, ASilentServerRunsIntoTheDeadline)
{
    TestHttpServer server;
    server.mode = TestHttpServer::Mode::Silent;
    const FetchResult result = fetchProductPage(QUrl(server.baseUrl()), testLimits(300));
    EXPECT_FALSE(result.ok);
    // Status 0: no status line arrived before the 300 ms deadline, though the request was sent.
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(server.requests.size(), 1);
}

TEST(ProductPageFetcher, BodiesBeyondTheBoundFail)
{
    TestHttpServer server;
    server.mode = TestHttpServer::Mode::Endless;
    FetchResult result = fetchProductPage(QUrl(server.baseUrl()), testLimits());
    EXPECT_FALSE(result.ok);
    // The 200 status line was read before the body outgrew the bound.
    EXPECT_EQ(result.status, 200);

    server.mode = TestHttpServer::Mode::Respond;
    server.response = "HTTP/1.1 200 OK\r\nContent-Length: 999999999\r\n\r\n";
    result = fetchProductPage(QUrl(server.baseUrl()), testLimits());
    EXPECT_FALSE(result.ok);

    server.response = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFF\r\n";
    result = fetchProductPage(QUrl(server.baseUrl()), testLimits());
    EXPECT_FALSE(result.ok);
}

TEST(ProductPageFetcher, NoServerOrNoUrlFails)
{
    quint16 closedPort = 0;
    {
        TestHttpServer gone;
        // The server is destroyed at the end of this block, so no test server listens on
        // closedPort afterwards.
        closedPort = gone.port();
    }
    EXPECT_FALSE(fetchProductPage(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort)), testLimits()).ok);
    EXPECT_FALSE(fetchProductPage(QUrl(QStringLiteral("ftp://127.0.0.1/")), testLimits()).ok);
    EXPECT_FALSE(fetchProductPage(QUrl(), testLimits()).ok);
}

TEST(ProductPageFetcher, PageUrlAndHostHeader)
{
    // pageUrl keeps scheme, host and any explicit port but replaces the path and query with
    // /wifilist.cgi.
    EXPECT_EQ(ProductPageFetcher::pageUrl(QUrl(QStringLiteral("http://example.invalid"))).toString(),
        QStringLiteral("http://example.invalid/wifilist.cgi"));
    EXPECT_EQ(ProductPageFetcher::pageUrl(QUrl(QStringLiteral("http://example.invalid:80/x?y"))).toString(),
        QStringLiteral("http://example.invalid:80/wifilist.cgi"));
    const QByteArray request = ProductPageFetcher::requestBytes(QUrl(QStringLiteral("http://example.invalid/wifilist.cgi")));
    EXPECT_TRUE(request.contains("\r\nHost: example.invalid\r\n"));
}

}
