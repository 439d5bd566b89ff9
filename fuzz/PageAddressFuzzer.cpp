// The address web取得 fetches from, as the player types it or the INI file holds it. An
// address the check accepts is one libcurl parses to the same scheme, port, path and query;
// the check gives the same answer twice.
#include "shopplanner/PageAddress.h"

#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace {

struct UrlDeleter
{
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

struct TextDeleter
{
    void operator()(char* text) const { curl_free(text); }
};

// One part of the URL as libcurl reads it, empty when it has none.
std::string part(CURLU* url, CURLUPart which)
{
    char* text = nullptr;
    if (curl_url_get(url, which, &text, 0) != CURLUE_OK)
        return {};
    const std::unique_ptr<char, TextDeleter> owned(text);
    return text;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    const std::optional<std::string> url = shopplanner::checkPageUrl(text, why);
    std::string kept = shopplanner::pageUrlToKeep(text);
    std::string status;
    const std::optional<std::string> fetched
        = shopplanner::addressToFetch(text, "http://127.0.0.1/wifilist.cgi", status);
    if (!url) {
        // A refusal says why, and what is refused is never fetched.
        if (why.empty() || (!text.empty() && fetched))
            std::abort();
        return 0;
    }
    if (url->size() > shopplanner::PAGE_URL_MAX_BYTES || kept != *url || fetched != url)
        std::abort();
    std::string again;
    if (shopplanner::checkPageUrl(*url, again) != url)
        std::abort();

    const std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url->c_str(), CURLU_PATH_AS_IS) != CURLUE_OK)
        std::abort();
    const std::string scheme = url->starts_with("https://") ? "https" : "http";
    if (part(parsed.get(), CURLUPART_SCHEME) != scheme)
        std::abort();
    if (!part(parsed.get(), CURLUPART_USER).empty() || !part(parsed.get(), CURLUPART_FRAGMENT).empty())
        std::abort();
    // The path and query follow the host; libcurl must see the same.
    const std::string_view rest = std::string_view(*url).substr(scheme.size() + 3);
    const std::string_view pathAndQuery = rest.substr(rest.find('/'));
    std::string curlPath = part(parsed.get(), CURLUPART_PATH);
    const std::string query = part(parsed.get(), CURLUPART_QUERY);
    if (pathAndQuery.find('?') != std::string_view::npos)
        curlPath += "?" + query;
    if (curlPath != pathAndQuery)
        std::abort();
    // The port, when one is given, is the one libcurl connects to.
    const std::string_view authority = rest.substr(0, rest.find('/'));
    const std::size_t colon = authority.rfind(':');
    const std::size_t bracket = authority.rfind(']');
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        const std::string port = std::to_string(std::stoi(std::string(authority.substr(colon + 1))));
        if (part(parsed.get(), CURLUPART_PORT) != port)
            std::abort();
    }
    return 0;
}
