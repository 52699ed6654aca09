/*
 * Provides two volume controls with the same set of operations. One scales the program's own
 * output: it keeps a volume for each channel and passes them, or zeros while muted, to the shared
 * AudioOutput. The other drives the "Master" element of an ALSA card and converts between a scale
 * of 0 to 65535 and the element's own range; without a usable element its setters do nothing and
 * its getters return -1. The first reports a change as it is made, the second only reports outside
 * changes, found when pollEvents is called.
 */
#include "audio/OutputVolume.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "audio/AudioOutput.h"

namespace {
// ALSA reports every missing card on stderr; a missing mixer is an ordinary
// state here (the controller then reports itself unavailable).
void quietAlsaError(const char*, int, const char*, int, const char*, ...) {}


// The range tests compare unsigned 32-bit numbers, as the mixer does: a
// negative value is far above any maximum.
bool inRange(int value, int minimum, int maximum) {
    const auto v = static_cast<std::uint32_t>(value);
    return v >= static_cast<std::uint32_t>(minimum) && v <= static_cast<std::uint32_t>(maximum);
}

int clampVolume(int value, int minimum, int maximum) { return std::clamp(value, minimum, maximum); }

}  // namespace

// ---------------------------------------------------------------- wave output

// The gain belongs to the output, not to a controller: a new controller
// takes the volumes that are in force and changes nothing that plays.
CWaveOutputVolume::CWaveOutputVolume() {
    const auto& output = pv::audio::AudioOutput::instance();
    for (int c = 0; c < kChannels; ++c) volume_[c] = output.channelVolume(c);
}

CWaveOutputVolume::~CWaveOutputVolume() = default;

bool CWaveOutputVolume::IsAvailable() { return true; }

// Muting is a control of its own: it changes the output but is not a volume
// change, so the callback is not told.
void CWaveOutputVolume::Enable() {
    // The volumes were kept while muted, so applying them again restores the earlier loudness.
    muted_ = false;
    applyGain();
}

void CWaveOutputVolume::Disable() {
    muted_ = true;
    applyGain();
}

int CWaveOutputVolume::GetVolumeStep() { return kMaximum - kMinimum; }
int CWaveOutputVolume::GetMinimalVolume() { return kMinimum; }
int CWaveOutputVolume::GetMaximalVolume() { return kMaximum; }

int CWaveOutputVolume::GetChannelVolume(int channel) {
    // The cast turns a negative channel into a very large number, so one comparison checks both
    // ends of the range.
    if (static_cast<unsigned>(channel) >= static_cast<unsigned>(kChannels)) return -1;
    return volume_[channel];
}

int CWaveOutputVolume::GetCurrentVolume() { return volume_[0]; }

void CWaveOutputVolume::SetChannelVolumes(int first, int others) {
    if (!inRange(others, kMinimum, kMaximum)) return;
    // Only the second value is tested before it is used; the first is kept
    // within the scale so that it can never become a gain above 1 or below 0.
    volume_[0] = clampVolume(first, kMinimum, kMaximum);
    for (int c = 1; c < kChannels; ++c) volume_[c] = others;
    notify();
}

void CWaveOutputVolume::SetCurrentVolume(int value) {
    if (!inRange(value, kMinimum, kMaximum)) return;
    for (int& v : volume_) v = value;
    notify();
}

void CWaveOutputVolume::RegisterNotification(Callback callback, int userValue) {
    callback_ = callback;
    userValue_ = userValue;
}

double CWaveOutputVolume::channelGain(int channel) const {
    if (muted_ || static_cast<unsigned>(channel) >= static_cast<unsigned>(kChannels)) return 0.0;
    return pv::audio::AudioOutput::gainOf(volume_[channel]);
}

void CWaveOutputVolume::applyGain() {
    auto& output = pv::audio::AudioOutput::instance();
    for (int c = 0; c < kChannels; ++c) output.setChannelVolume(c, muted_ ? 0 : volume_[c]);
}

// The gain is in force before the callback runs, and the callback is told the volume of channel 0
// only. A change made while muted is stored and reported too, but it is not heard until Enable.
void CWaveOutputVolume::notify() {
    applyGain();
    if (callback_) callback_(volume_[0], userValue_);
}

// -------------------------------------------------------------- master volume

struct CMasterOutputVolume::Impl {
    snd_mixer_t* mixer = nullptr;
    // Belongs to the mixer and becomes invalid when the mixer is closed, so it is not freed
    // separately.
    snd_mixer_elem_t* elem = nullptr;
    // Set last in the constructor, so true means that mixer and elem are valid and rawMax is above
    // rawMin. The other methods rely on this before they touch elem.
    bool available = false;
    bool mono = false;
    long rawMin = 0;
    long rawMax = 0;
    Callback callback = nullptr;
    int userValue = 0;
    // Volume of channel 0 as last read back; pollEvents compares against it to find changes made
    // elsewhere.
    int lastSeen = -1;

    static constexpr int kMinimum = 0;
    static constexpr int kMaximum = 65535;

    int channels() const { return mono ? 1 : 2; }
    snd_mixer_selem_channel_id_t channelId(int c) const {
        return mono ? SND_MIXER_SCHN_MONO : (c == 0 ? SND_MIXER_SCHN_FRONT_LEFT : SND_MIXER_SCHN_FRONT_RIGHT);
    }
    // The 0..65535 scale onto the element's own range, and back.
    long toRaw(int v) const {
        // On an element with the range 0 to 87, v = 32768 becomes 43.5007 and rounds to 44, which
        // fromRaw turns into 33144. A volume read back can therefore differ from the one that was
        // set.
        return rawMin + std::lround(static_cast<double>(v) * static_cast<double>(rawMax - rawMin) / kMaximum);
    }
    int fromRaw(long raw) const {
        if (rawMax <= rawMin) return 0;
        return static_cast<int>(std::lround(static_cast<double>(raw - rawMin) * kMaximum /
                                            static_cast<double>(rawMax - rawMin)));
    }
    int get(int c) const {
        long raw = 0;
        if (snd_mixer_selem_get_playback_volume(elem, channelId(c), &raw) < 0) return -1;
        return fromRaw(raw);
    }
    void set(int c, int v) { snd_mixer_selem_set_playback_volume(elem, channelId(c), toRaw(v)); }
};

CMasterOutputVolume::CMasterOutputVolume(const std::string& card) : d_(std::make_unique<Impl>()) {
    if (card.empty()) return;  // no mixer: never available
    // The handler applies to the whole ALSA library in this process, not just to this mixer.
    snd_lib_error_set_handler(quietAlsaError);
    if (snd_mixer_open(&d_->mixer, 0) < 0) {
        // A null mixer tells the destructor that there is nothing to close.
        d_->mixer = nullptr;
        return;
    }
    // The order matters: the card is attached, the simple element class registered, and only
    // loading then fills in the elements that the search below goes through.
    if (snd_mixer_attach(d_->mixer, card.c_str()) < 0 || snd_mixer_selem_register(d_->mixer, nullptr, nullptr) < 0 ||
        snd_mixer_load(d_->mixer) < 0) {
        snd_mixer_close(d_->mixer);
        d_->mixer = nullptr;
        return;
    }
    snd_mixer_selem_id_t* sid = nullptr;
    // The id lies on the stack of this constructor, so it needs no free and must not be kept.
    snd_mixer_selem_id_alloca(&sid);
    snd_mixer_selem_id_set_index(sid, 0);
    snd_mixer_selem_id_set_name(sid, "Master");
    d_->elem = snd_mixer_find_selem(d_->mixer, sid);
    // An element without a playback volume or with an empty range is refused, as the conversion to
    // and from its range would have nothing to work with.
    if (!d_->elem || !snd_mixer_selem_has_playback_volume(d_->elem) ||
        snd_mixer_selem_get_playback_volume_range(d_->elem, &d_->rawMin, &d_->rawMax) < 0 ||
        d_->rawMax <= d_->rawMin) {
        snd_mixer_close(d_->mixer);
        d_->mixer = nullptr;
        d_->elem = nullptr;
        return;
    }
    d_->mono = snd_mixer_selem_is_playback_mono(d_->elem) != 0;
    d_->available = true;
    d_->lastSeen = d_->get(0);
}

CMasterOutputVolume::~CMasterOutputVolume() {
    if (d_->mixer) snd_mixer_close(d_->mixer);
}

bool CMasterOutputVolume::IsAvailable() { return d_->available; }

void CMasterOutputVolume::Enable() {
    // Some elements have no mute switch; for them Enable and Disable do nothing, and the volume is
    // left alone.
    if (d_->available && snd_mixer_selem_has_playback_switch(d_->elem))
        snd_mixer_selem_set_playback_switch_all(d_->elem, 1);
}

void CMasterOutputVolume::Disable() {
    if (d_->available && snd_mixer_selem_has_playback_switch(d_->elem))
        snd_mixer_selem_set_playback_switch_all(d_->elem, 0);
}

int CMasterOutputVolume::GetVolumeStep() {
    // The number of steps the element itself can take, at most 65535: a range of 0 to 87 gives 87.
    return d_->available ? static_cast<int>(std::min<long>(d_->rawMax - d_->rawMin, Impl::kMaximum)) : -1;
}
int CMasterOutputVolume::GetMinimalVolume() { return d_->available ? Impl::kMinimum : -1; }
int CMasterOutputVolume::GetMaximalVolume() { return d_->available ? Impl::kMaximum : -1; }

int CMasterOutputVolume::GetChannelVolume(int channel) {
    if (!d_->available || static_cast<unsigned>(channel) >= static_cast<unsigned>(d_->channels())) return -1;
    return d_->get(channel);
}

int CMasterOutputVolume::GetCurrentVolume() { return d_->available ? d_->get(0) : -1; }

void CMasterOutputVolume::SetChannelVolumes(int first, int others) {
    if (!d_->available || !inRange(others, Impl::kMinimum, Impl::kMaximum)) return;
    d_->set(0, clampVolume(first, Impl::kMinimum, Impl::kMaximum));
    // A mono element has one channel, so the loop does not run and only the first value takes
    // effect.
    for (int c = 1; c < d_->channels(); ++c) d_->set(c, others);
    // Read back instead of copied from the argument, because rounding to the element's range may
    // have changed it. Otherwise the next pollEvents would report this call as an outside change.
    d_->lastSeen = d_->get(0);
}

void CMasterOutputVolume::SetCurrentVolume(int value) {
    if (!d_->available || !inRange(value, Impl::kMinimum, Impl::kMaximum)) return;
    for (int c = 0; c < d_->channels(); ++c) d_->set(c, value);
    d_->lastSeen = d_->get(0);
}

void CMasterOutputVolume::RegisterNotification(Callback callback, int userValue) {
    d_->callback = callback;
    d_->userValue = userValue;
}

// Needs to be called regularly, and the callback runs on the calling thread. Only channel 0 is
// watched, so a change to the right channel alone is not reported.
void CMasterOutputVolume::pollEvents() {
    if (!d_->available) return;
    // Brings the mixer's stored values up to date; without it the read below would miss changes
    // made by other programs.
    snd_mixer_handle_events(d_->mixer);
    const int now = d_->get(0);
    if (now != -1 && now != d_->lastSeen) {
        // Updated before the callback, so a callback that polls again does not get the same change
        // twice.
        d_->lastSeen = now;
        if (d_->callback) d_->callback(now, d_->userValue);
    }
}
