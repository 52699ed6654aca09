#pragma once
// Small pure pieces of the answer bookkeeping.
#include <cstdint>

namespace pv {

// Milliseconds from `start` to `answer` of a counter with `frequency` ticks
// per second, truncated; 0 when the counter is not available (frequency not
// positive) or the answer lies before the start. The full 64-bit difference
// is used, so long reaction times do not wrap around.
int reactionTimeMs(std::int64_t start, std::int64_t answer, std::int64_t frequency);

}  // namespace pv
