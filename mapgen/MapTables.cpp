#include "mapgen/MapTables.h"

#include "platform/TextCodec.h"

#include <string>
#include <vector>

namespace maptables {
namespace {

    struct Cp932Tables
    {
        std::string bosses[13];
        std::string mapTypes[6];
        std::string word1[17];
        std::string word2[17];
        std::string word3[40];
        std::vector<std::string> monsters; // by id
        std::vector<std::string> items;
        std::string letters[11];

        Cp932Tables()
            : monsters(MONSTER_ID_LIMIT)
        {
            for (int i = 0; i < 13; ++i)
                bosses[i] = codec::toCp932(BOSS_NAMES[i]);
            for (int i = 0; i < 6; ++i)
                mapTypes[i] = codec::toCp932(MAP_TYPE_NAMES[i]);
            for (int i = 0; i < 17; ++i) {
                word1[i] = codec::toCp932(WORD1_NAMES[i]);
                word2[i] = codec::toCp932(WORD2_NAMES[i]);
            }
            for (int i = 0; i < 40; ++i)
                word3[i] = codec::toCp932(WORD3_NAMES[i]);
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
        static const Cp932Tables instance;
        return instance;
    }

    template <typename Array> std::string_view at(const Array& array, int index, int size)
    {
        if (index < 0 || index >= size)
            return {};
        return array[static_cast<std::size_t>(index)];
    }

}

std::string_view bossName(int boss) { return at(tables().bosses, boss, 13); }
std::string_view mapTypeName(int mapType) { return at(tables().mapTypes, mapType, 6); }
std::string_view word1Name(int word1) { return at(tables().word1, word1, 17); }
std::string_view word2Name(int word2) { return at(tables().word2, word2, 17); }

std::string_view word3Name(int group, int mapType)
{
    if (group < 1 || group > 8 || mapType < 1 || mapType > 5)
        return {};
    return tables().word3[(group - 1) * 5 + mapType - 1];
}

std::string_view monsterName(int id) { return at(tables().monsters, id, MONSTER_ID_LIMIT); }

std::string_view chestItemName(int index)
{
    return at(tables().items, index, static_cast<int>(std::size(CHEST_ITEMS)));
}

std::string_view chestLetterFull(int chestRank) { return at(tables().letters, chestRank, 11); }

}
