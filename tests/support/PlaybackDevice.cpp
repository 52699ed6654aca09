#include "support/PlaybackDevice.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "audio/AudioOutput.h"

namespace pvtest {

namespace {
std::string makeFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pv_alsa_XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return std::filesystem::temp_directory_path().string();
    return buf.data();
}
}  // namespace

PlaybackDevice::PlaybackDevice(Kind kind, long pacedBytesPerSecond) : folder_(makeFolder()) {
    output_ = folder_ + "/out.raw";
    std::string pcm;
    switch (kind) {
    case Kind::File:
        pcm = "pcm.!default { type file slave.pcm \"null\" file \"" + output_ + "\" format \"raw\" }\n";
        break;
    case Kind::Paced:
        pcm = "pcm.!default { type file slave.pcm \"null\" file \"|exec " + std::string(PV_ALSA_PACER) + " " +
              output_ + " " + std::to_string(pacedBytesPerSecond) + "\" format \"raw\" }\n";
        break;
    case Kind::Missing:
        pcm = "pcm.!default { type hw card 97 device 0 }\n";
        break;
    }
    const std::string config = folder_ + "/asound.conf";
    std::ofstream(config) << "</usr/share/alsa/alsa.conf>\n" << pcm << "ctl.!default { type hw card 97 }\n";
    if (const char* old = std::getenv("ALSA_CONFIG_PATH")) {
        hadConfig_ = true;
        previousConfig_ = old;
    }
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    pv::audio::AudioOutput::instance().restart();
}

PlaybackDevice::~PlaybackDevice() {
    pv::audio::AudioOutput::instance().restart();
    if (hadConfig_)
        setenv("ALSA_CONFIG_PATH", previousConfig_.c_str(), 1);
    else
        unsetenv("ALSA_CONFIG_PATH");
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

std::vector<float> PlaybackDevice::samples() const {
    std::ifstream in(output_, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> out(bytes.size() / sizeof(float));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    return out;
}

std::vector<float> PlaybackDevice::signal() const {
    std::vector<float> all = samples();
    std::size_t first = 0;
    while (first + 1 < all.size() && all[first] == 0.0f && all[first + 1] == 0.0f) first += 2;
    return std::vector<float>(all.begin() + static_cast<std::ptrdiff_t>(first), all.end());
}

}  // namespace pvtest
