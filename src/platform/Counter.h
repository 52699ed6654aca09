#pragma once
// The high-resolution counter of reaction times and run durations
// (monotonic; never the wall clock).
#include <cstdint>
#include <string>

namespace pv {

// Ticks per second of counterNow().
std::int64_t counterFrequency();
std::int64_t counterNow();
// Milliseconds between two counter values.
double counterMs(std::int64_t from, std::int64_t to);
// Milliseconds since an arbitrary fixed start (monotonic).
std::int64_t monotonicMs();
// The wall-clock time of day as "hh:mm:ss" (start and end times of a run).
std::string clockText();

}  // namespace pv
