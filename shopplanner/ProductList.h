#pragma once

#include "platform/AtomicFile.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The shop's product list with the player's wanted products, its title and expiry time,
// and the INI file "vantrel.ini" that keeps them between runs. Texts are CP932 bytes.
namespace shopplanner {

inline constexpr std::int32_t LIST_NO_EXPIRY = 2147483647;
inline constexpr std::string_view INI_FILE_NAME = "vantrel.ini";

// Bounds on what a product list is read from, far above any real shop's list: a product page
// (fetched or saved) and the INI file are read up to PAGE_MAX_BYTES, and a list holds at most
// PRODUCT_LIST_MAX products. They keep a damaged or hostile file from holding the window.
inline constexpr std::size_t PAGE_MAX_BYTES = 4 * 1024 * 1024;
inline constexpr std::size_t PRODUCT_LIST_MAX = 10'000;

// "4 MiB", for messages that name the byte bound (UTF-8).
std::string pageMaxBytesText();

struct ProductList
{
    // ProductNames: a product's number is its position from 0.
    std::vector<std::string> ProductNames;
    // The check mark of each product, parallel to ProductNames.
    std::vector<bool> checked;
    std::string ListTitle;
    std::int32_t ListExpire = LIST_NO_EXPIRY;
    // The caption above the check list (Label5), CP932.
    std::string caption = defaultCaption();
    // The address web取得 fetches, as the player set it (kept under "[web]" as "URL=", read
    // whole and checked where it is used: an address too long or malformed is refused, never
    // cut nor replaced); empty: the program's built-in address.
    std::string pageUrl;

    static std::string defaultCaption(); // "商品リスト"

    std::size_t size() const { return ProductNames.size(); }
    [[nodiscard]] bool empty() const { return ProductNames.empty(); }
    // Positions of the checked products in ascending order.
    std::vector<int> wantedIndexes() const;
    // Removes every check mark ("選択解除").
    void uncheckAll();

    // Editing by hand. A name is cleaned as a page's names are (cleanListText); an empty
    // name is refused, and so are a name of more than INI_VALUE_MAX_BYTES bytes once cleaned
    // and a product beyond PRODUCT_LIST_MAX. Check marks stay with their products. false when
    // refused or when the position is outside the list.
    [[nodiscard]] bool add(std::string_view name);
    [[nodiscard]] bool rename(std::size_t index, std::string_view name);
    [[nodiscard]] bool remove(std::size_t index);
    // Swaps the product with its neighbour before (up) or after it.
    [[nodiscard]] bool moveUp(std::size_t index);
    [[nodiscard]] bool moveDown(std::size_t index);
};

// A product name or title as the INI file keeps it: leading and trailing bytes 0x00..0x20
// removed (as the INI reader trims values) and every other byte below 0x20 (CR, LF, TAB, ...)
// made one blank, so that no value can break a line of the INI file.
std::string cleanListText(std::string_view text);

// The INI file keeps at most the first INI_VALUE_MAX_BYTES bytes of a value.
inline constexpr std::size_t INI_VALUE_MAX_BYTES = 100;

// The longest start of a CP932 text that fits maxBytes and ends at a character boundary
// (never inside a double-byte character).
std::string_view characterPrefix(std::string_view cp932, std::size_t maxBytes);

// A name or title as the INI file gives it back: cleaned (cleanListText), then cut to at most
// INI_VALUE_MAX_BYTES at a Shift_JIS character boundary (never inside a double-byte
// character) and cleaned again, so that no blank is left at its end.
std::string fittedListText(std::string_view cp932);

// The text followed by others: a lone Shift_JIS lead byte at its end would take the first
// byte of what follows as its trail byte, so it becomes '?'.
std::string withoutDanglingLeadByte(std::string_view cp932);

// Captions (CP932).
std::string titledCaption(std::string_view title); // "商品リスト（" + title + "）"
std::string expiredCaption(); // "商品リスト（期限切れ）"

// At start a list is expired when its expiry lies before now; after a fetch already
// when now has reached it.
constexpr bool isExpiredAtStart(std::int32_t expire, std::int64_t now) { return expire < now; }
constexpr bool isExpiredAfterFetch(std::int32_t expire, std::int64_t now) { return now >= expire; }

// A signed 32-bit decimal number (blanks around it allowed), or LIST_NO_EXPIRY when the
// text is not one.
std::int32_t parseExpiry(std::string_view text);

// Reads the INI text line by line ("[list]" TITLE/EXPIRE/ITEM, "[target]" ITEM, "[web]"
// URL; a value keeps at most its first INI_VALUE_MAX_BYTES bytes, cut at a character
// boundary, before its ends are trimmed, and URL is kept whole); now is
// the current time in seconds since 1970-01-01 UTC, for the expiry caption. Products and
// wanted names beyond the first PRODUCT_LIST_MAX of each are left out.
ProductList readProductIni(std::string_view text, std::int64_t now);

// What the "[list]" section of INI text holds, counted as readProductIni reads it: whether
// there is one, and how many ITEM lines it has.
struct IniListShape
{
    bool listSection = false;
    std::size_t items = 0;
};
IniListShape iniListShape(std::string_view text);

// Why INI text cannot be read whole as a product list (what readProductIni would leave out
// would be lost at the next save): more than PAGE_MAX_BYTES, or more than PRODUCT_LIST_MAX
// products in its list.
enum class IniFault
{
    None,
    TooLarge,
    TooManyProducts,
};
IniFault iniFault(std::string_view text);
// The most a reader takes of an INI file: a byte more than the cap, so that a larger file is
// known to be one without reading it all.
inline constexpr std::size_t INI_READ_BYTES = PAGE_MAX_BYTES + 1;

// Reads the INI file, its first PAGE_MAX_BYTES at most; a missing or unreadable file gives
// the empty list, silently.
ProductList readProductIniFile(const std::filesystem::path& path, std::int64_t now);

// The INI text in the program's layout, every line ending CR LF: "[list]", "[target]", then
// "[web]" with "URL=" only when an address is set. A line break that reaches a value is
// written as a blank.
std::string writeProductIni(const ProductList& list);

// The "[list]" section alone (title, expiry, products), each line followed by lineEnd.
std::string writeListSection(const ProductList& list, std::string_view lineEnd = "\r\n");

// Replaces the INI file atomically (see fileutil::saveFile); on failure the result carries the
// system's reason.
[[nodiscard]] fileutil::SaveResult writeProductIniFile(const std::filesystem::path& path, const ProductList& list);

}
