#pragma once
// A temporary folder with an ALSA configuration of a test's own, named by
// ALSA_CONFIG_PATH while the object lives; the program's wave output is
// restarted on both sides, so it reads the configuration in force.
#include <string>

namespace pvtest {

class AlsaConfig {
public:
    explicit AlsaConfig(const std::string& folderPrefix);
    ~AlsaConfig();
    AlsaConfig(const AlsaConfig&) = delete;
    AlsaConfig& operator=(const AlsaConfig&) = delete;

    const std::string& folder() const { return folder_; }
    // Writes asound.conf (the system's alsa.conf, then `definitions`) and makes it the one in force.
    void install(const std::string& definitions);

private:
    std::string folder_;
    std::string previousConfig_;
    bool hadConfig_ = false;
};

}  // namespace pvtest
