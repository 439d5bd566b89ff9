#include "shopplanner/PageFetcher.h"

#include "HttpTestServer.h"
#include "TlsTestServer.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using shopplanner::FetchError;
using shopplanner::FetchLimits;
using shopplanner::fetchPage;
using shopplanner::FetchResult;
using namespace std::chrono_literals;

// Generous for a loaded machine; the time-out tests set short limits of their own.
FetchLimits testLimits()
{
    FetchLimits limits;
    limits.connectTimeout = 20s;
    limits.stallTimeout = 20s;
    limits.totalTimeout = 60s;
    limits.maxBodyBytes = 256 * 1024;
    return limits;
}

std::string expectedRequest(int port)
{
    return "GET /wifilist.cgi HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port)
        + "\r\nAccept: text/html, */*\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n\r\n";
}

TEST(PageFetcher, SendsExactlyTheRequestAndReadsALengthBody)
{
    HttpTestServer server(HttpTestServer::Mode::Respond,
        "HTTP/1.1 200 OK\r\nContent-Length: 11\r\nContent-Type: text/html\r\n\r\n<h3>T</h3>\x82");
    std::atomic<std::uint64_t> received { 0 };
    const FetchResult result = fetchPage(server.pageUrl(), testLimits(), {}, &received);
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, "<h3>T</h3>\x82");
    EXPECT_EQ(result.contentType, "text/html");
    EXPECT_FALSE(result.encoded());
    EXPECT_GT(received.load(), 11u);
    // Exactly these bytes: no Accept-Encoding, Expect, Connection or other header of libcurl's own.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0], expectedRequest(server.port()));
}

// The headers that say how to read the body: its type (with the character set) and a content
// coding, which the request never asks for and which makes the body unreadable as a page.
TEST(PageFetcher, KeepsTheContentTypeAndCoding)
{
    HttpTestServer server(HttpTestServer::Mode::Respond,
        "HTTP/1.1 200 OK\r\ncontent-type:  text/html; charset=UTF-8 \r\nContent-Encoding: GZIP\r\n"
        "Content-Length: 2\r\n\r\nok");
    FetchResult result = fetchPage(server.pageUrl(), testLimits());
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(result.contentType, "text/html; charset=UTF-8");
    EXPECT_EQ(result.contentEncoding, "GZIP");
    EXPECT_TRUE(result.encoded());
    result.contentEncoding = "identity";
    EXPECT_FALSE(result.encoded());
}

TEST(PageFetcher, NoProxyFromTheEnvironment)
{
    HttpTestServer server(HttpTestServer::Mode::Respond, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    ::setenv("http_proxy", "http://127.0.0.1:9", 1);
    const FetchResult result = fetchPage(server.pageUrl(), testLimits());
    ::unsetenv("http_proxy");
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(PageFetcher, ReadsChunkedAndCloseDelimitedBodies)
{
    HttpTestServer server(HttpTestServer::Mode::Respond,
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4;x=y\r\n<tr>\r\nB\r\n</td><td>ab\r\n0\r\n\r\n");
    FetchResult result = fetchPage(server.pageUrl(), testLimits());
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(result.body, "<tr></td><td>ab");

    server.set(HttpTestServer::Mode::RespondAndClose, "HTTP/1.0 200 OK\r\n\r\nuntil the end");
    result = fetchPage(server.pageUrl(), testLimits());
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(result.body, "until the end");
}

TEST(PageFetcher, OnlyATwoHundredStatusIsASuccess)
{
    HttpTestServer server(
        HttpTestServer::Mode::Respond, "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found");
    FetchResult result = fetchPage(server.pageUrl(), testLimits());
    EXPECT_EQ(result.error, FetchError::HttpStatus);
    EXPECT_EQ(result.status, 404);
    EXPECT_TRUE(result.body.empty());

    // A redirect is a failure and is not followed.
    server.set(HttpTestServer::Mode::Respond,
        "HTTP/1.1 302 Found\r\nLocation: " + server.baseUrl() + "/elsewhere\r\nContent-Length: 0\r\n\r\n");
    result = fetchPage(server.pageUrl(), testLimits());
    EXPECT_EQ(result.error, FetchError::HttpStatus);
    EXPECT_EQ(result.status, 302);
    EXPECT_EQ(server.requests().size(), 2u);

    // An interim response is passed over.
    server.set(HttpTestServer::Mode::Respond, "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 204 No Content\r\n\r\n");
    result = fetchPage(server.pageUrl(), testLimits());
    EXPECT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(result.status, 204);

    server.set(HttpTestServer::Mode::RespondAndClose, "SSH-2.0-nonsense\r\n\r\n");
    EXPECT_EQ(fetchPage(server.pageUrl(), testLimits()).error, FetchError::Transfer);
}

// A server that accepts and stays silent: the stall time-out, or the overall one when the
// stall limit is longer.
TEST(PageFetcher, ASilentServerRunsIntoTheTimeOuts)
{
    HttpTestServer server(HttpTestServer::Mode::Silent);
    for (const auto& [stall, total] : { std::pair { 200ms, 60000ms }, std::pair { 60000ms, 300ms } }) {
        FetchLimits limits = testLimits();
        limits.stallTimeout = stall;
        limits.totalTimeout = total;
        const FetchResult result = fetchPage(server.pageUrl(), limits);
        EXPECT_EQ(result.error, FetchError::TimedOut) << result.message;
        EXPECT_EQ(result.status, 0);
        EXPECT_TRUE(result.body.empty());
    }
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST(PageFetcher, BodiesBeyondTheBoundFail)
{
    HttpTestServer server(HttpTestServer::Mode::Endless);
    FetchResult result = fetchPage(server.pageUrl(), testLimits());
    EXPECT_EQ(result.error, FetchError::TooLarge);
    EXPECT_EQ(result.status, 200);
    EXPECT_TRUE(result.body.empty());

    server.set(HttpTestServer::Mode::Respond, "HTTP/1.1 200 OK\r\nContent-Length: 999999999\r\n\r\n");
    result = fetchPage(server.pageUrl(), testLimits());
    EXPECT_EQ(result.error, FetchError::TooLarge);

    // A chunk announced beyond the bound, whose bytes never come: the stall time-out ends it.
    server.set(HttpTestServer::Mode::Respond, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFF\r\n");
    FetchLimits shortStall = testLimits();
    shortStall.stallTimeout = 300ms;
    result = fetchPage(server.pageUrl(), shortStall);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.body.empty());
}

TEST(PageFetcher, AHostileChunkSizeStaysWithinTheBodyBound)
{
    // One chunk of one byte, then a chunk size of 2^63-1 and bytes without end: the fetch
    // fails as soon as the body would pass the bound, and stops reading there.
    HttpTestServer server(HttpTestServer::Mode::HostileChunked);
    const FetchLimits limits; // the program's own limits: 4 MiB
    const FetchResult result = fetchPage(server.pageUrl(), limits);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.body.empty());
    // What the server got rid of: the bound plus what the sockets' buffers hold.
    EXPECT_LT(server.bytesSent(), limits.maxBodyBytes + 32u * 1024 * 1024);
}

TEST(PageFetcher, AStopRequestEndsTheFetch)
{
    HttpTestServer server(HttpTestServer::Mode::Silent);
    std::stop_source stop;
    std::thread canceller([&] {
        while (server.requests().empty())
            std::this_thread::yield();
        stop.request_stop();
    });
    const FetchResult result = fetchPage(server.pageUrl(), testLimits(), stop.get_token());
    canceller.join();
    EXPECT_EQ(result.error, FetchError::Cancelled);

    // Stopped before it starts: nothing is sent.
    HttpTestServer idle(HttpTestServer::Mode::Silent);
    EXPECT_EQ(fetchPage(idle.pageUrl(), testLimits(), stop.get_token()).error, FetchError::Cancelled);
    EXPECT_TRUE(idle.requests().empty());
}

TEST(PageFetcher, NoServerOrNoUrlFails)
{
    int closedPort = 0;
    {
        HttpTestServer gone;
        closedPort = gone.port();
    }
    EXPECT_EQ(fetchPage("http://127.0.0.1:" + std::to_string(closedPort) + "/wifilist.cgi", testLimits()).error,
        FetchError::Transfer);
    EXPECT_FALSE(fetchPage("ftp://127.0.0.1/wifilist.cgi", testLimits()).ok());
    EXPECT_FALSE(fetchPage("", testLimits()).ok());
}

// https is a protocol the fetch speaks: against a server that never answers, the fetch
// connects and waits for the TLS handshake until the connect time-out (the handshake is part
// of connecting), where an unknown protocol would fail at once.
TEST(PageFetcher, HttpsIsSpoken)
{
    HttpTestServer server(HttpTestServer::Mode::Silent);
    FetchLimits limits = testLimits();
    limits.connectTimeout = 300ms;
    const FetchResult result
        = fetchPage("https://127.0.0.1:" + std::to_string(server.port()) + "/wifilist.cgi", limits);
    EXPECT_EQ(result.error, FetchError::TimedOut) << result.message;
    EXPECT_EQ(
        fetchPage("gopher://127.0.0.1:" + std::to_string(server.port()) + "/x", limits).error, FetchError::Transfer);
}

}

namespace {

// A server whose certificate cannot be verified (here a self-signed one) fails as such, so
// that the window can say so rather than only that the connection failed.
TEST(PageFetcher, AnUnverifiedCertificateIsSaidSo)
{
    struct Case
    {
        int code;
        FetchError error;
    };
    const Case cases[] = {
        { 0, FetchError::None }, // CURLE_OK
        { 60, FetchError::Certificate }, // CURLE_PEER_FAILED_VERIFICATION
        { 77, FetchError::Certificate }, // CURLE_SSL_CACERT_BADFILE
        { 83, FetchError::Certificate }, // CURLE_SSL_ISSUER_ERROR
        { 90, FetchError::Certificate }, // CURLE_SSL_PINNEDPUBKEYNOTMATCH
        { 91, FetchError::Certificate }, // CURLE_SSL_INVALIDCERTSTATUS
        { 35, FetchError::Transfer }, // CURLE_SSL_CONNECT_ERROR: the handshake itself, no certificate verdict
        { 7, FetchError::Transfer }, // CURLE_COULDNT_CONNECT
        { 28, FetchError::TimedOut }, // CURLE_OPERATION_TIMEDOUT
        { 63, FetchError::TooLarge }, // CURLE_FILESIZE_EXCEEDED
        { 42, FetchError::Cancelled }, // CURLE_ABORTED_BY_CALLBACK
    };
    for (const Case& c : cases)
        EXPECT_EQ(shopplanner::fetchErrorOfCurlCode(c.code), c.error) << c.code;

    TlsTestServer server;
    if (!server.available())
        GTEST_SKIP() << "openssl cannot be run";
    const FetchResult result = fetchPage(server.url(), testLimits());
    EXPECT_EQ(result.error, FetchError::Certificate) << result.message;
    EXPECT_TRUE(result.body.empty());
}

}
