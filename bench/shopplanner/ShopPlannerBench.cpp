#include "shopplanner/ProductList.h"
#include "shopplanner/ProductPage.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace shopplanner;

namespace {

// A product name of the page's kind: kana and a running number, 10 to 20 bytes.
std::string productName(int i) { return "\x82\xE2\x82\xAD\x82\xBB\x82\xA4 No." + std::to_string(i); }

// vantrel.ini with 200,000 products, 30,000 of them wanted (every fifth product, half of them
// written in lower case, so that the case-insensitive comparison has work to do).
std::string bigIni(int products, int wanted)
{
    std::string ini = "[list]\r\nTITLE=bench\r\n";
    for (int i = 0; i < products; ++i)
        ini += "ITEM=Item" + productName(i) + "\r\n";
    ini += "[target]\r\n";
    for (int i = 0; i < wanted; ++i) {
        const int product = (i * 5) % products;
        ini += (i % 2 ? "ITEM=ITEM" : "ITEM=item") + productName(product) + "\r\n";
    }
    return ini;
}

void BM_ReadIniWithManyWantedNames(benchmark::State& state)
{
    const std::string ini = bigIni(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::size_t checked = 0;
    for (auto _ : state) {
        const ProductList list = readProductIni(ini, 0);
        checked = list.wantedIndexes().size();
        benchmark::DoNotOptimize(checked);
    }
    state.counters["checked"] = static_cast<double>(checked);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ini.size()));
}
// The reader keeps at most 10,000 products and wanted names: a list at that bound, and
// damaged files far beyond it.
BENCHMARK(BM_ReadIniWithManyWantedNames)
    ->Args({ 10000, 10000 })
    ->Args({ 200000, 30000 })
    ->Args({ 40000, 40000 })
    ->Unit(benchmark::kMillisecond);

// A product page of 4 MiB, read into the product list as after a fetch.
std::string bigPage(std::size_t bytes, int rows)
{
    std::string page
        = "<html><h3>\x8F\x74\x82\xCC\x83\x8A\x83\x58\x83\x67</h3>\n<p>time = 1800000000 (JST)</p>\n<table>\n"
          "<tr><th>No</th><th>name</th><th>price</th></tr>\n";
    for (int i = 0; i < rows; ++i)
        page += "<tr><td>" + std::to_string(i) + "</td><td>\n" + productName(i) + "\n</td><td>100</td></tr>\n";
    page += "</table>";
    // Padding outside the rows up to the size (comments the server adds).
    if (page.size() < bytes)
        page += "<!--" + std::string(bytes - page.size() - 7, 'x') + "-->";
    return page;
}

void BM_ReadLargePage(benchmark::State& state)
{
    const std::string page = bigPage(4 * 1024 * 1024, static_cast<int>(state.range(0)));
    std::size_t products = 0;
    for (auto _ : state) {
        ProductList list;
        applyProductPage(list, parseProductPage(page), 0);
        products = list.size();
        benchmark::DoNotOptimize(products);
    }
    state.counters["products"] = static_cast<double>(products);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
// 10,000 rows is the most a list takes; 100,000 rows are refused at the 10,001st.
BENCHMARK(BM_ReadLargePage)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}
