#pragma once

#include "shopplanner/FetchResult.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>

// One HTTP/1.1 GET of the product-list page, run on a worker thread. The request carries
// exactly the headers the shop's server expects (Host, Accept, User-Agent) and nothing else;
// only a 2xx status is a success and redirects are not followed. Bounds on the body and on
// time keep a hung or endless server from hanging the fetch or exhausting memory.
namespace shopplanner {

// "http://host/wifilist.cgi", with ":port" only when the port is not 80.
std::string productPageUrl(std::string_view host, int port);

// Fetches url (http or https). receivedBytes, when given, counts the bytes received so far.
// Cancelling through stop ends the request within a fraction of a second.
[[nodiscard]] FetchResult fetchPage(const std::string& url, const FetchLimits& limits, std::stop_token stop = {},
    std::atomic<std::uint64_t>* receivedBytes = nullptr);

}
