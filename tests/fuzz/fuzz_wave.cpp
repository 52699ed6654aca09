// Wave files as tokens: the chunk readers (the playback image and the
// checked reader) and every processing operation of the stimulus chain on
// one token file. An operation that reports success must have read a usable
// token (16-bit mono at a rate the sound path plays) and written a whole
// wave of the token's rate; the vocoder, the level operations and the band
// split keep the token's length.
#include <memory>

#include "FuzzSupport.h"
#include "audio/WaveFileIO.h"
#include "audio/WaveSound.h"
#include "document/PravolinDoc.h"

namespace {

using pv::wave::CheckedFile;
using pv::wave::CheckedResult;

bool playableRate(std::uint32_t rate) { return rate >= 1000 && rate <= 768000; }

// What an operation's output must be after it reported success.
void checkOutput(const char* operation, const std::string& path, const CheckedFile& input, bool sameLength) {
    CheckedFile out;
    if (pv::wave::readChecked(path, out) != CheckedResult::Ok)
        pvfuzz::fail(std::string(operation) + " reported success and wrote no whole 16-bit mono wave");
    if (out.format.sampleRate != input.format.sampleRate)
        pvfuzz::fail(std::string(operation) + " wrote another sample rate than the token's");
    if (sameLength && out.samples.size() != input.samples.size())
        pvfuzz::fail(std::string(operation) + " changed the token's length");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pvfuzz::Environment& env = pvfuzz::Environment::get();
    env.beginInput();
    const std::string token = env.workFile("token.wav");
    pvfuzz::writeFile(token, data, size);

    CheckedFile input;
    const CheckedResult read = pv::wave::readChecked(token, input);
    const bool usable = read == CheckedResult::Ok && playableRate(input.format.sampleRate);

    {
        CWaveSound sound;
        if (sound.Load(token)) {
            WaveFormatRecord format;
            (void)sound.GetFormat(format);
            (void)sound.GetDataSize();
            (void)sound.IsPlayable();
        }
    }

    auto doc = std::make_unique<CPravolinDoc>();
    CSpeechProcessor& sp = doc->SpeechProcessor;
    sp.SetThreadCount(1);
    const std::string out = env.workFile("out.wav");
    const auto succeeded = [&](const char* operation, bool ok, bool sameLength) {
        if (!ok) return;
        if (!usable) pvfuzz::fail(std::string(operation) + " reported success on a token it cannot use");
        checkOutput(operation, out, input, sameLength);
    };

    succeeded("the noise mixer", doc->PageNoise.AddNoise(token, out) != 0, false);
    sp.ProcessingEnabled = 1;
    sp.BandEdgesValid = sp.ComputeBandEdges() ? 1 : 0;
    succeeded("the vocoder", sp.Vocode(token, out) != 0, true);
    succeeded("the level normalisation", sp.NormalizeLevel(token, out, 60.0), true);
    succeeded("the level roving", sp.ApplyRoving(token, out), true);
    succeeded("the band split", sp.SplitBands(token, out, 0, 1000.0), true);
    (void)sp.MeasureRms(token, 50.0, 0);
    (void)sp.MeasureRms(token, 50.0, 1);
    (void)sp.MergeToStereo(token, token, out, 2, 0.0, -6.0);
    (void)sp.ApplyStereoWeights(token, out, 100.0, 0.0, 0.0, 100.0);
    (void)sp.MakeCalibrationStereo(token, out, 1);

    // The playback path: format checks and decoding; the wait ends at once.
    const pvfuzz::PlaybackStopper stopper(*doc);
    doc->PlayWaveAndWait(token);
    return 0;
}
