// Replays a fuzz target's corpus in the normal build: every file of each
// folder named on the command line (or a single file) goes once through the
// target, in name order. A crash, a failed check, an input that runs longer
// than the time limit or asks for more memory than the limit ends the
// replay with a failure naming the input. PV_REPLAY_MEMORY_MB sets another
// memory limit (for inputs whose fault is what they cost).
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fs = std::filesystem;

namespace {

// Generous for one input of a reader; the faults this catches take far more.
constexpr unsigned TimeLimitSeconds = 20;
constexpr rlim_t MemoryLimitBytes = rlim_t(4) << 30;

// AddressSanitizer reserves its shadow memory up front: no memory limit then.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool LimitMemory = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool LimitMemory = false;
#else
constexpr bool LimitMemory = true;
#endif
#else
constexpr bool LimitMemory = true;
#endif

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        // Absolute: the targets change the current folder.
        const fs::path p = fs::absolute(argv[i]);
        if (fs::is_directory(p)) {
            std::vector<fs::path> files;
            for (const auto& e : fs::directory_iterator(p))
                if (e.is_regular_file()) files.push_back(e.path());
            std::sort(files.begin(), files.end());
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else {
            inputs.push_back(p);
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "usage: %s corpus-folder-or-file...\n", argv[0]);
        return 2;
    }
    rlim_t memoryLimit = MemoryLimitBytes;
    if (const char* mb = std::getenv("PV_REPLAY_MEMORY_MB"); mb && std::atoll(mb) > 0)
        memoryLimit = static_cast<rlim_t>(std::atoll(mb)) << 20;
    const rlimit memory{memoryLimit, memoryLimit};
    if (LimitMemory) setrlimit(RLIMIT_AS, &memory);
    for (const fs::path& p : inputs) {
        std::ifstream in(p, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", p.c_str());
            return 2;
        }
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "replaying %s (%zu bytes)\n", p.c_str(), bytes.size());
        std::fflush(stderr);
        alarm(TimeLimitSeconds);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        alarm(0);
    }
    std::fprintf(stderr, "%zu inputs replayed\n", inputs.size());
    return 0;
}
