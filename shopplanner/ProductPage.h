#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/StopFlag.h"
#include "shopplanner/PageEncoding.h"
#include "shopplanner/ProductList.h"

// The web page that publishes the shop's current product list, and how a fetched page
// replaces the product list. The shop's own pages are Shift_JIS and read byte for byte; a page
// saved by a browser in UTF-8 (with a byte order mark or a declaration) is converted.
namespace shopplanner {

inline constexpr std::string_view PRODUCT_PAGE_PATH = "/wifilist.cgi";
inline constexpr std::string_view FETCH_ACCEPT = "text/html, */*";
inline constexpr std::string_view FETCH_USER_AGENT = "Mozilla/3.0 (compatible; Indy Library)";

// Status bar texts (UTF-8).
inline constexpr std::string_view FETCH_CONNECTING_SUFFIX_UTF8 = " に接続中";
inline constexpr std::string_view FETCH_FAILED_UTF8 = "接続に失敗しました";
inline constexpr std::string_view FETCH_RECEIVED_UTF8 = "受信しました";
inline constexpr std::string_view FETCH_TITLE_RECEIVED_SUFFIX_UTF8 = "を受信しました";
inline constexpr std::string_view FETCH_CANCELLED_UTF8 = "web取得を中止しました";

// A saved page opened from a file ("ページを開く", or dropped on the window).
inline constexpr std::string_view PAGE_FILE_READ_SUFFIX_UTF8 = "を読み込みました";

inline constexpr std::string_view PAGE_FILE_CANCELLED_UTF8 = "ページの読み込みを中止しました";

struct PageFileRead
{
    enum class Error
    {
        None,
        CannotRead, // missing, no regular file, a read error
        TooLarge, // more than PAGE_MAX_BYTES
        Cancelled, // a stop was requested
    };
    Error error = Error::None;
    std::string bytes; // the page, byte for byte (only without an error)
    int systemError = 0; // errno for CannotRead; EINVAL: the file is not a regular file
};

// A saved page handed over as bytes (a browser's file): held to the same bound as a file read.
PageFileRead pageFileOf(std::string bytes);

// Reads a saved page, at most PAGE_MAX_BYTES of it: a larger file is refused whole. Only a
// regular file is read, so that a FIFO cannot hold the reader; a stop request ends the read
// between two blocks.
[[nodiscard]] PageFileRead readPageFile(const std::filesystem::path& path, const platform::StopFlag& stop = {});

// Why a page gives no product list. Such a page changes nothing: the list, its ticks, title
// and expiry stay as they were, and the status says what came.
enum class PageProblem
{
    None,
    Empty, // no bytes at all (a 204, an empty 200, an empty file)
    Compressed, // gzip or another content coding that was never asked for
    NoProductList, // no table row with a product
    TooManyProducts, // more rows than PRODUCT_LIST_MAX
    UnreadableEncoding, // an encoding other than Shift_JIS and UTF-8 (encoding names it)
    // The page says it is UTF-8 (a byte order mark, the Content-Type, a <meta> tag) while its
    // bytes are not: a Shift_JIS page with a wrong label, or damaged bytes.
    NotTheDeclaredEncoding,
};

struct ProductPage
{
    std::optional<std::string> title; // set when the page holds "<h3>"
    std::optional<std::int32_t> expire; // set when the page holds "time = "
    std::vector<std::string> products; // second cells of the table rows, in page order
    // Set when the page gives no product list; products then holds nothing to use.
    PageProblem problem = PageProblem::None;
    std::string encoding = "Shift_JIS"; // as decidePageEncoding decided it
    PageEncoding::Source encodingSource = PageEncoding::Source::Bytes; // and what decided it
    // Names (and a title) with a character that Shift_JIS cannot hold, as the page wrote them
    // (UTF-8). Such a product keeps its place, so that the products after it keep their
    // numbers, but not its name: its entry is empty. Such a title is left out.
    std::vector<std::string> unconvertible;
};

// The status for a page that gives no product list (UTF-8). subject names the page, e.g.
// "saved.html " or "受信したページ（HTTP 200）"; encoding is the page's.
std::string pageProblemText(PageProblem problem, std::string_view subject, std::string_view encoding = {},
    PageEncoding::Source source = PageEncoding::Source::Bytes);
// The same for a page read by readProductPage.
std::string pageProblemText(const ProductPage& page, std::string_view subject);

// What declared a page's encoding, for messages (UTF-8): "バイト順マーク（BOM）", ...
std::string_view encodingSourceText(PageEncoding::Source source);

// What the status adds when names were left out (UTF-8), empty when none were.
std::string unconvertibleText(const ProductPage& page);

// The bytes of a page with a gzip stream's magic number at their start.
bool looksCompressed(std::string_view page);

// Reads a page in whatever encoding decidePageEncoding finds (contentType: the fetch's
// Content-Type header), giving the title and names in CP932. A Shift_JIS page is read byte
// for byte; a UTF-8 one is converted name by name.
ProductPage readProductPage(std::string_view bytes, std::string_view contentType = {});

// Reads a page's bytes as Shift_JIS. The title and each product name are cleaned as the INI file keeps them
// (cleanListText), so that the list shown is the list that comes back from the INI file.
ProductPage parseProductPage(std::string_view page);

// Replaces the product list with a fetched page (all entries unchecked) and returns the
// status text (CP932): "受信しました", or the title followed by "を受信しました" when the page
// gives a title that is not empty (never the suffix alone). A page that
// gives no product list changes nothing; the status is then its problem's text for subject.
std::string applyProductPage(
    ProductList& list, const ProductPage& page, std::int64_t now, std::string_view subject = "受信したページ");

// The "[list]" section the INI file would hold after reading a page: "[list]", "TITLE="
// when the title is not empty, "EXPIRE=" when the page gives an expiry other than
// 2147483647, "ITEM=" for each product in page order. CP932 with CR LF line ends, or UTF-8
// with LF line ends.
enum class SectionText
{
    Cp932CrLf,
    Utf8Lf
};
std::string pageListSection(const ProductPage& page, SectionText form);

}
