#pragma once
// The speech processor: settings of the vocoder and every offline wave
// processing operation. Plain data and operations; its dialog is a separate
// window class.
#include <string>

#include "audio/EarSettings.h"

class CSpeechProcessor {
public:
};
