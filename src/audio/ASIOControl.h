#pragma once
// The multi-channel output engine's settings and state: loudspeaker levels,
// roving, the speaker ring, loudspeaker noise, custom sounds and the
// speech-and-noise lists, with the per-channel calibration table. Playback
// itself is added with the engine.
#include <array>
#include <string>
#include <vector>

#include "audio/ASIOCalibrationTable.h"

class CASIOControl {
public:
    // Engine state (never stored).
    int LibraryReady = 0;         // library started and a device chosen
    int DefaultOutputDevice = 0;
    int CurrentDevice = 0;
    int StopRequested = 0;
    std::string BaseFolder;       // the program folder
    std::vector<double> WorkBuffer;

    // Shown device information.
    int DeviceCount = -1;
    std::string DeviceName;
    std::string HostApiName;
    int MaxOutputChannels = 0;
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

    // Reads the speech and noise list file ListFile.
    bool LoadSpeechNoiseList();
};
