#pragma once
// Speech-processor settings of one ear (implant or hearing aid). Copied as a
// whole between an ear and the processor's working fields.
#include <cstdint>
#include <string>

struct EarSettings {
    std::string AnalysisFilterFile;   // corner file (allocation 1) or custom parameter file (2)
    std::int32_t AnalysisAllocation = 0;  // 0 Greenwood, 1 corner file, 2 custom parameters
    double AnalysisHighHz = 7000.0;
    double AnalysisLowHz = 200.0;
    std::int32_t AnalysisSlope = 24;  // dB/octave, 0..960
    std::string CarrierFilterFile;    // corner file of the carrier bands (allocation 1)
    std::int32_t CarrierAllocation = 0;  // 0 Greenwood, 1 corner file
    double CarrierHighHz = 7000.0;
    double CarrierLowHz = 200.0;
    std::int32_t CarrierType = 1;     // 0 band-pass noise, 1 sine per channel, 2 narrow-band noise
    std::int32_t CarrierSlope = 24;   // dB/octave (also the spread of sine carriers)
    std::int32_t ChannelCount = 8;    // 1..256
    double EnvelopeCutoffHz = 160.0;
    std::int32_t EnvelopeSlope = 24;  // dB/octave
    std::int32_t ProcessorType = 0;   // 0 vocoder, 1 filtering+smearing, 2 hybrid, 3 filtering then vocoding
    double PreFilterLowHz = 100.0;    // 0 = none
    double PreFilterHighHz = 600.0;   // 0 = none
    double PreFilterSlope = 240.0;    // dB/octave
    double SmearingMm = 0.0;          // half-width along the cochlea, 0 = none

    bool operator==(const EarSettings&) const = default;
};
