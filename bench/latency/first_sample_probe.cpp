// Stands in for a sound card behind ALSA's file plugin
// ("|exec first_sample_probe <log> <bytes per second>"): it consumes the
// stream at the card's byte rate and appends to <log> the monotonic time in
// nanoseconds of every onset, a non-zero byte after silence (or at the
// start). A sound's first sample "leaves the card" when the probe takes it.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {
long long monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: first_sample_probe <log> <bytes per second>\n");
        return 2;
    }
    const long rate = std::atol(argv[2]);
    if (rate <= 0) return 2;
    // A small pipe keeps the writer close to the consumer, as a card's FIFO.
    fcntl(0, F_SETPIPE_SZ, 4096);
    FILE* log = std::fopen(argv[1], "a");
    if (!log) return 1;
    // Reads of about a quarter millisecond: the onset time is that close.
    const std::size_t chunk = static_cast<std::size_t>(std::max(8L, rate / 4000)) & ~static_cast<std::size_t>(7);
    std::vector<unsigned char> buffer(chunk);
    const auto start = std::chrono::steady_clock::now();
    long long total = 0;
    bool silent = true;
    long long zeroRun = 0;
    const long long gapBytes = rate / 200;  // 5 ms of silence ends a sound
    for (;;) {
        const ssize_t n = read(0, buffer.data(), buffer.size());
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[static_cast<std::size_t>(i)] != 0) {
                if (silent) {
                    std::fprintf(log, "%lld\n", monotonicNs());
                    std::fflush(log);
                    silent = false;
                }
                zeroRun = 0;
            } else if (!silent && ++zeroRun >= gapBytes) {
                silent = true;
            }
        }
        total += n;
        std::this_thread::sleep_until(start + std::chrono::microseconds(total * 1000000LL / rate));
    }
    std::fclose(log);
    return 0;
}
