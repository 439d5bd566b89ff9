#pragma once

// The limits of a treasure map, shared by the generator, the database, the report and the
// chest timer that reads the report back.

// Floors 1..MAX_FLOORS, each with at most MAX_CHESTS chests on a GRID_SIDE x GRID_SIDE grid.
inline constexpr int MAX_FLOORS = 16;
inline constexpr int MAX_CHESTS = 3;
inline constexpr int GRID_SIDE = 16;
// Chest ranks run from 1 (I) to CHEST_RANK_COUNT (S).
inline constexpr int CHEST_RANK_COUNT = 10;
// Bosses are numbered 1..BOSS_COUNT (0 in a record that was never built).
inline constexpr int BOSS_COUNT = 12;
