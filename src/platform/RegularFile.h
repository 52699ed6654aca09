#pragma once
// Opening files that outside input names (a status file names the
// configuration and the corner files, a configuration names its lists):
// only regular files are opened, so a device, a pipe or a folder can neither
// block the program nor feed it without end, and each kind of file has a
// size limit fitting it.
#include <cstdint>
#include <cstdio>
#include <string>

namespace pv {

enum class FileRefusal { None, CannotOpen, NotRegular, TooLarge };

// Sizes of the kinds of file read whole or line by line.
inline constexpr std::uint64_t MaxConfigurationBytes = 16u << 20;  // configuration and module files
inline constexpr std::uint64_t MaxParameterBytes = 1u << 20;       // corner and custom parameter files, short lists
inline constexpr std::uint64_t MaxSettingsBytes = 4u << 20;        // INI stores
inline constexpr std::uint64_t MaxArchiveBytes = 64u << 20;        // status and other archive files
inline constexpr std::uint64_t NoSizeLimit = UINT64_MAX;

// Opens a regular file for reading ("rb"); nullptr and the reason otherwise.
std::FILE* openRegularFile(const std::string& resolvedPath, std::uint64_t maxBytes, FileRefusal* why = nullptr);

// Reads a whole regular file of at most maxBytes.
bool readRegularFile(const std::string& resolvedPath, std::uint64_t maxBytes, std::string& bytes,
                     FileRefusal* why = nullptr);

// A message for a refused file (empty for None and CannotOpen, which each
// reader words itself).
std::string refusalMessage(FileRefusal why, const std::string& path, std::uint64_t maxBytes);

}  // namespace pv
