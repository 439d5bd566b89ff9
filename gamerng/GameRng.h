#pragma once

#include <array>
#include <cstdint>

// The game's linear congruential generator. Every bounded draw is defined on r, the
// result of exactly one next(), and each is named after the reduction the game uses.
class GameRng
{
public:
    static constexpr std::uint32_t MULTIPLIER = 0x41C64E6D;
    static constexpr std::uint32_t INCREMENT = 0x3039;

    constexpr GameRng() = default;
    constexpr explicit GameRng(std::uint32_t state)
        : m_state(state)
    {
    }

    constexpr void setState(std::uint32_t x) { m_state = x; }
    constexpr std::uint32_t state() const { return m_state; }

    constexpr std::uint32_t next()
    {
        m_state = m_state * MULTIPLIER + INCREMENT;
        return (m_state >> 16) & 0x7FFF;
    }

    constexpr std::uint32_t nextMod(std::uint32_t n) { return mod(next(), n); }

    // r % n with the division done once, for a span that many draws share: a multiply by the
    // rounded-up reciprocal of n gives the exact quotient for every 15-bit r when n <= 2^15
    // (the rounding error times r stays below 2^32); a larger n leaves every r as it is.
    class Divisor
    {
    public:
        constexpr explicit Divisor(std::uint32_t n)
            : m_n(n)
            , m_reciprocal(n == 0 || n > 0x8000 ? 0 : ((std::uint64_t { 1 } << 32) + n - 1) / n)
        {
        }
        constexpr std::uint32_t n() const { return m_n; }
        constexpr std::uint32_t mod(std::uint32_t r) const
        {
            const auto q = static_cast<std::uint32_t>((static_cast<std::uint64_t>(r) * m_reciprocal) >> 32);
            return r - q * m_n;
        }

    private:
        std::uint32_t m_n;
        std::uint64_t m_reciprocal;
    };

    constexpr std::uint32_t nextMod(const Divisor& divisor) { return divisor.mod(next()); }

    // The low bit of one draw: the game's coin toss.
    constexpr std::uint32_t lowBit() { return next() & 1; }

    // lo when lo == hi, without touching the state.
    constexpr std::int32_t between(std::int32_t lo, std::int32_t hi)
    {
        if (lo == hi)
            return lo;
        return inRange(lo, hi);
    }

    // Always one step, also when lo == hi; a span that wraps to 0 yields lo.
    constexpr std::int32_t inRange(std::int32_t lo, std::int32_t hi)
    {
        const std::uint32_t r = next();
        const std::uint32_t span = static_cast<std::uint32_t>(hi) - static_cast<std::uint32_t>(lo) + 1u;
        if (span == 0)
            return lo;
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(lo) + mod(r, span));
    }

    // r % n for a 15-bit r. The game's spans are mostly small; for those a multiply by a
    // rounded-up reciprocal gives the exact quotient (the rounding error times r stays
    // below 2^32) and spares a hardware division on the hot path of map generation.
    static constexpr std::uint32_t mod(std::uint32_t r, std::uint32_t n)
    {
        if (n < RECIPROCAL_COUNT && r < 0x8000) {
            const auto q = static_cast<std::uint32_t>((static_cast<std::uint64_t>(r) * RECIPROCALS[n]) >> 32);
            return r - q * n;
        }
        return r % n;
    }

    // trunc(n * (r - 1) / 32767): r = 0 and r = 1 both give 0.
    constexpr std::int32_t scaled(std::int32_t n) { return scaleDraw(n, next()); }

    constexpr std::int32_t scaledRange(std::int32_t lo, std::int32_t hi) { return lo + scaleDraw(hi - lo + 1, next()); }

    static constexpr std::int32_t scaleDraw(std::int32_t n, std::uint32_t r)
    {
        // A 15-bit draw times a span of fewer than 2^16 stays within 32 bits, where dividing by
        // the constant is a multiply and a shift. The 64-bit form gives the same quotient but,
        // in WebAssembly (which has no 64-bit high multiply), a real 64-bit division per draw.
        if (r < 0x8000 && n > -0x10000 && n < 0x10000)
            return (n * (static_cast<std::int32_t>(r) - 1)) / 32767;
        return static_cast<std::int32_t>((static_cast<std::int64_t>(n) * (static_cast<std::int64_t>(r) - 1)) / 32767);
    }

    // trunc(n * r / 32768): the draw taken as a fraction of its range 2^15, 0..n-1 for
    // 1 <= n <= 2^15. For a few draws it differs from scaled(n).
    constexpr std::int32_t fractionOf(std::int32_t n) { return fractionDraw(n, next()); }

    static constexpr std::int32_t fractionDraw(std::int32_t n, std::uint32_t r)
    {
        return static_cast<std::int32_t>((static_cast<std::int64_t>(n) * static_cast<std::int64_t>(r)) / 32768);
    }

    // Multiplier and addend of n steps: state_n = state * multiplier + addend.
    struct Jump
    {
        std::uint32_t multiplier = 1;
        std::uint32_t addend = 0;
        constexpr std::uint32_t apply(std::uint32_t state) const { return state * multiplier + addend; }
        // This jump and one step after it.
        constexpr Jump followedByStep() const { return { multiplier * MULTIPLIER, addend * MULTIPLIER + INCREMENT }; }
    };

    static constexpr Jump jumpFor(std::uint64_t n)
    {
        Jump total;
        Jump step { MULTIPLIER, INCREMENT };
        while (n != 0) {
            if (n & 1) {
                total = { total.multiplier * step.multiplier, total.addend * step.multiplier + step.addend };
            }
            step = { step.multiplier * step.multiplier, step.addend * step.multiplier + step.addend };
            n >>= 1;
        }
        return total;
    }

    constexpr void jump(std::uint64_t n) { m_state = jumpFor(n).apply(m_state); }

private:
    static constexpr std::uint32_t RECIPROCAL_COUNT = 257;
    static constexpr std::array<std::uint64_t, RECIPROCAL_COUNT> RECIPROCALS = [] {
        std::array<std::uint64_t, RECIPROCAL_COUNT> table {};
        for (std::uint64_t n = 1; n < RECIPROCAL_COUNT; ++n)
            table[n] = ((std::uint64_t { 1 } << 32) + n - 1) / n;
        return table;
    }();

    std::uint32_t m_state = 0;
};
