#pragma once
// A temporary folder with an ALSA configuration of a test's own, named by
// ALSA_CONFIG_PATH while the object lives; the program's wave output is
// restarted on both sides, so it reads the configuration in force.
#include <string>

namespace pvtest {

// The start of every test configuration: the system's own definitions
// without their hooks, which would load /etc/asound.conf, /etc/alsa/conf.d
// and ~/.asoundrc after everything else, so that a user's own default device
// (a clinic's headset) would win over the test's and get the test's sound.
inline constexpr const char* kAlsaSystemDefinitions = "</usr/share/alsa/alsa.conf>\n!@hooks []\n";

// Definitions of a default device that does not exist, and of no mixer.
inline constexpr const char* kAlsaNoDevice =
    "pcm.!default { type hw card 97 device 0 }\nctl.!default { type hw card 97 }\n";

class AlsaConfig {
public:
    explicit AlsaConfig(const std::string& folderPrefix);
    ~AlsaConfig();
    AlsaConfig(const AlsaConfig&) = delete;
    AlsaConfig& operator=(const AlsaConfig&) = delete;

    const std::string& folder() const { return folder_; }
    // Writes asound.conf (the system's definitions, then `definitions`) and makes it the one in force.
    void install(const std::string& definitions);

private:
    std::string folder_;
    std::string previousConfig_;
    bool hadConfig_ = false;
};

}  // namespace pvtest
