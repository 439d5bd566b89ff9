/*
 * Builds the slow reference for the search. steppedJumpPairs steps a generator SHOP_BASE_ADVANCE
 * draws and then each entry's offset further, and records the accumulated multiplier and the
 * reached state as that entry's JumpPair. scanHits applies every pair to every map seed, draws and
 * covers the offer stepwise, and finds pair and triple hits by scanning all saved partial hits.
 * Tests compare these pairs with buildJumpPairs and these hits with findHits.
 */
#pragma once

#include "shopsearch/ShopSearch.h"

#include <vector>

// The candidate loop written as plainly as the game's shop is described: the generator stepped
// one draw at a time to every entry's jump pair, the offer drawn and covered step by step, and
// combined hits found by scanning every saved partial hit. Slow, and the yardstick of findHits.
namespace reference {

// The multiplier is the product of one MULTIPLIER per step, wrapping modulo 2^32, and the reached
// state is kept as the addend; scanHits later applies the pair as multiplier * seed + addend.
inline std::vector<shop::JumpPair> steppedJumpPairs(const std::vector<shop::ActionEntry>& actions)
{
    GameRng base;
    std::uint32_t baseMultiplier = 1;
    for (std::uint32_t i = 0; i < shop::SHOP_BASE_ADVANCE; ++i) {
        base.next();
        baseMultiplier *= GameRng::MULTIPLIER;
    }
    std::vector<shop::JumpPair> pairs;
    for (const shop::ActionEntry& e : actions) {
        // Each entry restarts from the base state, so no steps are shared between entries and the
        // cost grows with every offset.
        GameRng rng(base.state());
        std::uint32_t multiplier = baseMultiplier;
        for (std::int32_t i = 0; i < e.offset; ++i) {
            rng.next();
            multiplier *= GameRng::MULTIPLIER;
        }
        pairs.push_back({ multiplier, rng.state() });
    }
    return pairs;
}

// c is the number of connections and z the hit cut-off. Candidates are visited action by action,
// with every map inside each action. report returns true once z hits are held, and that ends the
// scan at once.
inline std::vector<shop::Hit> scanHits(const std::vector<shop::JumpPair>& jumps,
    const std::vector<std::uint32_t>& seeds, std::uint32_t productCount, const std::vector<std::uint32_t>& wanted,
    int c, int z)
{
    using namespace shop;
    // One bit per wanted product: three wanted products give full = 0b111.
    std::uint32_t full = 0;
    for (std::size_t i = 0; i < wanted.size(); ++i)
        full = full * 2 + 1;
    const int w = static_cast<int>(wanted.size());
    std::vector<PartialHit> saved;
    std::vector<Hit> hits;
    auto report = [&](Hit hit) {
        hits.push_back(hit);
        return static_cast<int>(hits.size()) >= z;
    };
    for (std::uint32_t e = 0; e < jumps.size(); ++e) {
        for (std::uint32_t m = 0; m < seeds.size(); ++m) {
            GameRng rng;
            rng.setState(jumps[e].multiplier * seeds[m] + jumps[e].addend);
            const Coverage cov = coverStepwise(drawOfferStepwise(rng.state(), productCount), wanted);
            const std::uint32_t mask = cov.mask;
            const int cnt = cov.count;
            const CandidateRef cur { m, e };
            // A candidate that covers the whole wish is reported alone and never saved, so no
            // combined hit can contain it.
            if (mask == full) {
                if (report(Hit { 1, { cur } }))
                    return hits;
                continue;
            }
            if (c >= 2) {
                // A partner offer adds at most six products, so pairing is tried only when w <=
                // cnt + 6; with w = 8 the current offer needs at least two.
                if (w <= cnt + 6) {
                    for (const PartialHit& h : saved) {
                        if ((h.mask | mask) == full && report(Hit { 2, { CandidateRef { h.map, h.action }, cur } }))
                            return hits;
                    }
                }
                // Saved only if c - 1 further offers of six could still complete the wish: w <=
                // cnt + 6(c - 1). The save comes after the pair loop, so a candidate never pairs
                // with itself.
                if (w <= 6 * c + cnt - 6)
                    saved.push_back({ mask, m, e, static_cast<std::uint32_t>(cnt) });
            }
            // Triples combine the current candidate with two saved partial hits, hi before hj.
            // Requiring that no two of the three already cover the wish keeps pairs from being
            // reported again as triples.
            if (c >= 3 && w <= cnt + 12) {
                for (std::size_t j = 1; j < saved.size(); ++j) {
                    const PartialHit& hj = saved[j];
                    // hj is skipped unless its count plus the current count plus one more offer of
                    // six can reach w, and unless hj and the current candidate fall short
                    // together.
                    if (!(w <= static_cast<int>(hj.count) + cnt + 6 && (hj.mask | mask) != full))
                        continue;
                    for (std::size_t i = 0; i < j; ++i) {
                        const PartialHit& hi = saved[i];
                        if ((hj.mask | hi.mask) != full && (hi.mask | mask) != full
                            && (hj.mask | mask | hi.mask) == full
                            && report(Hit {
                                3, { CandidateRef { hi.map, hi.action }, CandidateRef { hj.map, hj.action }, cur } }))
                            return hits;
                    }
                }
            }
        }
    }
    return hits;
}

}
