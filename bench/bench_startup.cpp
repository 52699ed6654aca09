// Start-up costs: building the document (every default, the folders, the
// mixer probe) and loading and reading the demo's status file and
// configuration. The whole start-up to a usable window should stay well
// under a second; bench/startup/startup_window times the whole start with
// the window system beside a bare Qt window.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "document/PravolinDoc.h"
#include "platform/IniStore.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"

namespace {

// A temporary program folder, made current for the benchmark's lifetime.
struct Folder {
    std::string path;
    Folder() {
        std::string t = (std::filesystem::temp_directory_path() / "pvbench-XXXXXX").string();
        path = mkdtemp(t.data());
        std::filesystem::current_path(path);
        pv::path::setProgramFolder(path);
        setenv("PV_CONFIG_HOME", (path + "/.config").c_str(), 1);
        // Measuring start-up never touches the machine's system mixer.
        setenv("PV_MASTER_MIXER", "none", 1);
        pv::resetStores();
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::current_path("/", ec);
        std::filesystem::remove_all(path, ec);
    }
};

void BM_DocumentConstruction(benchmark::State& state) {
    Folder folder;
    pv::ScopedRecordingSink sink;
    for (auto _ : state) {
        CPravolinDoc doc;
        benchmark::DoNotOptimize(doc.ChoiceCount);
    }
}
BENCHMARK(BM_DocumentConstruction)->Unit(benchmark::kMillisecond);

void BM_LoadDemoStatus(benchmark::State& state) {
    const char* demo = std::getenv("PV_BENCH_DEMO");  // the build's demo folder
    if (!demo) {
        state.SkipWithError("set PV_BENCH_DEMO to the build's demo folder");
        return;
    }
    Folder folder;
    std::filesystem::copy(demo, folder.path, std::filesystem::copy_options::recursive |
                                                 std::filesystem::copy_options::overwrite_existing);
    pv::ScopedRecordingSink sink;
    CPravolinDoc doc;
    for (auto _ : state) benchmark::DoNotOptimize(doc.LoadStatusFile(folder.path + "/demo.PVS"));
}
BENCHMARK(BM_LoadDemoStatus)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
