#include "audio/AudioOutput.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <thread>

#include "platform/MessageSink.h"

namespace pv::audio {

const char* AudioOutput::NoDeviceMessage =
    "No sound output device could be opened. Sounds are not played; everything else keeps working.";

struct AudioOutput::Shared {
    std::atomic<int> volume[2] = {65535, 65535};
};

struct AudioOutput::Playback {
    snd_pcm_t* pcm = nullptr;
    snd_pcm_format_t format = SND_PCM_FORMAT_FLOAT_LE;
    snd_pcm_uframes_t period = 0;
    std::vector<float> samples;  // interleaved, `channels` per frame
    int channels = 1;
    std::size_t frames = 0;
    bool looped = false;
    std::atomic<bool> abort{false};      // asked to stop
    std::atomic<bool> done{false};       // the writer has closed the stream
    std::atomic<bool> completed{false};  // played to its end
    std::thread writer;
};

namespace {

// The device's buffer: long enough that a busy machine does not starve it.
// It is filled with the sound before the device starts, so its length does
// not delay the first sample.
constexpr unsigned kBufferUs = 40000;
// How long the writer sleeps at most before it looks at a stop request again.
constexpr int kWaitStepMs = 2;

// ALSA reports every failed probe on stderr; our own message says what matters.
void silentAlsaError(const char*, int, const char*, int, const char*, ...) {}

std::size_t frameBytes(snd_pcm_format_t format) {
    return format == SND_PCM_FORMAT_S16_LE ? 4 : 8;  // two channels
}

// Fills `out` (2 * capacity floats) with the next frames of the sound at the
// present gains; returns the frames filled, 0 at the end.
std::size_t fillFrames(AudioOutput::Playback& p, const std::atomic<int>* volume, std::size_t& position,
                       float* out, std::size_t capacity) {
    const double gainLeft = AudioOutput::gainOf(volume[0].load(std::memory_order_relaxed));
    const double gainRight = AudioOutput::gainOf(volume[1].load(std::memory_order_relaxed));
    std::size_t n = 0;
    while (n < capacity) {
        if (position >= p.frames) {
            if (p.looped && p.frames > 0)
                position = 0;
            else
                break;
        }
        const float* in = p.samples.data() + position * static_cast<std::size_t>(p.channels);
        const double left = in[0];
        const double right = p.channels > 1 ? in[1] : in[0];
        out[2 * n] = static_cast<float>(left * gainLeft);
        out[2 * n + 1] = static_cast<float>(right * gainRight);
        ++position;
        ++n;
    }
    return n;
}

// The floats in the device's format, in place in `bytes`.
void toDeviceFormat(snd_pcm_format_t format, const float* in, std::size_t values, std::vector<unsigned char>& bytes) {
    if (format == SND_PCM_FORMAT_FLOAT_LE) {
        bytes.resize(values * sizeof(float));
        std::memcpy(bytes.data(), in, bytes.size());
        return;
    }
    auto clamp1 = [](float x) { return std::clamp(static_cast<double>(x), -1.0, 1.0); };
    bytes.resize(values * sizeof(std::int16_t));
    auto* out = reinterpret_cast<std::int16_t*>(bytes.data());
    for (std::size_t i = 0; i < values; ++i)
        out[i] = static_cast<std::int16_t>(std::lround(std::min(clamp1(in[i]) * 32768.0, 32767.0)));
}

void sleepStep() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

// The writer thread: keeps the device's buffer filled with the sound, then
// waits until the device has played it out, and closes the stream.
void writeSound(AudioOutput::Playback& p, const std::atomic<int>* volume) {
    snd_pcm_t* pcm = p.pcm;
    const std::size_t chunk = std::max<std::size_t>(64, p.period);
    std::vector<float> floats(2 * chunk);
    std::vector<unsigned char> bytes;
    const std::size_t bytesPerFrame = frameBytes(p.format);
    std::size_t position = 0, pending = 0, written = 0;
    bool failed = false;
    while (!p.abort.load()) {
        if (written == pending) {
            pending = fillFrames(p, volume, position, floats.data(), chunk);
            written = 0;
            if (pending == 0) break;
            toDeviceFormat(p.format, floats.data(), 2 * pending, bytes);
        }
        const snd_pcm_sframes_t r =
            snd_pcm_writei(pcm, bytes.data() + written * bytesPerFrame, static_cast<snd_pcm_uframes_t>(pending - written));
        if (r == -EAGAIN) {
            snd_pcm_wait(pcm, kWaitStepMs);
            continue;
        }
        if (r < 0) {
            // An underrun or a suspended device is taken up again; anything
            // else ends the sound.
            if (snd_pcm_recover(pcm, static_cast<int>(r), 1) < 0) {
                failed = true;
                break;
            }
            continue;
        }
        written += static_cast<std::size_t>(r);
    }
    if (!p.abort.load() && !failed) {
        // A sound shorter than the buffer has not started the device yet.
        if (snd_pcm_state(pcm) == SND_PCM_STATE_PREPARED) snd_pcm_start(pcm);
        while (!p.abort.load()) {
            if (snd_pcm_state(pcm) != SND_PCM_STATE_RUNNING) break;
            snd_pcm_sframes_t delay = 0;
            if (snd_pcm_delay(pcm, &delay) < 0 || delay <= 0) break;
            sleepStep();
        }
        if (!p.abort.load()) p.completed.store(true);
    }
    snd_pcm_drop(pcm);
    snd_pcm_close(pcm);
    p.pcm = nullptr;
    p.done.store(true);
}

}  // namespace

AudioOutput& AudioOutput::instance() {
    static AudioOutput output;
    return output;
}

AudioOutput::AudioOutput() : shared_(new Shared) {}

AudioOutput::~AudioOutput() {
    std::lock_guard<std::mutex> lock(mutex_);
    closeStream();
    delete shared_;
}

void AudioOutput::closeStream() {
    if (!playback_) return;
    playback_->abort.store(true);
    if (playback_->writer.joinable()) playback_->writer.join();
    playback_.reset();
}

void AudioOutput::reportNoDevice(const std::string& detail) {
    if (noDeviceReported_) return;
    noDeviceReported_ = true;
    std::string text = NoDeviceMessage;
    if (!detail.empty()) text += "\n(" + detail + ")";
    pv::messageBox(text, pv::MbOk | pv::MbIconWarning);
}

std::uint64_t AudioOutput::play(std::vector<float> samples, int channels, int sampleRate, bool looped) {
    std::string failure;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closeStream();
        currentId_ = 0;
        if (channels < 1 || channels > 2 || sampleRate <= 0) return 0;
        snd_lib_error_set_handler(silentAlsaError);
        snd_pcm_t* pcm = nullptr;
        int err = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
        snd_pcm_format_t format = SND_PCM_FORMAT_FLOAT_LE;
        if (err >= 0) {
            // Float as we compute; 16 bits for a device that takes no float.
            for (snd_pcm_format_t f : {SND_PCM_FORMAT_FLOAT_LE, SND_PCM_FORMAT_S16_LE}) {
                err = snd_pcm_set_params(pcm, f, SND_PCM_ACCESS_RW_INTERLEAVED, 2, static_cast<unsigned>(sampleRate),
                                         1, kBufferUs);
                if (err >= 0) {
                    format = f;
                    break;
                }
            }
            if (err < 0) {
                snd_pcm_close(pcm);
                pcm = nullptr;
            }
        }
        if (err < 0) {
            deviceOpened_ = false;
            failure = snd_strerror(err);
        } else {
            auto p = std::make_unique<Playback>();
            p->pcm = pcm;
            p->format = format;
            snd_pcm_uframes_t buffer = 0, period = 0;
            if (snd_pcm_get_params(pcm, &buffer, &period) >= 0) p->period = period;
            p->samples = std::move(samples);
            p->channels = channels;
            p->frames = p->samples.size() / static_cast<std::size_t>(channels);
            p->looped = looped;
            Playback& ref = *p;
            p->writer = std::thread([&ref, volume = shared_->volume] { writeSound(ref, volume); });
            playback_ = std::move(p);
            deviceOpened_ = true;
            currentId_ = nextId_++;
            return currentId_;
        }
    }
    reportNoDevice(failure);
    return 0;
}

void AudioOutput::stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    closeStream();
    currentId_ = 0;
}

void AudioOutput::stop(std::uint64_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (id == 0 || id != currentId_) return;
    closeStream();
    currentId_ = 0;
}

AudioOutput::State AudioOutput::state(std::uint64_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (id == 0 || id != currentId_ || !playback_) return State::Ended;
    if (!playback_->done.load()) return State::Playing;
    return playback_->completed.load() ? State::Finished : State::Ended;
}

void AudioOutput::setChannelVolume(int channel, int volume) {
    if (channel < 0 || channel > 1) return;
    shared_->volume[channel].store(std::clamp(volume, 0, 65535));
}

int AudioOutput::channelVolume(int channel) const {
    if (channel < 0 || channel > 1) return -1;
    return shared_->volume[channel].load();
}

void AudioOutput::restart() {
    std::lock_guard<std::mutex> lock(mutex_);
    closeStream();
    currentId_ = 0;
    deviceOpened_ = false;
    noDeviceReported_ = false;
    snd_config_update_free_global();
}

}  // namespace pv::audio
