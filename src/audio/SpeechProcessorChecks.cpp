// Settings of the speech processor that would make a stimulus meaningless:
// named as the dialog names them, so the tester knows what to change.
#include <cmath>

#include "audio/Butterworth.h"
#include "audio/SpeechProcessor.h"
#include "platform/CNumbers.h"

namespace {

const char* const AnalysisStep = "Step3: Analysis Filter Parameters";
const char* const CarrierStep = "Step6: Carrier Filter Parameters";
const char* const PreFilterStep = "Step X: Filtering";
const char* const EnvelopeStep = "Step4: Envelope Detector";

// Returns an empty string for a usable band, otherwise the text to show. The comparisons are
// negated so that a NaN edge fails too.
std::string bandProblem(const char* step, double low, double high, bool greenwood)
{
    // This demand comes only with allocation 0: a band from 0 to 7000 Hz is refused here with the
    // flag set and accepted without it.
    if (greenwood && !(low > 0))
        return pv::format("The Lowest Frequency of %s (%.10g Hz) must be above 0 Hz.", step, low);
    // Equal edges are refused as well, so 200 to 200 Hz is a problem. The finite test catches an
    // infinite upper edge, which the comparison alone would let through.
    if (!(low < high) || !std::isfinite(high))
        return pv::format("The Lowest Frequency of %s (%.10g Hz) must be below its Highest Frequency (%.10g Hz).",
                          step, low, high);
    return {};
}

// Only words the message; the caller has already compared the frequency with fs / 2.
std::string nyquistProblem(const char* what, const char* step, double hz, double fs)
{
    return pv::format("The %s of %s (%.10g Hz) must be below half the sample rate of the sound (%.10g Hz).", what,
                      step, hz, fs / 2);
}

}  // namespace

// Returns the first problem found, or an empty string. An fs of 0 or less skips the comparisons
// with half the sample rate, while the other checks still run.
std::string CSpeechProcessor::SettingsProblem(double fs) const
{
    const bool custom = AnalysisAllocation == 2;
    std::string p = bandProblem(AnalysisStep, AnalysisLowHz, AnalysisHighHz, AnalysisAllocation == 0);
    if (p.empty())
        p = bandProblem(CarrierStep, CarrierLowHz, CarrierHighHz, CarrierAllocation == 0);
    if (!p.empty())
        return p;
    const double ny = fs / 2;
    // The envelope low-pass of every vocoder type but plain filtering.
    if (!custom && ProcessorType != 1 && EnvelopeSlope / 6 > 0) {
        if (!(EnvelopeCutoffHz > 0))
            return pv::format("The Cutoff Frequency of %s (%.10g Hz) must be above 0 Hz.", EnvelopeStep,
                              EnvelopeCutoffHz);
        // A cutoff exactly at half the rate is refused too: at 16000 Hz, 8000 fails and 7999
        // passes.
        if (fs > 0 && EnvelopeCutoffHz >= ny)
            return nyquistProblem("Cutoff Frequency", EnvelopeStep, EnvelopeCutoffHz, fs);
    }
    // The pre-filter of the filtering types (0 for an edge means none).
    if (!custom && ProcessorType != 0 && pv::dsp::orderFromSlope(PreFilterSlope) > 0) {
        // The edges are compared only when both are set, so 100 with 0 passes.
        if (PreFilterLowHz > 0 && PreFilterHighHz > 0 && !(PreFilterLowHz < PreFilterHighHz))
            return pv::format("The Lowest Frequency (Hz) of %s (%.10g Hz) must be below its Highest Frequency "
                              "(%.10g Hz).",
                              PreFilterStep, PreFilterLowHz, PreFilterHighHz);
        if (fs > 0 && PreFilterLowHz >= ny)
            return nyquistProblem("Lowest Frequency (Hz)", PreFilterStep, PreFilterLowHz, fs);
    }
    // The second loop bound keeps the index inside the arrays whatever the channel count says.
    // Column 3 holds the cutoff and column 4 the slope; a row whose slope gives order 0 is passed
    // over.
    if (custom && fs > 0 && CustomLoaded) {
        for (int r = 0; r < CustomChannelCount && r < MaxCustomRows; ++r)
            if (CustomColumns[3][r] >= ny && pv::dsp::orderFromSlope(CustomColumns[4][r]) > 0)
                return pv::format("The envelope cut-off of channel %d of the custom vocoder parameter file %s "
                                  "(%.10g Hz) must be below half the sample rate of the sound (%.10g Hz).",
                                  r + 1, AnalysisFilterFile.c_str(), CustomColumns[3][r], ny);
    }
    // The same field serves both modes, and a negative value is refused only while SplittingMode
    // is off.
    if (!SplittingMode && RovingOrSplit < 0)
        return pv::format("The Roving (dB) (%.10g) must be 0 dB or more.", RovingOrSplit);
    return {};
}

// With Bilateral at 1 the two stored ear records are checked, not the working fields, so edits
// must be stored first to be seen here.
std::string CSpeechProcessor::ProcessingSettingsProblem() const
{
    if (!ProcessingEnabled)
        return {};
    if (Bilateral != 1)
        return SettingsProblem();
    static const char* const names[2] = {"Left Implant/HA", "Right Implant/HA"};
    for (int ear = 0; ear < 2; ++ear) {
        // A scratch object takes each ear's record, leaving this object's working fields
        // untouched. The splitting mode and roving value are copied separately because
        // SetWorkingSettings does not carry them.
        CSpeechProcessor one;
        one.SetWorkingSettings(Ears[ear]);
        one.SplittingMode = SplittingMode;
        one.RovingOrSplit = RovingOrSplit;
        if (const std::string p = one.SettingsProblem(); !p.empty())
            return std::string(names[ear]) + ": " + p;
    }
    return {};
}
