// The engine side of the multi-channel output: starting the library and the
// device, single tokens on one loudspeaker, and the waits.
#include "audio/ASIOControl.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "audio/ASIOSignal.h"
#include "audio/MultiChannelOutput.h"
#include "audio/WaveFileIO.h"
#include "platform/CNumbers.h"
#include "platform/EventPump.h"
#include "platform/IniStore.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"

using pv::audio::MultiChannelOutput;

namespace {
const char* const SettingsSection = "ASIO";
// The name and index are written together by rememberDevice and handed together to findDevice at
// the next start.
const char* const DeviceNameKey = "Device";
const char* const DeviceIndexKey = "DeviceIndex";
// Scratch file in BaseFolder for a resampled token; the next token that needs resampling uses the
// same name.
const char* const TmpSpeech = "_OVELK_ASIO_SPEECH.wav";
constexpr int WaitStepMs = 5;

void message(const std::string& text) { pv::messageBox(text); }
}  // namespace

const char* const CASIOControl::MsgGainLimit =
    "The sound would leave the output %.1f dB above its full scale, so it was not played. Lower the target level "
    "or the channel's gain in the calibration table.";
const char* const CASIOControl::MsgNoMemory =
    "Sorry! Not Enough Memery for allocating InOutData in onPlaySound of CASIOControl.";
const char* const CASIOControl::MsgOffsetRange =
    "The noise offset of %g ms is beyond the %g ms either way that it can be, so the sound was not played. "
    "Set the offset in the multi-channel control panel.";
const char* const CASIOControl::MsgDeviceMissing =
    "The output device \"%s\" chosen before is not present. Choose a device with Device Swicth.";

// Only creates the output object; the library itself is started by StartPortAudio or SwitchDevice.
CASIOControl::CASIOControl() : output_(std::make_unique<MultiChannelOutput>()) {}

CASIOControl::~CASIOControl() = default;

// ---- the device ----------------------------------------------------------------

void CASIOControl::showDevice(int index) {
    MultiChannelOutput::Device d;
    // An index the output does not know leaves the name, host and channel count of the previous
    // device in place.
    if (!output_->device(index, d)) return;
    DeviceName = pv::format("%s: %d", d.name.c_str(), index);
    HostApiName = d.hostApi;
    const int own = output_->deviceChannels(index);
    channelsKnown_ = own > 0;
    // The device's own count, when there is one, can only lower the reported maximum: own 2 and
    // reported 8 give 2. With own 0 the reported 8 stands, and channelsKnown_ tells
    // AvailableChannels not to rely on it.
    MaxOutputChannels = channelsKnown_ ? std::min(own, d.maxOutputChannels) : d.maxOutputChannels;
    // The bare name is what gets stored and searched for; DeviceName has the index appended and
    // would not serve for that.
    chosenName_ = d.name;
}

// The number of channels to open and the bound for playable device channels. When the device's own
// count is unknown, no more channels are claimed than the calibration table routes to.
int CASIOControl::AvailableChannels() const {
    const int offered = MultiChannelOutput::usableChannels(MaxOutputChannels);
    if (channelsKnown_) return offered;
    int routed = 0;
    for (std::size_t c = 0; c < CalibrationTable.Channel.size(); ++c)
        if (CalibrationTable.Device[c] != -1) routed = std::max(routed, CalibrationTable.Channel[c] + 1);
    // With 8 offered and the highest routed channel 3, routed is 4 and 4 channels are used. A
    // table whose devices are all -1 still gives 1, provided the device offers one.
    return std::min(offered, std::max(routed, 1));
}

bool CASIOControl::rememberDevice() {
    pv::IniStore& store = pv::machineStore();
    store.setString(SettingsSection, DeviceNameKey, chosenName_);
    store.setInt(SettingsSection, DeviceIndexKey, CurrentDevice);
    return store.save();
}

// Also called before each sound, so the channel count follows the calibration table as it is at
// that moment.
bool CASIOControl::openStream(int sampleRate) {
    std::string why;
    if (output_->open(CurrentDevice, sampleRate, AvailableChannels(), why)) return true;
    message("Error: OpenStream.");
    return false;
}

void CASIOControl::StartPortAudio() {
    // Cleared first, so that each early return below leaves onPlaySound refusing to play.
    LibraryReady = 0;
    const bool started = output_->initialize();
    VersionNumber = pv::format("%d", MultiChannelOutput::versionNumber());
    VersionText = MultiChannelOutput::versionText();
    // A failed start is mapped to -1 and so shares the error branch with a negative count.
    DeviceCount = started ? output_->deviceCount() : -1;
    if (DeviceCount < 0) {
        message(pv::format("ERROR: Pa_GetDeviceCount returned %d\n", DeviceCount));
        return;
    }
    if (DeviceCount == 0) {
        message("ERROR: No ASIO Device has been detected in this computer.");
        return;
    }
    const pv::IniStore& store = pv::machineStore();
    const std::string kept = store.getString(SettingsSection, DeviceNameKey);
    int index;
    if (!kept.empty()) {
        index = output_->findDevice(kept, store.getInt(SettingsSection, DeviceIndexKey, -1));
        // A remembered device that is absent is not replaced by the default. The stored choice
        // stays untouched, because rememberDevice is not reached, and the library stays not ready
        // until a device is switched to.
        if (index < 0) {
            message(pv::format(MsgDeviceMissing, kept.c_str()));
            return;
        }
    } else {
        index = output_->defaultOutputDevice();
        // Device 0 exists here, since a count of 0 has already returned.
        if (index < 0) index = 0;
    }
    CurrentDevice = index;
    showDevice(index);
    LibraryReady = 1;
    DefaultOutputDevice = output_->defaultOutputDevice();
    // Stores the index again as well, since the one found may differ from the one kept.
    rememberDevice();
    if (AsioEnabled) openStream(pv::asio::Rate);
}

void CASIOControl::SwitchDevice() {
    output_->initialize(true);
    DeviceCount = output_->deviceCount();
    if (DeviceCount <= 0) {
        LibraryReady = 0;
        message("ERROR: No ASIO Device has been detected in this computer.");
        return;
    }
    // The next device that has outputs, round the list.
    int next = CurrentDevice;
    // With 3 devices and device 2 current this tries 0, 1 and then 2 itself. The step limit ends
    // the search after one turn even when no device has outputs.
    for (int step = 0; step < DeviceCount; ++step) {
        next = next + 1 >= DeviceCount ? 0 : next + 1;
        MultiChannelOutput::Device d;
        if (output_->device(next, d) && d.maxOutputChannels > 0) break;
    }
    CurrentDevice = next;
    showDevice(next);
    // Set here too, so switching recovers from a start that did not find the remembered device.
    LibraryReady = 1;
    DefaultOutputDevice = output_->defaultOutputDevice();
    // A device switched to is the user's choice: told when it cannot be kept
    // (the one taken at start is the one the settings name, or the default).
    if (!rememberDevice())
        pv::messageBox("The sound device could not be kept for the next start:\n" + pv::machineStore().saveProblem() +
                           ".",
                       pv::MbOk | pv::MbIconWarning);
    if (AsioEnabled) openStream(pv::asio::Rate);
}

void CASIOControl::EnableChanged() {
    if (AsioEnabled) {
        // AsioEnabled must already hold its new value: StartPortAudio reads it to decide whether
        // to open the stream itself.
        if (!LibraryReady)
            StartPortAudio();
        else
            openStream(pv::asio::Rate);
    } else {
        output_->close();
    }
}

void CASIOControl::StopPlayback() {
    // The flag is set before the output stops, so that playAndWait, on waking, sees a stop by the
    // user and not a sound that ran its time.
    StopRequested = 1;
    output_->stop();
}

// ---- playing -------------------------------------------------------------------

bool CASIOControl::stillWanted() const { return !StopRequested && !(AbortFlag && *AbortFlag); }

// Takes samples scaled so that full scale is 1.0 and refuses a sound that exceeds it, before
// anything reaches the device. A peak of exactly 1.0 passes; a peak of 2.0 is reported as 6.0 dB
// above.
bool CASIOControl::startSound(std::vector<float> samples, int columns, std::vector<int> routes, bool looped) {
    float peak = 0.0f;
    for (float v : samples) peak = std::max(peak, std::fabs(v));
    if (peak > 1.0f) {
        message(pv::format(MsgGainLimit, 20.0 * std::log10(static_cast<double>(peak))));
        return false;
    }
    if (!openStream(pv::asio::Rate)) return false;
    if (!output_->play(std::move(samples), columns, std::move(routes), looped)) {
        message("Error: Pa_StartStream.");
        return false;
    }
    return true;
}

// Returns 1 when the sound finished or used up its time, 0 when it could not start or was stopped.
int CASIOControl::playAndWait(std::vector<float> samples, int columns, std::vector<int> routes, long long maxWaitMs,
                              bool looped) {
    if (!startSound(std::move(samples), columns, std::move(routes), looped)) return 0;
    MultiChannelOutput& out = *output_;
    // A looped sound has no end to wait for, so it gets no time limit and runs until stopped; a
    // wait too long for an int is treated alike. Negative waits become 0.
    const int limit = looped || maxWaitMs > std::numeric_limits<int>::max()
                          ? -1
                          : static_cast<int>(std::max<long long>(maxWaitMs, 0));
    // Events are pumped meanwhile; the user's input is dropped but for the run's Stop and Pause.
    const bool done = pv::waitUntil([&out] { return out.finished(); }, [this] { return stillWanted(); }, limit,
                                    WaitStepMs, pv::Input::StopOnly);
    if (done) return 1;
    // Reached on a stop and on a timeout alike; the output is silenced either way, and stillWanted
    // then tells the two apart.
    out.stop();
    // Stopped: nothing more sounds. Out of time: the sound had its duration.
    return stillWanted() ? 1 : 0;
}

// Fills out only on success; each failure shows its own message. Tokens below the stream rate are
// resampled in any case, those above it only with anyRate: 22050 Hz is always converted, 48000 Hz
// is refused when anyRate is false.
bool CASIOControl::readToken(const std::string& path, bool anyRate, Token& out) {
    std::string file = path;
    pv::wave::CheckedFile wave;
    pv::wave::CheckedResult r = pv::wave::readChecked(pv::path::resolve(file), wave);
    const std::uint32_t rate = wave.format.sampleRate;
    const std::uint32_t streamRate = static_cast<std::uint32_t>(pv::asio::Rate);
    if (r == pv::wave::CheckedResult::Ok && !wave.samples.empty() &&
        (rate < streamRate || (anyRate && rate != streamRate))) {
        const std::string resampled = pv::path::join(BaseFolder, TmpSpeech);
        // If resampling fails, the original samples stay in wave and the rate check further down
        // refuses them.
        if (ResampleTo44100(file, resampled)) {
            file = resampled;
            r = pv::wave::readChecked(pv::path::resolve(file), wave);
        }
    }
    // A readable file without samples counts as one that cannot be opened, so callers get at least
    // one sample.
    if (r == pv::wave::CheckedResult::CannotLoad || r == pv::wave::CheckedResult::NotWave ||
        (r == pv::wave::CheckedResult::Ok && wave.samples.empty())) {
        message(pv::wave::withPath("The program can not open the following file: %s!", file));
        return false;
    }
    if (r == pv::wave::CheckedResult::NotSupported) {
        message(std::string(pv::wave::MsgFormatNotSupported) + "\n" + file);
        return false;
    }
    // The stream runs at 44100 Hz all the time the engine is enabled.
    if (wave.format.sampleRate != streamRate) {
        message("Pleas use 44100 as the sample rate!");
        return false;
    }
    out.samples = std::move(wave.samples);
    out.rate = static_cast<int>(wave.format.sampleRate);
    return true;
}

// Running the whole of play inside the try turns a failed allocation in any of its buffers into a
// message and a 0 result.
int CASIOControl::whenMemoryAllows(const std::function<int()>& play) {
    try {
        return play();
    } catch (const std::bad_alloc&) {
        message(MsgNoMemory);
        return 0;
    }
}

int CASIOControl::onPlaySound(std::string path, int channel) {
    // No message here: the start or the switch that failed has its own.
    if (!LibraryReady) return 0;
    return whenMemoryAllows([&] { return SpeakerNoise ? PlayTokenWithSpeakerNoise(path, channel) : playSingle(path, channel); });
}

int CASIOControl::playSingle(const std::string& path, int channel) {
    // Must come before channel is used as an index into the calibration arrays.
    if (channel < 0 || channel >= pv::MaxOutputChannels) {
        message("Error: Speech Channel is Over the Available Channel.\n");
        return 0;
    }
    Token token;
    if (!readToken(CustomSound ? CustomSoundFile : path, true, token)) return 0;
    const std::size_t n = token.samples.size();
    // 66150 samples at 44100 Hz give 1500 ms.
    const long long durationMs = static_cast<long long>(n) * 1000 / token.rate;

    const double level = pv::wave::level(token.samples);
    // Equal target and recorded levels ask gainTo for 55; raising TargetLevel by 3 asks for 58.
    const double g = pv::asio::gainTo(TargetLevel - RecordedLevel + 55.0, level);
    const double r = pv::asio::rovingFactor(RovingAmplitude);
    const std::size_t c = static_cast<std::size_t>(channel);
    const double k = CalibrationTable.Gain[c];
    std::vector<float> y(n);
    // Dividing by 32767 maps the 16-bit peak to 1.0, the full scale startSound checks against. The
    // channel's gain is included, so a high calibration gain can cause that refusal.
    for (std::size_t i = 0; i < n; ++i) y[i] = static_cast<float>(g * r * token.samples[i] * k / 32767.0);
    pv::asio::applyRamps(y.data(), n, pv::asio::rampWidth(token.rate));

    if (CalibrationTable.Device[c] == -1) {
        message("Error: No default output device.\n");
        return 0;
    }
    const int deviceChannel = CalibrationTable.Channel[c];
    // The table may name a channel up to 127, more than the device may offer; with 8 available, 0
    // to 7 pass.
    if (deviceChannel < 0 || deviceChannel >= AvailableChannels()) {
        message("Error: Speech Channel is Over the Available Channel.\n");
        return 0;
    }
    // Both flags must be cleared before waiting, or a stop left from an earlier sound would end
    // this one at once.
    StopRequested = 0;
    if (AbortFlag) *AbortFlag = 0;
    // Rounds down to 100 ms and adds 200: a sound of 1530 ms may take 1700 ms, so there is always
    // more than 100 ms to spare.
    return playAndWait(std::move(y), 1, {deviceChannel}, (durationMs / 100 + 2) * 100, false);
}
