#include "audio/ASIOControl.h"

#include "platform/MessageSink.h"

bool CASIOControl::LoadSpeechNoiseList() {
    return pv::notAvailableYet("Reading the speech and noise list file");
}
