#include "shopsearch/ActionList.h"

#include "platform/TextCodec.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <unordered_set>

namespace shop {

namespace {
    struct ActionTexts
    {
        std::string immediate = codec::toCp932("即");
        std::string plus = codec::toCp932("＋");
        std::string arrow = codec::toCp932("→");
        std::string guestOpen = codec::toCp932("客室（");
        std::string guestClose = codec::toCp932("人）で戦歴");
        std::string digits[10];
        ActionTexts()
        {
            const char* utf8[] = { "０", "１", "２", "３", "４", "５", "６", "７", "８", "９" };
            for (int i = 0; i < 10; ++i)
                digits[i] = codec::toCp932(utf8[i]);
        }
    };

    const ActionTexts& actionTexts()
    {
        static const ActionTexts t;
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

        // Adds an entry whose label is the concatenation of the parts.
        void addParts(std::int64_t offset, std::span<const std::string_view> parts)
        {
            if (m_out.size() >= m_limit) {
                m_overflow = true;
                return;
            }
            ActionEntry& e = m_out.emplace_back();
            e.offset = static_cast<std::int32_t>(offset);
            std::size_t length = 0;
            for (std::string_view part : parts)
                length += part.size();
            e.label.reserve(length);
            for (std::string_view part : parts)
                e.label.append(part);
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
        return actionTexts().digits[count];
    return std::to_string(count);
}

namespace {

    // The entries of one total k that begin with a lead: a kind, or the guest room's views. The
    // lead alone takes all k; with more kinds the lead takes the loop count (from k - 1 down),
    // the second kind the rest, and every later kind its own loop count (from 1 up), the kinds
    // in ascending order. At most four parts, and at most maxKinds of them.
    class SequenceBuilder
    {
    public:
        struct Lead
        {
            std::string_view name;
            std::int64_t draws; // per count
            std::int64_t once; // draws added once
            int kind; // -1 for the guest room
            std::string_view join; // between the lead and the second part
        };

        SequenceBuilder(ListBuilder& list, const std::string (&names)[SHOP_KIND_COUNT], int kinds, int maxParts,
            std::string_view plus)
            : m_list(list)
            , m_names(names)
            , m_kinds(kinds)
            , m_maxParts(std::min(maxParts, MAX_PARTS))
            , m_plus(plus)
        {
        }

        void add(const Lead& lead, int k)
        {
            m_lead = lead;
            m_list.add(lead.draws * k + lead.once, lead.name, m_list.ct(k));
            if (m_maxParts < 2)
                return;
            for (int second = lead.kind + 1; second < m_kinds; ++second) {
                if (lead.kind >= 0 && excludedPair(lead.kind, second))
                    continue;
                for (int leadCount = k - 1; leadCount >= 1; --leadCount) {
                    m_size = 0;
                    push(second, k - leadCount);
                    m_leadCount = leadCount;
                    emit();
                    addLater(second, k - leadCount);
                }
            }
        }

    private:
        static constexpr int MAX_PARTS = 4;

        // The parts after the second kind, while the second keeps at least one.
        void addLater(int last, int rest)
        {
            if (m_size + 1 >= m_maxParts)
                return;
            for (int next = last + 1; next < m_kinds; ++next) {
                if (excludedPair(last, next))
                    continue;
                for (int count = 1; rest - count >= 1; ++count) {
                    m_counts[0] = rest - count;
                    push(next, count);
                    emit();
                    addLater(next, rest - count);
                    --m_size;
                }
            }
        }

        void push(int kind, int count)
        {
            m_kindOf[static_cast<std::size_t>(m_size)] = kind;
            m_counts[static_cast<std::size_t>(m_size)] = count;
            ++m_size;
        }

        void emit()
        {
            std::int64_t offset = m_lead.draws * m_leadCount + m_lead.once;
            std::array<std::string_view, 4 * MAX_PARTS> parts;
            std::size_t n = 0;
            parts[n++] = m_lead.name;
            parts[n++] = m_list.ct(m_leadCount);
            for (int i = 0; i < m_size; ++i) {
                const auto at = static_cast<std::size_t>(i);
                offset += SHOP_KIND_DRAWS[m_kindOf[at]] * m_counts[at];
                parts[n++] = i == 0 ? m_lead.join : m_plus;
                parts[n++] = m_names[m_kindOf[at]];
                parts[n++] = m_list.ct(m_counts[at]);
            }
            m_list.addParts(offset, std::span(parts.data(), n));
        }

        ListBuilder& m_list;
        const std::string (&m_names)[SHOP_KIND_COUNT];
        int m_kinds;
        int m_maxParts;
        std::string_view m_plus;
        Lead m_lead {};
        int m_leadCount = 0;
        // The kinds after the lead and their counts; the first is the second kind, whose count
        // is what the others leave.
        std::array<int, MAX_PARTS> m_kindOf {};
        std::array<int, MAX_PARTS> m_counts {};
        int m_size = 0;
    };

}

bool buildActionSequences(const SearchSettings& settings, std::vector<ActionEntry>& out, std::size_t limit)
{
    out.clear();
    const ActionTexts& t = actionTexts();
    const int n = std::max(settings.maxActions, 0);
    const int kinds = settings.innActions ? SHOP_KIND_COUNT : 3;
    ListBuilder list(out, limit);
    list.add(0, t.immediate);

    std::string names[SHOP_KIND_COUNT];
    for (int k = 0; k < SHOP_KIND_COUNT; ++k)
        names[k] = std::string(kindName(k));
    SequenceBuilder sequences(list, names, kinds, settings.maxKinds, t.plus);

    for (int k = 1; k <= n && !list.full(); ++k) {
        list.prepareCounts(k);
        // Plain entries: each kind in turn leads.
        for (int a = 0; a < kinds; ++a)
            sequences.add({ names[a], SHOP_KIND_DRAWS[a], 0, a, t.plus }, k);
        if (!settings.guestRoom)
            continue;
        // Guest-room entries: g views with p people lead, then the other kinds.
        for (std::int64_t p = settings.guestFirst; p <= settings.guestLast && !list.full(); ++p) {
            const std::int64_t view = 2 * p + 6; // draws of one view
            const std::string guest = t.guestOpen + std::to_string(p) + t.guestClose;
            sequences.add({ guest, view, SHOP_GUEST_ONCE, -1, t.arrow }, k);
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
