// The shop's product-list page as a server sends it, read into the product list.
#include "shopplanner/ProductList.h"
#include "shopplanner/ProductPage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::int64_t NOW = 1700000000;
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    const shopplanner::ProductPage parsed = shopplanner::parseProductPage(page);
    shopplanner::ProductList list;
    shopplanner::applyProductPage(list, parsed, NOW);
    if (list.checked.size() != list.ProductNames.size() || list.ProductNames != parsed.products)
        std::abort();
    shopplanner::writeProductIni(list);
    return 0;
}
