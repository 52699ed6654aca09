/*
 * Gives each fuzz process a throw-away folder tree and resets it between inputs. The first call of
 * get() builds the tree, redirects the process environment into it and installs the message sink;
 * beginInput() then restores the folders, stores and sink before each input. The free functions
 * below move bytes in and out of files, cut inputs into parts and end the process when a check
 * fails.
 */
#include "FuzzSupport.h"

#include <QCoreApplication>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "document/PravolinDoc.h"
#include "platform/IniStore.h"
#include "platform/Path.h"
#include "support/AlsaConfig.h"
#include "support/UserApart.h"

namespace fs = std::filesystem;

namespace pvfuzz {

namespace {

std::string rootToRemove;

// Runs from atexit, which passes no arguments, hence the global path. The error_code overload
// keeps a failed removal from throwing during exit. abort() skips atexit handlers, so the folder
// remains after fail().
void removeRoot() {
    std::error_code ec;
    if (!rootToRemove.empty()) fs::remove_all(rootToRemove, ec);
}

}  // namespace

// Never deleted, so references to it stay valid throughout static destruction.
Environment& Environment::get() {
    static Environment* environment = new Environment();
    return *environment;
}

Environment::Environment() {
    std::string tmpl = (fs::temp_directory_path() / "pvfuzz-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    root_ = tmpl;
    rootToRemove = root_;
    std::atexit(removeRoot);
    programFolder_ = root_ + "/program";
    work_ = root_ + "/work";
    fs::copy(PV_FUZZ_DEMO_DIR, programFolder_, fs::copy_options::recursive);
    fs::create_directories(work_);
    fs::create_directories(root_ + "/tmp");
    fs::create_directories(root_ + "/config");

    // No sound device and no mixer: nothing a target does may be heard or
    // change the machine's volume. Temporary fall-back files stay below the
    // root, the user profile too.
    const std::string alsa = root_ + "/no_sound_device.conf";
    writeFile(alsa, std::string(pvtest::kAlsaSystemDefinitions) + pvtest::kAlsaNoDevice);
    setenv("ALSA_CONFIG_PATH", alsa.c_str(), 1);
    pvtest::pointAwayFromTheUser(root_ + "/user");
    setenv("TMPDIR", (root_ + "/tmp").c_str(), 1);
    setenv("PV_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    // QCoreApplication keeps referring to argc and argv, so both must outlive this constructor.
    static int argc = 1;
    static char name[] = "pravolin-fuzz";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process, like the program's own application.
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    // Must follow the application object, whose constructor on Unix adopts the locale of the
    // user's environment.
    std::setlocale(LC_NUMERIC, "C");

    sink_ = std::make_shared<pv::RecordingSink>();
    pv::setMessageSink(sink_);
    fs::current_path(programFolder_);
    pv::path::setProgramFolder(programFolder_);
    pv::resetStores();
}

void Environment::beginInput() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(work_, ec)) fs::remove_all(entry.path(), ec);
    fs::current_path(programFolder_, ec);
    pv::path::setProgramFolder(programFolder_);
    pv::resetStores();
    sink_->clear();
}

// The interval of 0 fires on each pass of the event loop. The lambda holds a reference, so the
// document must outlive the stopper.
PlaybackStopper::PlaybackStopper(CPravolinDoc& doc) : timer_(std::make_unique<QTimer>()) {
    timer_->setInterval(0);
    QObject::connect(timer_.get(), &QTimer::timeout, [&doc] { doc.AbortPlayback = 1; });
    timer_->start();
}

// Defined here because the header only forward-declares QTimer, and unique_ptr needs the complete
// type to delete it.
PlaybackStopper::~PlaybackStopper() = default;

void writeFile(const std::string& path, const void* data, std::size_t size) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A missing file gives an empty string, just as an empty one does.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void fail(const std::string& why) {
    std::fprintf(stderr, "fuzz check failed: %s\n", why.c_str());
    std::fflush(stderr);
    std::abort();
}

// Yields at least one part, so callers may read element 0: "a||b" at "|" gives "a", "", "b", and
// empty input gives one empty string. The separator must not be empty, or the search would never
// advance.
std::vector<std::string> split(const std::uint8_t* data, std::size_t size, const std::string& separator) {
    const std::string all(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = all.find(separator, from);
        if (at == std::string::npos) {
            parts.push_back(all.substr(from));
            return parts;
        }
        parts.push_back(all.substr(from, at - from));
        from = at + separator.size();
    }
}

}  // namespace pvfuzz
