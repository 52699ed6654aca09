#include "platform/Random.h"

#include <ctime>

namespace pv {

Random15& programRandom() {
    // Seeded 1, as the C library's generator is before the first srand.
    static Random15 generator(1);
    return generator;
}

void pvSrandFromTime() { programRandom().seed(static_cast<std::uint32_t>(std::time(nullptr))); }

}  // namespace pv
