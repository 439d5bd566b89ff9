#pragma once

#include "gamerng/GameRng.h"

#include <cstdint>
#include <span>

struct PercentEntry
{
    std::int32_t value;
    std::int32_t percent;
};

struct KeyedRow
{
    std::int32_t lo;
    std::int32_t hi;
    std::int32_t a;
    std::int32_t b;
};

// One nextMod(100) draw; the first entry whose running percent exceeds it wins, 0 when none does.
inline std::int32_t pickByPercent(GameRng& rng, std::span<const PercentEntry> table)
{
    const std::int32_t a = static_cast<std::int32_t>(rng.nextMod(100));
    std::int32_t sum = 0;
    for (const PercentEntry& e : table) {
        sum += e.percent;
        if (a < sum)
            return e.value;
    }
    return 0;
}

// inRange(a, b) of the first row holding key; no row, no draw and 0.
inline std::int32_t pickInKeyedRow(GameRng& rng, std::span<const KeyedRow> rows, std::int32_t key)
{
    for (const KeyedRow& row : rows) {
        if (row.lo <= key && key <= row.hi)
            return rng.inRange(row.a, row.b);
    }
    return 0;
}

// The first row holding key names an index range [a, b] of weights (indexed from 1);
// one draw modulo their total picks an index.
inline std::int32_t pickWeightedInKeyedRow(
    GameRng& rng, std::span<const KeyedRow> rows, std::span<const std::int32_t> weights, std::int32_t key)
{
    for (const KeyedRow& row : rows) {
        if (row.lo <= key && key <= row.hi) {
            std::uint32_t total = 0;
            for (std::int32_t k = row.a; k <= row.b; ++k)
                total += static_cast<std::uint32_t>(weights[static_cast<std::size_t>(k)]);
            const std::uint32_t a = rng.nextMod(total);
            std::uint32_t sum = 0;
            for (std::int32_t k = row.a; k <= row.b; ++k) {
                sum += static_cast<std::uint32_t>(weights[static_cast<std::size_t>(k)]);
                if (a < sum)
                    return k;
            }
            return 0;
        }
    }
    return 0;
}
