/*
 * Checks the product page address a player types, chooses the address a fetch uses, and builds the
 * status texts around it. checkPageUrl is the single gate. addressToFetch runs it on any address
 * the player set. pageUrlToKeep runs it only to normalise the scheme, and keeps an unusable text
 * as typed.
 */
#include "shopplanner/PageAddress.h"

#include "shopplanner/PageEncoding.h"
#include "shopplanner/ProductPage.h"

#include "platform/TextScan.h"

#include <cstdint>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace shopplanner {

namespace {

    // ASCII only, so the result does not depend on the locale.
    bool isAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    // A host name of letters, digits, '-' and '.' (labels not empty), or an IPv4 address (which
    // is such a name too), or an IPv6 address in brackets.
    bool isHost(std::string_view host)
    {
        if (host.empty())
            return false;
        if (host.front() == '[') {
            if (host.size() < 3 || host.back() != ']')
                return false;
            // Letters, digits, ':' and '.' alone are no address yet ("[21]"): the system's
            // own reader decides.
            const std::string address(host.substr(1, host.size() - 2));
            in6_addr parsed {};
            // "[::1]" passes; "[]" fails the size check, and "[x]" fails here.
            return ::inet_pton(AF_INET6, address.c_str(), &parsed) == 1;
        }
        // Refusing a leading or trailing dot and ".." makes every label non-empty: "example.jp"
        // passes and "a..jp" fails; letter case is kept.
        if (host.front() == '.' || host.back() == '.' || host.find("..") != std::string_view::npos)
            return false;
        for (const char c : host) {
            if (!(isAlnum(c) || c == '-' || c == '.'))
                return false;
        }
        return true;
    }

    bool isPort(std::string_view port)
    {
        // Five digits at most keep the value below 100000, so it cannot overflow; "080" reads as
        // 80, while 0 and 65536..99999 fail.
        if (port.empty() || port.size() > 5)
            return false;
        std::uint32_t value = 0;
        for (const char c : port) {
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + static_cast<std::uint32_t>(c - '0');
        }
        return value >= 1 && value <= 65535;
    }

}

std::optional<std::string> checkPageUrl(std::string_view text, std::string& why)
{
    if (text.size() > PAGE_URL_MAX_BYTES) {
        why = "長すぎます（" + std::to_string(PAGE_URL_MAX_BYTES) + " バイトまで）";
        return std::nullopt;
    }
    for (const char c : text) {
        // A byte of 0x80 or above is negative where char is signed and fails the first test; where
        // char is unsigned it fails the second. Either way, non-ASCII text is refused.
        if (c <= 0x20 || c >= 0x7F) {
            why = "空白や半角英数字記号以外の文字は使えません";
            return std::nullopt;
        }
    }
    std::string scheme;
    if (startsWithIgnoringAsciiCase(text, "http://"))
        scheme = "http://";
    else if (startsWithIgnoringAsciiCase(text, "https://"))
        scheme = "https://";
    else {
        why = "http:// または https:// で始めてください";
        return std::nullopt;
    }
    const std::string_view rest = text.substr(scheme.size());
    const std::size_t slash = rest.find('/');
    // With no '/', the whole rest is the authority, and the path check below refuses it.
    const std::string_view authority = rest.substr(0, slash);
    if (authority.find('@') != std::string_view::npos) {
        why = "ユーザー名は入れられません";
        return std::nullopt;
    }
    std::string_view host = authority;
    // A port follows the last ':' outside an IPv6 address's brackets.
    const std::size_t colon = authority.rfind(':');
    const std::size_t bracket = authority.rfind(']');
    // "[::1]:8080" splits off port 8080, while "[::1]" keeps its colons because they come before
    // the ']'; "host:" fails with an empty port.
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        host = authority.substr(0, colon);
        if (!isPort(authority.substr(colon + 1))) {
            why = "ポート番号が正しくありません";
            return std::nullopt;
        }
    }
    if (!isHost(host)) {
        why = "ホスト名が正しくありません";
        return std::nullopt;
    }
    if (slash == std::string_view::npos || slash + 1 >= rest.size()) {
        why = "ホスト名の後にページのパス（例: " + std::string(PRODUCT_PAGE_PATH) + "）を付けてください";
        return std::nullopt;
    }
    if (rest.find('#') != std::string_view::npos) {
        why = "# 以降は付けられません";
        return std::nullopt;
    }
    return scheme + std::string(rest);
}

std::string fetchFailedText(std::string_view url)
{
    return std::string(FETCH_FAILED_UTF8) + "（" + std::string(url) + "）。取得先は「"
        + std::string(PAGE_URL_LABEL_UTF8) + "」欄で変えられます";
}

std::string pageUrlRefusedText(std::string_view why)
{
    return "取得先の URL が正しくありません: " + std::string(why) + "。例: http://example.jp"
        + std::string(PRODUCT_PAGE_PATH);
}

std::string certificateFailedText(std::string_view url)
{
    return std::string(FETCH_FAILED_UTF8) + "（" + std::string(url)
        + "）。サーバーの証明書を確認できませんでした（自己署名、期限切れ、別の名前の証明書など）";
}

std::optional<std::string> addressToFetch(std::string_view setUrl, std::string_view builtIn, std::string& status)
{
    if (setUrl.empty()) {
        if (builtIn.empty())
            status = PAGE_URL_UNSET_UTF8;
        // The built-in address is returned unchecked. status is written only when there is no
        // address at all; when an address is returned, status is left as it was.
        return builtIn.empty() ? std::nullopt : std::optional<std::string>(builtIn);
    }
    std::string why;
    std::optional<std::string> url = checkPageUrl(setUrl, why);
    if (!url)
        status = pageUrlRefusedText(why);
    return url;
}

std::string pageUrlToKeep(std::string_view typed)
{
    const std::string_view text = textscan::trimControls(typed);
    std::string why;
    // An empty text fails the scheme check and is kept as the empty setting.
    if (std::optional<std::string> url = checkPageUrl(text, why))
        return std::move(*url);
    return std::string(text);
}

std::string pageUrlSetText(std::string_view url, std::string_view builtIn)
{
    if (url.empty())
        return builtIn.empty() ? std::string("取得先を消しました")
                               : "取得先を既定の " + std::string(builtIn) + " に戻しました";
    return "取得先を " + std::string(url) + " にしました";
}

}
