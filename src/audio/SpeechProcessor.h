#pragma once
// The speech processor: settings of the vocoder and every offline wave
// processing operation (band edges, vocoder, filters, smearing, level,
// roving, binaural rendering, stereo files). Plain data and operations; its
// dialog is a separate window class.
//
// Random draws (noise carriers) come from a pv::Random15 generator: the
// program-wide one unless SetRandom() names another.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/EarSettings.h"

namespace pv {
class Random15;
}

class CSpeechProcessor {
public:
    static constexpr int MaxBands = 256;
    static constexpr int MaxCustomRows = 64;

    // The temporary-instance values: strings empty, every number 0, the
    // three radio groups CurrentEar, Bilateral and ProcessorType -1.
    CSpeechProcessor();
    ~CSpeechProcessor();
    CSpeechProcessor(const CSpeechProcessor&);
    CSpeechProcessor& operator=(const CSpeechProcessor&);

    // The fresh-document values of every working field and processor-wide
    // setting, copied into both ears; BandEdgesValid = 1. Does not compute
    // the band tables (the caller runs ComputeBandEdges, as the document does).
    void SetDefaults();

    // ---- Working fields (the current ear's settings) ----
    std::string AnalysisFilterFile;
    std::int32_t AnalysisAllocation = 0;
    double AnalysisHighHz = 0;
    double AnalysisLowHz = 0;
    std::int32_t AnalysisSlope = 0;
    std::string CarrierFilterFile;
    std::int32_t CarrierAllocation = 0;
    double CarrierHighHz = 0;
    double CarrierLowHz = 0;
    std::int32_t CarrierType = 0;
    std::int32_t CarrierSlope = 0;
    std::int32_t ChannelCount = 0;
    double EnvelopeCutoffHz = 0;
    std::int32_t EnvelopeSlope = 0;
    std::int32_t ProcessorType = -1;
    double PreFilterLowHz = 0;
    double PreFilterHighHz = 0;
    double PreFilterSlope = 0;
    double SmearingMm = 0;

    // ---- Processor-wide settings ----
    std::int32_t ProcessingEnabled = 0;
    std::int32_t Bilateral = -1;       // 0 single, 1 bilateral or EAS
    std::int32_t CurrentEar = -1;      // 0 left, 1 right
    double LeftGainDb = 0;
    double RightGainDb = 0;
    std::int32_t Comodulation = 0;
    double F0Hz = 0;
    std::int32_t SplittingMode = 0;
    std::int32_t NoLevelAdjust = 0;
    std::int32_t BinauralEnabled = 0;
    std::int32_t Elevation = 0;        // -40..90
    std::int32_t SpeechAzimuth = 0;
    std::int32_t NoiseAzimuth = 0;
    double RovingOrSplit = 0;          // roving range dB, or split frequency Hz

    // ---- Band tables and custom table (not kept in the status file) ----
    std::int32_t BandEdgesValid = 0;
    double AnalysisLowerEdges[MaxBands] = {};
    double AnalysisUpperEdges[MaxBands] = {};
    double CarrierLowerEdges[MaxBands] = {};
    double CarrierUpperEdges[MaxBands] = {};
    std::uint8_t CustomLoaded = 0;
    std::int32_t CustomChannelCount = 0;
    // Custom table stored column by column: columns 0..7 are doubles
    // (analysis low, high, slope, envelope cut-off, slope, carrier low, high,
    // slope), column 8 the carrier kind.
    double CustomColumns[8][MaxCustomRows] = {};
    std::int32_t CustomCarrierKind[MaxCustomRows] = {};

    // Index 0 the left ear, 1 the right ear.
    EarSettings Ears[2];

    // ---- Per-ear copies ----
    EarSettings WorkingSettings() const;
    void SetWorkingSettings(const EarSettings& s);
    void LoadLeftEarSettings();   // Ears[0] -> working fields, CurrentEar 0
    void LoadRightEarSettings();  // Ears[1] -> working fields, CurrentEar 1
    // Working fields -> the ear named by CurrentEar (left when it is 0, else right).
    void StoreCurrentEar();

    // ---- Band edges ----
    static double GreenwoodPosition(double hz);   // mm along the cochlea
    static double GreenwoodFrequency(double mm);  // Hz
    // Fills the band tables from the working settings. Returns what the caller
    // stores in BandEdgesValid. Refuses (message naming the file and line)
    // corner files with too few values, edges out of order or non-positive;
    // the tables are then unchanged.
    bool ComputeBandEdges();
    void LoadCustomParameters();

    // ---- Settings that make a stimulus meaningless ----
    // The first such setting of the working fields, as a message naming it
    // as the dialog does; empty when they can be used. A lowest frequency of
    // 0 or below (Greenwood bands), a lower edge at or above its upper edge
    // (analysis, carrier, pre-filter), an envelope cut-off of 0 or below, a
    // negative roving range. With a sample rate, also a cut-off at or above
    // half of it (envelope, pre-filter, custom envelope rows).
    std::string SettingsProblem(double sampleRate = 0) const;
    // The same for every ear processing will use (the working fields, or
    // both ears when bilateral, the ear named in the message); empty when
    // processing is off.
    std::string ProcessingSettingsProblem() const;
    // The split frequency of splitting mode and the roving range of the
    // binaural source: one stored field, RovingOrSplit, meaning one or the
    // other by SplittingMode.
    double SplitFrequencyHz() const { return SplittingMode ? RovingOrSplit : 0.0; }
    double RovingRangeDb() const { return SplittingMode ? 0.0 : RovingOrSplit; }

    // ---- Vocoder ----
    int Vocode(const std::string& inputPath, const std::string& outputPath);
    int VocodeCustom(const std::string& inputPath, const std::string& outputPath);

    // In-memory core of Vocode/VocodeCustom: processes the 16-bit samples at
    // rate fs and returns the output before the 16-bit conversion, with the
    // level-restoring gain already applied. `silent` is set when the input
    // (or the processed result) has no level: the output is then silence.
    // Returns false when the settings do not allow processing (BandEdgesValid 0).
    bool VocodeSamples(const std::vector<std::int16_t>& input, double fs, std::vector<double>& output,
                       bool* silent = nullptr);
    bool VocodeCustomSamples(const std::vector<std::int16_t>& input, double fs,
                             std::vector<double>& output, bool* silent = nullptr);

    // ---- Filters (in place over WorkSamples[0..n-1]) ----
    void RunFilterSections(int n, const double* b, const double* a, int order);
    void ButterworthLowPass(int n, double cutoffHz, int order, double sampleRate);
    void ButterworthHighPass(int n, double cutoffHz, int order, double sampleRate);
    void ButterworthBandPass(int n, double lowHz, double highHz, int order, double sampleRate);

    // ---- Smearing: WorkSamples[0..n-1] = smeared PcmSamples[0..n-1] ----
    void SmearSpectrum(int n, double sampleRate);

    // ---- Level, roving, binaural, stereo ----
    double MeasureRms(const std::string& path, double windowMs, std::int32_t mode);
    bool NormalizeLevel(const std::string& inputPath, const std::string& outputPath, double targetDb);
    bool ApplyRoving(const std::string& inputPath, const std::string& outputPath);
    bool ApplyHrtf(const std::string& folder, const std::string& inputPath, const std::string& outputPath,
                   int ear);
    // The response file ApplyHrtf uses for the current Elevation/SpeechAzimuth
    // (folder joined with "elev<e>/<L|R><e>e<aaa>a.wav").
    std::string HrtfFileName(const std::string& folder, int ear) const;
    bool SplitBands(const std::string& inputPath, const std::string& outputPath, std::int32_t part,
                    double splitHz);
    bool MergeToStereo(const std::string& leftPath, const std::string& rightPath,
                       const std::string& outputPath, std::int32_t mode, double leftGainDb,
                       double rightGainDb);
    bool ApplyStereoWeights(const std::string& inputPath, const std::string& outputPath, double leftFromLeft,
                            double leftFromRight, double rightFromLeft, double rightFromRight);
    bool MakeCalibrationStereo(const std::string& inputPath, const std::string& outputPath,
                               std::int32_t condition);

    // ---- Execution ----
    // The generator of noise carriers and roving (nullptr: the program-wide one).
    void SetRandom(pv::Random15* random) { random_ = random; }
    pv::Random15& random() const;
    // Worker threads for the channel loop (0: one per hardware thread). The
    // output does not depend on it.
    void SetThreadCount(int threads) { threads_ = threads; }
    int threadCount() const { return threads_; }

    // Set by the file operations: the last output was written as silence
    // because its input had no level (digital silence).
    bool LastOutputSilent = false;
    // Set by Vocode, SplitBands and MergeToStereo: the last call failed only
    // because its output could not be written (another name may work).
    bool LastWriteFailed = false;
    // Set by NormalizeLevel: how many samples of the last output were held
    // at full scale, and the peak the gain asked for (dB re full scale; 0
    // or below when nothing was clipped).
    std::size_t LastClippedSamples = 0;
    double LastPeakDb = 0.0;

    // Per-operation work buffers.
    std::vector<double> WorkSamples;
    std::vector<double> OutputSamples;
    std::vector<std::int16_t> PcmSamples;

private:
    struct CarrierCache;
    const std::vector<double>& sineCarrier(double freq, double fs, std::size_t n);
    bool runChannelLoop(const std::vector<std::int16_t>& pcm, double fs, std::vector<double>& out);
    bool runCustomLoop(const std::vector<std::int16_t>& pcm, double fs, std::vector<double>& out);
    void buildFiltered(const std::vector<std::int16_t>& pcm, double fs, std::vector<double>& f);
    // Shows the settings problem for a sound at rate fs; true when there is one.
    bool refuseSettingsFor(double fs);

    pv::Random15* random_ = nullptr;
    int threads_ = 0;
    std::shared_ptr<CarrierCache> carriers_;
};
