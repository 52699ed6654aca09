/*
 * Takes intervals from the steady clock and the time of day from the system clock.
 */
#include "platform/Counter.h"

#include <chrono>
#include <ctime>

namespace pv {

// Must match the nanosecond unit of counterNow, since counterMs divides by it.
std::int64_t counterFrequency() { return 1000000000; }

std::int64_t counterNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double counterMs(std::int64_t from, std::int64_t to) {
    // Subtracting as integers first keeps large counter values exact; 2500000 ticks give 2.5 ms.
    return static_cast<double>(to - from) * 1000.0 / static_cast<double>(counterFrequency());
}

std::int64_t monotonicMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string clockText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16] = {};
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

}  // namespace pv
