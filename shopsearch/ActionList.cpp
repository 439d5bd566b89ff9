#include "shopsearch/ActionList.h"

#include "platform/TextCodec.h"

#include <algorithm>
#include <unordered_set>

namespace shop {

namespace {
    struct Texts
    {
        std::string immediate = codec::toCp932("即");
        std::string plus = codec::toCp932("＋");
        std::string arrow = codec::toCp932("→");
        std::string guestOpen = codec::toCp932("客室（");
        std::string guestClose = codec::toCp932("人）で戦歴");
        std::string digits[10];
        Texts()
        {
            const char* utf8[] = { "０", "１", "２", "３", "４", "５", "６", "７", "８", "９" };
            for (int i = 0; i < 10; ++i)
                digits[i] = codec::toCp932(utf8[i]);
        }
    };

    const Texts& texts()
    {
        static const Texts t;
        return t;
    }

    // The night and the day inn action are never part of one sequence.
    constexpr bool excludedPair(int before, int later)
    {
        return before == SHOP_KIND_NIGHT_INN && later == SHOP_KIND_DAY_INN;
    }

    class ListBuilder
    {
    public:
        ListBuilder(std::vector<ActionEntry>& out, std::size_t limit)
            : m_out(out)
            , m_limit(limit)
        {
        }

        bool full() const { return m_overflow; }

        // Count texts 0..k; called at the start of pass k, before any ct() of the pass.
        void prepareCounts(int k)
        {
            while (static_cast<int>(m_counts.size()) <= k)
                m_counts.push_back(countText(static_cast<int>(m_counts.size())));
        }

        const std::string& ct(int x) const { return m_counts[static_cast<std::size_t>(x)]; }

        // Adds an entry whose label is the concatenation of the parts.
        template <typename... Parts> void add(std::int64_t offset, const Parts&... parts)
        {
            if (m_out.size() >= m_limit) {
                m_overflow = true;
                return;
            }
            ActionEntry& e = m_out.emplace_back();
            e.offset = static_cast<std::int32_t>(offset); // only absurd typed guest counts leave 32 bits
            e.label.reserve((std::string_view(parts).size() + ...));
            (e.label.append(parts), ...);
        }

    private:
        std::vector<ActionEntry>& m_out;
        std::size_t m_limit;
        std::vector<std::string> m_counts;
        bool m_overflow = false;
    };
}

std::string countText(int count)
{
    if (count <= 1)
        return {};
    if (count <= 9)
        return texts().digits[count];
    return std::to_string(count);
}

bool buildActionSequences(const SearchSettings& settings, std::vector<ActionEntry>& out, std::size_t limit)
{
    out.clear();
    const Texts& t = texts();
    const int n = std::max(settings.maxActions, 0);
    const int m = settings.maxKinds;
    const int kinds = settings.innActions ? SHOP_KIND_COUNT : 3;
    const auto* d = SHOP_KIND_DRAWS;
    ListBuilder list(out, limit);
    list.add(0, t.immediate);

    std::string names[SHOP_KIND_COUNT];
    for (int k = 0; k < SHOP_KIND_COUNT; ++k)
        names[k] = std::string(kindName(k));

    for (int k = 1; k <= n && !list.full(); ++k) {
        list.prepareCounts(k);
        // Plain entries: kind a first; with more kinds the first kind takes the loop count, the
        // second the rest, the later kinds their own loop counts.
        for (int a = 0; a < kinds; ++a) {
            list.add(d[a] * k, names[a], list.ct(k));
            if (m < 2)
                continue;
            for (int b = a + 1; b < kinds; ++b) {
                if (excludedPair(a, b))
                    continue;
                for (int ca = k - 1; ca >= 1; --ca) {
                    list.add(d[a] * ca + d[b] * (k - ca), names[a], list.ct(ca), t.plus, names[b], list.ct(k - ca));
                    if (m < 3)
                        continue;
                    for (int c = b + 1; c < kinds; ++c) {
                        if (excludedPair(b, c))
                            continue;
                        for (int cc = 1; k - ca - cc >= 1; ++cc) {
                            const int cb = k - ca - cc;
                            list.add(d[a] * ca + d[b] * cb + d[c] * cc, names[a], list.ct(ca), t.plus, names[b],
                                list.ct(cb), t.plus, names[c], list.ct(cc));
                            if (m < 4)
                                continue;
                            for (int dd = c + 1; dd < kinds; ++dd) {
                                if (excludedPair(c, dd))
                                    continue;
                                for (int cd = 1; k - ca - cc - cd >= 1; ++cd) {
                                    const int cb4 = k - ca - cc - cd;
                                    list.add(d[a] * ca + d[b] * cb4 + d[c] * cc + d[dd] * cd, names[a], list.ct(ca),
                                        t.plus, names[b], list.ct(cb4), t.plus, names[c], list.ct(cc), t.plus,
                                        names[dd], list.ct(cd));
                                }
                            }
                        }
                    }
                }
            }
        }
        if (!settings.guestRoom)
            continue;
        // Guest-room entries: g views with p people first, then the other kinds.
        for (std::int64_t p = settings.guestFirst; p <= settings.guestLast && !list.full(); ++p) {
            const std::int64_t view = 2 * p + 6; // draws of one view
            const std::string guest = t.guestOpen + std::to_string(p) + t.guestClose;
            list.add(view * k + SHOP_GUEST_ONCE, guest, list.ct(k));
            if (m < 2)
                continue;
            for (int a = 0; a < kinds; ++a) {
                for (int g = k - 1; g >= 1; --g) {
                    const std::int64_t base = view * g + SHOP_GUEST_ONCE;
                    list.add(base + d[a] * (k - g), guest, list.ct(g), t.arrow, names[a], list.ct(k - g));
                    if (m < 3)
                        continue;
                    for (int c = a + 1; c < kinds; ++c) {
                        if (excludedPair(a, c))
                            continue;
                        for (int cc = 1; k - g - cc >= 1; ++cc) {
                            const int ca = k - g - cc;
                            list.add(base + d[a] * ca + d[c] * cc, guest, list.ct(g), t.arrow, names[a], list.ct(ca),
                                t.plus, names[c], list.ct(cc));
                            if (m < 4)
                                continue;
                            for (int dd = c + 1; dd < kinds; ++dd) {
                                if (excludedPair(c, dd))
                                    continue;
                                for (int cd = 1; k - g - cc - cd >= 1; ++cd) {
                                    const int ca4 = k - g - cc - cd;
                                    list.add(base + d[a] * ca4 + d[c] * cc + d[dd] * cd, guest, list.ct(g), t.arrow,
                                        names[a], list.ct(ca4), t.plus, names[c], list.ct(cc), t.plus, names[dd],
                                        list.ct(cd));
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    return !list.full();
}

void dropRepeatedOffsets(std::vector<ActionEntry>& entries)
{
    std::int32_t maxOffset = 0;
    bool negative = false;
    for (const ActionEntry& e : entries) {
        maxOffset = std::max(maxOffset, e.offset);
        negative |= e.offset < 0;
    }
    if (!negative && maxOffset < (1 << 26)) {
        std::vector<bool> seen(static_cast<std::size_t>(maxOffset) + 1);
        std::erase_if(entries, [&](const ActionEntry& e) {
            const auto o = static_cast<std::size_t>(e.offset);
            if (seen[o])
                return true;
            seen[o] = true;
            return false;
        });
        return;
    }
    std::unordered_set<std::int32_t> seen;
    std::erase_if(entries, [&](const ActionEntry& e) { return !seen.insert(e.offset).second; });
}

bool buildOffsetRange(int first, int last, std::vector<ActionEntry>& out, std::size_t limit)
{
    out.clear();
    const std::int64_t from = std::max(first, 0);
    if (from > last)
        return true;
    if (static_cast<std::uint64_t>(last - from + 1) > limit)
        return false;
    out.resize(static_cast<std::size_t>(last - from + 1));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i].offset = static_cast<std::int32_t>(from + static_cast<std::int64_t>(i));
    return true;
}

bool buildActionList(const SearchSettings& settings, std::vector<ActionEntry>& out, std::size_t limit)
{
    // The offset search replaces the whole list, "即" included, so the sequences are not built.
    if (settings.offsetSearch)
        return buildOffsetRange(settings.offsetFirst, settings.offsetLast, out, limit);
    if (!buildActionSequences(settings, out, limit))
        return false;
    if (!settings.sameOffsets)
        dropRepeatedOffsets(out);
    return true;
}

}
