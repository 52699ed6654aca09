// Speech in noise from a ring of loudspeakers: the token on the listener's
// channel, maskers on the noise loudspeakers, either one noise file in random
// segments or maskers from a speech-and-noise list, time-stretched to the
// token.
#include <SoundTouch.h>

#include <algorithm>
#include <cmath>

#include "audio/ASIOControl.h"
#include "audio/ASIOSignal.h"
#include "audio/WaveFileIO.h"
#include "platform/CNumbers.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "platform/Random.h"
#include "platform/TextLines.h"

namespace {

// Both scratch files are written in BaseFolder, and each masker that needs one overwrites the
// last. They must therefore be read back before the next loudspeaker is prepared.
const char* const TmpMasker = "_ZEPHO_ASIO_MASKER.wav";
const char* const TmpStretched = "_TLX_Stretched_Sounds.wav";
const char* const MsgNoiseNotOpened = "The Following Noise File can not be opened: \n";
constexpr std::size_t RampSamples = 882;  // 20 ms at 44100 Hz

void message(const std::string& text) { pv::messageBox(text); }

// Lines of a list file as the reader compares them: tabs as blanks, trimmed.
std::string listLine(std::string line) {
    std::replace(line.begin(), line.end(), '\t', ' ');
    return pv::trim(line);
}

// One kind of section, scanned over the whole file. False when loading
// ends here (after its message).
template <std::size_t N>
bool scanSections(const std::vector<std::string>& lines, const char* header, const std::string& base,
                  std::array<std::string, N>& files, int& count, const char* zeroMessage, const char* shortMessage) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The header may stand anywhere in the line. A file without this header runs through to
        // true and leaves count as the caller set it.
        if (lines[i].find(header) == std::string::npos) continue;
        // A header on the last line ends loading without a message.
        if (i + 1 >= lines.size()) return false;
        const std::string& numberLine = lines[i + 1];
        const std::size_t key = numberLine.find("LIST_NUMBER=");
        // The count must be on the line right after the header. Without it the section is passed
        // over and the scan goes on.
        if (key == std::string::npos) continue;
        std::string rest = numberLine;
        // 12 is the length of "LIST_NUMBER=", so "LIST_NUMBER=3" leaves "3".
        rest.erase(key, 12);
        int n = pv::toInt(pv::trim(rest));
        if (n <= 0) {
            message(zeroMessage);
            return false;
        }
        // Entries past the array's size are not stored; their lines are then scanned like ordinary
        // ones.
        n = std::min(n, static_cast<int>(N));
        i += 2;
        int got = 0;
        for (; got < n && i < lines.size(); ++got, ++i) {
            const std::string& p = lines[i];
            files[static_cast<std::size_t>(got)] = pv::path::isAbsolute(p) ? p : pv::path::join(base, p);
        }
        // Set before the check for a short list, so the entries read so far stay counted even when
        // loading fails. A later section of the same kind fills the array from 0 again and
        // replaces this count.
        count = got;
        if (got < n) {
            message(shortMessage);
            return false;
        }
        --i;  // the loop's step moves past the last path
    }
    return true;
}

template <std::size_t N>
void shuffle(std::array<int, N>& order, int n) {
    // A count outside the array leaves the order as it was.
    if (n < 1 || n > static_cast<int>(N)) return;
    // Starts from 0..n-1 and then only swaps, so the order stays a permutation: no list entry
    // comes twice and none is lost.
    for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
    for (int j = 0; j < n; ++j) {
        const int k = pv::programRandom().below(n);
        std::swap(order[static_cast<std::size_t>(k)], order[static_cast<std::size_t>(j)]);
    }
}

// Reads a 16-bit mono wave through the checked reader; the message names
// the noise file when it cannot be had.
bool readNoise(const std::string& path, pv::wave::CheckedFile& wave, const std::string& failure) {
    const pv::wave::CheckedResult r = pv::wave::readChecked(pv::path::resolve(path), wave);
    // An unsupported format gets its own message with the path; other failures use the caller's
    // text.
    if (r == pv::wave::CheckedResult::NotSupported) {
        message(std::string(pv::wave::MsgFormatNotSupported) + "\n" + path);
        return false;
    }
    if (r != pv::wave::CheckedResult::Ok) {
        message(failure);
        return false;
    }
    return true;
}

// Ramps, level, gain and roving of one loudspeaker's noise, added into
// column `column` of the interleaved buffer.
void mixNoise(std::vector<double>& v, double targetDb, double rovingDb, std::vector<float>& out, int columns,
              int column) {
    // The ramps come before the level is measured, so the gain brings the block as it will be
    // heard, ramps included, to targetDb. The speech is treated the other way round: its level is
    // taken from the unramped token.
    pv::asio::applyRamps(v.data(), v.size(), RampSamples);
    const double gn = pv::asio::gainTo(targetDb, pv::wave::level(v));
    const double rn = pv::asio::rovingFactor(rovingDb);
    // v holds 16-bit steps, and the division by 32767 turns them into the stream's float scale.
    // The values are added, not assigned, because noise on the listener's own channel shares
    // column 0 with the speech.
    for (std::size_t f = 0; f < v.size(); ++f)
        out[f * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column)] +=
            static_cast<float>(gn * rn * v[f] / 32767.0);
}

}  // namespace

bool CASIOControl::LoadSpeechNoiseList() {
    // Cleared first, so a load that fails early leaves no entries from an earlier list. The noise
    // sections are read only when the speech sections succeed.
    SpeechCount = 0;
    NoiseCount = 0;
    if (ListFile.empty()) {
        message("No Speech List File!");
        return false;
    }
    std::vector<std::string> lines;
    pv::FileRefusal why = pv::FileRefusal::None;
    if (!pv::readLines(pv::path::resolve(ListFile), lines, 1023, pv::MaxParameterBytes, &why)) {
        // An empty refusal text means the reader had no particular reason to give, so the general
        // message is shown.
        const std::string refused = pv::refusalMessage(why, ListFile, pv::MaxParameterBytes);
        message(refused.empty() ? "Cannot open the file in the ASIOControl function." : refused);
        return false;
    }
    // Done before the scan, so the path lines are stored already trimmed.
    for (std::string& l : lines) l = listLine(std::move(l));
    if (!scanSections(lines, "[SPEECH_LIST]", BaseFolder, SpeechFiles, SpeechCount, "The number of speech list is ZERO.",
                      "no enough number of speech list when reaching the end of file."))
        return false;
    return scanSections(lines, "[NOISE_LIST]", BaseFolder, NoiseFiles, NoiseCount, "The number of noise list is ZERO.",
                        "no enough number of noise list when reaching the end of file.");
}

// Needs the SpeechCount of a finished load. SpeechOrder starts as all zeros, so until it is filled
// playListToken takes entry 0 on each trial.
void CASIOControl::ShuffleSpeechOrder() { shuffle(SpeechOrder, SpeechCount); }

// playListToken calls this on each trial, so the pairing of maskers with loudspeakers is drawn
// afresh.
void CASIOControl::ShuffleNoiseOrder() { shuffle(NoiseOrder, NoiseCount); }

bool CASIOControl::ChangeTempo(const std::string& input, const std::string& output, double tempo) {
    pv::wave::CheckedFile wave;
    const pv::wave::CheckedResult r = pv::wave::readChecked(pv::path::resolve(input), wave);
    // Only these two results are reported here. The other failures return false silently, and
    // playListToken shows a message of its own for them.
    if (r == pv::wave::CheckedResult::CannotLoad || r == pv::wave::CheckedResult::NotWave) {
        message(pv::wave::withPath(pv::wave::MsgCannotOpen, input));
        return false;
    }
    // Written as a negated comparison so that NaN is refused along with zero and negative tempos.
    if (r != pv::wave::CheckedResult::Ok || !(tempo > 0.0) || !std::isfinite(tempo)) return false;
    soundtouch::SoundTouch st;
    st.setSampleRate(wave.format.sampleRate);
    st.setChannels(1);
    st.setTempo(tempo);
    std::vector<soundtouch::SAMPLETYPE> in(wave.samples.begin(), wave.samples.end());
    if (!in.empty()) st.putSamples(in.data(), static_cast<unsigned>(in.size()));
    // Flushed, so the stretched masker lasts as long as the token it masks
    // (unflushed, the processor would keep back its last 100 ms or so).
    st.flush();
    std::vector<std::int16_t> out;
    std::vector<soundtouch::SAMPLETYPE> block(4096);
    // The length of the result is not known beforehand, so blocks are taken until none is left.
    // 88200 samples at tempo 2 give about 44100.
    for (;;) {
        const unsigned got = st.receiveSamples(block.data(), static_cast<unsigned>(block.size()));
        if (got == 0) break;
        for (unsigned i = 0; i < got; ++i) out.push_back(pv::wave::toPcmLimited(block[i]));
    }
    // The input's format is kept, rate included: stretching changes the number of samples, not
    // their rate.
    return pv::wave::writeFile(pv::path::resolve(output),
                               pv::wave::canonicalHeader(wave.format, static_cast<std::uint32_t>(2 * out.size())), out);
}

bool CASIOControl::offsetUsable() const {
    // Bounds the padding that PlayTokenWithSpeakerNoise derives from the offset before any buffer
    // is sized from it. NaN fails the comparison and is refused too.
    if (std::fabs(NoiseOffset) <= pv::MaxWindowMs) return true;
    message(pv::format(MsgOffsetRange, NoiseOffset, pv::MaxWindowMs));
    return false;
}

int CASIOControl::PlayTokenWithSpeakerNoise(const std::string& path, int channel) {
    if (!offsetUsable()) return 0;
    Token token;
    if (!readToken(CustomSound ? CustomSoundFile : path, false, token)) return 0;
    const std::size_t n = token.samples.size();
    const long long durationMs = static_cast<long long>(n) * 1000 / pv::asio::Rate;
    // RecordedLevel is what the 55 dB reference measures, so a target of 65 with 70 recorded asks
    // for a digital level of 50 dB. A token at 60 dB then gets a gain of -10 dB, about 0.316.
    const double reference = TargetLevel - RecordedLevel + 55.0;
    const double gs = pv::asio::gainTo(reference, pv::wave::level(token.samples));
    const double rs = pv::asio::rovingFactor(RovingAmplitude);

    // 44.1 samples per millisecond: 100 ms give 4410. A negative offset gives no padding.
    const std::size_t pad = static_cast<std::size_t>(std::max(0.0, std::trunc(NoiseOffset * 44.1)));
    // The noise fills all frames; the speech starts after the first pad and ends before the
    // second, so noise leads and trails it by the offset.
    const std::size_t frames = n + 2 * pad;
    std::vector<int> routes;
    if (!speakerLayout(channel, routes)) return 0;
    // The noise file is read before the sound is laid out: it must hold the
    // token and both offsets, and it bounds what they may take.
    pv::wave::CheckedFile noise;
    // With no noise loudspeaker checked the noise file is not needed, and the token plays alone.
    if (std::any_of(NoiseSpeakers.begin(), NoiseSpeakers.end(), [](int on) { return on != 0; })) {
        if (!readNoise(SpeakerNoiseFile, noise, MsgNoiseNotOpened + SpeakerNoiseFile)) return 0;
        // Noise recorded at another rate is heard at its own pace.
        const std::string resampled = pv::path::join(BaseFolder, TmpMasker);
        if (noise.format.sampleRate != static_cast<std::uint32_t>(pv::asio::Rate) && !noise.samples.empty() &&
            ResampleTo44100(SpeakerNoiseFile, resampled) &&
            !readNoise(resampled, noise, MsgNoiseNotOpened + SpeakerNoiseFile))
            return 0;
        // The segment start below subtracts frames from the noise length in unsigned arithmetic,
        // so this check must come before it.
        if (noise.samples.size() < frames) {
            message(" The length of noise file is too short");
            return 0;
        }
    }
    const int columns = static_cast<int>(routes.size());
    std::vector<float> out(frames * static_cast<std::size_t>(columns), 0.0f);
    {
        std::vector<double> speech(n);
        for (std::size_t i = 0; i < n; ++i) speech[i] = gs * rs * token.samples[i] / 32767.0;
        pv::asio::applyRamps(speech.data(), n, RampSamples);
        // Column 0 is the listener's channel, because speakerLayout puts it first in routes.
        for (std::size_t i = 0; i < n; ++i)
            out[(pad + i) * static_cast<std::size_t>(columns)] = static_cast<float>(speech[i]);
    }
    for (int speaker = 0; speaker < NoiseSpeakerCount; ++speaker) {
        if (!NoiseSpeakers[static_cast<std::size_t>(speaker)]) continue;
        const std::size_t q = noise.samples.size();
        // Each loudspeaker draws its own start in the one noise file. With 441000 samples and
        // 88200 frames, a draw of 16384 starts at 176405; a draw of 32767 starts at q - frames,
        // the last place where a full segment still fits.
        const std::size_t start = static_cast<std::size_t>(
            static_cast<double>(pv::pvRand()) * static_cast<double>(q - frames) / 32767.0);
        std::vector<double> v(noise.samples.begin() + static_cast<std::ptrdiff_t>(start),
                              noise.samples.begin() + static_cast<std::ptrdiff_t>(start + frames));
        // A SpeakerSnr of 5 puts each noise loudspeaker 5 dB below the speech's reference level,
        // before either is roved.
        mixNoise(v, reference - SpeakerSnr, NoiseRoving, out, columns, columnOf(routes, speaker));
    }
    // Cleared just before playing, since a flag left up from an earlier stop would end this sound
    // at once.
    StopRequested = 0;
    if (AbortFlag) *AbortFlag = 0;
    // The wait limit in steps of 100 ms with two to spare: a 2000 ms token with 100 ms offsets
    // gives 22 + 2 steps, so 2400 ms.
    const long long steps = static_cast<long long>(std::trunc((2.0 * NoiseOffset + static_cast<double>(durationMs)) / 100.0)) + 2;
    return playAndWait(std::move(out), columns, std::move(routes), steps * 100, false);
}

int CASIOControl::PlayListTokenInNoise(int channel, int trial) {
    return whenMemoryAllows([&] { return playListToken(channel, trial); });
}

int CASIOControl::playListToken(int channel, int trial) {
    const int count = std::min(SpeechCount, pv::MaxSpeechListEntries);
    if (count <= 0) {
        message("There is NO Speech List loaded. ");
        return 0;
    }
    if (!offsetUsable()) return 0;
    // Wraps the trial into the list, negative ones included: with 10 entries, trial 12 takes
    // position 2 and trial -1 position 9.
    const int t = ((trial % count) + count) % count;
    ShuffleNoiseOrder();
    // The order may have been made for a longer list than the one now loaded, so the entry is held
    // within the present count.
    const int entry = std::clamp(SpeechOrder[static_cast<std::size_t>(t)], 0, count - 1);
    Token token;
    if (!readToken(SpeechFiles[static_cast<std::size_t>(entry)], false, token)) return 0;
    const std::size_t n = token.samples.size();
    const long long durationMs = static_cast<long long>(n) * 1000 / pv::asio::Rate;
    const double reference = TargetLevel - RecordedLevel + 55.0;
    const double gs = pv::asio::gainTo(reference, pv::wave::level(token.samples));
    const double rs = pv::asio::rovingFactor(RovingAmplitude);

    // Divides the ring into r sectors and picks one loudspeaker in each, so the noise is spread
    // around and exactly r play. With r = 5 the step is 2.4 and the sectors are 0-1, 2-3, 4-6, 7-8
    // and 9-11. The choice overwrites the NoiseSpeakers setting and must be made before
    // speakerLayout reads it.
    if (RandomNoiseSpeakers) {
        const int r = std::clamp(RandomNoiseCount, 1, NoiseSpeakerCount);
        const double step = static_cast<double>(NoiseSpeakerCount) / r;
        NoiseSpeakers.fill(0);
        for (int b = 0; b < r; ++b) {
            const int lo = static_cast<int>(std::trunc(b * step));
            const int hi = static_cast<int>(std::trunc((b + 1) * step));
            NoiseSpeakers[static_cast<std::size_t>(lo + pv::pvRand() % std::max(1, hi - lo))] = 1;
        }
    }
    std::vector<int> routes;
    if (!speakerLayout(channel, routes)) return 0;
    const int speakers = static_cast<int>(std::count_if(NoiseSpeakers.begin(), NoiseSpeakers.end(), [](int on) { return on != 0; }));
    const int maskers = std::min(NoiseCount, pv::MaxNoiseListEntries);
    // Each checked loudspeaker takes the next place in NoiseOrder, which is shuffled only up to
    // NoiseCount; more loudspeakers than maskers would read past that part.
    if (speakers > maskers) {
        message(pv::format("The noise list holds %d masker files, but %d noise loudspeakers are to play. Each "
                           "noise loudspeaker needs a masker of its own.",
                           maskers, speakers));
        return 0;
    }
    const int columns = static_cast<int>(routes.size());
    std::vector<float> out(n * static_cast<std::size_t>(columns), 0.0f);
    {
        std::vector<double> speech(n);
        for (std::size_t i = 0; i < n; ++i) speech[i] = gs * rs * token.samples[i] / 32767.0;
        pv::asio::applyRamps(speech.data(), n, RampSamples);
        for (std::size_t i = 0; i < n; ++i) out[i * static_cast<std::size_t>(columns)] = static_cast<float>(speech[i]);
    }
    int used = 0;
    for (int speaker = 0; speaker < NoiseSpeakerCount; ++speaker) {
        if (!NoiseSpeakers[static_cast<std::size_t>(speaker)]) continue;
        // The place is used up even when the speech channel is skipped below, so
        // QuietSpeechChannel does not shift the maskers of the later loudspeakers.
        const int index = NoiseOrder[static_cast<std::size_t>(used++)];
        if (QuietSpeechChannel && speaker == channel) continue;
        std::string masker = NoiseFiles[static_cast<std::size_t>(std::clamp(index, 0, maskers - 1))];
        if (NeedsResampling(masker)) {
            const std::string resampled = pv::path::join(BaseFolder, TmpMasker);
            // When the copy cannot be made the original path stays, and the rate check below
            // refuses it.
            if (ResampleTo44100(masker, resampled)) masker = resampled;
        }
        pv::wave::CheckedFile wave;
        if (!readNoise(masker, wave, MsgNoiseNotOpened + masker)) return 0;
        // Only slower files were resampled above, so a masker at 48000 Hz ends here.
        if (wave.format.sampleRate != static_cast<std::uint32_t>(pv::asio::Rate)) {
            message("Pleas use 44100 as the sample rate!");
            return 0;
        }
        // The tempo that fits the masker to the token: 66150 samples against 44100 give 1.5, which
        // shortens it to about 44100. Within one percent it is used as it is, without stretching.
        const double ratio = static_cast<double>(wave.samples.size()) / static_cast<double>(n);
        if (ratio < 0.99 || ratio > 1.01) {
            const std::string stretched = pv::path::join(BaseFolder, TmpStretched);
            if (!ChangeTempo(masker, stretched, ratio) ||
                pv::wave::readChecked(pv::path::resolve(stretched), wave) != pv::wave::CheckedResult::Ok) {
                message("_TLX_Stretched_Sounds.wav Noise File can not be opened.");
                return 0;
            }
        }
        // Exactly the token's length: a slightly longer masker is cut, and a shorter one ends in
        // silence.
        std::vector<double> v(n, 0.0);
        std::copy_n(wave.samples.begin(), std::min(n, wave.samples.size()), v.begin());
        mixNoise(v, reference - SpeakerSnr, NoiseRoving, out, columns, columnOf(routes, speaker));
    }
    StopRequested = 0;
    if (AbortFlag) *AbortFlag = 0;
    const long long steps = static_cast<long long>(std::trunc((2.0 * NoiseOffset + static_cast<double>(durationMs)) / 100.0)) + 2;
    return playAndWait(std::move(out), columns, std::move(routes), steps * 100, false);
}

bool CASIOControl::speakerLayout(int channel, std::vector<int>& routes) const {
    // Checked first, because channel indexes the calibration table right below.
    if (channel < 0 || channel >= pv::MaxOutputChannels) {
        message("Error: Speech Channel is Over the Available Channel.\n");
        return false;
    }
    if (CalibrationTable.Device[static_cast<std::size_t>(channel)] == -1) {
        message("Error: No default output device.\n");
        return false;
    }
    const int available = AvailableChannels();
    if (channel >= available) {
        message("Error: Speech Channel is Over the Available Channel.\n");
        return false;
    }
    // Both players write the speech to column 0, so the listener's channel has to stay first.
    routes.assign(1, channel);
    for (int speaker = 0; speaker < NoiseSpeakerCount; ++speaker) {
        // A noise loudspeaker on the listener's channel gets no second column; its noise is mixed
        // into column 0. Speech on 2 with noise on 0, 2 and 5 gives the routes 2, 0, 5.
        if (!NoiseSpeakers[static_cast<std::size_t>(speaker)] || speaker == channel) continue;
        if (speaker >= available) {
            message("Error: Speech Channel is Over the Available Channel.\n");
            return false;
        }
        routes.push_back(speaker);
    }
    return true;
}

int CASIOControl::columnOf(const std::vector<int>& routes, int speaker) {
    for (std::size_t j = 0; j < routes.size(); ++j)
        if (routes[j] == speaker) return static_cast<int>(j);
    // Not reached for the loudspeakers the two players ask about: each is checked in
    // NoiseSpeakers, so speakerLayout has already put it in routes.
    return 0;
}
