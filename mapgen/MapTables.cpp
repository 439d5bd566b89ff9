/*
 * Converts the name tables once into CP932 strings and hands out views of them by index or id. The
 * conversion runs on the first lookup through a function-local static, and the views stay valid
 * for the rest of the program. The indexed lookups go through a bounds check that yields an empty
 * view for a stray index. mapName joins the words and the level through putMapName into one owned
 * string.
 */
#include "mapgen/MapTables.h"

#include "platform/TextCodec.h"

#include <string>
#include <vector>

namespace maptables {
namespace {

    struct Cp932Tables
    {
        std::string bosses[BOSS_COUNT + 1];
        std::string mapTypes[6];
        std::string word1[17];
        std::string word2[17];
        std::string word3[std::size(WORD3_WORDS)];
        // Sized to MONSTER_ID_LIMIT and indexed by monster id, so an id that MONSTERS does not
        // list stays an empty string.
        std::vector<std::string> monsters; // by id
        // Filled in CHEST_ITEMS order, so an item's index here matches its index in that table.
        std::vector<std::string> items;
        std::string letters[11];

        Cp932Tables()
            : monsters(MONSTER_ID_LIMIT)
        {
            for (int i = 0; i <= BOSS_COUNT; ++i)
                bosses[i] = codec::toCp932(BOSS_NAMES[i]);
            for (int i = 0; i < 6; ++i)
                mapTypes[i] = codec::toCp932(MAP_TYPE_NAMES[i]);
            for (int i = 0; i < 17; ++i) {
                word1[i] = codec::toCp932(WORD1_NAMES[i]);
                word2[i] = codec::toCp932(WORD2_NAMES[i]);
            }
            for (std::size_t i = 0; i < std::size(WORD3_WORDS); ++i)
                word3[i] = codec::toCp932(WORD3_WORDS[i]);
            for (const MonsterEntry& m : MONSTERS)
                monsters[m.id] = codec::toCp932(m.name);
            for (const ChestItem& item : CHEST_ITEMS)
                items.push_back(codec::toCp932(item.name));
            for (int i = 0; i < 11; ++i)
                letters[i] = codec::toCp932(CHEST_LETTER_FULL[i]);
        }
    };

    const Cp932Tables& tables()
    {
        // The language runs the constructor once, even when the first calls come from several
        // threads at the same time.
        static const Cp932Tables instance;
        return instance;
    }

    // Gives an empty view for an index outside 0..size-1. For example, bossName(13) with
    // BOSS_COUNT at 12 yields an empty name rather than reading past the array.
    template <typename Array> std::string_view at(const Array& array, int index, int size)
    {
        if (index < 0 || index >= size)
            return {};
        return array[static_cast<std::size_t>(index)];
    }

}

std::string_view bossName(int boss) { return at(tables().bosses, boss, BOSS_COUNT + 1); }
std::string_view mapTypeName(int mapType) { return at(tables().mapTypes, mapType, 6); }
std::string_view word1Name(int word1) { return at(tables().word1, word1, 17); }
std::string_view word2Name(int word2) { return at(tables().word2, word2, 17); }

std::string_view word3Name(int group, int mapType)
{
    const int index = word3Index(group, mapType);
    // word3Index returns 0 when there is no third word, and that case yields an empty view.
    return index == 0 ? std::string_view() : tables().word3[index];
}

std::string_view word3Word(int index) { return at(tables().word3, index, static_cast<int>(std::size(WORD3_WORDS))); }

std::string mapName(int word1, int word2, int word3Group, int mapType, int level)
{
    std::string name;
    name.reserve(32);
    // The level goes in as its decimal text, so level 7 is appended as "7".
    putMapName(word1Name(word1), word2Name(word2), word3Name(word3Group, mapType), std::to_string(level),
        [&name](std::string_view part) { name.append(part); });
    return name;
}

std::string_view monsterName(int id) { return at(tables().monsters, id, MONSTER_ID_LIMIT); }

std::string_view chestItemName(int index)
{
    return at(tables().items, index, static_cast<int>(std::size(CHEST_ITEMS)));
}

std::string_view chestLetterFull(int chestRank) { return at(tables().letters, chestRank, 11); }

}
