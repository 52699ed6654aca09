#include "audio/TextToSpeech.h"

#include <iostream>

bool CTextToSpeech::CreateVoice() {
    if (VoiceCreated) return true;
    std::cerr << "The text-to-speech voice is not available yet\n";
    TtsAvailable = 0;
    return false;
}

bool CTextToSpeech::ApplyRateAndVolume() { return VoiceCreated && TtsAvailable; }

void CTextToSpeech::ReleaseVoice() { VoiceCreated = 0; }
