#include "shopsearch/ShopSearch.h"

#include <algorithm>
#include <bit>

namespace shop {

namespace {
    // The saved partial hits with two indexes over them, so that a combined hit is found without
    // rescanning every record:
    //  - by count: for t = 0..6 the records covering at least t wanted products, in saving order;
    //  - by covered subset: for a set of wanted products, the records whose masks hold all of
    //    them, in saving order. An offer covers at most six products, so a record has at most 63
    //    non-empty subsets, and only subsets large enough to be asked for are kept.
    class PartialHits
    {
    public:
        PartialHits(int wantedCount, int connections)
        {
            // A pair asks for the products its current candidate misses (at least W - 6 of
            // them), a triple for those both of its later candidates miss (at least W - 12).
            m_minKeyBits = std::max(1, wantedCount - (connections >= 3 ? 12 : 6));
            m_slots.assign(1024, Slot {});
        }

        std::size_t size() const { return m_records.size(); }
        // The most wanted products any saved record covers.
        int maxCount() const { return m_maxCount; }
        const PartialHit& operator[](std::size_t i) const { return m_records[i]; }

        void add(const PartialHit& record)
        {
            const auto index = static_cast<std::uint32_t>(m_records.size());
            m_records.push_back(record);
            const int count = std::min<int>(static_cast<int>(record.count), SHOP_OFFER_SIZE);
            m_maxCount = std::max(m_maxCount, count);
            for (int t = 0; t <= count; ++t)
                m_byCount[t].push_back(index);
            for (std::uint32_t sub = record.mask; sub != 0; sub = (sub - 1) & record.mask) {
                if (std::popcount(sub) >= m_minKeyBits)
                    listFor(sub).push_back(index);
            }
        }

        // Records covering at least t wanted products (t <= 0: all of them).
        const std::vector<std::uint32_t>& withCountAtLeast(int t) const
        {
            static const std::vector<std::uint32_t> none;
            if (t > SHOP_OFFER_SIZE)
                return none;
            return m_byCount[static_cast<std::size_t>(std::max(t, 0))];
        }

        // Records whose masks hold every bit of `need` (need != 0), or null when there are none.
        const std::vector<std::uint32_t>* holding(std::uint32_t need) const
        {
            if (std::popcount(need) > SHOP_OFFER_SIZE || std::popcount(need) < m_minKeyBits)
                return nullptr;
            const std::size_t mask = m_slots.size() - 1;
            for (std::size_t s = hash(need) & mask;; s = (s + 1) & mask) {
                if (m_slots[s].key == 0)
                    return nullptr;
                if (m_slots[s].key == need)
                    return &m_lists[m_slots[s].list];
            }
        }

    private:
        struct Slot
        {
            std::uint32_t key = 0; // 0 marks a free slot; the empty subset is never a key
            std::uint32_t list = 0;
        };

        static std::size_t hash(std::uint32_t key) { return (key * 0x9E3779B1u) >> 7; }

        std::vector<std::uint32_t>& listFor(std::uint32_t key)
        {
            std::size_t mask = m_slots.size() - 1;
            for (std::size_t s = hash(key) & mask;; s = (s + 1) & mask) {
                if (m_slots[s].key == key)
                    return m_lists[m_slots[s].list];
                if (m_slots[s].key == 0) {
                    if (2 * (m_lists.size() + 1) > m_slots.size()) {
                        grow();
                        return listFor(key);
                    }
                    m_slots[s] = { key, static_cast<std::uint32_t>(m_lists.size()) };
                    return m_lists.emplace_back();
                }
            }
        }

        void grow()
        {
            std::vector<Slot> old(m_slots.size() * 2);
            old.swap(m_slots);
            const std::size_t mask = m_slots.size() - 1;
            for (const Slot& slot : old) {
                if (slot.key == 0)
                    continue;
                std::size_t s = hash(slot.key) & mask;
                while (m_slots[s].key != 0)
                    s = (s + 1) & mask;
                m_slots[s] = slot;
            }
        }

        std::vector<PartialHit> m_records;
        std::vector<std::uint32_t> m_byCount[SHOP_OFFER_SIZE + 1];
        std::vector<Slot> m_slots;
        std::vector<std::vector<std::uint32_t>> m_lists;
        int m_minKeyBits = 1;
        int m_maxCount = 0;
    };
}

std::uint64_t findHits(
    const CandidateSpace& space, const std::function<bool(const Hit&)>& onHit, SearchProgress* progress)
{
    const OfferDrawer& drawer = *space.drawer;
    const WantedSet& wanted = *space.wanted;
    const std::uint32_t full = wanted.fullMask();
    const int w = wanted.size();
    const int c = space.connections;
    const std::size_t mapCount = space.mapSeeds.size();
    PartialHits saved(w, c);
    std::uint64_t tried = 0;

    if (progress)
        progress->total.store(static_cast<std::uint64_t>(space.jumps.size()) * mapCount, std::memory_order_relaxed);

    for (std::size_t e = 0; e < space.jumps.size(); ++e) {
        if (progress && progress->stop.load(std::memory_order_relaxed))
            return tried;
        const JumpPair pair = space.jumps[e];
        for (std::size_t m = 0; m < mapCount; ++m) {
            const Coverage cover = wanted.cover(drawer.draw(shopState(space.mapSeeds[m], pair)));
            const CandidateRef current { static_cast<std::uint32_t>(m), static_cast<std::uint32_t>(e) };

            if (cover.mask == full) {
                // A full hit stands alone and is never saved.
                if (!onHit(Hit { 1, { current } }))
                    return tried + m + 1;
                continue;
            }
            if (c < 2)
                continue;

            const std::uint32_t missing = full & ~cover.mask;
            // Pairs: every saved record that holds all the products this one misses.
            if (w <= cover.count + 6) {
                if (const auto* list = saved.holding(missing)) {
                    for (std::uint32_t h : *list) {
                        const PartialHit& r = saved[h];
                        if (!onHit(Hit { 2, { CandidateRef { r.map, r.action }, current } }))
                            return tried + m + 1;
                    }
                }
            }
            // Saved when the other connections could still bring what it misses.
            if (w <= 6 * c + cover.count - 6)
                saved.add(
                    PartialHit { cover.mask, current.map, current.action, static_cast<std::uint32_t>(cover.count) });

            // Triples (hi, hj, current), i < j, ordered by j then i; reported only when no two of
            // the three already cover the wish.
            if (c >= 3 && w <= cover.count + 12) {
                // hi must hold what hj and the current one miss, and no record holds more than
                // maxCount products: hj covers at least (W - cnt) - maxCount of the missing ones.
                for (std::uint32_t j : saved.withCountAtLeast(w - cover.count - saved.maxCount())) {
                    if (j == 0)
                        continue;
                    const PartialHit& hj = saved[j];
                    if ((hj.mask | cover.mask) == full)
                        continue;
                    const auto* list = saved.holding(missing & ~hj.mask);
                    if (!list)
                        continue;
                    for (std::uint32_t i : *list) {
                        if (i >= j)
                            break;
                        const PartialHit& hi = saved[i];
                        if ((hi.mask | hj.mask) == full || (hi.mask | cover.mask) == full)
                            continue;
                        if (!onHit(Hit { 3,
                                { CandidateRef { hi.map, hi.action }, CandidateRef { hj.map, hj.action }, current } }))
                            return tried + m + 1;
                    }
                }
            }
        }
        tried += mapCount;
        if (progress)
            progress->tried.store(tried, std::memory_order_relaxed);
    }
    return tried;
}

}
