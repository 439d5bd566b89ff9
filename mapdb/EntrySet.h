#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace mapdb {

// Entries of one criterion's list, by their position in the list (1 and up; position 0 is
// the empty entry that stands for any value and is never in a set). A search accepts a
// record when the record's value is one of the entries; an empty set accepts any value.
class EntrySet
{
public:
    static constexpr int CAPACITY = 128; // the longest list (LV) has 100 positions

    constexpr EntrySet() = default;

    // The set of the single entry at position entry (empty for 0 or a position outside).
    static constexpr EntrySet single(int entry)
    {
        EntrySet set;
        set.add(entry);
        return set;
    }

    constexpr void add(int entry)
    {
        if (entry >= 1 && entry < CAPACITY)
            m_bits[static_cast<std::size_t>(entry / 64)] |= std::uint64_t { 1 } << (entry % 64);
    }
    constexpr bool contains(int entry) const
    {
        return entry >= 1 && entry < CAPACITY
            && (m_bits[static_cast<std::size_t>(entry / 64)] >> (entry % 64) & 1) != 0;
    }
    constexpr bool empty() const { return (m_bits[0] | m_bits[1]) == 0; }
    constexpr int count() const { return std::popcount(m_bits[0]) + std::popcount(m_bits[1]); }
    // The position of the lowest entry, 0 for an empty set.
    constexpr int first() const
    {
        if (m_bits[0] != 0)
            return std::countr_zero(m_bits[0]);
        if (m_bits[1] != 0)
            return 64 + std::countr_zero(m_bits[1]);
        return 0;
    }

    constexpr bool operator==(const EntrySet&) const = default;

private:
    std::array<std::uint64_t, 2> m_bits {};
};

}
