#include "audio/AudioOutput.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <thread>

#include "audio/Resampler.h"
#include "platform/MessageSink.h"

namespace pv::audio {

const char* AudioOutput::NoDeviceMessage =
    "No sound output device could be opened. Sounds are not played; everything else keeps working.";
const char* AudioOutput::DeviceFailedMessage =
    "The sound output device failed while a sound was playing; the sound was not played to its end.";

struct AudioOutput::Shared {
    std::atomic<int> volume[2] = {65535, 65535};
};

struct AudioOutput::Playback {
    snd_pcm_t* pcm = nullptr;
    snd_pcm_format_t format = SND_PCM_FORMAT_FLOAT_LE;
    snd_pcm_uframes_t period = 0;
    snd_pcm_uframes_t buffer = 0;
    unsigned deviceRate = 0;
    std::vector<float> samples;  // interleaved, `channels` per frame, at the sound's own rate
    int channels = 1;
    std::size_t frames = 0;
    bool looped = false;
    std::unique_ptr<Resampler> resampler;  // when the device runs at another rate
    std::atomic<bool> abort{false};      // asked to stop
    std::atomic<bool> done{false};       // the writer has closed the stream
    std::atomic<bool> completed{false};  // played to its end
    std::string failure;                 // what went wrong (set before done)
    bool failureTaken = false;
    std::thread writer;
};

namespace {

// The device's period and buffer: 10 ms periods, four of them, so that a
// busy machine does not starve it. The buffer is filled with the sound before
// the device starts, so its length does not delay the first sample.
constexpr unsigned kPeriodsPerSecond = 100;
constexpr unsigned kPeriods = 4;
// How long the writer waits at most before it looks at a stop request again.
constexpr int kWaitStepMs = 2;
// Frames of the sound converted at a time when the device runs at another rate.
constexpr std::size_t kConvertBlock = 2048;

// ALSA reports every failed probe on stderr; our own message says what matters.
void silentAlsaError(const char*, int, const char*, int, const char*, ...) {}

std::size_t frameBytes(snd_pcm_format_t format) {
    return format == SND_PCM_FORMAT_S16_LE ? 4 : 8;  // two channels
}

// The sound's frames at the device's rate, in the order they are to be played.
class Source {
public:
    explicit Source(AudioOutput::Playback& p) : p_(p) {}

    // The next frame (`channels` values), or null at the end.
    const float* next() {
        if (!p_.resampler) {
            if (position_ >= p_.frames) {
                if (!p_.looped || p_.frames == 0) return nullptr;
                position_ = 0;
            }
            return p_.samples.data() + position_++ * static_cast<std::size_t>(p_.channels);
        }
        const auto ch = static_cast<std::size_t>(p_.channels);
        while (read_ + ch > converted_.size()) {
            if (inputEnded_) return nullptr;
            refill();
        }
        const float* f = converted_.data() + read_;
        read_ += ch;
        return f;
    }

private:
    void refill() {
        const auto ch = static_cast<std::size_t>(p_.channels);
        converted_.erase(converted_.begin(), converted_.begin() + static_cast<std::ptrdiff_t>(read_));
        read_ = 0;
        if (position_ >= p_.frames && p_.looped && p_.frames > 0) position_ = 0;
        const std::size_t n = std::min(kConvertBlock, p_.frames - position_);
        p_.resampler->process(p_.samples.data() + position_ * ch, n, converted_);
        position_ += n;
        if (position_ >= p_.frames && !(p_.looped && p_.frames > 0)) {
            p_.resampler->finish(converted_);
            inputEnded_ = true;
        }
    }

    AudioOutput::Playback& p_;
    std::size_t position_ = 0;
    std::vector<float> converted_;
    std::size_t read_ = 0;
    bool inputEnded_ = false;
};

// Fills `out` (2 * capacity floats) with the next frames of the sound at the
// present gains; returns the frames filled, 0 at the end.
std::size_t fillFrames(AudioOutput::Playback& p, const std::atomic<int>* volume, Source& source, float* out,
                       std::size_t capacity) {
    const double gainLeft = AudioOutput::gainOf(volume[0].load(std::memory_order_relaxed));
    const double gainRight = AudioOutput::gainOf(volume[1].load(std::memory_order_relaxed));
    std::size_t n = 0;
    while (n < capacity) {
        const float* in = source.next();
        if (!in) break;
        const double left = in[0];
        const double right = p.channels > 1 ? in[1] : in[0];
        out[2 * n] = static_cast<float>(left * gainLeft);
        out[2 * n + 1] = static_cast<float>(right * gainRight);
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

std::string alsaFailure(const char* what, int err) { return std::string(what) + ": " + snd_strerror(err); }

// Waits until the device has played every frame it was given, or a stop is
// asked for. False when the device failed meanwhile.
bool playOut(AudioOutput::Playback& p) {
    snd_pcm_t* pcm = p.pcm;
    // A sound shorter than the buffer has not started the device yet.
    if (snd_pcm_state(pcm) == SND_PCM_STATE_PREPARED) {
        const int err = snd_pcm_start(pcm);
        if (err < 0) {
            p.failure = alsaFailure("start", err);
            return false;
        }
    }
    // A device whose clock stands still must not hold the sound for ever:
    // it has the buffer's length and a second more.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(1000 + 1000 * static_cast<long long>(p.buffer) / p.deviceRate);
    while (!p.abort.load()) {
        const snd_pcm_state_t state = snd_pcm_state(pcm);
        // An underrun here means every frame was played.
        if (state == SND_PCM_STATE_XRUN) return true;
        if (state != SND_PCM_STATE_RUNNING) break;
        snd_pcm_sframes_t delay = 0;
        const int err = snd_pcm_delay(pcm, &delay);
        if (err == -EPIPE) return true;
        if (err < 0) {
            p.failure = alsaFailure("delay", err);
            return false;
        }
        if (delay <= 0 || std::chrono::steady_clock::now() > deadline) return true;
        const long long ms = 1000LL * delay / p.deviceRate;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp<long long>(ms, 1, kWaitStepMs)));
    }
    return true;
}

// The writer thread: keeps the device's buffer filled with the sound, then
// waits until the device has played it out, and closes the stream.
void writeSound(AudioOutput::Playback& p, const std::atomic<int>* volume) {
    snd_pcm_t* pcm = p.pcm;
    const std::size_t chunk = std::max<std::size_t>(64, p.period);
    std::vector<float> floats(2 * chunk);
    std::vector<unsigned char> bytes;
    const std::size_t bytesPerFrame = frameBytes(p.format);
    Source source(p);
    std::size_t pending = 0, written = 0;
    bool failed = false;
    while (!p.abort.load()) {
        if (written == pending) {
            pending = fillFrames(p, volume, source, floats.data(), chunk);
            written = 0;
            if (pending == 0) break;
            toDeviceFormat(p.format, floats.data(), 2 * pending, bytes);
        }
        const snd_pcm_sframes_t r =
            snd_pcm_writei(pcm, bytes.data() + written * bytesPerFrame, static_cast<snd_pcm_uframes_t>(pending - written));
        if (r == -EAGAIN) {
            // A full buffer that has not started (its start threshold not
            // met) is started here; otherwise wait for room.
            if (snd_pcm_state(pcm) == SND_PCM_STATE_PREPARED) {
                const int err = snd_pcm_start(pcm);
                if (err < 0) {
                    p.failure = alsaFailure("start", err);
                    failed = true;
                    break;
                }
            }
            snd_pcm_wait(pcm, kWaitStepMs);
            continue;
        }
        if (r < 0) {
            // An underrun or a suspended device is taken up again; anything
            // else ends the sound.
            const int err = snd_pcm_recover(pcm, static_cast<int>(r), 1);
            if (err < 0) {
                p.failure = alsaFailure("write", static_cast<int>(r));
                failed = true;
                break;
            }
            continue;
        }
        written += static_cast<std::size_t>(r);
    }
    if (!p.abort.load() && !failed && playOut(p) && !p.abort.load()) p.completed.store(true);
    snd_pcm_drop(pcm);
    snd_pcm_close(pcm);
    p.pcm = nullptr;
    p.done.store(true);
}

// Sets up `pcm` for two channels in the first of float and 16 bits the
// device takes, at `rate` when it takes that rate without ALSA's converter,
// else at the nearest rate it runs at (given back in `rate`). Periods are
// whole frames of that rate.
int setUp(snd_pcm_t* pcm, unsigned& rate, snd_pcm_format_t& format, snd_pcm_uframes_t& period,
          snd_pcm_uframes_t& buffer) {
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    int err = snd_pcm_hw_params_any(pcm, hw);
    if (err < 0) return err;
    if ((err = snd_pcm_hw_params_set_rate_resample(pcm, hw, 0)) < 0) return err;
    if ((err = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0) return err;
    err = -EINVAL;
    for (snd_pcm_format_t f : {SND_PCM_FORMAT_FLOAT_LE, SND_PCM_FORMAT_S16_LE}) {
        if (snd_pcm_hw_params_test_format(pcm, hw, f) == 0) {
            err = snd_pcm_hw_params_set_format(pcm, hw, f);
            format = f;
            break;
        }
    }
    if (err < 0) return err;
    if ((err = snd_pcm_hw_params_set_channels(pcm, hw, 2)) < 0) return err;
    int dir = 0;
    if ((err = snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, &dir)) < 0) return err;
    period = std::max<snd_pcm_uframes_t>(32, rate / kPeriodsPerSecond);
    dir = 0;
    if ((err = snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, &dir)) < 0) return err;
    buffer = period * kPeriods;
    if ((err = snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer)) < 0) return err;
    if ((err = snd_pcm_hw_params(pcm, hw)) < 0) return err;
    snd_pcm_hw_params_get_period_size(hw, &period, &dir);
    snd_pcm_hw_params_get_buffer_size(hw, &buffer);
    snd_pcm_hw_params_get_rate(hw, &rate, &dir);

    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    if ((err = snd_pcm_sw_params_current(pcm, sw)) < 0) return err;
    // Start once the buffer is full of the sound.
    if ((err = snd_pcm_sw_params_set_start_threshold(pcm, sw, (buffer / period) * period)) < 0) return err;
    if ((err = snd_pcm_sw_params_set_avail_min(pcm, sw, period)) < 0) return err;
    return snd_pcm_sw_params(pcm, sw);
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

std::string AudioOutput::takeFailure() {
    if (!playback_ || !playback_->done.load() || playback_->failure.empty() || playback_->failureTaken) return {};
    playback_->failureTaken = true;
    return playback_->failure;
}

std::uint64_t AudioOutput::play(std::vector<float> samples, int channels, int sampleRate, bool looped) {
    std::string failure, previousFailure;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        previousFailure = takeFailure();
        closeStream();
        currentId_ = 0;
        if (channels < 1 || channels > 2 || sampleRate <= 0) return 0;
        snd_lib_error_set_handler(silentAlsaError);
        snd_pcm_t* pcm = nullptr;
        int err = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK | SND_PCM_NO_AUTO_RESAMPLE);
        snd_pcm_format_t format = SND_PCM_FORMAT_FLOAT_LE;
        unsigned rate = static_cast<unsigned>(sampleRate);
        snd_pcm_uframes_t period = 0, buffer = 0;
        std::unique_ptr<Resampler> resampler;
        if (err >= 0) {
            err = setUp(pcm, rate, format, period, buffer);
            if (err >= 0 && rate != static_cast<unsigned>(sampleRate)) {
                resampler = std::make_unique<Resampler>(channels, sampleRate, rate);
                if (!resampler->ok()) err = -EINVAL;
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
            p->period = period;
            p->buffer = buffer;
            p->deviceRate = rate;
            p->samples = std::move(samples);
            p->channels = channels;
            p->frames = p->samples.size() / static_cast<std::size_t>(channels);
            p->looped = looped;
            p->resampler = std::move(resampler);
            Playback& ref = *p;
            p->writer = std::thread([&ref, volume = shared_->volume] { writeSound(ref, volume); });
            playback_ = std::move(p);
            deviceOpened_ = true;
            deviceRate_ = static_cast<int>(rate);
            currentId_ = nextId_++;
        }
    }
    if (!previousFailure.empty()) pv::messageBox(std::string(DeviceFailedMessage) + "\n(" + previousFailure + ")",
                                                 pv::MbOk | pv::MbIconWarning);
    if (!failure.empty()) {
        reportNoDevice(failure);
        return 0;
    }
    return currentId_;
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
    std::string failure;
    State result = State::Ended;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (id == 0 || id != currentId_ || !playback_) return State::Ended;
        if (!playback_->done.load()) return State::Playing;
        result = playback_->completed.load() ? State::Finished : State::Ended;
        failure = takeFailure();
    }
    if (!failure.empty())
        pv::messageBox(std::string(DeviceFailedMessage) + "\n(" + failure + ")", pv::MbOk | pv::MbIconWarning);
    return result;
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
    deviceRate_ = 0;
    snd_config_update_free_global();
}

}  // namespace pv::audio
