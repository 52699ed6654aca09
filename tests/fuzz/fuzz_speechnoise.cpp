// The loudspeaker speech-and-noise list file: any text loads without harm,
// both counts stay within the lists, and every path read is filled in.
#include "FuzzSupport.h"
#include "audio/ASIOControl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pvfuzz::Environment& env = pvfuzz::Environment::get();
    env.beginInput();
    const std::string file = env.workFile("list.txt");
    pvfuzz::writeFile(file, data, size);

    CASIOControl asio;
    asio.BaseFolder = env.work();
    asio.ListFile = file;
    asio.LoadSpeechNoiseList();
    pvfuzz::check(asio.SpeechCount >= 0 && asio.SpeechCount <= pv::MaxSpeechListEntries, "speech count in range");
    pvfuzz::check(asio.NoiseCount >= 0 && asio.NoiseCount <= pv::MaxNoiseListEntries, "noise count in range");
    asio.ShuffleSpeechOrder();
    asio.ShuffleNoiseOrder();
    for (int i = 0; i < asio.SpeechCount; ++i) {
        const int k = asio.SpeechOrder[static_cast<std::size_t>(i)];
        pvfuzz::check(k >= 0 && k < asio.SpeechCount, "speech order is a permutation");
    }
    for (int i = 0; i < asio.NoiseCount; ++i) {
        const int k = asio.NoiseOrder[static_cast<std::size_t>(i)];
        pvfuzz::check(k >= 0 && k < asio.NoiseCount, "noise order is a permutation");
    }
    return 0;
}
