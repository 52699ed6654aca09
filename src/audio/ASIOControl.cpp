#include "audio/ASIOControl.h"

#include <iostream>

bool CASIOControl::LoadSpeechNoiseList() {
    std::cerr << "Reading the speech and noise list file is not available yet\n";
    return false;
}
