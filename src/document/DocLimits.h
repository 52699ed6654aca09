#pragma once
// Fixed limits of the program's tables. Every table is sized to its limit and
// nothing grows; every count or index read from a file is checked against
// these before use.
namespace pv {
inline constexpr int MaxTokens = 10000;       // tokens of a project, trials of a run
inline constexpr int MaxChoices = 100;        // response choices and buttons
inline constexpr int MaxTokenTexts = 10;      // display texts per token
inline constexpr int MaxCategoryRows = 10;
inline constexpr int MaxCategoryValues = 250; // selectable values of one category row
inline constexpr int MaxModules = 50;
inline constexpr int MaxTaskGroups = 50;
inline constexpr int MaxTasksPerGroup = 50;
inline constexpr int MaxStoryTokens = 256;
inline constexpr int MaxProjects = 100;
inline constexpr int MaxOutputChannels = 24;
inline constexpr int MaxFeatures = 6;
inline constexpr int MaxSpeechListEntries = 100;
inline constexpr int MaxNoiseListEntries = 100;
// Number of response choices selected by a training level's choice-count index.
inline constexpr int LevelChoiceCounts[7] = {2, 4, 6, 9, 12, 16, 20};
// Bounds of the settings' numbers as the status file takes them back (the
// windows that edit them keep to the same, or a saved file could not be
// read again). Levels, gains, signal-to-noise ratios and roving ranges in
// dB: wide enough for any setting, small enough that a gain keeps every
// sample a number.
inline constexpr double MaxDecibels = 200.0;
inline constexpr double MaxWindowMs = 60000.0;   // level window, noise margin: one minute
inline constexpr double MaxPlainValue = 1.0e9;   // numbers that are only shown or compared
// The speech processor's settings. Frequencies get only a bound; whether
// they make sense together is judged with the processor's other settings.
inline constexpr double MaxFrequencyHz = 1.0e6;
inline constexpr int MaxSlope = 960;             // filter slopes, dB per octave
inline constexpr double MaxF0Hz = 2000.0;        // its sixth is a filter order
inline constexpr double MaxSmearingMm = 100.0;   // smearing bandwidth
inline constexpr int MinElevation = -40;         // degrees of a rendered source
inline constexpr int MaxElevation = 90;
}  // namespace pv
