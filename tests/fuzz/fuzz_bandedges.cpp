// Corner-frequency files of the vocoder's band tables: read for as many
// bands as the file has lines that hold something (a file's last line feed
// starts no band), for the analysis and the carrier bands; an accepted table
// must hold ascending, positive, finite edges, and a short token is vocoded
// with it.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "VocoderInput.h"
#include "audio/SpeechProcessor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pvfuzz::Environment& env = pvfuzz::Environment::get();
    env.beginInput();
    const std::string file = env.workFile("corners.fil");
    pvfuzz::writeFile(file, data, size);
    int lines = 0;
    bool filled = false;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == '\n') {
            lines += filled ? 1 : 0;
            filled = false;
        } else if (!std::isspace(data[i])) {
            filled = true;
        }
    }

    auto sp = std::make_unique<CSpeechProcessor>();
    sp->SetDefaults();
    sp->SetThreadCount(1);
    sp->ProcessingEnabled = 1;
    sp->ChannelCount = std::clamp(lines, 1, CSpeechProcessor::MaxBands);
    sp->AnalysisAllocation = 1;
    sp->CarrierAllocation = 1;
    sp->AnalysisFilterFile = file;
    sp->CarrierFilterFile = file;
    sp->BandEdgesValid = sp->ComputeBandEdges() ? 1 : 0;
    if (!sp->BandEdgesValid) return 0;
    for (int i = 0; i < sp->ChannelCount; ++i) {
        const double lo = sp->AnalysisLowerEdges[i], hi = sp->AnalysisUpperEdges[i];
        pvfuzz::check(std::isfinite(lo) && std::isfinite(hi) && lo > 0 && hi > lo, "accepted band edges are in order");
    }
    std::vector<double> out;
    bool silent = false;
    sp->VocodeSamples(pvfuzz::shortToken(), pvfuzz::TokenRate, out, &silent);
    for (double v : out) pvfuzz::check(std::isfinite(v), "the vocoder gives numbers");
    return 0;
}
