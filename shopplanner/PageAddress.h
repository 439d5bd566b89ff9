#pragma once

#include <optional>
#include <string>
#include <string_view>

// The address web取得 fetches the product page from. The program is built with a default
// (the shop's host and port); the player can set another one, kept in the INI file.
namespace shopplanner {

// The longest address the INI file keeps whole (it keeps at most 100 bytes of a value).
inline constexpr std::size_t PAGE_URL_MAX_BYTES = 100;

// Checks an address typed by the player: "http://" or "https://" (either in any letter case),
// a host (a name, an IPv4 address or an IPv6 address in brackets), an optional ":port"
// (1..65535), then a path beginning with "/", an optional query; no user name, no fragment,
// no blanks or other bytes outside printable ASCII, at most PAGE_URL_MAX_BYTES. Returns the
// address with its scheme in lower case, or nullopt with why (UTF-8) filled in.
[[nodiscard]] std::optional<std::string> checkPageUrl(std::string_view text, std::string& why);

// Status texts (UTF-8).
inline constexpr std::string_view PAGE_URL_LABEL_UTF8 = "取得先";
// After a failed fetch: the specified text, then the address and how to change it.
std::string fetchFailedText(std::string_view url);
// web取得 without any address (neither set nor built in).
inline constexpr std::string_view PAGE_URL_UNSET_UTF8 = "取得先の URL が設定されていません。「取得先」欄に商品ページの "
                                                        "URL（http://… または https://…）を入力してください";
// An address refused by checkPageUrl, with the reason.
std::string pageUrlRefusedText(std::string_view why);
// An address accepted; url empty means back to the built-in address.
std::string pageUrlSetText(std::string_view url, std::string_view builtIn);
// After a failed fetch whose https server's certificate could not be verified.
std::string certificateFailedText(std::string_view url);

// The address web取得 fetches: the one the player set (setUrl, as the INI file or the 取得先
// box gave it), checked; else, when none is set, the built-in one. nullopt, with the status
// text (UTF-8) in status, when the set address is refused or there is no address at all: an
// address the player set is never replaced by another one.
[[nodiscard]] std::optional<std::string> addressToFetch(
    std::string_view setUrl, std::string_view builtIn, std::string& status);

// The setting to keep for a text typed into 取得先 (CP932 or ASCII): the checked address,
// or, when it is no usable one, the text as typed (trimmed), so that nothing the player typed
// is lost and nothing is fetched from it until it is mended; empty for an empty text.
std::string pageUrlToKeep(std::string_view typed);

}
