// Text-to-speech: words spoken into canonical wave files, the voice list and
// its fall-back, rate and volume, and the spoken text as the source of a
// stimulus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/TextToSpeech.h"
#include "audio/WaveFileIO.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "support/TestFolder.h"

namespace {

// Speaks short texts through one voice object and judges the resulting wave files by length, level
// and exact samples. The fixture creates the voice before each test, and spoken() takes a text
// through synthesis, a byte check of the header and a checked read to the samples the tests
// compare. The settings are plain fields of the shared object, so a change stays in force for
// later calls in the same test. Messages land in the recording sink, where a test can count them.
// The last test uses its own object, on which no voice was created.
class TextToSpeech : public ::testing::Test {
protected:
    void SetUp() override {
        tts.TtsAvailable = 1;
        tts.SpeechRate = 0;
        tts.SpeechVolume = 100;
        ASSERT_TRUE(tts.CreateVoice()) << "espeak-ng and its voice data must be installed";
    }
    // The file's samples, checked to be canonical 16-bit mono at the voice's rate.
    std::vector<std::int16_t> spoken(const std::string& text, const std::string& name = "w.wav") {
        const std::string path = folder.file(name);
        EXPECT_TRUE(tts.SpeakToWaveFile(text, path));
        const std::string bytes = folder.read(name);
        EXPECT_GE(bytes.size(), 44u);
        if (bytes.size() < 44) return {};
        pv::wave::Format f;
        f.sampleRate = 22050;
        f.bytesPerSecond = 44100;
        // The expected header is built from the file's own size less the 44 header bytes, so a
        // wrong length field shows up as a mismatch.
        const auto header = pv::wave::canonicalHeader(f, static_cast<std::uint32_t>(bytes.size() - 44));
        EXPECT_EQ(bytes.substr(0, 44), std::string(header.begin(), header.end())) << "canonical header";
        pv::wave::CheckedFile c;
        EXPECT_EQ(pv::wave::readChecked(path, c), pv::wave::CheckedResult::Ok);
        return c.samples;
    }
    pv::ScopedRecordingSink sink;
    pvtest::TestFolder folder;
    CTextToSpeech tts;
};

TEST_F(TextToSpeech, AWordIsSpokenIntoAWaveFileThatGrowsWithTheText) {
    const std::vector<std::int16_t> one = spoken("ship");
    ASSERT_GT(one.size(), 22050u / 10) << "at least a tenth of a second";
    EXPECT_GT(pv::wave::level(one), 50.0) << "not silence";
    const std::vector<std::int16_t> three = spoken("ship shop sheep", "three.wav");
    EXPECT_GT(three.size(), one.size() + one.size() / 2);
    // The same text and settings give the same samples.
    EXPECT_EQ(spoken("ship", "again.wav"), one);
    // An empty text: a valid file without samples.
    EXPECT_TRUE(spoken("", "empty.wav").empty());
    // No file left half-written, and nothing said.
    EXPECT_FALSE(pv::path::exists(folder.file("w.wav.part")));
    EXPECT_TRUE(sink->entries().empty());
}

TEST_F(TextToSpeech, RateAndVolumeChangeTheSpeech) {
    const std::string text = "the quick brown fox jumps over the lazy dog";
    const std::size_t normal = spoken(text).size();
    tts.SpeechRate = 10;
    const std::size_t fast = spoken(text).size();
    tts.SpeechRate = -10;
    const std::size_t slow = spoken(text).size();
    // Multiplying first matters in integer arithmetic: 3 / 4 alone would be 0.
    EXPECT_LT(fast, normal * 3 / 4);
    EXPECT_GT(slow, normal * 4 / 3);
    tts.SpeechRate = 0;
    const double loud = pv::wave::level(spoken(text));
    tts.SpeechVolume = 25;
    const double soft = pv::wave::level(spoken(text));
    EXPECT_LT(soft, loud - 6.0);
    tts.SpeechVolume = 0;
    // The negated comparison also accepts NaN, which a level taken from all-zero samples could be;
    // EXPECT_LE would fail on it.
    EXPECT_FALSE(pv::wave::level(spoken(text)) > 1.0) << "volume 0 is silent";
    // The mapping of the ranges.
    EXPECT_EQ(CTextToSpeech::WordsPerMinute(0), 175);
    EXPECT_EQ(CTextToSpeech::WordsPerMinute(10), 450);
    EXPECT_EQ(CTextToSpeech::WordsPerMinute(-10), 80);
    // Halfway between 175 and 450 would be 312; 303 is 175 times the square root of 3, so the
    // mapping is not a straight line.
    EXPECT_EQ(CTextToSpeech::WordsPerMinute(5), 303);
    EXPECT_EQ(CTextToSpeech::AmplitudeOf(130), 100);
}

TEST_F(TextToSpeech, VoicesAreListedAndAMissingVoiceFallsBackToTheDefault) {
    const auto& voices = tts.Voices();
    ASSERT_GT(voices.size(), 3u);
    EXPECT_NE(voices[0].name.find("English"), std::string::npos) << voices[0].name;
    for (const auto& v : voices) EXPECT_FALSE(v.name.empty());
    const std::vector<std::int16_t> byDefault = spoken("voice");

    tts.VoiceIndex = 2;
    const std::vector<std::int16_t> other = spoken("voice");
    EXPECT_EQ(tts.SelectedVoice(), 2);
    EXPECT_NE(other, byDefault);
    // Nothing may be recorded up to here, so that the single message counted below can only come
    // from the missing voice.
    EXPECT_TRUE(sink->entries().empty());

    tts.VoiceIndex = static_cast<int>(voices.size()) + 5;
    EXPECT_EQ(spoken("voice"), byDefault);
    // The repeat gives the count below its meaning: two fall-backs, one message.
    EXPECT_EQ(spoken("voice"), byDefault);
    ASSERT_EQ(sink->texts().size(), 1u) << "told once";
    EXPECT_EQ(sink->texts()[0], CTextToSpeech::MsgVoiceMissing);
}

TEST(TextToSpeechWithoutVoice, NothingIsWritten) {
    pvtest::TestFolder folder;
    CTextToSpeech tts;  // never created
    // With the flag set, the refusals below come from the voice that was not created and not from
    // speech being switched off.
    tts.TtsAvailable = 1;
    EXPECT_FALSE(tts.SpeakToWaveFile("ship", folder.file("w.wav")));
    EXPECT_FALSE(tts.Speak("ship"));
    EXPECT_FALSE(pv::path::exists(folder.file("w.wav")));
    EXPECT_TRUE(tts.Voices().empty());
}

}  // namespace
