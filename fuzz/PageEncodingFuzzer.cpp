// The encoding a product page is read in: its first line stands for the fetch's Content-Type
// header, the rest for the page. A page is read in the encoding decided, or refused whole.
#include "platform/TextCodec.h"
#include "shopplanner/PageEncoding.h"
#include "shopplanner/ProductList.h"
#include "shopplanner/ProductPage.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using shopplanner::PageEncoding;
    using shopplanner::PageProblem;
    constexpr std::int64_t NOW = 1700000000;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    const std::string_view contentType
        = newline == std::string_view::npos ? std::string_view() : input.substr(0, newline);
    const std::string_view page = newline == std::string_view::npos ? input : input.substr(newline + 1);

    const PageEncoding decided = shopplanner::decidePageEncoding(page, contentType);
    if (decided.bomLength > page.size()
        || (decided.bomLength != 0) != (decided.source == PageEncoding::Source::ByteOrderMark))
        std::abort();
    // Undeclared bytes are UTF-8 exactly when they are well-formed UTF-8 beyond ASCII.
    if (decided.source == PageEncoding::Source::Bytes) {
        const bool ascii
            = std::all_of(page.begin(), page.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if ((decided.name == "UTF-8") != (!ascii && codec::isValidUtf8(page)))
            std::abort();
    }

    const shopplanner::ProductPage read = shopplanner::readProductPage(page, contentType);
    // A label that is not UTF-8 is never called a lie; a page read as UTF-8 was well-formed.
    if (read.problem == PageProblem::NotTheDeclaredEncoding
        && (read.encoding != "UTF-8" || read.encodingSource == PageEncoding::Source::Bytes))
        std::abort();
    if (read.problem == PageProblem::None && read.encoding == "UTF-8" && !page.empty()
        && !codec::isValidUtf8(page.substr(decided.bomLength)))
        std::abort();
    // A page that gives no list changes nothing; one that does replaces the list whole.
    shopplanner::ProductList list;
    list.ProductNames = { "old" };
    list.checked = { true };
    const std::string status = shopplanner::applyProductPage(list, read, NOW);
    if (read.problem != PageProblem::None && (list.ProductNames.size() != 1 || !list.checked[0]))
        std::abort();
    if (read.problem == PageProblem::None && list.ProductNames.size() != read.products.size())
        std::abort();
    // A list without a title is "受信しました", never the title's suffix alone.
    if (status.empty()
        || (read.problem == PageProblem::None && list.ListTitle.empty()
            && status != codec::toCp932(shopplanner::FETCH_RECEIVED_UTF8)))
        std::abort();
    return 0;
}
