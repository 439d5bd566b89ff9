/*
 * Computes the shop offer for a map seed and an action offset. jumpPairFor and buildJumpPairs turn
 * offsets into jump pairs that map a seed to an RNG state. OfferDrawer draws six distinct products
 * from that state, and WantedSet packs the wanted products an offer holds into a bit mask. The
 * stepwise functions reach the same results one plain step at a time.
 */
#include "shopsearch/ShopModel.h"

#include "platform/TextCodec.h"

#include <algorithm>
#include <stdexcept>

namespace shop {

namespace {
    constexpr std::string_view KIND_NAMES_UTF8[SHOP_KIND_COUNT]
        = { "盗賊の鼻", "戦歴", "ルーラ", "夜出入り", "昼出入り" };

    // Beyond this many offsets the pairs are jumped one by one instead of read from a table.
    constexpr std::int64_t MAX_TABLE_OFFSET = 1 << 22;
}

std::string_view kindName(int kind)
{
    static const auto names = [] {
        std::array<std::string, SHOP_KIND_COUNT> out;
        for (int k = 0; k < SHOP_KIND_COUNT; ++k)
            out[k] = codec::toCp932(KIND_NAMES_UTF8[k]);
        return out;
    }();
    // at() throws std::out_of_range for a kind outside 0..4 instead of reading past the array.
    return names.at(kind);
}

JumpPair jumpPairFor(std::int32_t offset)
{
    // A negative total would mean stepping back; the generator's period is 2^32, so the jump of
    // the total taken modulo 2^32 is that step back. The search never asks for it.
    const auto total = static_cast<std::uint32_t>(static_cast<std::int64_t>(SHOP_BASE_ADVANCE) + offset);
    return GameRng::jumpFor(total);
}

std::vector<JumpPair> buildJumpPairs(std::span<const ActionEntry> entries)
{
    std::vector<JumpPair> pairs(entries.size());
    std::int32_t maxOffset = 0;
    bool negative = false;
    for (const ActionEntry& e : entries) {
        maxOffset = std::max(maxOffset, e.offset);
        negative |= e.offset < 0;
    }
    // Filling a table entry for every offset pays off only when the offsets are dense; with 1000
    // entries, a largest offset up to 8096 uses the table, while 9000 jumps each entry on its own.
    if (negative || maxOffset > MAX_TABLE_OFFSET || maxOffset > 4 * static_cast<std::int64_t>(entries.size()) + 4096) {
        for (std::size_t i = 0; i < entries.size(); ++i)
            pairs[i] = jumpPairFor(entries[i].offset);
        return pairs;
    }
    // Offsets are small and repeat a lot: step once through 0..maxOffset and look every entry up.
    std::vector<JumpPair> table(static_cast<std::size_t>(maxOffset) + 1);
    // table[o] holds the jump of 153 + o draws, each built from the one before by a single step.
    JumpPair pair = GameRng::jumpFor(SHOP_BASE_ADVANCE);
    for (std::size_t o = 0; o < table.size(); ++o) {
        table[o] = pair;
        pair = pair.followedByStep();
    }
    for (std::size_t i = 0; i < entries.size(); ++i)
        pairs[i] = table[static_cast<std::size_t>(entries[i].offset)];
    return pairs;
}

OfferDrawer::OfferDrawer(std::uint32_t productCount)
    : m_divisor(productCount)
{
    // Six distinct products must exist, or the drawing loop could never fill the offer.
    if (productCount < SHOP_OFFER_SIZE)
        throw std::invalid_argument("the shop needs at least six products");
}

ShopOffer drawOfferStepwise(std::uint32_t state, std::uint32_t productCount)
{
    GameRng rng(state);
    ShopOffer offer;
    int held = 0;
    while (held < SHOP_OFFER_SIZE) {
        std::uint32_t v = rng.nextMod(productCount);
        // A repeat of a product already held is drawn again until a new one comes.
        while (std::find(offer.products.begin(), offer.products.begin() + held, v) != offer.products.begin() + held)
            v = rng.nextMod(productCount);
        offer.products[held++] = v;
    }
    return offer;
}

WantedSet::WantedSet(std::span<const std::uint32_t> wanted, std::uint32_t productCount)
    : m_bitOf(productCount, 0)
{
    std::vector<std::uint32_t> sorted(wanted.begin(), wanted.end());
    std::sort(sorted.begin(), sorted.end());
    // Duplicates are dropped so that each wanted product takes one bit; {7, 3, 7} becomes {3, 7}
    // with full mask 0b11, and product 3 gets bit 2 and product 7 bit 1.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    if (sorted.size() > 32)
        throw std::invalid_argument("a coverage mask holds at most 32 wanted products");
    m_size = static_cast<int>(sorted.size());
    for (int i = 0; i < m_size; ++i) {
        m_full = m_full * 2 + 1;
        if (sorted[i] < productCount)
            m_bitOf[sorted[i]] = std::uint32_t { 1 } << (m_size - 1 - i);
    }
}

Coverage coverStepwise(const ShopOffer& offer, std::span<const std::uint32_t> wanted)
{
    Coverage c;
    for (std::uint32_t w : wanted) {
        // Shifting before each test gives the first listed number the highest bit, which matches
        // WantedSet::cover when the list is ascending and distinct.
        c.mask *= 2;
        if (std::find(offer.products.begin(), offer.products.end(), w) != offer.products.end()) {
            c.mask += 1;
            c.count += 1;
        }
    }
    return c;
}

std::array<int, SHOP_OFFER_SIZE> offerPlaces(const ShopOffer& offer)
{
    std::array<int, SHOP_OFFER_SIZE> places {};
    for (int i = 0; i < SHOP_OFFER_SIZE; ++i) {
        int place = 1;
        for (std::uint32_t other : offer.products)
            place += other < offer.products[i];
        places[i] = place;
    }
    return places;
}

}
