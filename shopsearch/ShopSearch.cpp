/*
 * Runs one shop search from a SearchInput to a SearchResult, refusing early with a single plain
 * line when the input cannot be searched. A Search object lives for one run. Its status and line
 * record each status text and report line in the result and pass each one to the caller's
 * callbacks at once, so both see the same sequence. After the checks it builds the jump pairs and
 * the offer drawer and lets findHits walk the candidates while each hit's lines are written. It
 * closes with one outcome, a status text and, for most outcomes, a final line; searchText and
 * searchingStatus give the same fixed texts to callers outside a search.
 */
#include "shopsearch/ShopSearch.h"

#include "platform/TextCodec.h"

#include <algorithm>
#include <stdexcept>

namespace shop {

namespace {
    // Every text is converted to CP932 once, when searchTexts is first called.
    struct SearchTexts
    {
        std::string nothingWanted = codec::toCp932("アイテムが選択されていません。");
        std::string tooManyWanted = codec::toCp932("選択アイテムが多すぎます。");
        std::string tooFewProducts = codec::toCp932("商品リストの商品が６個未満なので検索できません。");
        std::string tooManyActions = codec::toCp932("行動の組み合わせが多すぎるので検索できません。");
        std::string notFound = codec::toCp932("見つかりませんでした。");
        std::string stopped = codec::toCp932("検索を中断しました。");
        std::string searching = codec::toCp932("検索中");
        std::string noHit = codec::toCp932("該当なし");
        std::string foundSuffix = codec::toCp932("個の結果を発見");
        std::string cutOffSuffix = codec::toCp932("個以上の結果を発見");
        std::string stoppedSuffix = codec::toCp932("個の結果で中断");
        std::string cutOffOpen = codec::toCp932("規定数(");
        std::string cutOffClose = codec::toCp932("個)を越えたので打ち切ります。");
    };

    const SearchTexts& searchTexts()
    {
        static const SearchTexts t;
        return t;
    }

    // Three connections at most take part in one hit, six products each.
    constexpr int MAX_COMBINED_PRODUCTS = 3 * SHOP_OFFER_SIZE;

    class Search
    {
    public:
        // Input and callbacks are held by reference, so both must outlive run. run moves the
        // result out, so each Search is run only once.
        Search(const SearchInput& input, SearchProgress* progress, const SearchCallbacks& callbacks)
            : m_input(input)
            , m_progress(progress)
            , m_callbacks(callbacks)
        {
        }

        SearchResult run();

    private:
        void status(std::string text)
        {
            m_result.status = std::move(text);
            if (m_callbacks.status)
                m_callbacks.status(m_result.status);
        }

        void line(ReportLine line)
        {
            m_result.lines.push_back(std::move(line));
            if (m_callbacks.line)
                m_callbacks.line(m_result.lines.back());
        }

        const SearchInput& m_input;
        SearchProgress* m_progress;
        const SearchCallbacks& m_callbacks;
        SearchResult m_result;
    };

    SearchResult Search::run()
    {
        const SearchTexts& t = searchTexts();
        const SearchSettings& settings = m_input.settings;
        // This is checked before anything is reported, so a mismatch throws with no status or line
        // sent.
        if (m_input.mapLabels.size() != m_input.mapSeeds.size())
            throw std::invalid_argument("every map entry needs its label");

        // The empty status goes out first, so the caller's status bar is cleared before any
        // refusal or search.
        status({});
        std::vector<std::uint32_t> wanted = m_input.wanted;
        std::sort(wanted.begin(), wanted.end());
        // Duplicate ticks count once: wanted {4, 4, 7} gives w = 2.
        wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
        const auto w = static_cast<std::int64_t>(wanted.size());

        std::vector<ActionEntry>& actions = m_result.actions;
        if (!buildActionList(settings, actions)) {
            // On refusal the partly built list is discarded, so the result carries no actions.
            actions.clear();
            m_result.outcome = SearchOutcome::TooManyActions;
            line(plainLine(t.tooManyActions));
            return std::move(m_result);
        }
        // The listing comes before the wanted checks, so it works with nothing ticked and never
        // starts a search.
        if (settings.listOffsets) {
            m_result.outcome = SearchOutcome::OffsetsListed;
            for (ReportLine& l : offsetsListing(actions))
                line(std::move(l));
            return std::move(m_result);
        }

        const std::int64_t connections = settings.connections;
        if (w == 0) {
            m_result.outcome = SearchOutcome::NothingWanted;
            line(plainLine(t.nothingWanted));
            return std::move(m_result);
        }
        // Each connection offers six products. With 2 connections, 12 wanted products pass and 13
        // are refused.
        if (6 * connections < w) {
            m_result.outcome = SearchOutcome::TooManyWanted;
            line(plainLine(t.tooManyWanted));
            return std::move(m_result);
        }
        const auto productCount = static_cast<std::uint32_t>(m_input.productNames.size());
        if (productCount < SHOP_OFFER_SIZE) {
            // The shop draws six different products; with fewer it would draw for ever.
            m_result.outcome = SearchOutcome::TooFewProducts;
            line(plainLine(t.tooFewProducts));
            return std::move(m_result);
        }

        status(t.searching);
        // There is one jump pair per action entry, so jumps.size() times the map count is the
        // number of candidates in all.
        const std::vector<JumpPair> jumps = buildJumpPairs(actions);
        const OfferDrawer drawer(productCount);
        const std::int64_t cutOff = settings.cutOff;
        std::uint32_t hits = 0;
        bool stopped = false;

        // More wanted products than three offers hold can never be met (the refusal above lets
        // them through only for typed connection counts above 3).
        if (w <= MAX_COMBINED_PRODUCTS) {
            const WantedSet wantedSet(wanted, productCount);
            const ReportContext context { m_input.mapSeeds, m_input.mapLabels, m_input.mapDataLoaded, actions, jumps,
                m_input.productNames, &wantedSet, &drawer, settings.productOrder };
            const CandidateSpace space { jumps, m_input.mapSeeds, &drawer, &wantedSet, settings.connections };
            std::vector<ReportLine> block;
            // findHits returns how many candidates it tried. The callback reuses block for each
            // hit, writing the hit's candidate blocks and its closing empty line before counting
            // it.
            m_result.candidatesTried = findHits(
                space,
                [&](const Hit& hit) {
                    block.clear();
                    appendHit(context, std::span(hit.parts.data(), static_cast<std::size_t>(hit.size)), block);
                    for (ReportLine& l : block)
                        line(std::move(l));
                    ++hits;
                    if (m_progress)
                        m_progress->hits.store(hits, std::memory_order_relaxed);
                    // Returning false ends findHits at once; with cutOff 100, the 100th hit is the
                    // last one written. A cut-off of 0 or less still writes the first hit and then
                    // stops, which ends as CutOff.
                    return hits < cutOff;
                },
                m_progress);
            // A stop counts only when the flag is set, the cut-off did not end the search, and not
            // every candidate was tried. A flag set after the last candidate leaves the ordinary
            // outcome.
            stopped = m_progress && m_progress->stop.load() && hits < cutOff
                && m_result.candidatesTried < static_cast<std::uint64_t>(jumps.size()) * m_input.mapSeeds.size();
        }
        m_result.hitCount = hits;

        // A stop is checked before the hit count, so a stopped search with no hits reports
        // Stopped, not NoHit.
        if (stopped) {
            m_result.outcome = SearchOutcome::Stopped;
            status(std::to_string(hits) + t.stoppedSuffix);
            line(plainLine(t.stopped));
        } else if (hits == 0) {
            m_result.outcome = SearchOutcome::NoHit;
            status(t.noHit);
            line(plainLine(t.notFound));
        } else if (hits < cutOff) {
            m_result.outcome = SearchOutcome::Found;
            status(std::to_string(hits) + t.foundSuffix);
        } else {
            m_result.outcome = SearchOutcome::CutOff;
            // The status shows the cut-off value rather than the hit count.
            status(std::to_string(cutOff) + t.cutOffSuffix);
            line(plainLine(t.cutOffOpen + std::to_string(cutOff) + t.cutOffClose));
        }
        // Only searches that get this far ask for the scroll to the top; refusals and the listing
        // return earlier and leave it false.
        m_result.scrollToTop = true;
        return std::move(m_result);
    }
}

SearchResult runShopSearch(const SearchInput& input, SearchProgress* progress, const SearchCallbacks& callbacks)
{
    return Search(input, progress, callbacks).run();
}

// The views refer to the static texts and stay valid for the program's life. OffsetsListed, Found
// and CutOff get "" because they write no fixed line.
std::string_view searchText(SearchOutcome outcome)
{
    const SearchTexts& t = searchTexts();
    switch (outcome) {
    case SearchOutcome::NothingWanted:
        return t.nothingWanted;
    case SearchOutcome::TooManyWanted:
        return t.tooManyWanted;
    case SearchOutcome::TooFewProducts:
        return t.tooFewProducts;
    case SearchOutcome::TooManyActions:
        return t.tooManyActions;
    case SearchOutcome::NoHit:
        return t.notFound;
    case SearchOutcome::Stopped:
        return t.stopped;
    case SearchOutcome::OffsetsListed:
    case SearchOutcome::Found:
    case SearchOutcome::CutOff:
        break;
    }
    return {};
}

// Returns a copy of the static text.
std::string searchingStatus() { return searchTexts().searching; }

}
