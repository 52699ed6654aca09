#include "audio/AudioOutput.h"

#include <alsa/asoundlib.h>
#include <portaudio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>

#include "platform/MessageSink.h"

namespace pv::audio {

const char* AudioOutput::NoDeviceMessage =
    "No sound output device could be opened. Sounds are not played; everything else keeps working.";

struct AudioOutput::Shared {
    std::vector<float> samples;  // interleaved, `channels` per frame
    int channels = 1;
    std::size_t frames = 0;
    std::size_t position = 0;  // next frame to play
    bool looped = false;
    std::atomic<bool> completed{false};
    std::atomic<int> volume[2] = {65535, 65535};
};

namespace {

// ALSA reports every failed probe on stderr; our own message says what matters.
void silentAlsaError(const char*, int, const char*, int, const char*, ...) {}

int playCallback(const void*, void* output, unsigned long frameCount, const PaStreamCallbackTimeInfo*,
                 PaStreamCallbackFlags, void* user) {
    auto* s = static_cast<AudioOutput::Shared*>(user);
    auto* out = static_cast<float*>(output);
    const double gainLeft = AudioOutput::gainOf(s->volume[0].load(std::memory_order_relaxed));
    const double gainRight = AudioOutput::gainOf(s->volume[1].load(std::memory_order_relaxed));
    unsigned long i = 0;
    while (i < frameCount) {
        if (s->position >= s->frames) {
            if (s->looped && s->frames > 0) {
                s->position = 0;
            } else {
                break;
            }
        }
        const float* in = s->samples.data() + s->position * static_cast<std::size_t>(s->channels);
        const double left = in[0];
        const double right = s->channels > 1 ? in[1] : in[0];
        out[2 * i] = static_cast<float>(left * gainLeft);
        out[2 * i + 1] = static_cast<float>(right * gainRight);
        ++s->position;
        ++i;
    }
    if (i < frameCount) {
        std::fill(out + 2 * i, out + 2 * frameCount, 0.0f);
        return paComplete;
    }
    return paContinue;
}

void finishedCallback(void* user) {
    static_cast<AudioOutput::Shared*>(user)->completed.store(true);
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
    if (initialized_) Pa_Terminate();
    delete shared_;
}

bool AudioOutput::ensureInitialized() {
    if (initialized_) return true;
    if (initFailed_) return false;
    snd_lib_error_set_handler(silentAlsaError);
    // Never let the probe of the JACK host start a sound server of its own.
    setenv("JACK_NO_START_SERVER", "1", 0);
    if (Pa_Initialize() != paNoError) {
        initFailed_ = true;
        return false;
    }
    initialized_ = true;
    return true;
}

void AudioOutput::closeStream() {
    if (!stream_) return;
    auto* stream = static_cast<PaStream*>(stream_);
    Pa_AbortStream(stream);
    Pa_CloseStream(stream);
    stream_ = nullptr;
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
        if (!ensureInitialized()) {
            deviceOpened_ = false;
            failure = "the sound system could not be started";
        } else {
            const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
            if (device == paNoDevice) {
                deviceOpened_ = false;
                failure = "there is no default output device";
            } else {
                const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
                PaStreamParameters params{};
                params.device = device;
                params.channelCount = 2;
                params.sampleFormat = paFloat32;
                params.suggestedLatency = info ? info->defaultLowOutputLatency : 0.05;
                Shared* s = shared_;
                s->samples = std::move(samples);
                s->channels = channels;
                s->frames = s->samples.size() / static_cast<std::size_t>(channels);
                s->position = 0;
                s->looped = looped;
                s->completed.store(false);
                PaStream* stream = nullptr;
                PaError err = Pa_OpenStream(&stream, nullptr, &params, sampleRate, paFramesPerBufferUnspecified,
                                            paNoFlag, playCallback, s);
                if (err == paNoError) {
                    Pa_SetStreamFinishedCallback(stream, finishedCallback);
                    err = Pa_StartStream(stream);
                    if (err != paNoError) Pa_CloseStream(stream);
                }
                if (err != paNoError) {
                    deviceOpened_ = false;
                    failure = Pa_GetErrorText(err);
                } else {
                    stream_ = stream;
                    deviceOpened_ = true;
                    currentId_ = nextId_++;
                    return currentId_;
                }
            }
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
    if (id == 0 || id != currentId_ || !stream_) return State::Ended;
    if (Pa_IsStreamActive(static_cast<PaStream*>(stream_)) == 1) return State::Playing;
    return shared_->completed.load() ? State::Finished : State::Ended;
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
    if (initialized_) Pa_Terminate();
    initialized_ = false;
    initFailed_ = false;
    deviceOpened_ = false;
    noDeviceReported_ = false;
    snd_config_update_free_global();
}

}  // namespace pv::audio
