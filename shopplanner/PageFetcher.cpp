#include "shopplanner/PageFetcher.h"

#include "shopplanner/PageEncoding.h"
#include "shopplanner/ProductPage.h"

#include <curl/curl.h>

#include "platform/TextScan.h"

#include <memory>
#include <optional>

namespace shopplanner {

namespace {

    using Clock = std::chrono::steady_clock;

    // libcurl's global state is set up once per process, before the first handle.
    void initCurl()
    {
        static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
        (void)initialised;
    }

    struct EasyDeleter
    {
        void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
    };
    struct MultiDeleter
    {
        void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
    };
    struct ListDeleter
    {
        void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    };

    // What the callbacks share with the loop that drives the transfer.
    struct Transfer
    {
        std::size_t maxBodyBytes = 0;
        std::string body;
        bool tooLarge = false;
        bool connected = false;
        Clock::time_point lastByte;
        std::stop_token stop;
        std::atomic<std::uint64_t>* received = nullptr;
        std::string contentType;
        std::string contentEncoding;

        void count(std::size_t bytes)
        {
            lastByte = Clock::now();
            if (received)
                received->fetch_add(bytes, std::memory_order_relaxed);
        }
    };

    std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user)
    {
        auto* t = static_cast<Transfer*>(user);
        const std::size_t bytes = size * count;
        t->count(bytes);
        if (bytes > t->maxBodyBytes - t->body.size()) {
            // Refusing the bytes ends the transfer with a write error; the body stays bounded.
            t->tooLarge = true;
            return 0;
        }
        t->body.append(data, bytes);
        return bytes;
    }

    // The value of a header line "Name: value" when its name is name (compared without regard
    // to case), else nullopt.
    std::optional<std::string_view> headerValue(std::string_view line, std::string_view name)
    {
        if (line.size() <= name.size() || line[name.size()] != ':' || !startsWithIgnoringAsciiCase(line, name))
            return std::nullopt;
        return textscan::trimControls(line.substr(name.size() + 1));
    }

    std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user)
    {
        auto* t = static_cast<Transfer*>(user);
        t->count(size * count);
        const std::string_view line(data, size * count);
        // A status line opens a response of its own (after an interim 1xx): its headers count.
        if (line.starts_with("HTTP/")) {
            t->contentType.clear();
            t->contentEncoding.clear();
        } else if (const auto type = headerValue(line, "content-type")) {
            t->contentType = *type;
        } else if (const auto coding = headerValue(line, "content-encoding")) {
            t->contentEncoding = *coding;
        }
        return size * count;
    }

    // Called once the connection stands, before the request is sent: from here on the stall
    // time-out counts.
    int onConnected(void* user, char*, char*, int, int)
    {
        auto* t = static_cast<Transfer*>(user);
        t->connected = true;
        t->lastByte = Clock::now();
        return CURL_PREREQFUNC_OK;
    }

    // Called by libcurl while it works; a non-zero answer aborts the transfer.
    int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<Transfer*>(user)->stop.stop_requested() ? 1 : 0;
    }

    FetchResult failure(FetchError error, std::string message, long status = 0)
    {
        FetchResult result;
        result.error = error;
        result.status = status;
        result.message = std::move(message);
        return result;
    }

}

FetchError fetchErrorOfCurlCode(int code)
{
    switch (static_cast<CURLcode>(code)) {
    case CURLE_OK:
        return FetchError::None;
    case CURLE_FILESIZE_EXCEEDED:
        return FetchError::TooLarge;
    case CURLE_ABORTED_BY_CALLBACK:
        return FetchError::Cancelled;
    case CURLE_OPERATION_TIMEDOUT:
        return FetchError::TimedOut;
    // The peer's certificate or its chain: not trusted, expired, for another name, revoked,
    // not the pinned key, or no trust store to check it against.
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return FetchError::Certificate;
    default:
        return FetchError::Transfer;
    }
}

std::string productPageUrl(std::string_view host, int port)
{
    std::string url = "http://";
    const bool ipv6 = host.find(':') != std::string_view::npos;
    if (ipv6)
        url += '[';
    url += host;
    if (ipv6)
        url += ']';
    if (port != 80)
        url += ':' + std::to_string(port);
    url += PRODUCT_PAGE_PATH;
    return url;
}

FetchResult fetchPage(
    const std::string& url, const FetchLimits& limits, std::stop_token stop, std::atomic<std::uint64_t>* receivedBytes)
{
    if (stop.stop_requested())
        return failure(FetchError::Cancelled, "cancelled");
    initCurl();
    const std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    const std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi)
        return failure(FetchError::Transfer, "libcurl could not be initialised");

    // The request's headers beside Host, replacing libcurl's own Accept; libcurl adds no
    // User-Agent, Accept-Encoding or Expect of its own to a plain GET without those options.
    curl_slist* headers = curl_slist_append(nullptr, ("Accept: " + std::string(FETCH_ACCEPT)).c_str());
    if (headers)
        headers = curl_slist_append(headers, ("User-Agent: " + std::string(FETCH_USER_AGENT)).c_str());
    const std::unique_ptr<curl_slist, ListDeleter> headerList(headers);
    if (!headerList)
        return failure(FetchError::Transfer, "out of memory");

    Transfer transfer;
    transfer.maxBodyBytes = limits.maxBodyBytes;
    transfer.stop = stop;
    transfer.received = receivedBytes;
    char errorText[CURL_ERROR_SIZE] = {};

    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    // https is verified against the system's certificate authorities (libcurl's default bundle).
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    // No proxy, whatever the environment says.
    curl_easy_setopt(e, CURLOPT_PROXY, "");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeout.count()));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalTimeout.count()));
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &onConnected);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, &transfer);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorText);

    if (curl_multi_add_handle(multi.get(), e) != CURLM_OK)
        return failure(FetchError::Transfer, "libcurl could not start the transfer");
    // A stop request wakes the loop below at once instead of at its next poll.
    const std::stop_callback wake(stop, [m = multi.get()] { curl_multi_wakeup(m); });

    const Clock::time_point start = Clock::now();
    FetchError ended = FetchError::None;
    std::string endedWhy;
    while (true) {
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            ended = FetchError::Transfer;
            endedWhy = "libcurl failed";
            break;
        }
        if (running == 0)
            break;
        if (stop.stop_requested()) {
            ended = FetchError::Cancelled;
            endedWhy = "cancelled";
            break;
        }
        const Clock::time_point now = Clock::now();
        if (transfer.connected && now - transfer.lastByte >= limits.stallTimeout) {
            ended = FetchError::TimedOut;
            endedWhy = "no byte received within the stall time-out";
            break;
        }
        if (now - start >= limits.totalTimeout) {
            ended = FetchError::TimedOut;
            endedWhy = "the overall time-out elapsed";
            break;
        }
        curl_multi_poll(multi.get(), nullptr, 0, 50, nullptr);
    }

    FetchResult result;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &result.status);
    CURLcode code = CURLE_OK;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
        if (message->msg == CURLMSG_DONE)
            code = message->data.result;
    }
    curl_multi_remove_handle(multi.get(), e);

    if (ended != FetchError::None)
        return failure(ended, endedWhy, result.status);
    const FetchError error = transfer.tooLarge ? FetchError::TooLarge : fetchErrorOfCurlCode(code);
    if (error == FetchError::TooLarge)
        return failure(error, "the page is larger than the limit", result.status);
    if (error == FetchError::Cancelled)
        return failure(error, "cancelled", result.status);
    if (error != FetchError::None)
        return failure(error, errorText[0] ? errorText : curl_easy_strerror(code), result.status);
    if (result.status < 200 || result.status >= 300)
        return failure(FetchError::HttpStatus, "HTTP status " + std::to_string(result.status), result.status);
    result.body = std::move(transfer.body);
    result.contentType = std::move(transfer.contentType);
    result.contentEncoding = std::move(transfer.contentEncoding);
    return result;
}

}
