// Head-related impulse responses of binaural rendering: the input is the
// response file of both ears for the direction asked; a token of the
// response's sample rate is rendered for each ear and the ears merged.
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "VocoderInput.h"
#include "audio/SpeechProcessor.h"
#include "audio/WaveFileIO.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pvfuzz::Environment& env = pvfuzz::Environment::get();
    env.beginInput();
    auto sp = std::make_unique<CSpeechProcessor>();
    sp->SetDefaults();
    sp->Elevation = 0;
    sp->SpeechAzimuth = 30;
    const std::string folder = env.workFile("hrtf");
    for (int ear = 0; ear < 2; ++ear) pvfuzz::writeFile(sp->HrtfFileName(folder, ear), data, size);

    // The token at the rate the response file claims, when it is one the
    // sound path plays (other rates are refused before any rendering).
    std::uint32_t rate = size >= 28 ? pv::wave::getU32(data + 24) : 16000;
    if (rate < 1000 || rate > 768000) rate = 16000;
    pv::wave::Format format;
    format.sampleRate = rate;
    format.bytesPerSecond = rate * 2;
    const std::vector<std::int16_t>& samples = pvfuzz::shortToken();
    const std::string token = env.workFile("token.wav");
    pv::wave::writeFile(token, pv::wave::canonicalHeader(format, static_cast<std::uint32_t>(samples.size() * 2)),
                        samples);

    const std::string left = env.workFile("left.wav"), right = env.workFile("right.wav");
    const bool l = sp->ApplyHrtf(folder, token, left, 0);
    const bool r = sp->ApplyHrtf(folder, token, right, 1);
    if (l && r) (void)sp->MergeToStereo(left, right, env.workFile("stereo.wav"), 2, 0.0, 0.0);
    return 0;
}
