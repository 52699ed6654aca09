/*
 * Points ALSA's default PCM at a raw capture file and reads back what arrived there. Both
 * constructors put together configuration text and install it through alsa_, whose folder also
 * holds the capture. The readers open the files afresh on each call, so they show what has been
 * written by then; samples and soundPeaks build on sounds, and signal builds on samples.
 */
#include "support/PlaybackDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "audio/AudioOutput.h"
#include "platform/CNumbers.h"

namespace pvtest {

namespace {
// Keeps whole floats: a tail shorter than a float is dropped, so 10 bytes give 2 values. A file
// that cannot be opened gives an empty vector.
std::vector<float> floatsOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> out(bytes.size() / sizeof(float));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    return out;
}
}  // namespace

PlaybackDevice::PlaybackDevice(Kind kind, long pacedBytesPerSecond, Keep keep) : alsa_("pv_alsa") {
    output_ = alsa_.folder() + "/out.raw";
    std::string pcm;
    switch (kind) {
    case Kind::File:
        pcm = "pcm.!default { type file slave.pcm \"null\" file \"" + output_ + "\" format \"raw\"" +
              (keep == Keep::EachSound ? " truncate false" : "") + " }\n";
        break;
    case Kind::Paced:
        // The leading bar makes ALSA's file plugin pipe the stream into a command; exec lets the
        // pacer take the place of the shell started for it.
        pcm = "pcm.!default { type file slave.pcm \"null\" file \"|exec " + std::string(PV_ALSA_PACER) + " " +
              output_ + " " + std::to_string(pacedBytesPerSecond) + "\" format \"raw\" }\n";
        break;
    case Kind::Integer16:
        // The linear converter takes integer formats only: float is refused.
        pcm = "pcm.!default { type linear slave { pcm { type file slave.pcm \"null\" file \"" + output_ +
              "\" format \"raw\" } format S16_LE } }\n";
        break;
    case Kind::Missing:
        pcm = "pcm.!default { type hw card 97 device 0 }\n";
        break;
    }
    alsa_.install(pcm + "ctl.!default { type hw card 97 }\n");
}

PlaybackDevice::PlaybackDevice(Card card) : alsa_("pv_alsa"), cardRate_(card.rate) {
    output_ = alsa_.folder() + "/out.raw";
    // The plug converts whatever format and rate the program opens to the two channels and the
    // rate of card2. A failing card writes to /dev/full, where every write ends in "no space
    // left", so output_ is not named in the configuration at all.
    alsa_.install("pcm_type.ringcap { lib \"" + std::string(PV_ALSA_RINGCAP) + "\" }\n" +
                  "pcm.card2 { type ringcap file \"" + (card.failing ? std::string("/dev/full") : output_) + "\" channels 2 rate " + std::to_string(card.rate) +
                  " }\n" + "pcm.!default { type plug slave.pcm \"card2\" }\n" + "ctl.!default { type hw card 97 }\n");
}

PlaybackDevice::~PlaybackDevice() = default;

std::vector<std::vector<float>> PlaybackDevice::sounds() const {
    std::vector<std::vector<float>> out;
    // Stops at the first name that is missing: out.raw, then out.raw.0001 and so on. With no file
    // yet the result is empty.
    for (int i = 0;; ++i) {
        const std::string file = i == 0 ? output_ : output_ + pv::format(".%04d", i);
        if (!std::filesystem::exists(file)) break;
        out.push_back(floatsOf(file));
    }
    return out;
}

std::vector<float> PlaybackDevice::soundPeaks() const {
    std::vector<float> peaks;
    for (const std::vector<float>& s : sounds()) {
        float peak = 0.0f;
        // The step of 2 stays on the left samples of the interleaved pairs. An empty sound still
        // adds a peak of 0, so the indexes match those of sounds().
        for (std::size_t k = 0; k < s.size(); k += 2) peak = std::max(peak, std::fabs(s[k]));
        peaks.push_back(peak);
    }
    return peaks;
}

std::string PlaybackDevice::bytes() const {
    std::ifstream in(output_, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<float> PlaybackDevice::samples() const {
    std::vector<std::vector<float>> all = sounds();
    return all.empty() ? std::vector<float>() : std::move(all.back());
}

// Skips whole frames while both channels are exactly zero, so left and right stay in step: {0, 0,
// 0, 0.5} gives {0, 0.5}. Pure silence gives an empty vector.
std::vector<float> PlaybackDevice::signal() const {
    std::vector<float> all = samples();
    std::size_t first = 0;
    while (first + 1 < all.size() && all[first] == 0.0f && all[first + 1] == 0.0f) first += 2;
    return std::vector<float>(all.begin() + static_cast<std::ptrdiff_t>(first), all.end());
}

}  // namespace pvtest
