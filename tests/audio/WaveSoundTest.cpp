// The wave image: loading, the checked chunk walk, and what broken files give.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audio/WaveSound.h"
#include "support/TestFolder.h"

namespace {

// Feeds CWaveSound good, missing and damaged fixture files and checks that the sizes and offsets
// it reports stay inside the bytes it holds. The two path helpers name the file that Load reads,
// and the getters are then asked about the image it left. Damaged files share one parameterised
// test, with a table row giving the expected outcome of each. The static findChunk is also called
// directly on raw bytes, so that a cut can be placed at every length.
std::string invalid(const std::string& name) { return pvtest::fixturePath("invalid/wave/" + name); }
std::string audio(const std::string& name) { return pvtest::fixturePath("audio/" + name); }

TEST(WaveSound, EmptyObjectGivesNothing) {
    CWaveSound s;
    WaveFormatRecord f;
    char buffer[4];
    EXPECT_TRUE(s.isEmpty());
    EXPECT_FALSE(s.Play(true, false));
    EXPECT_FALSE(s.GetFormat(f));
    EXPECT_EQ(s.GetDataSize(), 0u);
    EXPECT_FALSE(s.GetData(buffer));
    EXPECT_FALSE(s.Free());
}

// The good load comes first so that the failed one has something to clear. A Load that kept the
// old image on failure would pass on a fresh object but not here.
TEST(WaveSound, LoadOfMissingFileEmptiesAPreviousImage) {
    CWaveSound s;
    ASSERT_TRUE(s.Load(audio("stereo16.wav")));
    EXPECT_FALSE(s.isEmpty());
    EXPECT_FALSE(s.Load(audio("no_such_file.wav")));
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(s.GetDataSize(), 0u);
}

TEST(WaveSound, ChunksAreFoundByIdPastOtherChunks) {
    CWaveSound s;
    ASSERT_TRUE(s.Load(audio("list_before_data.wav")));
    WaveFormatRecord f;
    ASSERT_TRUE(s.GetFormat(f));
    EXPECT_EQ(f.formatTag, 1);
    EXPECT_EQ(f.channels, 1);
    EXPECT_EQ(f.samplesPerSec, 22050u);
    EXPECT_EQ(f.bitsPerSample, 16);
    EXPECT_EQ(f.extraSize, 0) << "a 16-byte format chunk has no extra size";
    // 1000 bytes of 16-bit mono make 500 samples, exactly what the vector below holds. GetData is
    // given no length, so a different size has to end the test before the copy.
    ASSERT_EQ(s.GetDataSize(), 1000u);
    std::vector<std::int16_t> data(500);
    ASSERT_TRUE(s.GetData(data.data()));
    EXPECT_EQ(data[0], 12000);  // the tone starts at its peak
    // The data is still loaded here, so the refusal comes from the null target and not from an
    // empty object.
    EXPECT_FALSE(s.GetData(nullptr));
    EXPECT_TRUE(s.Free());
    EXPECT_TRUE(s.isEmpty());
}

// What the reader makes of each broken file: whether a format and data are
// found, and how many data bytes are taken (never more than the file holds).
struct BrokenCase {
    const char* file;
    // True in every row, even for the empty and the non-RIFF file: loading means the bytes were
    // read, not that they form a wave.
    bool loads;
    bool format;
    std::uint32_t dataSize;
    bool playable;
};

class WaveSoundBroken : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(WaveSoundBroken, IsReadWithinItsBytes) {
    const BrokenCase& c = GetParam();
    CWaveSound s;
    ASSERT_EQ(s.Load(invalid(c.file)), c.loads);
    WaveFormatRecord f;
    EXPECT_EQ(s.GetFormat(f), c.format);
    EXPECT_EQ(s.GetDataSize(), c.dataSize);
    EXPECT_LE(s.GetDataSize(), s.size());
    EXPECT_EQ(s.IsPlayable(), c.playable);
    // The copy never writes more than the data size: a guard after it stays.
    std::vector<std::uint8_t> buffer(c.dataSize + 16, 0xAB);
    // The result is ignored because some rows have no data to copy. For those the buffer is 16
    // guard bytes and all of them must survive.
    s.GetData(buffer.data());
    for (std::size_t i = c.dataSize; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xAB);
}

INSTANTIATE_TEST_SUITE_P(Files, WaveSoundBroken,
                         ::testing::Values(BrokenCase{"truncated_chunk.wav", true, true, 0, false},
                                           BrokenCase{"data_past_end.wav", true, true, 1000, true},
                                           BrokenCase{"zero_channels.wav", true, true, 1000, false},
                                           BrokenCase{"zero_rate.wav", true, true, 1000, false},
                                           BrokenCase{"one_hertz.wav", true, true, 1000, false},
                                           BrokenCase{"four_bits.wav", true, true, 1000, false},
                                           BrokenCase{"short_format.wav", true, false, 1000, false},
                                           BrokenCase{"no_data.wav", true, true, 0, false},
                                           BrokenCase{"not_riff.wav", true, false, 0, false},
                                           BrokenCase{"empty.wav", true, false, 0, false},
                                           BrokenCase{"six_channels.wav", true, true, 1200, false}));

TEST(WaveSound, ChunkWalkStopsAtEveryCutOfAFile) {
    // Every prefix of a valid file is read without going past its end.
    CWaveSound whole;
    ASSERT_TRUE(whole.Load(audio("list_before_data.wav")));
    const std::vector<std::uint8_t> bytes(whole.image(), whole.image() + whole.size());
    // The bound is inclusive, so both the empty prefix and the whole file are tried.
    for (std::size_t n = 0; n <= bytes.size(); ++n) {
        std::size_t off = 0;
        std::uint32_t len = 0;
        if (CWaveSound::findChunk(bytes.data(), n, "data", off, len, true)) {
            ASSERT_LE(off + len, n) << "cut at " << n;
        }
        if (CWaveSound::findChunk(bytes.data(), n, "fmt ", off, len, false)) {
            ASSERT_LE(off + len, n) << "cut at " << n;
        }
    }
}

}  // namespace
