#pragma once

#include "gamerng/GameRng.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The model of the game's online shop: the game RNG is started from a map seed, advances a fixed
// number of draws, then by the draws of the player's own actions, and then the shop draws six
// different products.
namespace shop {

inline constexpr int SHOP_KIND_COUNT = 5; // with the two inn actions; 3 without them
inline constexpr int SHOP_KIND_NIGHT_INN = 3; // "夜出入り"
inline constexpr int SHOP_KIND_DAY_INN = 4; // "昼出入り", never combined with the night one
inline constexpr int SHOP_KIND_DRAWS[SHOP_KIND_COUNT] = { 13, 28, 29, 59, 62 };
// Draws between the reseed from the map seed and the player's first action.
inline constexpr std::uint32_t SHOP_BASE_ADVANCE = 153;
// Draws taken once by a sequence holding guest-room views, whatever their number.
inline constexpr int SHOP_GUEST_ONCE = 28;
inline constexpr int SHOP_OFFER_SIZE = 6;

// Draws of one guest-room view with p people.
constexpr int guestViewDraws(int people) { return 2 * people + 6; }

// Kind names as CP932 text ("盗賊の鼻", "戦歴", "ルーラ", "夜出入り", "昼出入り").
std::string_view kindName(int kind);

// One action sequence: the draws it consumes after the base advance, and its label (CP932).
struct ActionEntry
{
    std::int32_t offset = 0;
    std::string label;
};

// Multiplier and addend that take a map seed to the shop's state: state = A * seed + X.
using JumpPair = GameRng::Jump;

// The pair of 153 + offset steps (offset >= 0).
JumpPair jumpPairFor(std::int32_t offset);

// The pairs of every entry, in entry order. Offsets below 0 never reach here (the action list
// leaves them out).
std::vector<JumpPair> buildJumpPairs(std::span<const ActionEntry> entries);

constexpr std::uint32_t shopState(std::uint32_t seed, JumpPair pair) { return pair.apply(seed); }

// The six product numbers in the order the shop drew them.
struct ShopOffer
{
    std::array<std::uint32_t, SHOP_OFFER_SIZE> products {};
};

// Draws offers for a product list of n >= 6 products. The game reduces every draw modulo n;
// the divisor is prepared once, so that each draw takes a multiply-shift instead of a division.
class OfferDrawer
{
public:
    explicit OfferDrawer(std::uint32_t productCount);

    std::uint32_t productCount() const { return m_divisor.n(); }

    ShopOffer draw(std::uint32_t state) const
    {
        GameRng rng(state);
        ShopOffer offer;
        int held = 0;
        while (held < SHOP_OFFER_SIZE) {
            const std::uint32_t v = rng.nextMod(m_divisor);
            bool seen = false;
            for (int i = 0; i < held; ++i)
                seen |= offer.products[i] == v;
            if (!seen)
                offer.products[held++] = v;
        }
        return offer;
    }

private:
    GameRng::Divisor m_divisor;
};

// The offer drawn step by step with GameRng::nextMod, as the game does it.
ShopOffer drawOfferStepwise(std::uint32_t state, std::uint32_t productCount);

struct Coverage
{
    std::uint32_t mask = 0; // one bit per wanted product, the lowest wanted number the highest bit
    int count = 0; // wanted products in the offer
};

// The wanted products of one search (distinct, ascending), at most 32 of them.
class WantedSet
{
public:
    WantedSet(std::span<const std::uint32_t> wanted, std::uint32_t productCount);

    std::uint32_t fullMask() const { return m_full; }
    int size() const { return m_size; }
    bool isWanted(std::uint32_t product) const { return product < m_bitOf.size() && m_bitOf[product] != 0; }

    Coverage cover(const ShopOffer& offer) const
    {
        Coverage c;
        for (std::uint32_t p : offer.products) {
            const std::uint32_t bit = m_bitOf[p];
            c.mask |= bit;
            c.count += bit != 0;
        }
        return c;
    }

private:
    std::vector<std::uint32_t> m_bitOf; // indexed by product number, 0 for unwanted ones
    std::uint32_t m_full = 0;
    int m_size = 0;
};

// The mask built one wanted number after another (doubling, adding 1 when offered).
Coverage coverStepwise(const ShopOffer& offer, std::span<const std::uint32_t> wanted);

// Place 1..6 of each offered product among the six sorted by product number.
std::array<int, SHOP_OFFER_SIZE> offerPlaces(const ShopOffer& offer);

}
