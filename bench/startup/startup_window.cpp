// Start-up to a usable main window: the program started on the demo folder
// (`pravolin demo.PVS --quit-after-start`, which closes its window once it is
// shown and the event loop is idle) beside a bare Qt main window started and
// closed the same way, in turn, in one run. Each figure is a whole process's
// wall time, from its start to its exit.
//
//   startup_window [runs]   (default 10 runs of each after one warm-up)
//
// The window system is the caller's (QT_QPA_PLATFORM, DISPLAY); without one
// Qt's offscreen platform is used. The demo folder is the build's, copied to
// a temporary program folder as scripts/run.sh copies it.
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

double nowSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Runs `argv` in `folder` with its output thrown away; the wall time in
// seconds, or a negative number when it did not end with status 0.
double timedRun(const std::vector<std::string>& args, const std::string& folder) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    const double start = nowSeconds();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    fs::current_path(previous);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = nowSeconds() - start;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

struct Figures {
    double min, median, max;
};

Figures figuresOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {v.front(), median, v.back()};
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    // A program folder of its own: the shipped demo files, then the build's.
    std::string tmpl = (fs::temp_directory_path() / "pvstartup-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = tmpl;
    for (const char* source : {PV_DEMO_RESOURCES, PV_DEMO_BUILD}) {
        std::error_code ec;
        fs::copy(source, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        if (ec) {
            std::fprintf(stderr, "cannot copy %s: %s\n", source, ec.message().c_str());
            return 1;
        }
    }
    // The settings of this run stay in the folder.
    setenv("PV_CONFIG_HOME", (folder + "/.config").c_str(), 1);

    const std::vector<std::string> program{PV_PRAVOLIN_BINARY, "demo.PVS", "--quit-after-start"};
    const std::vector<std::string> bare{PV_BARE_WINDOW};
    std::printf("platform %s, demo folder %s, %d runs of each after one warm-up\n",
                std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "(default)", folder.c_str(), runs);
    if (timedRun(program, folder) < 0 || timedRun(bare, folder) < 0) {
        std::fprintf(stderr, "a warm-up run failed\n");
        return 1;
    }
    std::vector<double> a, b, ratio;
    for (int r = 0; r < runs; ++r) {
        const double ta = timedRun(program, folder);
        const double tb = timedRun(bare, folder);
        if (ta < 0 || tb < 0) {
            std::fprintf(stderr, "run %d failed\n", r + 1);
            return 1;
        }
        a.push_back(ta);
        b.push_back(tb);
        ratio.push_back(ta / tb);
    }
    const Figures fa = figuresOf(a), fb = figuresOf(b), fr = figuresOf(ratio);
    std::printf("%-28s %8s %8s %8s\n", "wall seconds", "min", "median", "max");
    std::printf("%-28s %8.3f %8.3f %8.3f\n", "pravolin demo.PVS", fa.min, fa.median, fa.max);
    std::printf("%-28s %8.3f %8.3f %8.3f\n", "bare Qt window", fb.min, fb.median, fb.max);
    std::printf("%-28s %8.2f %8.2f %8.2f\n", "ratio, run by run", fr.min, fr.median, fr.max);
    std::error_code ec;
    fs::remove_all(folder, ec);
    return 0;
}
