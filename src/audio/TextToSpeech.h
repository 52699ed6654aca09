#pragma once
// Text-to-speech settings and the voice that speaks stimuli. The voice itself
// is not wired up yet: CreateVoice reports that and fails, which leaves
// TtsAvailable cleared so nothing tries to use it.
#include <string>

class CTextToSpeech {
public:
    int VoiceCreated = 0;  // the voice object was created by this object
    int TtsAvailable = 0;  // text-to-speech can be used
    int VoiceIndex = 0;    // index of the chosen voice in the voice list
    int SpeechVolume = -1; // 0..100; -1: take the voice's own
    int SpeechRate = -1;   // -10..10; -1: take the voice's own
    int TtsEnabled = 0;    // "Enable TTS Module": stimuli are spoken
    int TtsSpare = 0;      // stored in the status file, not used
    std::string SpeechText;

    // Creates the voice once; true when it exists afterwards. A failure
    // clears TtsAvailable.
    bool CreateVoice();
    // Gives the voice SpeechRate and SpeechVolume (when it exists).
    bool ApplyRateAndVolume();
    // Releases the voice (when this object created it).
    void ReleaseVoice();
};
