#pragma once
// The classic 15-bit linear congruential generator the program's formulas
// assume: values 0..32767, rand()*n/32768 for an index below n.
#include <cstdint>

namespace pv {

class Random15 {
public:
    static constexpr int Max = 32767;
    explicit Random15(std::uint32_t seed = 1) : state_(seed) {}
    void seed(std::uint32_t s) { state_ = s; }
    int next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }
    // next()*n/32768: an index below n (n >= 0).
    int below(int n) { return static_cast<int>(static_cast<std::int64_t>(next()) * n / 32768); }
    std::uint32_t state() const { return state_; }

private:
    std::uint32_t state_;
};

// The one program-wide generator. Every random draw of the program goes
// through it; tests seed it.
Random15& programRandom();
inline int pvRand() { return programRandom().next(); }
inline void pvSrand(std::uint32_t seed) { programRandom().seed(seed); }
// Seeds the program-wide generator from the current time in seconds.
void pvSrandFromTime();

}  // namespace pv
