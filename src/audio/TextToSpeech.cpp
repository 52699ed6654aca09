#include "audio/TextToSpeech.h"

#include <espeak-ng/speak_lib.h>

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>

#include "audio/AudioOutput.h"
#include "audio/WaveFileIO.h"
#include "platform/Counter.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "platform/Text1252.h"

namespace {

constexpr unsigned SynthesisSeed = 1;
constexpr std::size_t MaxKeptTexts = 2000;

// The synthesiser is one per process and not re-entrant: every use holds
// this lock.
std::mutex& engineMutex() {
    static std::mutex m;
    return m;
}

struct Engine {
    bool tried = false;
    int sampleRate = 0;  // 0: could not be started
    std::vector<CTextToSpeech::Voice> voices;
    std::string activeVoice;  // identifier given to the synthesiser last
    int activeRate = -1;
    int activeAmplitude = -1;
    std::map<std::string, CTextToSpeech::Speech> spoken;  // by voice, rate, volume and text
};

Engine& engine() {
    static Engine e;
    return e;
}

// Where the callback puts what the synthesiser makes; set while a text is
// synthesised, under the engine lock.
CTextToSpeech::Speech* collecting = nullptr;

int collect(short* wav, int count, espeak_EVENT* events) {
    CTextToSpeech::Speech* out = collecting;
    if (!out) return 1;
    for (espeak_EVENT* e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        if (e->type == espeakEVENT_WORD) {
            CTextToSpeech::WordMark w;
            w.textPosition = std::max(0, e->text_position - 1);
            w.textLength = std::max(0, e->length);
            w.startMs = std::max(0, e->audio_position);
            out->words.push_back(w);
        }
    }
    if (wav && count > 0) out->samples.insert(out->samples.end(), wav, wav + count);
    return 0;
}

// Starts the synthesiser once; its sample rate, or 0.
int startEngine() {
    Engine& e = engine();
    if (e.tried) return e.sampleRate;
    e.tried = true;
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (rate <= 0) return 0;
    espeak_SetSynthCallback(collect);
    // The default voice first, then the others as the synthesiser lists them.
    std::string defaultId;
    if (espeak_SetVoiceByName("en") == EE_OK) {
        if (const espeak_VOICE* v = espeak_GetCurrentVoice(); v && v->identifier) defaultId = v->identifier;
    }
    const espeak_VOICE** list = espeak_ListVoices(nullptr);
    std::vector<CTextToSpeech::Voice> all;
    for (const espeak_VOICE** p = list; p && *p; ++p) {
        const espeak_VOICE* v = *p;
        if (!v->name || !v->identifier) continue;
        CTextToSpeech::Voice voice{v->name, v->identifier};
        if (voice.identifier == defaultId)
            all.insert(all.begin(), voice);
        else
            all.push_back(voice);
    }
    if (all.empty()) return 0;
    e.voices = std::move(all);
    e.sampleRate = rate;
    return rate;
}

}  // namespace

int CTextToSpeech::WordsPerMinute(int rate) {
    rate = std::clamp(rate, -10, 10);
    const double wpm = espeakRATE_NORMAL * std::pow(3.0, rate / 10.0);
    return std::clamp(static_cast<int>(std::lround(wpm)), espeakRATE_MINIMUM, espeakRATE_MAXIMUM);
}

int CTextToSpeech::AmplitudeOf(int volume) { return std::clamp(volume, 0, 100); }

bool CTextToSpeech::CreateVoice() {
    if (VoiceCreated) return true;
    std::lock_guard<std::mutex> lock(engineMutex());
    if (startEngine() <= 0) {
        TtsAvailable = 0;
        return false;
    }
    voices_ = engine().voices;
    VoiceCreated = 1;
    return true;
}

void CTextToSpeech::ReleaseVoice() {
    StopSpeaking();
    VoiceCreated = 0;
    selectedVoice_ = -1;
}

bool CTextToSpeech::ApplyRateAndVolume() {
    // The values are given to the synthesiser before every text, so there
    // is nothing more to do here than to say whether a voice takes them.
    return VoiceCreated && TtsAvailable;
}

const std::vector<CTextToSpeech::Voice>& CTextToSpeech::Voices() {
    static const std::vector<Voice> none;
    return VoiceCreated ? voices_ : none;
}

bool CTextToSpeech::SelectVoice(int index) {
    if (!VoiceCreated) return false;
    if (index == -1) {
        // No voice chosen: the default voice.
        selectedVoice_ = 0;
        selectedFor_ = index;
        return true;
    }
    const bool found = index >= 0 && index < static_cast<int>(voices_.size());
    selectedVoice_ = found ? index : 0;
    selectedFor_ = index;
    if (!found && reportedMissing_ != index) {
        reportedMissing_ = index;
        pv::messageBox(MsgVoiceMissing);
    }
    if (found) reportedMissing_ = -1;
    return found;
}

// Called with the engine lock held.
bool CTextToSpeech::applyChosenVoice() {
    Engine& e = engine();
    const Voice& v = voices_[static_cast<std::size_t>(std::clamp(selectedVoice_, 0, static_cast<int>(voices_.size()) - 1))];
    if (e.activeVoice != v.identifier) {
        if (espeak_SetVoiceByName(v.identifier.c_str()) != EE_OK) return false;
        e.activeVoice = v.identifier;
        e.activeRate = e.activeAmplitude = -1;  // a new voice starts with its own
    }
    const int wpm = WordsPerMinute(SpeechRate == -1 ? DefaultRate : SpeechRate);
    const int amplitude = AmplitudeOf(SpeechVolume == -1 ? DefaultVolume : SpeechVolume);
    if (e.activeRate != wpm && espeak_SetParameter(espeakRATE, wpm, 0) == EE_OK) e.activeRate = wpm;
    if (e.activeAmplitude != amplitude && espeak_SetParameter(espeakVOLUME, amplitude, 0) == EE_OK)
        e.activeAmplitude = amplitude;
    return true;
}

bool CTextToSpeech::SynthesizeUtf8(const std::string& utf8, Speech& out) {
    out = Speech{};
    if (!VoiceCreated || !TtsAvailable || voices_.empty()) return false;
    // Outside the lock: a missing voice is reported in a message box.
    if (selectedVoice_ < 0 || selectedFor_ != VoiceIndex) SelectVoice(VoiceIndex);
    std::lock_guard<std::mutex> lock(engineMutex());
    if (!applyChosenVoice()) return false;
    Engine& e = engine();
    out.sampleRate = e.sampleRate;
    if (utf8.empty()) return true;
    // The voice's pitch flutter runs on from one text to the next, so the
    // synthesiser would speak a word a little differently each time: a text
    // spoken once with these settings is kept and given again, so that a
    // token presented twice sounds the same.
    const std::string key = e.activeVoice + '\n' + std::to_string(e.activeRate) + '\n' +
                            std::to_string(e.activeAmplitude) + '\n' + utf8;
    if (auto it = e.spoken.find(key); it != e.spoken.end()) {
        out = it->second;
        return true;
    }
    collecting = &out;
    // The synthesiser draws its breath and frication noise from the C
    // library's generator (the program's own draws use pv::programRandom):
    // seeding it for each text makes the same text sound the same.
    std::srand(SynthesisSeed);
    const espeak_ERROR r = espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0,
                                        espeakCHARS_UTF8, nullptr, nullptr);
    collecting = nullptr;
    if (r != EE_OK) {
        out.samples.clear();
        out.words.clear();
        return false;
    }
    if (e.spoken.size() >= MaxKeptTexts) e.spoken.clear();
    e.spoken.emplace(key, out);
    return true;
}

bool CTextToSpeech::Synthesize(const std::string& text, Speech& out) {
    return SynthesizeUtf8(pv::fromLatin(text).toStdString(), out);
}

bool CTextToSpeech::SpeakToWaveFile(const std::string& text, const std::string& path) {
    Speech s;
    if (!Synthesize(text, s)) return false;
    pv::wave::Format f;
    f.channels = 1;
    f.sampleRate = static_cast<std::uint32_t>(s.sampleRate);
    f.bitsPerSample = 16;
    f.blockAlign = 2;
    f.bytesPerSecond = f.sampleRate * 2;
    const auto header = pv::wave::canonicalHeader(f, static_cast<std::uint32_t>(s.samples.size() * 2));
    return pv::wave::writeFile(pv::path::resolve(path), header, s.samples);
}

bool CTextToSpeech::Speak(const std::string& text) {
    StopSpeaking();
    Speech s;
    if (!Synthesize(text, s)) return false;
    lastSpoken_ = s;
    if (s.samples.empty()) return true;
    std::vector<float> floats(s.samples.size());
    std::transform(s.samples.begin(), s.samples.end(), floats.begin(),
                   [](std::int16_t x) { return static_cast<float>(x) / 32768.0f; });
    speakingId_ = pv::audio::AudioOutput::instance().play(std::move(floats), 1, s.sampleRate, false);
    speakingStartedMs_ = pv::monotonicMs();
    return speakingId_ != 0;
}

void CTextToSpeech::StopSpeaking() {
    if (speakingId_) pv::audio::AudioOutput::instance().stop(speakingId_);
    speakingId_ = 0;
}

bool CTextToSpeech::IsSpeaking() const {
    return speakingId_ && pv::audio::AudioOutput::instance().isPlaying(speakingId_);
}
