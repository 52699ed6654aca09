#pragma once
// Text-to-speech: the settings of the "Text-to-Speech Module" and the voice
// that speaks them. The voice is espeak-ng's synthesiser, speaking 16-bit
// mono samples at its own rate (22050 Hz); a text is spoken into a canonical
// wave file (a stimulus in place of a token) or aloud through our wave
// output. The window that edits these settings is audio/ui/TextToSpeechDialog.
#include <cstdint>
#include <string>
#include <vector>

class CTextToSpeech {
public:
    int VoiceCreated = 0;  // the voice was created by this object
    int TtsAvailable = 0;  // text-to-speech can be used
    int VoiceIndex = 0;    // index of the chosen voice in Voices()
    int SpeechVolume = -1; // 0..100; -1: take the voice's own
    int SpeechRate = -1;   // -10..10; -1: take the voice's own
    int TtsEnabled = 0;    // "Enable TTS Module": stimuli are spoken
    int TtsSpare = 0;      // stored in the status file, not used
    std::string SpeechText;

    // One installed voice.
    struct Voice {
        std::string name;        // shown in the voice box, e.g. "English (Great Britain)"
        std::string identifier;  // the synthesiser's file name of the voice, e.g. "gmw/en"
    };
    // A word of a spoken text: where it is in the text (in characters of the
    // text as given, from 0) and when it begins in the sound.
    struct WordMark {
        int textPosition = 0;
        int textLength = 0;
        int startMs = 0;
    };
    struct Speech {
        std::vector<std::int16_t> samples;
        int sampleRate = 0;
        std::vector<WordMark> words;
    };

    // The voice's rate and volume when SpeechRate or SpeechVolume is -1.
    static constexpr int DefaultRate = 0;
    static constexpr int DefaultVolume = 100;

    // Creates the voice once: true at once when it exists. A failure (the
    // synthesiser or its data cannot be started) clears TtsAvailable.
    bool CreateVoice();
    // Gives the voice SpeechRate and SpeechVolume; false without a voice.
    bool ApplyRateAndVolume();
    // Ends the use of the voice made by this object.
    void ReleaseVoice();
    void UninitializeCom() { ReleaseVoice(); }

    // The installed voices: the synthesiser's default voice first, then
    // every other voice in the synthesiser's order. Empty without a voice.
    const std::vector<Voice>& Voices();
    // Makes voice `index` of Voices() the voice that speaks; -1 (no voice
    // chosen) is the default voice. Any other index that names no installed
    // voice selects the default voice too, and the listener is told once
    // (each time such an index is chosen anew); false then.
    bool SelectVoice(int index);
    // The index of the voice that speaks now (-1 when none was chosen).
    int SelectedVoice() const { return selectedVoice_; }

    // Speaks the text (8-bit program text) into a canonical 16-bit mono wave
    // file at `path`, replacing it; written whole or not at all. False when
    // there is no voice, the synthesis fails or the file cannot be written.
    // An empty text gives a valid file with no samples.
    bool SpeakToWaveFile(const std::string& text, const std::string& path);
    // Speaks the text aloud through the wave output; returns at once. False
    // when there is no voice or nothing could be played.
    bool Speak(const std::string& text);
    // Purges what is being spoken aloud.
    void StopSpeaking();
    bool IsSpeaking() const;
    // The spoken text as samples, with its word marks; text given in UTF-8.
    bool SynthesizeUtf8(const std::string& utf8, Speech& out);
    // The same for 8-bit program text (positions count its bytes).
    bool Synthesize(const std::string& text, Speech& out);
    // The word marks of the text last spoken aloud, and the moment (monotonic
    // ms) its sound started.
    const Speech& LastSpoken() const { return lastSpoken_; }
    std::int64_t SpeakingStartedMs() const { return speakingStartedMs_; }

    // The synthesiser's values for a rate of -10..10 and a volume of 0..100:
    // a rate step is a factor of 3^(1/10) in words per minute around the
    // normal 175 (limited to the synthesiser's 80..450); the volume is the
    // synthesiser's amplitude in percent.
    static int WordsPerMinute(int rate);
    static int AmplitudeOf(int volume);

    // The message given when a stored voice is not installed.
    static constexpr const char* MsgVoiceMissing =
        "The chosen voice is not installed on this computer: the default voice speaks instead.";

private:
    bool applyChosenVoice();
    std::vector<Voice> voices_;
    int selectedVoice_ = -1;
    int selectedFor_ = -1;  // the VoiceIndex that selectedVoice_ was chosen for
    int reportedMissing_ = -1;
    std::uint64_t speakingId_ = 0;
    std::int64_t speakingStartedMs_ = 0;
    Speech lastSpoken_;
};
