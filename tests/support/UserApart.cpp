#include "support/UserApart.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace pvtest {

UserApart::UserApart() : noSoundDevice_("pvtest_alsa") {
    std::string pattern = (std::filesystem::temp_directory_path() / "pvtest_user_XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data())) folder_ = buf.data();
    pointAwayFromTheUser(folder_.empty() ? std::string("/nonexistent/pravolin-tests") : folder_);
    // One plug-in registry for all tests, so that not every process scans
    // the plug-ins again.
    setenv("GST_REGISTRY", PV_TEST_BINARY_DIR "/gstreamer-registry.bin", 1);
    noSoundDevice_.install(kAlsaNoDevice);
}

UserApart::~UserApart() {
    if (folder_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

}  // namespace pvtest
