/*
 * Implements the web shop session by forwarding to the planner session it owns and to
 * shopplanner's free functions. The map database and map-file text go through m_planner. Reading
 * and writing the product list need no session state and take the current time as an argument.
 * search assembles a SearchInput from the parsed map list, the product list and the window's
 * settings, then runs the search with the caller's callbacks.
 */
#include "web/core/ShopSession.h"

#include "platform/TextCodec.h"
#include "shopplanner/ProductPage.h"

namespace webshop {

bool ShopSession::adoptMapImage(std::vector<std::uint8_t> image) { return m_planner.adoptMapImage(std::move(image)); }

std::string ShopSession::openMapFile(std::string_view bytes) { return m_planner.openMapFile(bytes); }

std::string ShopSession::mapFileBytes(std::string_view utf8) const { return m_planner.mapFileBytes(utf8); }

std::vector<std::string> ShopSession::mapLabels(std::string_view mapListCp932) const
{
    // The whole search input is built from the map list, and only its labels are kept.
    return m_planner.searchInput(mapListCp932).mapLabels;
}

std::vector<int> ShopSession::unusedLines(std::string_view mapListCp932) const
{
    return m_planner.unusedLines(mapListCp932);
}

shopplanner::ProductList ShopSession::readIni(std::string_view bytes, std::int64_t now)
{
    return shopplanner::readProductIni(bytes, now);
}

std::string ShopSession::writeIni(const shopplanner::ProductList& list) { return shopplanner::writeProductIni(list); }

std::optional<PageReading> ShopSession::readPage(std::string_view page, std::int64_t now)
{
    const shopplanner::ProductPage parsed = shopplanner::parseProductPage(page);
    // A page with no products gives nullopt, and nothing is applied to any list.
    if (parsed.products.empty())
        return std::nullopt;
    PageReading reading;
    // The page's products go into a fresh list, and the status text applyProductPage returns
    // becomes the reading's status.
    reading.status = shopplanner::applyProductPage(reading.list, parsed, now);
    return reading;
}

std::string ShopSession::productName(std::string_view utf8) { return shopplanner::cleanListText(codec::toCp932(utf8)); }

shop::SearchResult ShopSession::search(std::string_view mapListCp932, const shopplanner::ProductList& products,
    const shop::SearchSettings& settings, const shop::SearchCallbacks& callbacks) const
{
    shop::SearchInput input;
    input.settings = settings;
    // The window searches the offsets exactly when its action count reads 0.
    input.settings.offsetSearch = settings.maxActions == 0;
    shop::SearchInput maps = m_planner.searchInput(mapListCp932);
    input.mapSeeds = std::move(maps.mapSeeds);
    input.mapLabels = std::move(maps.mapLabels);
    input.mapDataLoaded = maps.mapDataLoaded;
    input.productNames = products.ProductNames;
    // Each wanted index refers to a position in productNames, copied just above.
    for (const int w : products.wantedIndexes())
        input.wanted.push_back(static_cast<std::uint32_t>(w));
    return shop::runShopSearch(input, nullptr, callbacks);
}

}
