/*
 * Plays blocks of interleaved float samples through a PortAudio stream that keeps running between
 * sounds. The controlling thread starts the library, opens a stream and hands over a sound; the
 * stream callback mixes each column into its device channel and records the start and the end. The
 * two threads meet in Shared and in the atomics of the Sound. A sound is filled in completely
 * before it is published, and it is freed only after it has been withdrawn and the callback has
 * left.
 */
#include "audio/MultiChannelOutput.h"

#include <alsa/asoundlib.h>
#include <portaudio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "audio/ASIOCalibrationTable.h"

namespace pv::audio {

struct MultiChannelOutput::Sound {
    std::vector<float> samples;  // `columns` per frame
    std::vector<int> routes;     // device channel of each column
    int columns = 1;
    std::size_t frames = 0;
    bool looped = false;
    std::size_t position = 0;  // next frame; only the callback touches it
    // Set by the callback at the end of the sound, or by play for a sound without frames. A looped
    // sound that has frames does not reach it.
    std::atomic<bool> finished{false};
    std::atomic<bool> started{false};
    // This and latency are plain fields that the callback writes before it sets started; they may
    // be read only once started is true.
    std::chrono::steady_clock::time_point firstAt;
    double latency = 0.0;
};

struct MultiChannelOutput::Shared {
    std::atomic<Sound*> active{nullptr};
    std::atomic<bool> busy{false};  // the callback is inside
    int channels = 0;
};

namespace {

void silentAlsaError(const char*, int, const char*, int, const char*, ...) {}

int streamCallback(const void*, void* output, unsigned long frameCount, const PaStreamCallbackTimeInfo* time,
                   PaStreamCallbackFlags, void* user) {
    auto* shared = static_cast<MultiChannelOutput::Shared*>(user);
    // busy has to be raised before active is read, both in the default sequentially consistent
    // order. Then either this call sees the null stored by releaseSound, or releaseSound sees busy
    // and waits; with a weaker order the sound could be freed while it is being copied.
    shared->busy.store(true);
    auto* out = static_cast<float*>(output);
    const int n = shared->channels;
    std::fill(out, out + frameCount * static_cast<unsigned long>(n), 0.0f);
    MultiChannelOutput::Sound* s = shared->active.load();
    if (s && !s->finished.load(std::memory_order_relaxed) && s->frames > 0) {
        if (!s->started.load(std::memory_order_relaxed)) {
            s->firstAt = std::chrono::steady_clock::now();
            s->latency = time ? time->outputBufferDacTime - time->currentTime : 0.0;
            s->started.store(true);
        }
        const int columns = s->columns;
        const int* routes = s->routes.data();
        // With buffers of 64 frames, a sound of 100 frames fills the first and 36 frames of the
        // second. Played once, it ends there and the other 28 frames stay silent; looped, it goes
        // on from frame 0 without a gap.
        for (unsigned long f = 0; f < frameCount; ++f) {
            if (s->position >= s->frames) {
                if (!s->looped) {
                    s->finished.store(true);
                    break;
                }
                s->position = 0;
            }
            const float* in = s->samples.data() + s->position * static_cast<std::size_t>(columns);
            float* frame = out + f * static_cast<unsigned long>(n);
            // Adding lets several columns share one channel and relies on the buffer having been
            // zeroed above. The routes are not checked here, because play has already compared
            // them with the width of the stream.
            for (int j = 0; j < columns; ++j) frame[routes[j]] += in[j];
            ++s->position;
        }
        // Catches a sound that ends exactly with the buffer; the test inside the loop would notice
        // it only one buffer later.
        if (!s->looped && s->position >= s->frames) s->finished.store(true);
    }
    shared->busy.store(false);
    return paContinue;
}

}  // namespace

MultiChannelOutput::MultiChannelOutput() : shared_(std::make_unique<Shared>()) {}

MultiChannelOutput::~MultiChannelOutput() {
    close();
    if (initialized_) Pa_Terminate();
}

bool MultiChannelOutput::initialize(bool restart) {
    if (initialized_ && !restart) return true;
    if (initialized_) {
        // Closing comes first because Pa_Terminate invalidates any stream that is still open, and
        // stream_ would be left pointing to it.
        close();
        Pa_Terminate();
        initialized_ = false;
    }
    snd_lib_error_set_handler(silentAlsaError);
    // Has to be set before Pa_Initialize, which probes the host interfaces and could otherwise
    // start a JACK server. The final 0 keeps a value that the environment already has.
    setenv("JACK_NO_START_SERVER", "1", 0);
    if (Pa_Initialize() != paNoError) return false;
    initialized_ = true;
    return true;
}

int MultiChannelOutput::versionNumber() { return Pa_GetVersion(); }

std::string MultiChannelOutput::versionText() {
    const char* t = Pa_GetVersionText();
    return t ? t : "";
}

int MultiChannelOutput::deviceCount() const { return initialized_ ? Pa_GetDeviceCount() : paNotInitialized; }

bool MultiChannelOutput::device(int index, Device& out) const {
    if (!initialized_ || index < 0 || index >= Pa_GetDeviceCount()) return false;
    const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
    if (!info) return false;
    out.index = index;
    out.name = info->name ? info->name : "";
    const PaHostApiInfo* host = Pa_GetHostApiInfo(info->hostApi);
    out.hostApi = host && host->name ? host->name : "";
    out.maxOutputChannels = info->maxOutputChannels;
    out.lowLatency = info->defaultLowOutputLatency;
    return true;
}

int MultiChannelOutput::defaultOutputDevice() const {
    if (!initialized_) return -1;
    const PaDeviceIndex d = Pa_GetDefaultOutputDevice();
    return d == paNoDevice ? -1 : d;
}

// An index can belong to another device after the library restarts, so the name decides and the
// hint only settles which of several equal names is meant. Without the library the count is
// negative and the search ends with -1.
int MultiChannelOutput::findDevice(const std::string& name, int hint) const {
    Device d;
    if (device(hint, d) && d.name == name) return hint;
    const int count = deviceCount();
    for (int i = 0; i < count; ++i)
        if (device(i, d) && d.name == name) return i;
    return -1;
}

int MultiChannelOutput::usableChannels(int maxOutputChannels) {
    return std::clamp(maxOutputChannels, 0, MaxStreamChannels);
}

int MultiChannelOutput::deviceChannels(int index) const {
    Device d;
    if (!device(index, d)) return -1;
    // Other host interfaces, and ALSA's own cards ("name: desc (hw:0,0)"),
    // report the channels the device has.
    if (d.hostApi != "ALSA" || (d.name.find("(hw:") != std::string::npos && d.name.back() == ')'))
        return d.maxOutputChannels;
    // An ALSA PCM of the configuration: ask it with automatic channel
    // conversion off, so a plug gives the range of what lies behind it.
    snd_pcm_t* pcm = nullptr;
    // Non-blocking mode makes a device that is in use fail at once instead of holding up the
    // caller.
    if (snd_pcm_open(&pcm, d.name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK | SND_PCM_NO_AUTO_CHANNELS) < 0)
        return -1;
    snd_pcm_hw_params_t* params = nullptr;
    unsigned int most = 0;
    const bool read = snd_pcm_hw_params_malloc(&params) == 0 && snd_pcm_hw_params_any(pcm, params) >= 0 &&
                      snd_pcm_hw_params_get_channels_max(params, &most) == 0;
    snd_pcm_hw_params_free(params);
    snd_pcm_close(pcm);
    // A PCM that takes any count (a plug over null, a file) names no card.
    const unsigned int numbered = CASIOCalibrationTable::MaxDeviceChannel + 1;
    if (!read || most < 1 || most > numbered) return -1;
    return static_cast<int>(most);
}

bool MultiChannelOutput::open(int deviceIndex, int sampleRate, int channels, std::string& error) {
    // A stream that is kept goes on with the sound it is playing, whereas reopening drops that
    // sound through close.
    if (stream_ && device_ == deviceIndex && rate_ == sampleRate && channels_ == channels &&
        Pa_IsStreamActive(static_cast<PaStream*>(stream_)) == 1)
        return true;
    close();
    Device d;
    if (!initialize() || !device(deviceIndex, d)) {
        error = "no such device";
        return false;
    }
    if (usableChannels(d.maxOutputChannels) < 1) {
        error = "the device has no output channels";
        return false;
    }
    if (channels < 1 || channels > usableChannels(d.maxOutputChannels)) {
        error = "the device has not that many output channels";
        return false;
    }
    PaStreamParameters params{};
    params.device = deviceIndex;
    params.channelCount = channels;
    params.sampleFormat = paFloat32;
    params.suggestedLatency = d.lowLatency;
    // The callback reads this plain int without synchronisation, so it may change only while no
    // stream runs; the close above makes sure of that.
    shared_->channels = channels;
    PaStream* stream = nullptr;
    PaError err = Pa_OpenStream(&stream, nullptr, &params, sampleRate, FramesPerBuffer, paClipOff, streamCallback,
                                shared_.get());
    if (err == paNoError) {
        err = Pa_StartStream(stream);
        // stream_ is not set yet, so close() would not find this stream later.
        if (err != paNoError) Pa_CloseStream(stream);
    }
    if (err != paNoError) {
        error = Pa_GetErrorText(err);
        return false;
    }
    stream_ = stream;
    device_ = deviceIndex;
    rate_ = sampleRate;
    channels_ = channels;
    return true;
}

void MultiChannelOutput::close() {
    releaseSound();
    if (!stream_) return;
    auto* stream = static_cast<PaStream*>(stream_);
    Pa_StopStream(stream);
    Pa_CloseStream(stream);
    stream_ = nullptr;
    device_ = -1;
    rate_ = 0;
    channels_ = 0;
}

void MultiChannelOutput::releaseSound() {
    shared_->active.store(nullptr);
    // A callback that took the sound before it was withdrawn is still
    // inside; it finishes within one buffer.
    while (shared_->busy.load()) std::this_thread::yield();
    sound_.reset();
}

bool MultiChannelOutput::play(std::vector<float> samples, int columns, std::vector<int> routes, bool looped) {
    // The old sound goes first, so it stops even when the new one is then refused.
    releaseSound();
    if (!stream_ || columns < 1 || static_cast<int>(routes.size()) != columns) return false;
    for (int r : routes)
        if (r < 0 || r >= channels_) return false;
    auto s = std::make_unique<Sound>();
    s->samples = std::move(samples);
    s->routes = std::move(routes);
    s->columns = columns;
    // An incomplete last frame is dropped: 10 samples in 3 columns make 3 frames.
    s->frames = s->samples.size() / static_cast<std::size_t>(columns);
    s->looped = looped;
    // The callback skips a sound without frames, so nothing else would mark it finished.
    if (s->frames == 0) s->finished.store(true);
    sound_ = std::move(s);
    shared_->active.store(sound_.get());
    return true;
}

bool MultiChannelOutput::finished() const { return !sound_ || sound_->finished.load(); }

void MultiChannelOutput::stop() { releaseSound(); }

bool MultiChannelOutput::firstFrame(std::chrono::steady_clock::time_point& at, double& latency) const {
    if (!sound_ || !sound_->started.load()) return false;
    at = sound_->firstAt;
    latency = sound_->latency;
    return true;
}

}  // namespace pv::audio
