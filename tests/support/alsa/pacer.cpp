// Test helper: copies standard input to a file at a fixed byte rate, as a
// sound card would consume a stream. ALSA's file plugin pipes a test device
// through it ("|exec pacer <file> <bytes per second>"), so a playback that
// waits for its sound's end takes the sound's real time.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pacer <output file> <bytes per second>\n");
        return 2;
    }
    const long rate = std::atol(argv[2]);
    if (rate <= 0) return 2;
    // A small pipe keeps the writer close to the consumer.
    fcntl(0, F_SETPIPE_SZ, 4096);
    const int out = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) return 1;
    const std::size_t chunk = static_cast<std::size_t>(std::max(1L, rate / 500));  // about 2 ms
    std::vector<char> buffer(chunk);
    const auto start = std::chrono::steady_clock::now();
    long long total = 0;
    for (;;) {
        const ssize_t n = read(0, buffer.data(), buffer.size());
        if (n <= 0) break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w <= 0) return 1;
            done += w;
        }
        total += n;
        std::this_thread::sleep_until(start + std::chrono::microseconds(total * 1000000LL / rate));
    }
    close(out);
    return 0;
}
