#include "audio/TextToSpeech.h"

#include "platform/MessageSink.h"

bool CTextToSpeech::CreateVoice() {
    if (VoiceCreated) return true;
    TtsAvailable = 0;
    return pv::notAvailableYet("The text-to-speech voice");
}

bool CTextToSpeech::ApplyRateAndVolume() { return VoiceCreated && TtsAvailable; }

void CTextToSpeech::ReleaseVoice() { VoiceCreated = 0; }
