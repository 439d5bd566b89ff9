#pragma once

#include "shopsearch/ShopSearch.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Runs one shop search on a thread of its own, so that the window stays painted while it
// works. The search hands over its report lines and status texts as it goes; the window
// collects them with take() from its own thread. Nothing else is shared.
class SearchRunner {
public:
    SearchRunner() = default;
    SearchRunner(const SearchRunner&) = delete;
    SearchRunner& operator=(const SearchRunner&) = delete;
    ~SearchRunner();

    void start(shop::SearchInput input);
    bool isFinished() const { return m_finished.load(std::memory_order_acquire); }
    // Asks the search to end early (only used when the window closes during a search).
    void requestStop() { m_progress.stop.store(true); }

    // The lines and the latest status text produced since the last call.
    struct Output {
        std::vector<shop::ReportLine> lines;
        std::optional<std::string> status; // CP932
    };
    Output take();

    // Waits for the end of the search and returns its result (once); an error that ended the
    // search is raised here.
    shop::SearchResult finish();

private:
    shop::SearchInput m_input;
    shop::SearchProgress m_progress;
    std::thread m_thread;
    std::atomic<bool> m_finished { false };
    std::mutex m_mutex;
    Output m_pending; // guarded by m_mutex
    shop::SearchResult m_result; // written by the search thread before m_finished
    std::exception_ptr m_error; // likewise
};
