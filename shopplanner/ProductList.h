#pragma once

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

struct ProductList {
    // ProductNames: a product's number is its position from 0.
    std::vector<std::string> ProductNames;
    // The check mark of each product, parallel to ProductNames.
    std::vector<bool> checked;
    std::string ListTitle;
    std::int32_t ListExpire = LIST_NO_EXPIRY;
    // The caption above the check list (Label5), CP932.
    std::string caption = defaultCaption();

    static std::string defaultCaption(); // "商品リスト"

    std::size_t size() const { return ProductNames.size(); }
    // Positions of the checked products in ascending order.
    std::vector<int> wantedIndexes() const;
    // "選択解除".
    void uncheckAll();
};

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

// Reads the INI text line by line ("[list]" TITLE/EXPIRE/ITEM, "[target]" ITEM); now is
// the current time in seconds since 1970-01-01 UTC, for the expiry caption.
ProductList readProductIni(std::string_view text, std::int64_t now);

// Reads the INI file; a missing or unreadable file gives the empty list, silently.
ProductList readProductIniFile(const std::filesystem::path& path, std::int64_t now);

// The INI text in the program's layout, every line ending CR LF.
std::string writeProductIni(const ProductList& list);

// Replaces the INI file atomically; false on failure (the caller ignores it at close).
bool writeProductIniFile(const std::filesystem::path& path, const ProductList& list);

}
