#pragma once
// Settings of the background noise and the noise mixing operation. Plain
// data with operations; the "Background Noise" page is a separate window
// class (audio/ui/NoisePage.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/DocLimits.h"

namespace pv {
class Random15;
}

class CPageNoise {
public:
    CPageNoise() = default;

    // The settings (kept in the status file).
    std::int32_t NoiseEnabled = 0;     // "Test With Background Noise"
    double NoiseMarginMs = 500.0;      // total noise time around the speech, half before, half after
    std::int32_t NoiseType = 1;        // 0 white, 1 speech-shaped, 2 from NoiseFile
    std::string NoiseFile = "noise.wav";
    std::int32_t NoiseLevelMode = 0;   // 0 overall, 1 signal, 2 noise level fixed (kept, not used)
    double NoiseSnrDb = 0.0;           // speech level above noise level

    // Applies the fresh-document values.
    void SetDefaults();

    // The longest noise time around a sound: a minute of noise is far beyond
    // any token, and a longer (or non-finite) margin would only ask for
    // buffers of no use to anyone.
    static constexpr double MaxMarginMs = pv::MaxWindowMs;
    // The output length for `speech` samples at `sampleRate`: the speech plus
    // the margin (none when it is negative). False, with the message naming
    // the setting, when NoiseMarginMs is beyond MaxMarginMs or not a number.
    bool OutputLength(std::size_t speech, double sampleRate, std::size_t& n, std::string* message) const;

    // Mixes the speech file with noise into the output file; 1 when written.
    // The first form reseeds the program-wide generator from the clock and
    // draws from it; the second draws from `random` as it stands (tests and
    // the reference comparison seed it themselves).
    int AddNoise(const std::string& speechPath, const std::string& outputPath);
    int AddNoise(const std::string& speechPath, const std::string& outputPath, pv::Random15& random);

    // In-memory core of AddNoise: n = speech + margin samples of mixed output
    // (before the 16-bit conversion). Returns false and sets `message` on
    // failure. `noiseRecording` is used for type 2 (its rate already checked).
    // silence: set when the speech has no level (digital silence); the output
    // is then the noise alone at 0 level, i.e. all zeros.
    struct MixResult {
        std::vector<double> mix;
        bool speechSilent = false;
    };
    MixResult MixNoise(const std::vector<std::int16_t>& speech, double sampleRate,
                       const std::vector<std::int16_t>* noiseRecording, pv::Random15& random,
                       std::string* message) const;

    // The page's own copies of the filter routines, working on NoiseSamples.
    void RunFilterSections(int n, const double* b, const double* a, int order);
    void ButterworthLowPass(int n, double cutoffHz, int order, double sampleRate);

    // Set by AddNoise: the last call failed only because its output could
    // not be written (another name may work).
    bool LastWriteFailed = false;

    // Work buffer of one call (noise, then the mix).
    std::vector<double> NoiseSamples;
};
