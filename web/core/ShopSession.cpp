#include "web/core/ShopSession.h"

#include "platform/TextCodec.h"
#include "platform/TextScan.h"
#include "shopplanner/MapList.h"
#include "shopplanner/ProductPage.h"

namespace webshop {

bool ShopSession::adoptMapImage(std::vector<std::uint8_t> image)
{
    return m_mapData.loadImage(std::move(image)) == shopplanner::MapData::LoadResult::Loaded;
}

std::string ShopSession::openMapFile(std::string_view bytes)
{
    const std::string text = shopplanner::mapFileText(bytes);
    m_mapLines.clear();
    m_mapLines.keep(text);
    return shopplanner::MapFileLines::toUtf8(text);
}

std::string ShopSession::mapFileBytes(std::string_view utf8) const { return m_mapLines.toCp932(utf8); }

std::vector<std::string> ShopSession::mapLabels(std::string_view mapListCp932) const
{
    return shopplanner::buildMapEntries(mapListCp932, m_mapData).MapLabels;
}

std::vector<int> ShopSession::unusedLines(std::string_view mapListCp932) const
{
    std::vector<int> unused;
    int number = 0;
    for (const std::string_view line : textscan::splitLines(mapListCp932)) {
        ++number;
        if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == ';' || line.front() == '$')
            continue;
        const std::vector<std::string> one { std::string(line) };
        if (shopplanner::buildMapEntries(one, m_mapData).MapSeeds.empty())
            unused.push_back(number);
    }
    return unused;
}

shopplanner::ProductList ShopSession::readIni(std::string_view bytes, std::int64_t now)
{
    return shopplanner::readProductIni(bytes, now);
}

std::string ShopSession::writeIni(const shopplanner::ProductList& list) { return shopplanner::writeProductIni(list); }

std::optional<PageReading> ShopSession::readPage(std::string_view page, std::int64_t now)
{
    const shopplanner::ProductPage parsed = shopplanner::parseProductPage(page);
    if (parsed.products.empty())
        return std::nullopt;
    PageReading reading;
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
    shopplanner::MapEntries entries = shopplanner::buildMapEntries(mapListCp932, m_mapData);
    input.mapSeeds = std::move(entries.MapSeeds);
    input.mapLabels = std::move(entries.MapLabels);
    input.mapDataLoaded = m_mapData.isLoaded();
    input.productNames = products.ProductNames;
    for (const int w : products.wantedIndexes())
        input.wanted.push_back(static_cast<std::uint32_t>(w));
    return shop::runShopSearch(input, nullptr, callbacks);
}

}
