#pragma once
// The multi-channel output engine with its settings: loudspeaker levels,
// roving, the speaker ring, loudspeaker noise, custom sounds and the
// speech-and-noise lists, with the per-channel calibration table.
//
// Sounds go out through one PortAudio stream on the chosen device (found by
// its name, kept in the machine settings with its index as a hint), always
// at 44100 Hz: the engine resamples every sound to that rate. The stream is
// opened when the engine starts and stays open while it is enabled, so a
// token sounds one buffer after it is ready. Logical channels
// reach device channels through the calibration table; every wait for a
// sound pumps events and ends at once on Stop (StopRequested or the
// document's abort flag).
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/ASIOCalibrationTable.h"
#include "document/DocLimits.h"

namespace pv::audio {
class MultiChannelOutput;
}

class CASIOControl {
public:
    CASIOControl();
    ~CASIOControl();
    CASIOControl(const CASIOControl&) = delete;
    CASIOControl& operator=(const CASIOControl&) = delete;

    // Engine state (never stored).
    int LibraryReady = 0;         // library started and a device chosen
    int DefaultOutputDevice = 0;
    int CurrentDevice = 0;
    int StopRequested = 0;
    std::string BaseFolder;       // the program folder
    std::vector<double> WorkBuffer;
    // Raised by the run engine's Stop and Pause (the document's flag); a
    // playing sound ends at the next wait step. May be null.
    int* AbortFlag = nullptr;

    // Shown device information.
    int DeviceCount = -1;
    std::string DeviceName;       // "name: index"
    std::string HostApiName;
    int MaxOutputChannels = 0;    // the card's own count where it can be told
    std::string VersionNumber;
    std::string VersionText;

    CASIOCalibrationTable CalibrationTable;

    // Settings.
    int AsioEnabled = 0;          // play stimuli through this engine
    double RecordedLevel = 0.0;   // dB SPL measured for the 55 dB reference
    double TargetLevel = 0.0;     // dB SPL of presentation
    int OutputAtTarget = 0;
    double RovingAmplitude = 0.0; // dB, 0 = none
    int TestChannel = 0;          // 1-based channel of the test signal
    double ToneDuration = 0.0;    // ms
    double ToneFrequency = 0.0;   // Hz
    int LoopTone = 0;
    int UseCalibrationFile = 0;
    std::string CalibrationFile;

    int ShowSpeakers = 0;
    int SpeakerCount = 0;         // 1..24
    double SpeakerCenterX = 0.0;  // percent
    double SpeakerCenterY = 0.0;
    double SpeakerRadiusX = 0.0;
    double SpeakerRadiusY = 0.0;
    double SpeakerStartAngle = 0.0;
    double SpeakerSeparation = 0.0;

    static constexpr int NoiseSpeakerCount = 12;
    int SpeakerNoise = 0;         // hand tokens to the loudspeaker-noise playback
    std::string SpeakerNoiseFile;
    double SpeakerSnr = 0.0;
    double NoiseRoving = 0.0;
    double NoiseOffset = 0.0;     // ms
    std::array<int, NoiseSpeakerCount> NoiseSpeakers{};  // loudspeakers 1..12 play noise
    int RandomNoiseSpeakers = 0;
    int RandomNoiseCount = 0;     // 1..12

    int CustomSound = 0;          // play CustomSoundFile instead of the token
    std::string CustomSoundFile;

    int RandomLists = 0;          // random speech and noise list selection
    std::string ListFile;
    int QuietSpeechChannel = 0;   // no noise in the speech channel
    int SpeechCount = 0;          // entries of the speech list read from ListFile
    int NoiseCount = 0;           // entries of the noise list
    std::array<std::string, pv::MaxSpeechListEntries> SpeechFiles;
    std::array<std::string, pv::MaxNoiseListEntries> NoiseFiles;
    std::array<int, pv::MaxSpeechListEntries> SpeechOrder{};
    std::array<int, pv::MaxNoiseListEntries> NoiseOrder{};

    // ---- engine ----
    // Starts the library and takes the device kept in the settings (by name),
    // else the default output device; opens its stream when enabled.
    void StartPortAudio();
    // Starts the library again and moves to the next output device, which
    // is kept in the settings for the next start (a message when it cannot be).
    void SwitchDevice();
    // The Enable check box changed: start when enabled and not started,
    // close the stream when disabled.
    void EnableChanged();
    // Plays token `path` on logical channel `channel` (0..23), calibrated,
    // roved and ramped; a token at another rate than the stream's 44100 Hz
    // is resampled to it first. 1 when it played to its end (or for its whole
    // duration); 0 after a message, when stopped, or silently when the
    // library is not ready.
    int onPlaySound(std::string path, int channel);
    // Whether the file reads as a wave and its rate is below 44100 Hz.
    static bool NeedsResampling(const std::string& path);
    // A 44100 Hz copy of a 16-bit mono wave file (of any rate) with the same
    // RMS level.
    static bool ResampleTo44100(const std::string& input, const std::string& output);
    // Windowed-sinc interpolation of `inLength` values onto `outLength`
    // (low-passed at the output's Nyquist frequency when it has fewer).
    static void SincInterpolate(const double* input, double* output, int inLength, int outLength, int halfWidth);
    // Stops whatever plays at once.
    void StopPlayback();

    // ---- test signal (the panel's Play) ----
    // Plays the tone, noise or calibration file on TestChannel; waits while
    // pumping until it ends or StopRequested. 1 when it played.
    int PlayTestSignal();
    // The same in steps, for a window that goes on running meanwhile:
    // StartTestSignal prepares and starts it (1 when it sounds, 0 after a
    // message); TestSignalRunning says whether it should still sound (not
    // played out, not stopped, within its duration unless looped);
    // EndTestSignal silences it.
    int StartTestSignal();
    bool TestSignalRunning() const;
    void EndTestSignal();
    // Butterworth low-pass of the first `count` values of WorkBuffer.
    void LowPass(int count, double cutoffHz, int order, double sampleRate);
    // One filter section in place over the first `count` values of
    // WorkBuffer, zero initial state; b and a hold order + 1 coefficients.
    void RunFilterSection(int count, const double* b, const double* a, int order);

    // ---- speaker presets ----
    void SetBackSpeakers();
    void SetFrontSpeakers();
    void SetAllNoiseSpeakers(bool on);

    // ---- loudspeaker speech in noise ----
    // Reads ListFile into the speech and noise lists.
    bool LoadSpeechNoiseList();
    void ShuffleSpeechOrder();
    void ShuffleNoiseOrder();
    int PlayTokenWithSpeakerNoise(const std::string& path, int channel);
    int PlayListTokenInNoise(int channel, int trial);
    // Time-stretches a mono wave file by `tempo` (>1 shorter) with SoundTouch.
    static bool ChangeTempo(const std::string& input, const std::string& output, double tempo);

    // The device channels sounds may use, and the width of the stream: the
    // channels the card has (MaxOutputChannels, at most the stream's
    // limit) where that could be told; otherwise only those the calibration
    // table routes to (its highest device channel + 1, at least one), as far
    // as the device offers them. A sound for a channel beyond is refused.
    int AvailableChannels() const;

    // The device chosen, as kept in the machine settings.
    std::string ChosenDeviceName() const { return chosenName_; }
    // The engine's output (the benchmark and the tests look at it).
    pv::audio::MultiChannelOutput& Output() { return *output_; }

    // Messages of the engine.
    static const char* const MsgGainLimit;      // %.1f: dB above full scale
    static const char* const MsgDeviceMissing;  // %s: the kept device name
    static const char* const MsgNoMemory;       // a sound that cannot be had
    static const char* const MsgOffsetRange;    // %g: the offset, %g: its limit (ms)

private:
    struct Token {
        std::vector<std::int16_t> samples;
        int rate = 0;
    };
    // Reads a 16-bit mono token at the stream's 44100 Hz: a slower one is
    // resampled first, and with `anyRate` a faster one too; false after a
    // message.
    bool readToken(const std::string& path, bool anyRate, Token& out);
    // Runs a playback; one whose sound cannot be had says so and gives 0.
    static int whenMemoryAllows(const std::function<int()>& play);
    int playSingle(const std::string& path, int channel);
    int playListToken(int channel, int trial);
    // Whether NoiseOffset lies within what an offset can be (a minute either
    // way, as the status file keeps it); false after a message.
    bool offsetUsable() const;
    // Opens the stream (if needed) and plays; waits pumping for at most
    // `maxWaitMs`. 1 when played, 0 after a message or a stop.
    int playAndWait(std::vector<float> samples, int columns, std::vector<int> routes, long long maxWaitMs, bool looped);
    // Checks the level, opens the stream at 44100 Hz when needed and starts
    // the sound; false after a message.
    bool startSound(std::vector<float> samples, int columns, std::vector<int> routes, bool looped);
    bool stillWanted() const;
    // The stream's columns for speech on `channel` with noise on the checked
    // loudspeakers: the listener's channel first, then each other noise
    // loudspeaker. False (after a message) when a channel is not there.
    bool speakerLayout(int channel, std::vector<int>& routes) const;
    static int columnOf(const std::vector<int>& routes, int speaker);
    void showDevice(int index);
    // Keeps the device in the settings; false when they cannot be written.
    bool rememberDevice();
    bool openStream(int sampleRate);

    std::unique_ptr<pv::audio::MultiChannelOutput> output_;
    std::chrono::steady_clock::time_point testDeadline_;
    bool testLooped_ = false;
    std::string chosenName_;
    bool channelsKnown_ = false;  // MaxOutputChannels is the card's own count
};
