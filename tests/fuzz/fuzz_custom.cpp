// Custom vocoder parameter files: the channel count and one row of edges,
// slopes and carrier kind per channel; an accepted table vocodes a short
// token into numbers.
#include <cmath>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "VocoderInput.h"
#include "audio/SpeechProcessor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pvfuzz::Environment& env = pvfuzz::Environment::get();
    env.beginInput();
    const std::string file = env.workFile("custom.vpd");
    pvfuzz::writeFile(file, data, size);

    auto sp = std::make_unique<CSpeechProcessor>();
    sp->SetDefaults();
    sp->SetThreadCount(1);
    sp->ProcessingEnabled = 1;
    sp->AnalysisAllocation = 2;
    sp->AnalysisFilterFile = file;
    sp->BandEdgesValid = sp->ComputeBandEdges() ? 1 : 0;
    if (!sp->BandEdgesValid) return 0;
    pvfuzz::check(sp->CustomChannelCount >= 1 && sp->CustomChannelCount <= CSpeechProcessor::MaxCustomRows,
                  "an accepted table has 1 to 64 rows");
    std::vector<double> out;
    bool silent = false;
    sp->VocodeSamples(pvfuzz::shortToken(), pvfuzz::TokenRate, out, &silent);
    for (double v : out) pvfuzz::check(std::isfinite(v), "the vocoder gives numbers");
    return 0;
}
