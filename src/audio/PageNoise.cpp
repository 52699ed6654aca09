/*
 * Mixes a speech recording with white, speech-shaped or recorded noise at a chosen speech-to-noise
 * ratio and writes the result as a 16-bit mono wave. AddNoise reads and checks the files, MixNoise
 * does the arithmetic in doubles, and AddNoise then limits and writes the samples. OutputLength
 * serves both, so the length checked against the noise file is the length that is mixed. Failures
 * end in a message box and a return of 0.
 */
#include "audio/PageNoise.h"

#include <cmath>
#include <new>

#include "audio/Butterworth.h"
#include "audio/WaveSound.h"
#include "audio/WaveFileIO.h"
#include "platform/CNumbers.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "platform/Random.h"

using namespace pv::wave;

// Repeats the member initialisers of the header, so a changed default has to be changed in both
// places. LastWriteFailed and NoiseSamples are left as they are.
void CPageNoise::SetDefaults()
{
    NoiseEnabled = 0;
    NoiseMarginMs = 500.0;
    NoiseType = 1;
    NoiseFile = "noise.wav";
    NoiseLevelMode = 0;
    NoiseSnrDb = 0.0;
}

void CPageNoise::RunFilterSections(int n, const double* b, const double* a, int order)
{
    pv::dsp::runSection(NoiseSamples, n, b, a, order);
}

void CPageNoise::ButterworthLowPass(int n, double fc, int order, double fs)
{
    // A negative n would become a huge size in the cast, and an n beyond the buffer would filter
    // past its end; both leave the samples unchanged.
    if (n > 0 && static_cast<std::size_t>(n) <= NoiseSamples.size())
        pv::dsp::runCascade(NoiseSamples.data(), static_cast<std::size_t>(n),
                            pv::dsp::butterworthLowPass(fc, order, fs));
}

bool CPageNoise::OutputLength(std::size_t speech, double fs, std::size_t& n, std::string* message) const
{
    n = speech;
    // Written as a negated comparison so that NaN, which fails every comparison, is refused too.
    if (!(NoiseMarginMs <= MaxMarginMs)) {
        if (message)
            *message = pv::format("The Onset/Offset of Noise Before and After Signal (%.10g ms) is beyond the "
                                  "longest noise time of %.10g ms.",
                                  NoiseMarginMs, MaxMarginMs);
        return false;
    }
    // Whole samples only: 500 ms at 16000 Hz adds 8000. A negative margin fails the test below and
    // leaves n at the speech length.
    const double margin = std::trunc(fs * NoiseMarginMs * 0.001);
    if (margin > 0)
        n = speech + static_cast<std::size_t>(margin);
    return true;
}

CPageNoise::MixResult CPageNoise::MixNoise(const std::vector<std::int16_t>& speech, double fs,
                                           const std::vector<std::int16_t>* recording, pv::Random15& random,
                                           std::string* message) const
{
    MixResult r;
    const std::size_t nSpeech = speech.size();
    std::size_t n = nSpeech;
    // The negated range test also turns away a NaN rate. As with every failure here, the caller
    // sees an empty mix and a filled message.
    if (!(fs >= CWaveSound::LowestRate && fs <= CWaveSound::HighestRate)) {
        if (message)
            *message = MsgFormatNotSupported;
        return r;
    }
    if (!OutputLength(nSpeech, fs, n, message))
        return r;
    std::vector<double> v(n, 0.0);
    switch (NoiseType) {
    case 0:
        // Maps a draw of 0..32767 to -0.5..0.5. The small amplitude does no harm: the speech is
        // first scaled to suit the noise, and the whole mix is then brought back to the speech
        // level.
        for (double& x : v)
            x = random.next() * 0.00003051850947599719 - 0.5;
        break;
    case 2: {
        const std::size_t nn = recording ? recording->size() : 0;
        if (nn < n) {
            if (message)
                *message = " The length of noise file is too short";
            return r;
        }
        // Picks a random start in the recording. Draw 0 gives offset 0 and draw 32767 gives nn -
        // n, the last start that still leaves n samples; with nn = 1000, n = 400 and a draw of
        // 16384 the offset is 300. The product is formed in 64 bits because it can exceed 32.
        const std::int64_t o = static_cast<std::int64_t>(random.next()) * static_cast<std::int64_t>(nn - n) / 32767;
        for (std::size_t i = 0; i < n; ++i)
            v[i] = (*recording)[static_cast<std::size_t>(o) + i];
        break;
    }
    case 1:
    // Any type other than 0 and 2 gets the speech-shaped noise: white noise through a low-pass at
    // 800 Hz.
    default:
        for (double& x : v)
            x = (random.next() * 0.00003051850947599719 - 0.5) * 32767;
        pv::dsp::runCascade(v.data(), n, pv::dsp::butterworthLowPass(800.0, 2, fs));
        break;
    }
    // Both levels must be taken before the speech is added, since v holds only noise at this
    // point.
    const double ls = level(speech);
    const double ln = level(v);
    if (!std::isfinite(ls) || n == 0) {
        // Silent speech has no level for the mix to take: the output is silence.
        r.mix.assign(n, 0.0);
        r.speechSilent = true;
        return r;
    }
    // Silent noise (a recording of zeros) leaves the speech alone.
    const double gs = std::isfinite(ln) ? std::pow(10.0, (NoiseSnrDb - (ls - ln)) * 0.05) : 1.0;
    // Centres the speech in the noise: with 8000 margin samples it starts at 4000. An odd margin
    // leaves the extra sample at the end.
    const std::size_t d = (n - nSpeech) / 2;
    for (std::size_t i = 0; i < nSpeech; ++i)
        v[d + i] = v[d + i] + gs * speech[i];
    const double lm = level(v);
    if (std::isfinite(lm)) {
        // Brings the whole mix, margins included, to the original speech level. Speech and noise
        // get the same factor, so their ratio stays as set. For example, speech at 60 dB, noise at
        // 50 dB and a ratio of 0 give gs = 0.316, and this step then raises the sum again.
        const double g = std::pow(10.0, (ls - lm) * 0.05);
        for (double& x : v)
            x *= g;
    }
    r.mix = std::move(v);
    return r;
}

int CPageNoise::AddNoise(const std::string& speechPath, const std::string& outputPath)
{
    pv::pvSrandFromTime();
    return AddNoise(speechPath, outputPath, pv::programRandom());
}

int CPageNoise::AddNoise(const std::string& speechPath, const std::string& outputPath, pv::Random15& random)
{
    // Cleared before anything can fail, so that an earlier write failure is not reported for a
    // call that stops sooner.
    LastWriteFailed = false;
    try {
        CheckedFile speech;
        const CheckedResult read = readChecked(pv::path::resolve(speechPath), speech);
        if (read != CheckedResult::Ok) {
            pv::messageBox(readFailureMessage(read, speechPath));
            return 0;
        }
        const double fs = speech.format.sampleRate;
        std::size_t n = 0;
        std::string message;
        // The length is needed before mixing, to check the noise file against it; a bad margin is
        // thus reported before that file is opened.
        if (!OutputLength(speech.samples.size(), fs, n, &message)) {
            pv::messageBox(message);
            return 0;
        }
        CheckedFile noise;
        if (NoiseType == 2) {
            const CheckedResult noiseRead = readChecked(pv::path::resolve(NoiseFile), noise);
            if (noiseRead == CheckedResult::CannotLoad) {
                pv::messageBox("Noise File can not be opened");
                return 0;
            }
            if (noiseRead != CheckedResult::Ok) {
                pv::messageBox(MsgFormatNotSupported);
                return 0;
            }
            if (noise.samples.size() < n) {
                pv::messageBox(" The length of noise file is too short");
                return 0;
            }
            // MixNoise receives bare samples and cannot see the recording's rate, so a mismatch
            // has to be caught here.
            if (noise.format.sampleRate != speech.format.sampleRate) {
                pv::messageBox(" The sample rate is different between speech and noise");
                return 0;
            }
        }
        MixResult mix = MixNoise(speech.samples, fs, NoiseType == 2 ? &noise.samples : nullptr, random, &message);
        // The message is the only sign of failure from MixNoise. Silent speech leaves it empty, so
        // a file of zeros is still written and counts as success.
        if (!message.empty()) {
            pv::messageBox(message);
            return 0;
        }
        NoiseSamples.clear();
        n = mix.mix.size();
        std::vector<std::int16_t> pcm(n);
        for (std::size_t i = 0; i < n; ++i) {
            // Truncated first, then limited to +-32767.
            double t = std::trunc(mix.mix[i]);
            // Converting NaN to an integer is undefined behaviour, and NaN would pass both limits
            // below.
            if (std::isnan(t))
                t = 0;
            if (t > 32767)
                t = 32767;
            if (t < -32767)
                t = -32767;
            pcm[i] = static_cast<std::int16_t>(t);
        }
        LastWriteFailed = !writeWave(pv::path::resolve(outputPath), speech.format.sampleRate, 1, pcm);
        return LastWriteFailed ? 0 : 1;
    } catch (const std::bad_alloc&) {
        pv::messageBox(MsgNoMemory);
        return 0;
    }
}
