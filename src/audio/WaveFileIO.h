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

// Raw reading: the first 44 bytes are the header, the sample count is the
// data size (bytes 40..43) / 2; nothing else is checked. A file that ends
// early gives the samples it holds. False when the file cannot be opened or
// is shorter than a header.
struct RawFile {
    Header header{};
    std::vector<std::int16_t> samples;
    std::uint32_t sampleRate() const { return getU32(header.data() + 24); }
    std::uint32_t dataSize() const { return getU32(header.data() + 40); }
};
bool readRaw(const std::string& resolvedPath, RawFile& out);

// Checked reading: the RIFF chunks are walked with every size checked
// against the file; the format chunk and the data chunk must be present.
enum class CheckedResult { Ok, CannotLoad, NotMono16 };
struct CheckedFile {
    Format format;
    std::vector<std::int16_t> samples;  // only when the format is 16-bit mono
    std::uint32_t dataSize = 0;
};
CheckedResult readChecked(const std::string& resolvedPath, CheckedFile& out);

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

// Writes header + samples to a temporary name beside the path and renames
// it, so no half-written file is left. False when it cannot be created.
bool writeFile(const std::string& resolvedPath, const std::uint8_t* header, std::size_t headerSize,
               const std::vector<std::int16_t>& samples);
bool writeFile(const std::string& resolvedPath, const Header& header, const std::vector<std::int16_t>& samples);

// Message with the path put into a "%s" text.
std::string withPath(const char* text, const std::string& path);

}  // namespace pv::wave
