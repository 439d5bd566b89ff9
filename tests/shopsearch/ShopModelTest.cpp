/*
 * Checks the shop model against stepping the generator by hand. stepped is the plain reference: it
 * makes n calls to next from a seed and returns the state. The tests pin shopState and OfferDrawer
 * to fixed values, compare buildJumpPairs with stepping, compare OfferDrawer::draw with
 * drawOfferStepwise, compare WantedSet::cover with coverStepwise, and check offerPlaces, kind
 * names and guest view draws.
 */
#include "shopsearch/ShopModel.h"

#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <vector>

using namespace shop;

namespace {

std::uint32_t stepped(std::uint32_t seed, std::uint32_t steps)
{
    GameRng rng(seed);
    for (std::uint32_t i = 0; i < steps; ++i)
        rng.next();
    return rng.state();
}

std::vector<std::uint32_t> products(const ShopOffer& offer) { return { offer.products.begin(), offer.products.end() }; }

TEST(ShopModel, ShopStatesAndOffersOfTheGame)
{
    // Fixed values; the offers drawn from the second and third states are the ones the command and
    // report tests print for map 0032 at offsets 0 and 13.
    EXPECT_EQ(shopState(0, jumpPairFor(0)), 0xFC388061u);
    EXPECT_EQ(shopState(0x0032, jumpPairFor(0)), 0x1B29DB6Bu);
    EXPECT_EQ(shopState(0x0032, jumpPairFor(13)), 0xE413C10Cu);

    const OfferDrawer drawer(20);
    EXPECT_EQ(products(drawer.draw(0x1B29DB6B)), (std::vector<std::uint32_t> { 15, 3, 17, 12, 10, 5 }));
    EXPECT_EQ(products(drawer.draw(0xE413C10C)), (std::vector<std::uint32_t> { 15, 3, 16, 1, 6, 0 }));
}

TEST(ShopModel, JumpPairsEqualSteppingFromTheSeed)
{
    std::vector<ActionEntry> entries;
    // Includes duplicates, offsets out of order and a zero at each end, so every entry must get
    // its own pair regardless of its neighbours.
    for (std::int32_t offset : { 0, 1, 13, 42, 42, 7, 153, 1240, 0 })
        entries.push_back({ offset, {} });
    const auto pairs = buildJumpPairs(entries);
    ASSERT_EQ(pairs.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        for (std::uint32_t seed : { 0u, 0x32u, 0x3CA2u, 0xFFFFu }) {
            // The expected state is SHOP_BASE_ADVANCE draws plus the entry's offset, stepped from
            // the seed.
            const auto steps = SHOP_BASE_ADVANCE + static_cast<std::uint32_t>(entries[i].offset);
            EXPECT_EQ(shopState(seed, pairs[i]), stepped(seed, steps)) << entries[i].offset;
        }
    }
    // Far offsets are jumped one by one instead of tabled; same result.
    const std::vector<ActionEntry> far { { 5, {} }, { 9'000'000, {} } };
    const auto farPairs = buildJumpPairs(far);
    EXPECT_EQ(farPairs[0].apply(7), stepped(7, SHOP_BASE_ADVANCE + 5));
    // Stepping nine million times would be slow, so the far pair is checked against
    // GameRng::jumpFor over the same total.
    EXPECT_EQ(farPairs[1].apply(7), GameRng::jumpFor(SHOP_BASE_ADVANCE + 9'000'000).apply(7));
}

TEST(ShopModel, OfferMatchesTheStepwiseDrawAndRedrawsDuplicates)
{
    std::uint32_t state = 12345;
    int withRedraw = 0;
    // Product counts run from six, the smallest accepted, up to 40000, with 2000 pseudo-random
    // states for each.
    for (std::uint32_t n : { 6u, 7u, 20u, 40u, 300u, 40000u }) {
        const OfferDrawer drawer(n);
        for (int i = 0; i < 2000; ++i) {
            state = state * 2654435761u + 97;
            const ShopOffer fast = drawer.draw(state);
            ASSERT_EQ(products(fast), products(drawOfferStepwise(state, n)));
            // All distinct and in range.
            for (int a = 0; a < SHOP_OFFER_SIZE; ++a) {
                ASSERT_LT(fast.products[a], n);
                for (int b = 0; b < a; ++b)
                    ASSERT_NE(fast.products[a], fast.products[b]);
            }
            // Six plain steps leave a duplicate exactly when the offer needed a redraw.
            GameRng rng(state);
            std::vector<std::uint32_t> six;
            for (int k = 0; k < 6; ++k)
                six.push_back(rng.nextMod(n));
            if (six != products(fast))
                ++withRedraw;
        }
    }
    EXPECT_GT(withRedraw, 100);
    // Five products cannot fill a six-product offer.
    EXPECT_THROW(OfferDrawer(5), std::invalid_argument);
}

// Bits follow ascending product number from the top: for wanted {0, 3, 5, 19}, product 0 is bit 3,
// 3 is bit 2, 5 is bit 1 and 19 is bit 0. The offer holds 3 and 5, which gives 0b0110 with a count
// of 2.
TEST(ShopModel, CoverageMaskPutsTheLowestWantedProductHighest)
{
    ShopOffer offer;
    offer.products = { 15, 3, 17, 12, 10, 5 };
    struct Case
    {
        std::vector<std::uint32_t> wanted;
        std::uint32_t mask;
        int count;
        std::uint32_t full;
    };
    // full always has one bit per wanted product, whether or not any of them is offered.
    const Case cases[] = {
        { { 3 }, 0b1, 1, 0b1 },
        { { 3, 4 }, 0b10, 1, 0b11 },
        { { 0, 3, 5, 19 }, 0b0110, 2, 0b1111 },
        { { 3, 5, 10, 12, 15, 17 }, 0b111111, 6, 0b111111 },
        { { 1, 2, 4, 6 }, 0, 0, 0b1111 },
        { { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19 }, 0b00010100001010010100, 6,
            0xFFFFF },
    };
    for (const Case& c : cases) {
        const WantedSet set(c.wanted, 20);
        const Coverage fast = set.cover(offer);
        const Coverage literal = coverStepwise(offer, c.wanted);
        EXPECT_EQ(fast.mask, c.mask);
        EXPECT_EQ(fast.count, c.count);
        EXPECT_EQ(literal.mask, c.mask);
        EXPECT_EQ(literal.count, c.count);
        EXPECT_EQ(set.fullMask(), c.full);
    }
    // A wanted product beyond the list is never offered; 32 wanted products fill the mask.
    std::vector<std::uint32_t> many;
    // The even numbers 0..62 with a 40-product list: 62 lies beyond the list and is not isWanted,
    // yet fullMask still sets all 32 bits.
    for (std::uint32_t i = 0; i < 32; ++i)
        many.push_back(i * 2);
    const WantedSet set(many, 40);
    EXPECT_EQ(set.fullMask(), 0xFFFFFFFFu);
    EXPECT_FALSE(set.isWanted(62));
    EXPECT_EQ(set.cover(offer).mask, coverStepwise(offer, many).mask);
    // A 33rd wanted product no longer fits the 32-bit mask and is rejected.
    many.push_back(99);
    EXPECT_THROW(WantedSet(many, 100), std::invalid_argument);
}

TEST(ShopModel, PlacesByProductNumber)
{
    ShopOffer offer;
    offer.products = { 15, 3, 17, 12, 10, 5 };
    // A place is the product's rank by number within the offer: 3 is lowest, so 1; then 5 is 2, 10
    // is 3, 12 is 4, 15 is 5 and 17 is 6.
    EXPECT_EQ(offerPlaces(offer), (std::array<int, 6> { 5, 1, 6, 4, 3, 2 }));
}

TEST(ShopModel, KindNamesAndDraws)
{
    EXPECT_EQ(kindName(0), codec::toCp932("盗賊の鼻"));
    EXPECT_EQ(kindName(3), codec::toCp932("夜出入り"));
    EXPECT_EQ(SHOP_KIND_DRAWS[4], 62);
    // Three people give 12 draws and six give 18, the 2p + 6 that the reference action list uses.
    EXPECT_EQ(guestViewDraws(3), 12);
    EXPECT_EQ(guestViewDraws(6), 18);
}

}
