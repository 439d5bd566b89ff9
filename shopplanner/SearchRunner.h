#pragma once

#include "shopsearch/ShopSearch.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

// The shop search as a background job. run() works on the calling (worker) thread and hands
// its report lines and status texts over as it goes; the window collects them with take() on
// its own thread, whenever the change counter has moved. A stop request ends the search early.
class SearchRunner
{
public:
    using Counter = std::atomic<std::uint64_t>;

    // The lines and the latest status text produced since the last call.
    struct Output
    {
        std::vector<shop::ReportLine> lines;
        std::optional<std::string> status; // CP932
    };

    // How the search ended: its result, or the text of an error that ended it.
    struct Finished
    {
        std::optional<shop::SearchResult> result;
        std::string error;
    };

    // Runs the search of "検索". changes counts every line and status handed over. With an
    // empty product list the answer that nothing is ticked becomes the line that says how to
    // get a product list.
    Finished run(const shop::SearchInput& input, std::stop_token stop, Counter& changes);

    Output take();

private:
    std::mutex m_mutex;
    Output m_pending; // guarded by m_mutex
};

namespace shopplanner {
// "商品リストがありません。…": the answer to 検索 while the product list is empty (UTF-8).
inline constexpr std::string_view EMPTY_PRODUCT_LIST_UTF8
    = "商品リストがありません。「web取得」、「ページを開く」（保存した商品ページ）、"
      "または商品名の入力と「追加」で商品リストを作ってください。";
}
