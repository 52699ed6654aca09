#include "support/SpeakerDevice.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/IniStore.h"

namespace pvtest {

SpeakerDevice::SpeakerDevice(Kind kind, int channels)
    : alsa_("pv_speakers"), channels_(kind == Kind::Untold ? channels : Channels) {
    output_ = alsa_.folder() + "/speakers.f32";
    std::ostringstream pcm;
    pcm << "pcm_type.ringcap { lib \"" << PV_ALSA_RINGCAP << "\" }\n";
    const std::string card = std::string(Name) + "_card";
    switch (kind) {
    case Kind::Card:
        pcm << "pcm." << Name << " { type ringcap file \"" << output_ << "\" channels " << Channels << " rate "
            << Rate << " }\n";
        break;
    case Kind::BehindPlug:
        pcm << "pcm." << card << " { type ringcap file \"" << output_ << "\" channels " << Channels << " rate "
            << Rate << " }\n"
            << "pcm." << Name << " { type plug slave.pcm \"" << card << "\" }\n";
        break;
    case Kind::Untold:
        pcm << "pcm." << Name << " { type plug slave.pcm { type file slave.pcm \"null\" file \"|exec "
            << PV_ALSA_PACER << " " << output_ << " " << static_cast<long>(Rate) * channels_ * 4
            << "\" format \"raw\" } }\n";
        break;
    }
    pcm << "pcm.!default { type hw card 97 device 0 }\n"
        << "ctl.!default { type hw card 97 }\n";
    alsa_.install(pcm.str());
    pv::machineStore().setString("ASIO", "Device", Name);
    pv::machineStore().setInt("ASIO", "DeviceIndex", -1);
}

SpeakerDevice::~SpeakerDevice() = default;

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
