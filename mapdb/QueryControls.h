#pragma once

#include <optional>
#include <string_view>

namespace mapdb {

// The controls of the query dialog by their ids, as the dialog lays them out and the search
// reads its criteria from them. The first four are the ones other programs drive over the
// window link, in this order.
enum ControlId : int
{
    CONTROL_RANK_EDIT = 1000, // the map key's rank, hexadecimal
    CONTROL_SEED_EDIT = 1001, // the map key's seed, hexadecimal
    CONTROL_REPORT = 1002, // the report box
    CONTROL_COMPUTE = 1003, // "計算"
    CONTROL_RESULTS = 1004, // the results list
    CONTROL_SEARCH = 1005, // "検索"
    CONTROL_TIME_START = 1006, // first second of the report's time table
    CONTROL_ENEMY_RANK = 1007,
    CONTROL_TERRAIN = 1008,
    CONTROL_DEPTH = 1009,
    CONTROL_CHEST_S = 1010,
    CONTROL_RANK_CLASS = 1011,
    CONTROL_BOSS = 1012,
    CONTROL_WORD1 = 1014,
    CONTROL_WORD2 = 1015,
    CONTROL_TIME_LENGTH = 1016, // number of seconds of the report's time table
    CONTROL_TIME_TABLE = 1017, // the time table on or off
    CONTROL_LEVEL = 1018,
    CONTROL_WORD3 = 1019,
    CONTROL_NO_ENEMIES = 1020,
    CONTROL_ONLY_ONE = 1021,
    CONTROL_REDUCED = 1022,
    CONTROL_SEED_RANGE = 1023,
    CONTROL_CHEST_A = 1025,
    CONTROL_CHEST_B = 1026,
    CONTROL_CHEST_C = 1027,
    CONTROL_CHEST_E = 1028,
    CONTROL_CHEST_F = 1029,
    CONTROL_CHEST_G = 1030,
    CONTROL_CHEST_H = 1031,
    CONTROL_CHEST_D = 1032,
    CONTROL_CHEST_I = 1033,
};

// Whether id names one of the controls above.
constexpr bool isControlId(int id)
{
    switch (static_cast<ControlId>(id)) {
    case CONTROL_RANK_EDIT:
    case CONTROL_SEED_EDIT:
    case CONTROL_REPORT:
    case CONTROL_COMPUTE:
    case CONTROL_RESULTS:
    case CONTROL_SEARCH:
    case CONTROL_TIME_START:
    case CONTROL_ENEMY_RANK:
    case CONTROL_TERRAIN:
    case CONTROL_DEPTH:
    case CONTROL_CHEST_S:
    case CONTROL_RANK_CLASS:
    case CONTROL_BOSS:
    case CONTROL_WORD1:
    case CONTROL_WORD2:
    case CONTROL_TIME_LENGTH:
    case CONTROL_TIME_TABLE:
    case CONTROL_LEVEL:
    case CONTROL_WORD3:
    case CONTROL_NO_ENEMIES:
    case CONTROL_ONLY_ONE:
    case CONTROL_REDUCED:
    case CONTROL_SEED_RANGE:
    case CONTROL_CHEST_A:
    case CONTROL_CHEST_B:
    case CONTROL_CHEST_C:
    case CONTROL_CHEST_E:
    case CONTROL_CHEST_F:
    case CONTROL_CHEST_G:
    case CONTROL_CHEST_H:
    case CONTROL_CHEST_D:
    case CONTROL_CHEST_I:
        return true;
    }
    return false;
}

}
