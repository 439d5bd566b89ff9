#pragma once

#include "shopplanner/PageEncoding.h"
#include "shopplanner/ProductList.h"

#include <chrono>
#include <cstddef>
#include <string>

// What a fetch of the product-list page gives back, apart from the fetch itself (which needs
// threads and libcurl), so that a face without them can hand its own answers to the planner.
namespace shopplanner {

struct FetchLimits
{
    std::chrono::milliseconds connectTimeout { 10'000 };
    // Time without a received byte once connected (the request included).
    std::chrono::milliseconds stallTimeout { 15'000 };
    std::chrono::milliseconds totalTimeout { 60'000 };
    std::size_t maxBodyBytes = PAGE_MAX_BYTES;
};

enum class FetchError
{
    None,
    Cancelled, // the stop token was triggered
    TooLarge, // the body went beyond maxBodyBytes
    TimedOut, // connect, stall or total limit
    HttpStatus, // a status outside 2xx (redirects included)
    Certificate, // https: the server's certificate could not be verified (self-signed, expired, another name, ...)
    Transfer, // name lookup, connection, a malformed response, ...
};

// How a transfer that libcurl ended with code (a CURLcode) counts.
FetchError fetchErrorOfCurlCode(int code);

struct FetchResult
{
    FetchError error = FetchError::None;
    long status = 0; // the response's status code, 0 when none was read
    std::string body; // the page, byte for byte (only on success)
    // The response's Content-Type and Content-Encoding headers, empty when absent.
    std::string contentType;
    std::string contentEncoding;
    std::string message; // why it failed, for the log

    [[nodiscard]] bool ok() const { return error == FetchError::None; }
    // The body is in a content coding (gzip, deflate, ...) the request never asked for.
    [[nodiscard]] bool encoded() const
    {
        const std::string coding = asciiLowered(contentEncoding);
        return !coding.empty() && coding != "identity";
    }
};

}
