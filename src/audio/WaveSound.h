#pragma once
// One whole wave file held in memory, read through a checked RIFF chunk
// walk, and played from memory through our audio output.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The standard 18-byte wave format record.
struct WaveFormatRecord {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t extraSize = 0;  // 0 when the format chunk holds only 16 bytes
};

class CWaveSound {
public:
    // Sample rates a sound card can be asked for. A header with a rate
    // outside them is broken: a device would refuse it, and the data size
    // divided by the rate would give hours of silence.
    static constexpr std::uint32_t LowestRate = 1000;
    static constexpr std::uint32_t HighestRate = 768000;

    CWaveSound() = default;
    ~CWaveSound();
    CWaveSound(const CWaveSound&) = delete;
    CWaveSound& operator=(const CWaveSound&) = delete;

    // Frees a previous image and reads the whole file (the path is
    // resolved first). False when it cannot be opened or read. The
    // contents are not examined.
    bool Load(const std::string& path);

    // Plays the image from memory. Asynchronous returns at once; otherwise
    // it returns when the sound has ended. Looped always plays
    // asynchronously and repeats until stopped. Nothing when empty, or when
    // the image is not a playable wave (see IsPlayable). Returns whether it
    // started.
    bool Play(bool asynchronous, bool looped);
    // Whether Play would accept the image: a "fmt " and a "data" chunk, PCM
    // of 8, 16, 24 or 32 bits or 32-bit float, 1 or 2 channels, a sample
    // rate from 1000 to 768000 Hz.
    bool IsPlayable() const;
    // Stops whatever this program's wave output plays (the counterpart of
    // playing "no sound").
    static void Stop();

    // False when empty or when the "WAVE" form or its "fmt " chunk is
    // missing or broken (every length is checked against the image).
    bool GetFormat(WaveFormatRecord& format) const;
    // Size in bytes of the "data" chunk, clipped to the bytes the image
    // really holds; 0 when empty or missing.
    std::uint32_t GetDataSize() const;
    // Copies the "data" chunk (GetDataSize bytes); false when empty, when
    // the buffer is null or when the chunk is missing.
    bool GetData(void* buffer) const;
    // False when empty; otherwise stops a sound playing from this image,
    // releases it and is empty again.
    bool Free();

    // The output's id of the sound last started by Play (0 when none), for
    // waiting on its end.
    std::uint64_t playId() const { return playId_; }

    bool isEmpty() const { return !loaded_; }
    std::size_t size() const { return image_.size(); }
    const std::uint8_t* image() const { return image_.data(); }

    // Chunk walk over any memory image: finds chunk `id` inside the RIFF
    // "WAVE" form. Gives the offset of its body and its length (clipped to
    // the image when `clip`, otherwise refused when it runs past the end).
    static bool findChunk(const std::uint8_t* image, std::size_t size, const char id[4],
                          std::size_t& offset, std::uint32_t& length, bool clip);
    // The format tag the samples really have: the sub-format of an
    // extensible format record (0xFFFE), otherwise the record's own tag; 0
    // when there is no format chunk.
    std::uint16_t SampleFormatTag() const;

private:
    bool decodeForPlay(std::vector<float>& samples, WaveFormatRecord& format) const;

    std::vector<std::uint8_t> image_;
    bool loaded_ = false;
    std::uint64_t playId_ = 0;
};
