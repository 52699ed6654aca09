#pragma once
// The names of the 20 background pictures, index 0 to 19, one table for the
// whole program. The pictures are in the same order.
#include <array>
#include <string>

inline constexpr int BackgroundCount = 20;

extern const std::array<std::string, BackgroundCount> BackgroundNames;

// The name at `index`, or an empty string when the index is outside the table
// (indices come from files and are checked before use).
const std::string& backgroundName(int index);
