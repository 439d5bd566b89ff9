#pragma once

#include "mapgen/TreasureMap.h"

#include <cstdint>
#include <memory>

// A freshly generated map of one key, on a generator of its own.
inline std::unique_ptr<TreasureMap> generated(int rank, std::uint32_t seed)
{
    auto map = std::make_unique<TreasureMap>();
    GameRng rng;
    map->generate(rng, static_cast<std::uint8_t>(rank), seed);
    return map;
}
