/*
 * Gives a test its own ALSA setup: the constructor makes the folder, and install writes
 * asound.conf there, points ALSA_CONFIG_PATH at it and then restarts the wave output.
 */
#include "support/AlsaConfig.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "audio/AudioOutput.h"

namespace pvtest {

AlsaConfig::AlsaConfig(const std::string& folderPrefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (folderPrefix + "_XXXXXX")).string();
    // mkdtemp writes the final name over the Xs, so it needs a writable, null-terminated copy.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    folder_ = mkdtemp(buf.data()) ? buf.data() : std::filesystem::temp_directory_path().string();
}

void AlsaConfig::install(const std::string& definitions) {
    const std::string config = folder_ + "/asound.conf";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // restart reads it.
    std::ofstream(config) << kAlsaSystemDefinitions << definitions;
    if (const char* old = std::getenv("ALSA_CONFIG_PATH")) {
        hadConfig_ = true;
        previousConfig_ = old;
    }
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    pv::audio::AudioOutput::instance().restart();
}

AlsaConfig::~AlsaConfig() {
    pv::audio::AudioOutput::instance().restart();
    if (hadConfig_)
        setenv("ALSA_CONFIG_PATH", previousConfig_.c_str(), 1);
    else
        unsetenv("ALSA_CONFIG_PATH");
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

}  // namespace pvtest
