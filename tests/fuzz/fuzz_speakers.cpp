// The loudspeaker engine's readers of outside sounds: a speech-and-noise
// list with the token and maskers it names, or one token with the
// loudspeaker noise file, resampled, time-stretched, routed to the chosen
// loudspeakers and mixed, up to the output stream (there is no device, so
// nothing is heard: the sound is refused at its level check or when the
// stream does not open).
//
// The input: a header of 10 bytes, then files separated by "\n@@\n": the
// list file ("list.txt"), the token ("token.wav") and up to four maskers
// ("m1.wav" .. "m4.wav"; the first is also the loudspeaker noise file), all
// in one folder that the list's relative names are read in. The header:
//   0     the listener's logical channel (0..23)
//   1, 2  the noise loudspeakers, one bit each (12 bits)
//   3     bit 0 maskers from the list, bit 1 no noise on the listener's
//         channel, bit 2 random noise loudspeakers, bit 3 a custom sound
//   4     the count of random noise loudspeakers
//   5     the device's output channels (0..32)
//   6, 7  the noise offset in tens of ms (signed: -327680..327670 ms, past
//         what a sound can hold either way)
//   8     the SNR in dB (signed)
//   9     the target level in dB SPL
#include <algorithm>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "audio/ASIOControl.h"

namespace {

constexpr std::size_t HeaderBytes = 10;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pvfuzz::Environment& env = pvfuzz::Environment::get();
    env.beginInput();
    if (size < HeaderBytes) return 0;
    const std::uint8_t* h = data;
    std::vector<std::string> files = pvfuzz::split(data + HeaderBytes, size - HeaderBytes, "\n@@\n");
    const char* const names[] = {"list.txt", "token.wav", "m1.wav", "m2.wav", "m3.wav", "m4.wav"};
    if (files.size() > std::size(names)) files.resize(std::size(names));
    for (std::size_t i = 0; i < files.size(); ++i) pvfuzz::writeFile(env.workFile(names[i]), files[i]);

    CASIOControl asio;
    asio.BaseFolder = env.work();
    asio.ListFile = env.workFile("list.txt");
    asio.CurrentDevice = -1;  // no device: the stream never opens
    asio.MaxOutputChannels = h[5] % 33;
    for (int c = 0; c < pv::MaxOutputChannels; ++c) {
        asio.CalibrationTable.Gain[static_cast<std::size_t>(c)] = 1.0;
        asio.CalibrationTable.Device[static_cast<std::size_t>(c)] = 0;
        asio.CalibrationTable.Channel[static_cast<std::size_t>(c)] = c;
    }
    const int channel = h[0] % pv::MaxOutputChannels;
    const int speakers = h[1] | (h[2] << 8);
    for (int s = 0; s < CASIOControl::NoiseSpeakerCount; ++s)
        asio.NoiseSpeakers[static_cast<std::size_t>(s)] = (speakers >> s) & 1;
    asio.RandomLists = h[3] & 1;
    asio.QuietSpeechChannel = (h[3] >> 1) & 1;
    asio.RandomNoiseSpeakers = (h[3] >> 2) & 1;
    asio.CustomSound = (h[3] >> 3) & 1;
    asio.CustomSoundFile = env.workFile("m2.wav");
    asio.RandomNoiseCount = h[4] % 13;
    asio.NoiseOffset = 10.0 * static_cast<std::int16_t>(h[6] | (h[7] << 8));
    asio.SpeakerSnr = static_cast<std::int8_t>(h[8]);
    asio.TargetLevel = h[9];
    asio.RecordedLevel = 65.0;
    asio.SpeakerNoiseFile = env.workFile("m1.wav");

    const std::string token = env.workFile("token.wav");
    if (asio.RandomLists) {
        if (asio.LoadSpeechNoiseList()) {
            asio.ShuffleSpeechOrder();
            asio.ShuffleNoiseOrder();
            (void)asio.PlayListTokenInNoise(channel, h[4]);
        }
    } else {
        asio.SpeakerNoise = 1;
        (void)asio.PlayTokenWithSpeakerNoise(token, channel);
    }
    // The resampler on its own, as the list's maskers and the tokens use it.
    if (CASIOControl::NeedsResampling(token)) {
        const std::string out = env.workFile("resampled.wav");
        if (CASIOControl::ResampleTo44100(token, out))
            pvfuzz::check(!CASIOControl::NeedsResampling(out), "a resampled sound needs no resampling");
    }
    return 0;
}
