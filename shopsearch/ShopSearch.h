#pragma once

#include "shopsearch/ActionList.h"
#include "shopsearch/SearchSettings.h"
#include "shopsearch/ShopModel.h"
#include "shopsearch/ShopReport.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shop {

// Everything one search reads, filled by the window (or the command-line tool) when it starts.
struct SearchInput
{
    SearchSettings settings;
    std::vector<std::uint32_t> mapSeeds; // MapSeeds, in map-list line order
    std::vector<std::string> mapLabels; // MapLabels (CP932), parallel to mapSeeds
    bool mapDataLoaded = false; // labels carry map names from the map database
    std::vector<std::string> productNames; // ProductNames (CP932); the product count is its size
    std::vector<std::uint32_t> wanted; // positions of the ticked products, ascending
};

// Shared between the search and a window that polls it from another thread.
struct SearchProgress
{
    std::atomic<std::uint64_t> tried { 0 }; // candidates tried so far
    std::atomic<std::uint64_t> total { 0 }; // candidates in all (action entries x map entries)
    std::atomic<std::uint32_t> hits { 0 }; // hits reported so far
    std::atomic<bool> stop { false }; // set by the window to end the search early
};

enum class SearchOutcome
{
    OffsetsListed, // "検索対象オフセットの表示": the listing, no search
    NothingWanted, // "アイテムが選択されていません。"
    TooManyWanted, // "選択アイテムが多すぎます。"
    TooFewProducts, // fewer than six products: the shop could never fill its offer
    TooManyActions, // the settings would make an action list beyond SHOP_MAX_ACTION_ENTRIES
    NoHit, // "該当なし"
    Found, // fewer hits than the cut-off
    CutOff, // the cut-off was reached
    Stopped, // ended early through SearchProgress::stop
};

// Called on the search's own thread, in order, as the report grows.
struct SearchCallbacks
{
    std::function<void(const ReportLine&)> line; // each finished line of the result area
    std::function<void(std::string_view cp932)> status; // each new status-bar text
};

struct SearchResult
{
    SearchOutcome outcome = SearchOutcome::NoHit;
    std::vector<ReportLine> lines; // the whole result area
    std::string status; // the last status-bar text (CP932)
    bool scrollToTop = false; // the search asks for the result to be scrolled to its start
    std::uint32_t hitCount = 0;
    std::uint64_t candidatesTried = 0;
    std::vector<ActionEntry> actions; // the action list tried (or listed)
};

// The whole search of the "検索" button. The result area starts empty and the status text "".
SearchResult runShopSearch(
    const SearchInput& input, SearchProgress* progress = nullptr, const SearchCallbacks& callbacks = {});

// Fixed texts of the search (CP932).
std::string_view searchText(SearchOutcome outcome); // the line it writes, "" when none
std::string searchingStatus(); // "検索中"

// ---- The candidate loop on its own, for the report, the tests and the benchmarks ----

// One hit: one to three candidates in the order they were tried.
struct Hit
{
    int size = 0;
    std::array<CandidateRef, 3> parts {};
    bool operator==(const Hit&) const = default;
};

// A candidate that may still take part in a hit of several connections, as it was saved.
struct PartialHit
{
    std::uint32_t mask = 0;
    std::uint32_t map = 0;
    std::uint32_t action = 0;
    std::uint32_t count = 0;
};

struct CandidateSpace
{
    std::span<const JumpPair> jumps; // one per action entry, in list order (outer loop)
    std::span<const std::uint32_t> mapSeeds; // inner loop
    const OfferDrawer* drawer = nullptr;
    const WantedSet* wanted = nullptr;
    int connections = 1; // C; hits combine at most three candidates
};

// Tries every candidate (action entry outer, map entry inner) and calls onHit for each hit in
// the order the game-facing report lists them; onHit returns false to end the search at once
// (the cut-off). Combined hits are found through an index of the saved partial hits instead of
// rescanning them, with the same hits in the same order. Returns the number of candidates tried.
std::uint64_t findHits(
    const CandidateSpace& space, const std::function<bool(const Hit&)>& onHit, SearchProgress* progress = nullptr);

}
