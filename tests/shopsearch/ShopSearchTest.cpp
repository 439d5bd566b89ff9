/*
 * Tests runShopSearch end to end and findHits against the reference scan. inputFor builds a
 * SearchInput whose map labels are the four-digit hex seeds and whose products are P0, P1 and so
 * on, and plainTexts converts the result lines from CP932 to UTF-8. The cases cover refusals, the
 * offsets listing, empty inputs, single hits with a cut-off, a parameterised comparison of
 * findHits with scanHits over sizes and cut-offs, combined hits in the report, a rare-hit case
 * counted with allSequences, the stop flag, and a wish that cannot be met.
 */
#include "shopsearch/ShopSearch.h"

#include "ReferenceActions.h"
#include "ReferenceSearch.h"

#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace shop;

namespace {

// Report text and status are CP932, so they are turned into UTF-8 before comparison with the
// literals.
std::string u8(std::string_view cp932) { return codec::fromCp932(cp932); }

std::vector<std::string> productNames(int n)
{
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i)
        names.push_back(std::string("P").append(std::to_string(i)));
    return names;
}

SearchInput inputFor(const std::vector<std::uint32_t>& seeds, int products, std::vector<std::uint32_t> wanted)
{
    SearchInput in;
    for (std::uint32_t s : seeds) {
        char hex[8];
        // %04X turns 0x32 into "0032", the label the reports below show.
        std::snprintf(hex, sizeof hex, "%04X", s);
        in.mapSeeds.push_back(s);
        in.mapLabels.push_back(hex);
    }
    in.productNames = productNames(products);
    in.wanted = std::move(wanted);
    return in;
}

std::vector<std::string> plainTexts(const SearchResult& r)
{
    std::vector<std::string> out;
    for (const ReportLine& l : r.lines)
        out.push_back(u8(l.text()));
    return out;
}

// The search case where hits are rare: 16 of 40 products over three connections.
SearchInput rareHitInput()
{
    // The even products 0..30: sixteen wanted products.
    std::vector<std::uint32_t> wanted;
    for (std::uint32_t i = 0; i <= 30; i += 2)
        wanted.push_back(i);
    SearchInput in
        = inputFor({ 0x0032, 0x0E5C, 0x3CA2, 0x1234, 0xABCD, 0x0001, 0x7FFF, 0x8000, 0xC2FE, 0x54F8 }, 40, wanted);
    in.settings.connections = 3;
    in.settings.cutOff = 30;
    in.settings.maxActions = 10;
    in.settings.maxKinds = 4;
    in.settings.innActions = true;
    in.settings.guestRoom = true;
    in.settings.guestFirst = 3;
    in.settings.guestLast = 6;
    in.settings.sameOffsets = true;
    return in;
}

TEST(ShopSearch, RefusalsWriteOneLineAndLeaveTheStatusEmpty)
{
    struct Case
    {
        int products;
        std::vector<std::uint32_t> wanted;
        int connections;
        SearchOutcome outcome;
        const char* line;
    };
    // A wish with zero or negative connections counts as too many, even with a single wanted
    // product.
    const Case cases[] = {
        { 20, {}, 1, SearchOutcome::NothingWanted, "アイテムが選択されていません。" },
        { 20, { 0, 1, 2, 3, 4, 5, 6 }, 1, SearchOutcome::TooManyWanted, "選択アイテムが多すぎます。" },
        { 20, { 0 }, 0, SearchOutcome::TooManyWanted, "選択アイテムが多すぎます。" },
        { 20, { 0 }, -2, SearchOutcome::TooManyWanted, "選択アイテムが多すぎます。" },
        { 5, { 0 }, 1, SearchOutcome::TooFewProducts, "商品リストの商品が６個未満なので検索できません。" },
        { 0, {}, 1, SearchOutcome::NothingWanted, "アイテムが選択されていません。" },
    };
    for (const Case& c : cases) {
        SearchInput in = inputFor({ 0x32 }, c.products, c.wanted);
        in.settings.connections = c.connections;
        std::vector<std::string> statuses;
        // The second callback receives status text; each refusal sets the status exactly once, to
        // an empty string.
        const SearchResult r
            = runShopSearch(in, nullptr, { {}, [&](std::string_view s) { statuses.emplace_back(s); } });
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(plainTexts(r), std::vector<std::string> { c.line });
        EXPECT_EQ(statuses, std::vector<std::string> { "" });
        EXPECT_FALSE(r.scrollToTop);
        EXPECT_EQ(u8(searchText(c.outcome)), c.line);
    }
}

TEST(ShopSearch, OffsetsListingComesBeforeTheProductTest)
{
    SearchInput in = inputFor({ 0x32 }, 20, {});
    in.settings.listOffsets = true;
    const SearchResult r = runShopSearch(in);
    EXPECT_EQ(r.outcome, SearchOutcome::OffsetsListed);
    ASSERT_FALSE(r.lines.empty());
    EXPECT_EQ(r.lines[0].text().substr(0, 10), "0, 13, 26,");
    EXPECT_EQ(r.status, "");
    EXPECT_FALSE(r.scrollToTop);
    // The default settings build 86 actions, as the offsets listing test counts too.
    EXPECT_EQ(r.actions.size(), 86u);
}

TEST(ShopSearch, NoMapEntriesOrEmptyOffsetRangeFindNothing)
{
    SearchInput in = inputFor({}, 20, { 3 });
    std::vector<std::string> statuses;
    SearchResult r = runShopSearch(in, nullptr, { {}, [&](std::string_view s) { statuses.emplace_back(u8(s)); } });
    EXPECT_EQ(r.outcome, SearchOutcome::NoHit);
    EXPECT_EQ(plainTexts(r), std::vector<std::string> { "見つかりませんでした。" });
    // A search that runs reports "検索中" as its status and then its result; an empty map list runs
    // and finds nothing.
    EXPECT_EQ(statuses, (std::vector<std::string> { "", "検索中", "該当なし" }));
    EXPECT_TRUE(r.scrollToTop);

    in = inputFor({ 0x32 }, 20, { 3 });
    in.settings.offsetSearch = true;
    in.settings.offsetFirst = 70;
    // A first offset above the last leaves no actions, so no candidate is tried.
    in.settings.offsetLast = 60;
    r = runShopSearch(in);
    EXPECT_EQ(r.outcome, SearchOutcome::NoHit);
    EXPECT_EQ(r.candidatesTried, 0u);
}

TEST(ShopSearch, SingleConnectionHitsAndTheSummary)
{
    // Product 3 is in the offer of seed 0032 at offsets 0 and 13 (20 products).
    SearchInput in = inputFor({ 0x0032, 0x3CA2 }, 20, { 3, 15 });
    in.settings.maxActions = 1;
    in.settings.maxKinds = 1;
    in.settings.innActions = false;
    in.settings.cutOff = 100;
    std::vector<ReportLine> streamed;
    // The first callback streams each line as it is produced; the stream must equal the lines in
    // the result.
    const SearchResult r = runShopSearch(in, nullptr, { [&](const ReportLine& l) { streamed.push_back(l); }, {} });
    EXPECT_EQ(streamed, r.lines);
    ASSERT_EQ(r.outcome, SearchOutcome::Found);
    ASSERT_GE(r.hitCount, 2u);
    EXPECT_EQ(u8(r.status), std::to_string(r.hitCount) + "個の結果を発見");
    EXPECT_EQ(r.lines.size(), 3 * r.hitCount); // two lines and an empty one per hit, no closing line
    EXPECT_EQ(u8(r.lines[0].text()), " [0032] 即 (0)");
    EXPECT_EQ(u8(r.lines[3].text()), " [0032] 盗賊の鼻 (13)");
    EXPECT_TRUE(r.scrollToTop);
    // Both maps, each with every action these settings build.
    EXPECT_EQ(r.candidatesTried, 8u);

    in.settings.cutOff = 2;
    const SearchResult cut = runShopSearch(in);
    EXPECT_EQ(cut.outcome, SearchOutcome::CutOff);
    EXPECT_EQ(cut.hitCount, 2u);
    EXPECT_EQ(u8(cut.status), "2個以上の結果を発見");
    EXPECT_EQ(u8(cut.lines.back().text()), "規定数(2個)を越えたので打ち切ります。");
    // Two hits of three lines each plus the cut-off line.
    EXPECT_EQ(cut.lines.size(), 7u);
}

struct HitCase
{
    const char* name;
    int products;
    int wantedCount;
    int connections;
    int maxActions;
    bool guest;
    int maps;
};

class FastAgainstScan : public ::testing::TestWithParam<HitCase>
{
};

// The indexed finder reports exactly the hits of the plain scan, in the same order, at every
// cut-off (also one falling inside the pair or the triple step).
TEST_P(FastAgainstScan, SameHitsInTheSameOrder)
{
    const HitCase& hc = GetParam();
    SearchSettings s;
    s.maxActions = hc.maxActions;
    s.guestRoom = hc.guest;
    s.sameOffsets = true;
    std::vector<ActionEntry> actions;
    ASSERT_TRUE(buildActionList(s, actions));
    const std::vector<JumpPair> stepped = reference::steppedJumpPairs(actions);
    const std::vector<JumpPair> jumps = buildJumpPairs(actions);
    for (std::size_t i = 0; i < jumps.size(); ++i)
        ASSERT_TRUE(jumps[i].multiplier == stepped[i].multiplier && jumps[i].addend == stepped[i].addend);

    std::vector<std::uint32_t> seeds;
    std::uint32_t x = 0x1234;
    for (int i = 0; i < hc.maps; ++i) {
        // A fixed LCG; bits 8..23 of its state make 16-bit map seeds.
        x = x * 1103515245 + 12345;
        seeds.push_back((x >> 8) & 0xFFFF);
    }
    std::vector<std::uint32_t> wanted;
    for (int i = 0; i < hc.wantedCount; ++i)
        wanted.push_back(static_cast<std::uint32_t>(i * hc.products / hc.wantedCount));

    const OfferDrawer drawer(hc.products);
    const WantedSet set(wanted, hc.products);
    const CandidateSpace space { jumps, seeds, &drawer, &set, hc.connections };
    const auto fast = [&](int z) {
        std::vector<Hit> hits;
        findHits(space, [&](const Hit& h) {
            hits.push_back(h);
            // Returning false stops findHits, which happens once z hits are held, matching the
            // cut-off rule of scanHits.
            return static_cast<int>(hits.size()) < z;
        });
        return hits;
    };

    // 1 << 30 serves as no cut-off at all.
    const std::vector<Hit> all = reference::scanHits(stepped, seeds, hc.products, wanted, hc.connections, 1 << 30);
    ASSERT_EQ(fast(1 << 30), all);
    int bySize[4] = {};
    for (const Hit& h : all)
        ++bySize[h.size];
    // Every case must reach hits of its largest size, or the comparison would leave that step
    // untested.
    EXPECT_GT(bySize[hc.connections], 0) << "the case should have hits of " << hc.connections << " connections";
    // No combined hit holds a candidate that covers the wish on its own.
    for (const Hit& h : all) {
        for (int p = 0; h.size > 1 && p < h.size; ++p) {
            const CandidateRef c = h.parts[p];
            EXPECT_NE(set.cover(drawer.draw(shopState(seeds[c.map], jumps[c.action]))).mask, set.fullMask());
        }
    }
    // Cut-offs at every kind of hit.
    for (int size = 1; size <= 3; ++size) {
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i].size == size) {
                const int z = static_cast<int>(i) + 1;
                EXPECT_EQ(fast(z), reference::scanHits(stepped, seeds, hc.products, wanted, hc.connections, z));
                break;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ShopSearch, FastAgainstScan,
    ::testing::Values(HitCase { "pairsOfTwenty", 20, 8, 2, 3, false, 6 },
        HitCase { "pairsOfForty", 40, 7, 2, 4, true, 8 }, HitCase { "triplesOfTwenty", 20, 11, 3, 3, false, 5 },
        HitCase { "triplesOfThirty", 30, 12, 3, 3, true, 6 }, HitCase { "triplesFewWanted", 20, 7, 3, 2, false, 6 },
        HitCase { "allSizesOfTen", 10, 5, 3, 3, false, 4 }, HitCase { "singlesAndPairsOfTen", 10, 6, 2, 3, true, 4 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShopSearch, CombinedHitsInTheReport)
{
    SearchInput in
        = inputFor({ 0x0032, 0x0E5C, 0x3CA2, 0x1234, 0xABCD }, 20, { 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 19 });
    in.settings.connections = 3;
    in.settings.maxActions = 3;
    in.settings.cutOff = 1000;
    const SearchResult r = runShopSearch(in);
    ASSERT_GT(r.hitCount, 0u);
    // Blocks of two lines per candidate, an empty line after each hit: the lines that start a
    // block are blue, and every hit holds 1 to 3 blocks.
    std::size_t i = 0;
    std::uint32_t hits = 0;
    int sizes[4] = {};
    // Walks the report hit by hit, counting the blocks of each hit until its empty line.
    while (i < r.lines.size() && !r.lines[i].runs.empty() && r.lines[i].runs[0].blue) {
        int blocks = 0;
        while (!r.lines[i].runs.empty()) {
            EXPECT_TRUE(r.lines[i].runs[0].blue);
            EXPECT_TRUE(r.lines[i].runs[1].red);
            i += 2;
            ++blocks;
        }
        ++i;
        ++hits;
        ASSERT_LE(blocks, 3);
        ++sizes[blocks];
    }
    EXPECT_EQ(hits, r.hitCount);
    EXPECT_GT(sizes[3], 0);
}

TEST(ShopSearch, RareHitCaseTriesEveryCandidateAndFindsNothing)
{
    const SearchInput in = rareHitInput();
    const SearchResult r = runShopSearch(in);
    // Every action (same offsets kept) on every map.
    const std::size_t actions = reference::allSequences(in.settings).size();
    EXPECT_EQ(r.actions.size(), actions);
    EXPECT_EQ(r.candidatesTried, actions * in.mapSeeds.size());
    EXPECT_EQ(r.outcome, SearchOutcome::NoHit);
    EXPECT_EQ(u8(r.status), "該当なし");
    EXPECT_EQ(plainTexts(r), std::vector<std::string> { "見つかりませんでした。" });
}

TEST(ShopSearch, StopFlagEndsTheSearchEarly)
{
    SearchInput in = inputFor({ 0x0032, 0x3CA2 }, 20, { 3 });
    in.settings.maxActions = 6;
    in.settings.cutOff = 100;
    SearchProgress progress;
    // The first streamed line sets the stop flag, so the search ends after its first hit.
    const SearchResult r = runShopSearch(in, &progress, { [&](const ReportLine&) { progress.stop = true; }, {} });
    EXPECT_EQ(r.outcome, SearchOutcome::Stopped);
    EXPECT_EQ(r.hitCount, 1u);
    EXPECT_EQ(u8(r.status), "1個の結果で中断");
    EXPECT_EQ(u8(r.lines.back().text()), "検索を中断しました。");
    EXPECT_LT(progress.tried.load(), progress.total.load());
    EXPECT_EQ(progress.hits.load(), 1u);
}

TEST(ShopSearch, MoreWantedThanThreeOffersHoldIsNeverMet)
{
    std::vector<std::uint32_t> wanted;
    for (std::uint32_t i = 0; i < 20; ++i)
        wanted.push_back(i);
    SearchInput in = inputFor({ 0x0032 }, 40, wanted);
    in.settings.connections = 4; // typed beyond the arrows: 24 products pass the refusal
    // Hits combine at most three offers of six products, eighteen in all, so twenty wanted
    // products are never covered.
    const SearchResult r = runShopSearch(in);
    EXPECT_EQ(r.outcome, SearchOutcome::NoHit);
}

}
