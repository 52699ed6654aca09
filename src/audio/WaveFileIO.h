#pragma once
// Wave-file conventions shared by every processing operation: the 44-byte
// canonical header, raw and checked reading, the level measure, the
// conversion of processed values back to 16 bits, and the temporary names.
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace pv::wave {

// Common messages of the processing operations.
inline constexpr const char* MsgCannotOpen = " I can not open the following file: %s";
inline constexpr const char* MsgNoMemory = "Not Enough Memery";
inline constexpr const char* MsgNoMemorySorry = "Sorry! Not Enough Memery";
inline constexpr const char* MsgFormatNotSupported = "The Sound Format is Not Supported in the Present Version";

// Temporary file names (joined to the program folder).
inline constexpr const char* TmpTtsSource = "_Pravolin_TTS_SOURCE.wav";
inline constexpr const char* TmpLevel = "_Pravolin_LEVEL.wav";
inline constexpr const char* TmpSnr = "_Pravolin_SNR.wav";
inline constexpr const char* TmpCis = "_Pravolin_CIS.wav";
inline constexpr const char* TmpRoving = "_Pravolin_ROVING.wav";
inline constexpr const char* TmpLeftSpeech = "_TEMP_OUTPUT_FILE_LEFT_SPEECH.wav";
inline constexpr const char* TmpRightSpeech = "_TEMP_OUTPUT_FILE_RIGHT_SPEECH.wav";
inline constexpr const char* TmpLeft = "_TEMP_OUTPUT_FILE_LEFT.wav";
inline constexpr const char* TmpRight = "_TEMP_OUTPUT_FILE_RIGHT.wav";
inline constexpr const char* TmpLow = "_TEMP_OUTPUT_FILE_LOW.wav";
inline constexpr const char* TmpHigh = "_TEMP_OUTPUT_FILE_HIGH.wav";
inline constexpr const char* TmpStereo = "_TEMP_OUTPUT_FILE.wav";
inline constexpr const char* TmpStereoWeights = "_TEMP_STEREO_OUTPUT_FILE.wav";

// A temporary name in the program folder.
std::string temporaryPath(const char* name);
// The drive-root fall-back ("C:\name") mapped to the system temporary folder.
std::string rootFallbackPath(const char* name);
// The two Windows-temp fall-backs ("C:\windows\temp\name", "C:\winnt\temp\name"),
// mapped to the system temporary folder; index 0 or 1.
std::string tempFallbackPath(const char* name, int index);

using Header = std::array<std::uint8_t, 44>;

std::uint32_t getU32(const std::uint8_t* p);
std::uint16_t getU16(const std::uint8_t* p);
void putU32(std::uint8_t* p, std::uint32_t v);
void putU16(std::uint8_t* p, std::uint16_t v);

// The format record of a checked file.
struct Format {
    std::uint16_t tag = 1;
    std::uint16_t channels = 1;
    std::uint32_t sampleRate = 0;
    std::uint32_t bytesPerSecond = 0;
    std::uint16_t blockAlign = 2;
    std::uint16_t bitsPerSample = 16;
};

// The canonical 44-byte header for the format and data size.
Header canonicalHeader(const Format& f, std::uint32_t dataSize);

// Reading of every file the processing operations take: the whole file is
// loaded and its RIFF chunks walked with every length checked against the
// bytes really there, so chunks before the data (LIST, fact, bext, odd-sized
// ones) are skipped and a data chunk that claims more than the file holds
// gives the samples it does hold. No size from a header is used to allocate.
//   CannotLoad: the file cannot be opened or read;
//   NotWave: no RIFF "WAVE" form with a "fmt " and a "data" chunk;
//   NotSupported: not 16-bit PCM, not the channel count asked for, or a
//   sample rate outside LowestRate..HighestRate.
enum class CheckedResult { Ok, CannotLoad, NotWave, NotSupported };
struct CheckedFile {
    Format format;
    std::vector<std::int16_t> samples;  // interleaved when there are several channels
    std::uint32_t dataSize = 0;         // bytes of whole frames read
};
// `channels` is the channel count required; 0 accepts any count.
CheckedResult readChecked(const std::string& resolvedPath, CheckedFile& out, std::uint16_t channels = 1);

// The program's message for a checked read that failed: " I can not open the
// following file: %s" (with `cannotOpen` in its place when given) for a file
// that cannot be read, the format message for everything else.
std::string readFailureMessage(CheckedResult r, const std::string& path, const char* cannotOpen = nullptr);

// Level of a block of 16-bit values: 10 log10(sum x^2 / N); -inf for
// silence or an empty block.
double level(const std::int16_t* x, std::size_t n);
double level(const double* x, std::size_t n);
inline double level(const std::vector<std::int16_t>& x) { return level(x.data(), x.size()); }
inline double level(const std::vector<double>& x) { return level(x.data(), x.size()); }
inline double dbToGain(double db) { return std::pow(10.0, db * 0.05); }

// The limited conversion: above 32767 -> 32767, below -32767 -> -32767, then
// truncated toward zero. NaN becomes 0.
std::int16_t toPcmLimited(double v);
// Truncation toward zero for values "without limiting"; values outside the
// 16-bit range saturate instead of wrapping around.
std::int16_t toPcmTruncated(double v);

// Writes header + samples through replaceFile (platform/ReplaceFile.h), so
// no half-written file is left. False when it cannot be created.
bool writeFile(const std::string& resolvedPath, const std::uint8_t* header, std::size_t headerSize,
               const std::vector<std::int16_t>& samples);
bool writeFile(const std::string& resolvedPath, const Header& header, const std::vector<std::int16_t>& samples);
// A 16-bit PCM file with a fresh canonical header describing exactly the
// samples written. False when it cannot be created, or when the samples are
// more than a wave header can describe.
bool writeWave(const std::string& resolvedPath, std::uint32_t sampleRate, std::uint16_t channels,
               const std::vector<std::int16_t>& samples);

// Message with the path put into a "%s" text.
std::string withPath(const char* text, const std::string& path);

}  // namespace pv::wave
