// The document's stimulus preparation and playback: every sound the run
// engine presents is built here through the switched processing steps, each
// writing a temporary wave file that becomes the source of the next, and is
// then played through the wave output while events keep being pumped (the
// user's input waiting until the sound has ended).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>

#include "audio/AudioOutput.h"
#include "audio/WaveFileIO.h"
#include "audio/WaveSound.h"
#include "document/PravolinDoc.h"
#include "platform/CNumbers.h"
#include "platform/EventPump.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"

namespace {

const char* const MsgLeftBinaural = "Sorry! I can not create left binaural speech file";
const char* const MsgRightBinaural = "Sorry! I can not create right binaural speech file";
const char* const MsgBandEdges = "Sorry! I can not get frequency allocation. ";
const char* const MsgLeftSimulation = "Sorry! I can not create simualtion file";
const char* const MsgRightSimulation = "Sorry! I can not create right channel simualtion file";
const char* const MsgStereoSimulation = "Sorry! I can not create stereo simualtion file";
const char* const MsgNoiseFile = " Sorry! Can not generate noise signal for the following file: ";
const char* const MsgNoise = " Sorry! Can not generate noise signal";
const char* const MsgProcessedFile = " Can not generate processed speech for the following File: \n";
const char* const MsgProcessed = " Can not generate processed speech";
const char* const MsgCannotPlay = "Sorry! I can not play the following file: \n";
const char* const MsgNoToken = "Sorry! The current trial does not name a token of this project.";
const char* const MsgSilent =
    "Sorry! The processing settings leave nothing of the following file: the processed sound is silent. \n";

// How long the wait sleeps between looks at the sound and the abort flag.
constexpr int kWaitStepMs = 5;
// A device that stops consuming must not hang the program: the wait gives up
// this long after the sound should have ended.
constexpr std::uint64_t kStallMarginMs = 2000;

void message(const std::string& text) { pv::messageBox(text); }

// A file to play: a folder of that name (an empty token name gives the token
// folder itself) is not one.
bool fileExists(const std::string& path) {
    const std::string resolved = pv::path::resolve(path);
    return pv::path::exists(resolved) && !pv::path::isDirectory(resolved);
}

// A temporary file of the stimulus chain, in the program folder.
std::string temporaryFile(const CPravolinDoc& doc, const char* name) {
    if (doc.ProgramFolder.empty()) return pv::wave::temporaryPath(name);
    return pv::path::join(doc.ProgramFolder, name);
}

// The token folder is the token path itself when it names a drive (or starts
// at the root here), otherwise it lies below the program folder. The parts
// are joined as text, so a token path or file name that begins with "\"
// still lies below the folder before it ("folder\\name" is "folder\name").
std::string tokenFolder(const CPravolinDoc& doc) {
    const std::string& p = doc.TokenPath;
    if (p.find(':') != std::string::npos || (!p.empty() && p[0] == '/')) return p;
    const std::string& base = doc.ProgramFolder.empty() ? pv::path::programFolder() : doc.ProgramFolder;
    return base + "\\" + p;
}

std::string tokenFilePath(const CPravolinDoc& doc, const std::string& file) {
    return pv::path::toSlashes(tokenFolder(doc) + "\\" + file);
}

bool validToken(const CPravolinDoc& doc, int t) {
    const int count = static_cast<int>(std::min(doc.TokenFiles.size(), doc.TokenAnswer.size()));
    return t >= 0 && t < count;
}

// The token of the current trial, or -1.
int currentToken(const CPravolinDoc& doc) {
    if (doc.CurrentTrial < 0 || doc.CurrentTrial >= static_cast<int>(doc.TrialOrder.size())) return -1;
    const int t = doc.TrialOrder[static_cast<std::size_t>(doc.CurrentTrial)];
    return validToken(doc, t) ? t : -1;
}

bool ttsApplies(const CPravolinDoc& doc) {
    return doc.WordTraining && doc.TextToSpeech.TtsEnabled && doc.TextToSpeech.TtsAvailable;
}

// Text-to-speech step: the spoken text replaces the source when it works.
void speakStep(CPravolinDoc& doc, const std::string& text, std::string& source) {
    if (!ttsApplies(doc)) return;
    const std::string out = temporaryFile(doc, pv::wave::TmpTtsSource);
    if (doc.TextToSpeech.SpeakToWaveFile(text, out)) source = out;
}

// Level step: normalises to the designated level when a valid calibration
// and a level reference ask for it.
void levelStep(CPravolinDoc& doc, std::string& source) {
    const CPageCalibration& cal = doc.PageCalibration;
    const CPageVolume& vol = doc.PageVolume;
    if (!cal.CalibrationValid) return;
    double reference = 0;
    switch (vol.LevelReference) {
    case 1: reference = cal.TotalRmsDb; break;
    case 2: reference = cal.MaximumRmsDb; break;
    case 3: reference = cal.AverageRmsDb; break;
    default: return;  // "Original Level"
    }
    const double target = vol.DesignatedLevelDbSpl - cal.SoundLevelDbSpl + reference;
    const std::string out = temporaryFile(doc, pv::wave::TmpLevel);
    CSpeechProcessor& sp = doc.SpeechProcessor;
    if (!sp.NormalizeLevel(source, out, target)) return;
    // The token still plays (limited at full scale); the listener is told
    // once per run that the level is too high for it.
    if (sp.LastClippedSamples > 0 && !doc.LevelClipTold) {
        doc.LevelClipTold = 1;
        message(pv::format(CPravolinDoc::MsgLevelClips, vol.DesignatedLevelDbSpl, source.c_str(),
                           sp.LastClippedSamples, sp.LastPeakDb));
    }
    source = out;
}

// Noise step; false after its message.
bool noiseStep(CPravolinDoc& doc, std::string& source, bool namePath, bool& added) {
    added = false;
    if (!doc.PageNoise.NoiseEnabled) return true;
    std::string out = temporaryFile(doc, pv::wave::TmpSnr);
    if (!doc.PageNoise.AddNoise(source, out)) {
        // Another name helps only when the file could not be written.
        out = pv::wave::rootFallbackPath(pv::wave::TmpSnr);
        if (!doc.PageNoise.LastWriteFailed || !doc.PageNoise.AddNoise(source, out)) {
            message(namePath ? std::string(MsgNoiseFile) + source : std::string(MsgNoise));
            return false;
        }
    }
    source = out;
    added = true;
    return true;
}

// A processed sound that came out silent is not presented: false after the
// message saying so.
bool audible(const CSpeechProcessor& sp, const std::string& source) {
    if (!sp.LastOutputSilent) return true;
    message(std::string(MsgSilent) + source);
    return false;
}

// Vocodes into the program folder, then (when only the writing failed) into
// the drive-root fall-back. `silent` is set when the output was silent (its
// message shown).
bool vocodeWithRootFallback(CPravolinDoc& doc, const std::string& source, std::string& out, bool& silent) {
    CSpeechProcessor& sp = doc.SpeechProcessor;
    silent = false;
    out = temporaryFile(doc, pv::wave::TmpCis);
    bool ok = sp.Vocode(source, out) != 0;
    if (!ok && sp.LastWriteFailed) {
        out = pv::wave::rootFallbackPath(pv::wave::TmpCis);
        ok = sp.Vocode(source, out) != 0;
    }
    if (ok && !audible(sp, source)) silent = true;
    return ok && !silent;
}

// One ear of the two-ear procedure: split (when asked) and vocode into the
// ear file, with the temporary-folder fall-backs when not splitting.
// `silent` is set when the ear's sound came out silent (its message shown).
bool vocodeEar(CPravolinDoc& doc, const std::string& source, int ear, std::string& out, bool& silent) {
    CSpeechProcessor& sp = doc.SpeechProcessor;
    const char* earName = ear == 0 ? pv::wave::TmpLeft : pv::wave::TmpRight;
    silent = false;
    out = temporaryFile(doc, earName);
    bool ok = false;
    if (sp.SplittingMode) {
        // A half that cannot be made is not replaced by the whole spectrum:
        // the ear would hear what the split is meant to take away.
        const std::string half = temporaryFile(doc, ear == 0 ? pv::wave::TmpLow : pv::wave::TmpHigh);
        if (sp.SplitBands(source, half, ear, sp.SplitFrequencyHz())) {
            ok = sp.Vocode(half, out) != 0;
        } else if (sp.LastWriteFailed) {
            ok = sp.Vocode(source, out) != 0;
        }
    } else {
        ok = sp.Vocode(source, out) != 0;
        for (int i = 0; i < 2 && !ok && sp.LastWriteFailed; ++i) {
            out = pv::wave::tempFallbackPath(earName, i);
            ok = sp.Vocode(source, out) != 0;
        }
    }
    if (ok && !audible(sp, source)) silent = true;
    return ok && !silent;
}

// Merges the two ears into the stereo file, with its fall-backs.
bool mergeEars(CPravolinDoc& doc, const std::string& left, const std::string& right, std::string& out) {
    CSpeechProcessor& sp = doc.SpeechProcessor;
    out = temporaryFile(doc, pv::wave::TmpStereo);
    if (sp.MergeToStereo(left, right, out, 2, sp.LeftGainDb, sp.RightGainDb)) return true;
    for (int i = 0; i < 2 && sp.LastWriteFailed; ++i) {
        out = pv::wave::tempFallbackPath(pv::wave::TmpStereo, i);
        if (sp.MergeToStereo(left, right, out, 2, sp.LeftGainDb, sp.RightGainDb)) return true;
    }
    message(MsgStereoSimulation);
    return false;
}

// How a playback ended: played (to its end or until aborted), not loaded
// (nothing said), or refused after its message.
enum class PlayOutcome { Played, NotLoaded, Refused };
PlayOutcome playAndWait(CPravolinDoc& doc, std::string path);

// Plays `path`; 1 when it was played, otherwise 0 after a message saying so.
int playOrSay(CPravolinDoc& doc, const std::string& path) {
    switch (playAndWait(doc, path)) {
    case PlayOutcome::Played: return 1;
    case PlayOutcome::NotLoaded: message(std::string(MsgCannotPlay) + path); return 0;
    case PlayOutcome::Refused: default: return 0;
    }
}

// Plays `path` when it exists; otherwise says so. 1 or 0.
int playExisting(CPravolinDoc& doc, const std::string& path) {
    if (!fileExists(path)) {
        message(std::string(MsgCannotPlay) + path);
        return 0;
    }
    return playOrSay(doc, path);
}

// The two-ear procedure: each ear processed with its own settings, merged
// into one stereo file and played.
int playTwoEars(CPravolinDoc& doc, const std::string& source) {
    CSpeechProcessor& sp = doc.SpeechProcessor;
    sp.LoadLeftEarSettings();
    if (!sp.ComputeBandEdges()) {
        message(MsgBandEdges);
        return 0;
    }
    std::string left;
    bool silent = false;
    if (!vocodeEar(doc, source, 0, left, silent)) {
        if (!silent) message(MsgLeftSimulation);
        return 0;
    }
    sp.LoadRightEarSettings();
    if (!sp.ComputeBandEdges()) {
        message(MsgBandEdges);
        return 0;
    }
    std::string right;
    if (!vocodeEar(doc, source, 1, right, silent)) {
        if (!silent) message(MsgRightSimulation);
        return 0;
    }
    std::string stereo;
    if (!mergeEars(doc, left, right, stereo)) return 0;
    return playExisting(doc, stereo);
}

// Binaural localisation of token t: roving, head-related rendering of each
// ear, per-ear processing, merged and played.
int playBinaural(CPravolinDoc& doc, int t) {
    CSpeechProcessor& sp = doc.SpeechProcessor;
    std::string source = tokenFilePath(doc, doc.TokenFiles[static_cast<std::size_t>(t)]);
    const std::string hrtf = pv::path::join(doc.ProgramFolder, "hrtf");
    // In splitting mode the field holds the split frequency, not a range.
    if (sp.RovingRangeDb() > 0) {
        const std::string roved = temporaryFile(doc, pv::wave::TmpRoving);
        if (sp.ApplyRoving(source, roved)) source = roved;
    }
    sp.SpeechAzimuth = 98 + 15 * doc.TokenAnswer[static_cast<std::size_t>(t)];

    std::string ears[2];
    for (int ear = 0; ear < 2; ++ear) {
        const std::string speech = temporaryFile(doc, ear == 0 ? pv::wave::TmpLeftSpeech : pv::wave::TmpRightSpeech);
        if (!sp.ApplyHrtf(hrtf, source, speech, ear)) {
            message(ear == 0 ? MsgLeftBinaural : MsgRightBinaural);
            return 0;
        }
        ears[ear] = speech;
        if (sp.ProcessingEnabled) {
            if (ear == 0) sp.LoadLeftEarSettings(); else sp.LoadRightEarSettings();
            if (!sp.ComputeBandEdges()) {
                message(MsgBandEdges);
                return 0;
            }
            const std::string out = temporaryFile(doc, ear == 0 ? pv::wave::TmpLeft : pv::wave::TmpRight);
            if (!sp.Vocode(speech, out)) {
                message(ear == 0 ? MsgLeftSimulation : MsgRightSimulation);
                return 0;
            }
            if (!audible(sp, speech)) return 0;
            ears[ear] = out;
        }
    }
    std::string stereo;
    if (!mergeEars(doc, ears[0], ears[1], stereo)) return 0;
    return playOrSay(doc, stereo);
}

bool multiChannelApplies(const CPravolinDoc& doc) {
    return doc.ASIOControl.AsioEnabled && doc.ASIOControl.LibraryReady;
}

// Multi-channel output of token t: optionally vocoded, then played on its
// loudspeaker, or the speech-and-noise list's token in noise.
int playMultiChannel(CPravolinDoc& doc, int t) {
    const std::size_t ti = static_cast<std::size_t>(t);
    std::string source = tokenFilePath(doc, doc.TokenFiles[ti]);
    if (doc.SpeechProcessor.ProcessingEnabled) {
        const std::string out = temporaryFile(doc, pv::wave::TmpCis);
        if (doc.SpeechProcessor.Vocode(source, out) == 1) source = out;
    }
    const int channel = doc.SpeakerLocation == 2 && !doc.TokenCategory.empty() ? doc.TokenCategory[0][ti]
                                                                               : doc.TokenAnswer[ti];
    if (doc.ASIOControl.RandomLists == 1) return doc.ASIOControl.PlayListTokenInNoise(channel, doc.CurrentTrial);
    return doc.ASIOControl.onPlaySound(source, channel);
}

}  // namespace

int CPravolinDoc::PlayCurrentStimulus() { return PlayTokenStimulus(currentToken(*this)); }

int CPravolinDoc::PlayTokenStimulus(int t) {
    if (!validToken(*this, t)) t = -1;
    const bool binaural = SpeechProcessor.BinauralEnabled && LocalizationTest;
    const bool multiChannel = multiChannelApplies(*this);
    if (!binaural && !multiChannel && MsiTest) return 1;
    if (t < 0) {
        message(MsgNoToken);
        return 0;
    }
    if (binaural) return playBinaural(*this, t);
    if (multiChannel) return playMultiChannel(*this, t);

    const std::size_t ti = static_cast<std::size_t>(t);
    std::string source = tokenFilePath(*this, TokenFiles[ti]);
    const int answer = TokenAnswer[ti];
    const std::string label = answer >= 0 && answer < static_cast<int>(ChoiceLabels.size())
                                  ? ChoiceLabels[static_cast<std::size_t>(answer)]
                                  : std::string();
    speakStep(*this, label, source);
    levelStep(*this, source);
    bool noiseAdded = false;
    if (!noiseStep(*this, source, true, noiseAdded)) return 0;
    if (!SpeechProcessor.ProcessingEnabled) return playExisting(*this, source);
    if (SpeechProcessor.Bilateral == 1) return playTwoEars(*this, source);
    std::string out;
    bool silent = false;
    if (!vocodeWithRootFallback(*this, source, out, silent)) {
        if (!silent) message(noiseAdded ? std::string(MsgProcessed) : std::string(MsgProcessedFile) + source);
        return 0;
    }
    return playExisting(*this, out);
}

int CPravolinDoc::PlayStimulusFile(std::string name) {
    if (MsiTest) return 1;
    std::string source = tokenFilePath(*this, name);
    speakStep(*this, name, source);
    levelStep(*this, source);
    bool noiseAdded = false;
    if (!noiseStep(*this, source, false, noiseAdded)) return 0;
    if (SpeechProcessor.ProcessingEnabled) {
        std::string out;
        bool silent = false;
        if (!vocodeWithRootFallback(*this, source, out, silent)) {
            if (!silent) message(MsgProcessed);
            return 0;
        }
        source = out;
    }
    if (!fileExists(source)) return 0;
    return playOrSay(*this, source);
}

int CPravolinDoc::PlayStimulusByIndex(int index) {
    const bool binaural = SpeechProcessor.BinauralEnabled && LocalizationTest;
    if (!binaural && !multiChannelApplies(*this)) return 0;
    if (!validToken(*this, index)) {
        message(MsgNoToken);
        return 0;
    }
    if (binaural) return playBinaural(*this, index);
    std::string source = tokenFilePath(*this, TokenFiles[static_cast<std::size_t>(index)]);
    if (SpeechProcessor.ProcessingEnabled) {
        const std::string out = temporaryFile(*this, pv::wave::TmpCis);
        if (SpeechProcessor.Vocode(source, out) == 1) source = out;
    }
    return ASIOControl.onPlaySound(source, index);
}

bool CPravolinDoc::PlayWaveAndWait(std::string path) { return playAndWait(*this, std::move(path)) == PlayOutcome::Played; }

namespace {

PlayOutcome playAndWait(CPravolinDoc& doc, std::string path) {
    const CStereoProcessing& stereo = doc.StereoProcessing;
    if (stereo.StereoEnabled) {
        const std::string remixed = temporaryFile(doc, pv::wave::TmpStereoWeights);
        if (doc.SpeechProcessor.ApplyStereoWeights(path, remixed, stereo.LeftEarLeft, stereo.LeftEarRight,
                                                   stereo.RightEarLeft, stereo.RightEarRight))
            path = remixed;
    }
    CWaveSound sound;
    if (!sound.Load(path)) return PlayOutcome::NotLoaded;
    WaveFormatRecord format;
    const bool haveFormat = sound.GetFormat(format);
    const std::uint64_t dataSize = sound.GetDataSize();
    // A file without a usable format has no duration, and one we cannot
    // decode would only give silence: refuse both with a message rather than
    // divide by zero or wait in silence.
    if (!haveFormat || format.channels == 0 || format.bitsPerSample < 8 || format.samplesPerSec == 0 ||
        !sound.IsPlayable()) {
        message(std::string(MsgCannotPlay) + path);
        return PlayOutcome::Refused;
    }
    // Whole milliseconds, each division truncating, in 64 bits so that long
    // files do not wrap around.
    const std::uint64_t durationMs =
        dataSize / format.channels / (format.bitsPerSample / 8u) * 1000u / format.samplesPerSec;

    sound.Play(true, false);
    const std::uint64_t id = sound.playId();
    doc.AbortPlayback = 0;
    auto& output = pv::audio::AudioOutput::instance();
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    // The window goes on painting and its timers fire while the sound plays;
    // the listener's clicks and keys meanwhile are dropped, but for the run's
    // Stop and Pause, which end it at once.
    for (;;) {
        pv::pumpEventsButInput(pv::Input::StopOnly);
        if (doc.AbortPlayback) break;
        const auto elapsed =
            static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
        const auto state = id ? output.state(id) : pv::audio::AudioOutput::State::Ended;
        std::uint64_t sleepMs = kWaitStepMs;
        if (state == pv::audio::AudioOutput::State::Finished) break;
        if (state == pv::audio::AudioOutput::State::Playing) {
            if (elapsed > durationMs + kStallMarginMs) break;
        } else {
            // Nothing of ours sounds (no device, or replaced by another sound):
            // wait out the sound's own duration.
            if (elapsed >= durationMs) break;
            sleepMs = std::min<std::uint64_t>(sleepMs, durationMs - elapsed);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    }
    sound.Free();
    return PlayOutcome::Played;
}

}  // namespace

void CPravolinDoc::SetOutputLevel(double factor) {
    if (!WaveVolume || !WaveVolume->IsAvailable()) return;
    // A factor below 1 (or none at all) would raise the level above the
    // calibrated one.
    if (!(factor >= 1.0)) factor = 1.0;
    const int left = static_cast<int>(std::trunc(PageVolume.WaveLeftVolume / factor));
    const int right = static_cast<int>(std::trunc(PageVolume.WaveRightVolume / factor));
    WaveVolume->SetChannelVolumes(left, right);
}
