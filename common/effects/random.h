// The random numbers of the picture effects (noise, spray) and of the frame
// effects' noise and waves: xorshift64*, fast, seeded once, replaceable by a
// fixed seed in tests.
#pragma once

#include <cstdint>

namespace mirovex::effects {

class Rng {
public:
    explicit Rng(std::uint64_t seed = 0x9E3779B97F4A7C15ull) : s_(seed ? seed : 1) {}
    std::uint32_t next()
    {
        s_ ^= s_ >> 12;
        s_ ^= s_ << 25;
        s_ ^= s_ >> 27;
        return std::uint32_t((s_ * 0x2545F4914F6CDD1Dull) >> 32);
    }
    // 0 .. n-1; 0 for n = 0.
    std::uint32_t below(std::uint32_t n) { return std::uint32_t((std::uint64_t(next()) * n) >> 32); }
    // random(n) of the effects, for a count that may be zero or negative.
    int random(int n) { return n > 0 ? int(below(std::uint32_t(n))) : 0; }

private:
    std::uint64_t s_;
};

} // namespace mirovex::effects
