// A status file followed by the presentation of the current trial's
// stimulus: the settings it holds drive the whole stimulus chain (level,
// noise, vocoder, both ears, binaural rendering, stereo weights) over the
// demo folder's tokens. There is no sound device, and every playback wait
// is ended as soon as it starts.
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "document/PravolinDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pvfuzz::Environment& env = pvfuzz::Environment::get();
    env.beginInput();
    auto doc = std::make_unique<CPravolinDoc>();
    doc->SpeechProcessor.SetThreadCount(1);
    if (!doc->LoadStatusBytes(std::vector<std::uint8_t>(data, data + size), "fuzz.PVS")) return 0;
    const pvfuzz::PlaybackStopper stopper(*doc);
    doc->PlayCurrentStimulus();
    return 0;
}
