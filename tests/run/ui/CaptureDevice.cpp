/*
 * Redirects ALSA's default device into files for the lifetime of one object, then reads back what
 * was played as levels. The constructor writes a config into a new folder, points ALSA_CONFIG_PATH
 * at it and only then restarts the audio output; the destructor puts the variable back and deletes
 * the folder, so results must be read before that. Waves from writeMarkerWave hold one constant
 * level, which markers() turns back into a number.
 */
#include "CaptureDevice.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "audio/AudioOutput.h"
#include "platform/CNumbers.h"

namespace pvtest {

namespace {

std::string makeFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pv_capture_XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    // mkdtemp replaces the X's in place, hence the writable, null-terminated copy.
    if (!mkdtemp(buf.data())) return std::filesystem::temp_directory_path().string();
    return buf.data();
}

std::vector<float> floatsOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Integer division drops an incomplete float at the end; an unreadable file gives an empty
    // vector.
    std::vector<float> out(bytes.size() / sizeof(float));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    return out;
}

// Low byte first, as RIFF requires: 1000 (0x03E8) becomes E8 03.
void put16(std::string& s, int v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

CaptureDevice::CaptureDevice() : folder_(makeFolder()) {
    output_ = folder_ + "/out.raw";
    const std::string config = folder_ + "/asound.conf";
    // The temporary stream closes at the end of this statement, so the config is complete before
    // the restart.
    std::ofstream(config) << "</usr/share/alsa/alsa.conf>\n"
                          << "pcm.!default { type file slave.pcm \"null\" file \"" << output_
                          << "\" format \"raw\" truncate false }\n"
                          << "ctl.!default { type hw card 97 }\n";
    // Copied before setenv, which may invalidate the pointer.
    if (const char* old = std::getenv("ALSA_CONFIG_PATH")) {
        hadConfig_ = true;
        previousConfig_ = old;
    }
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    pv::audio::AudioOutput::instance().restart();
}

CaptureDevice::~CaptureDevice() {
    pv::audio::AudioOutput::instance().restart();
    if (hadConfig_)
        setenv("ALSA_CONFIG_PATH", previousConfig_.c_str(), 1);
    else
        unsetenv("ALSA_CONFIG_PATH");
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

std::vector<float> CaptureDevice::soundPeaks() const {
    std::vector<float> peaks;
    // Numbering must have no gaps: the first missing file ends the list.
    for (int i = 0;; ++i) {
        const std::string file = i == 0 ? output_ : output_ + pv::format(".%04d", i);
        if (!std::filesystem::exists(file)) break;
        const std::vector<float> s = floatsOf(file);
        float peak = 0.0f;
        // Samples are interleaved in stereo, so a step of 2 stays on the left channel.
        for (std::size_t k = 0; k < s.size(); k += 2) peak = std::max(peak, std::fabs(s[k]));
        peaks.push_back(peak);
    }
    return peaks;
}

std::vector<int> CaptureDevice::markers() const {
    std::vector<int> out;
    // Sample value 3000 is read as about 0.09155, and times 32.768 gives 3.
    for (float p : soundPeaks()) out.push_back(static_cast<int>(std::lround(p * 32768.0 / 1000.0)));
    return out;
}

void writeMarkerWave(const std::string& path, int value, int frames, int rate) {
    std::string data;
    for (int i = 0; i < frames; ++i) put16(data, value);
    std::string w = "RIFF";
    // 36 counts the header bytes after this field: 2205 frames give 4410 + 36 = 4446.
    put32(w, static_cast<std::uint32_t>(36 + data.size()));
    w += "WAVEfmt ";
    put32(w, 16);
    put16(w, 1);
    put16(w, 1);
    put32(w, static_cast<std::uint32_t>(rate));
    put32(w, static_cast<std::uint32_t>(rate * 2));
    put16(w, 2);
    put16(w, 16);
    w += "data";
    put32(w, static_cast<std::uint32_t>(data.size()));
    w += data;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << w;
}

}  // namespace pvtest
