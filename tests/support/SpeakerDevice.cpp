#include "support/SpeakerDevice.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "audio/AudioOutput.h"
#include "audio/MultiChannelOutput.h"
#include "platform/IniStore.h"

namespace pvtest {

namespace {
std::string makeFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pv_speakers_XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return std::filesystem::temp_directory_path().string();
    return buf.data();
}
}  // namespace

SpeakerDevice::SpeakerDevice()
    : folder_(makeFolder()), channels_(pv::audio::MultiChannelOutput::MaxStreamChannels) {
    output_ = folder_ + "/speakers.raw";
    const long bytesPerSecond = static_cast<long>(Rate) * channels_ * 4;
    const std::string config = folder_ + "/asound.conf";
    std::ofstream(config) << "</usr/share/alsa/alsa.conf>\n"
                          << "pcm." << Name << " { type file slave.pcm \"null\" file \"|exec " << PV_ALSA_PACER << " "
                          << output_ << " " << bytesPerSecond << "\" format \"raw\" }\n"
                          << "pcm.!default { type hw card 97 device 0 }\n"
                          << "ctl.!default { type hw card 97 }\n";
    if (const char* old = std::getenv("ALSA_CONFIG_PATH")) {
        hadConfig_ = true;
        previousConfig_ = old;
    }
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    pv::audio::AudioOutput::instance().restart();
    pv::machineStore().setString("ASIO", "Device", Name);
    pv::machineStore().setInt("ASIO", "DeviceIndex", -1);
}

SpeakerDevice::~SpeakerDevice() {
    pv::audio::AudioOutput::instance().restart();
    if (hadConfig_)
        setenv("ALSA_CONFIG_PATH", previousConfig_.c_str(), 1);
    else
        unsetenv("ALSA_CONFIG_PATH");
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

std::vector<float> SpeakerDevice::frames() const {
    std::ifstream in(output_, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t frameBytes = sizeof(float) * static_cast<std::size_t>(channels_);
    std::vector<float> out(bytes.size() / frameBytes * static_cast<std::size_t>(channels_));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    return out;
}

std::vector<float> SpeakerDevice::channel(int c) const {
    const std::vector<float> all = frames();
    std::vector<float> out;
    for (std::size_t i = static_cast<std::size_t>(c); i < all.size(); i += static_cast<std::size_t>(channels_))
        out.push_back(all[i]);
    return out;
}

std::size_t SpeakerDevice::firstSoundingFrame() const {
    const std::vector<float> all = frames();
    const std::size_t n = static_cast<std::size_t>(channels_);
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] != 0.0f) return i / n;
    return all.size() / n;
}

std::vector<float> SpeakerDevice::channelFromSignal(int c, std::size_t length) const {
    const std::vector<float> one = channel(c);
    const std::size_t first = firstSoundingFrame();
    if (first >= one.size()) return {};
    const std::size_t end = std::min(one.size(), first + length);
    return std::vector<float>(one.begin() + static_cast<std::ptrdiff_t>(first),
                              one.begin() + static_cast<std::ptrdiff_t>(end));
}

}  // namespace pvtest
