#pragma once

// The shop planner of the web app over the core: the product list's INI file and saved pages,
// the map list's file with its own bytes, the map names from the map database, and the search.
// Texts are CP932 bytes unless a name says UTF-8. ShopBindings.cpp hands it to JavaScript.

#include "shopplanner/MapData.h"
#include "shopplanner/MapFileLines.h"
#include "shopplanner/PlannerSession.h"
#include "shopplanner/ProductList.h"
#include "shopsearch/SearchSettings.h"
#include "shopsearch/ShopSearch.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace webshop {

// A saved or pasted product page that gave products: the new list and the status text.
struct PageReading
{
    shopplanner::ProductList list;
    std::string status; // CP932: "受信しました" or the title followed by "を受信しました"
};

class ShopSession
{
public:
    // ---- the map database, for the map names of the map list ----
    bool adoptMapImage(std::vector<std::uint8_t> image);
    bool mapDataLoaded() const { return m_planner.mapData().isLoaded(); }

    // ---- the map list ----
    // A map file's bytes as the desktop reads them (every line end made CR LF), kept so that
    // unedited lines go back out with their own bytes; returns the text to edit (UTF-8, LF).
    std::string openMapFile(std::string_view bytes);
    // The edited text (UTF-8, LF) as the map file's bytes (CP932, CR LF).
    std::string mapFileBytes(std::string_view utf8) const;
    // The labels the search would give the map list's usable lines (CP932), one per line.
    std::vector<std::string> mapLabels(std::string_view mapListCp932) const;

    // The numbers (from 1) of the lines that hold something other than a comment (";"), a
    // switched-off line ("$") or nothing, and still give no map: the search passes them over.
    std::vector<int> unusedLines(std::string_view mapListCp932) const;

    // ---- the product list ----
    static shopplanner::ProductList readIni(std::string_view bytes, std::int64_t now);
    static std::string writeIni(const shopplanner::ProductList& list);
    // nullopt when the text holds no product (not a product page): the list stays as it is.
    static std::optional<PageReading> readPage(std::string_view page, std::int64_t now);
    // A typed or pasted name as the list keeps it (CP932, cleaned); empty when nothing is left.
    static std::string productName(std::string_view utf8);

    // ---- the search ----
    shop::SearchResult search(std::string_view mapListCp932, const shopplanner::ProductList& products,
        const shop::SearchSettings& settings, const shop::SearchCallbacks& callbacks) const;

private:
    // The map list's rules are the planner session's.
    shopplanner::PlannerSession m_planner { [] { return std::int64_t { 0 }; } };
};

}
