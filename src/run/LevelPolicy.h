#pragma once
// The training level after a run: up, kept or down by the run's score against
// the level's target score, on the rows of the project's level table.
// Pure arithmetic over plain values; applying the decision to the document
// (settings of the new row, dialogs, the re-saved task status file) is the
// end of the run's business (run/EndOfRun.h).
#include <array>

namespace pv {

enum class LevelMove {
    Up,          // the score reached the target: the next row (or the last one again)
    Kept,        // below the target but not below the lower bound
    Down,        // below the lower bound: the previous row
    FloorThanks, // below the lower bound at the first row: nothing changes
};

// One row of the level table: choice-count index, difficulty, similarity, the
// three position modes, target score (%) and lower bound (%), and two spare
// numbers.
using LevelRow = std::array<int, 10>;

struct LevelInput {
    double score = 0.0;   // the run's score (percent)
    double target = 0.0;  // the score that moves the level up (percent)
    int row = 0;          // current row, counted from 0
    int rows = 1;         // rows of the level table
    bool rowsHaveTarget = false;      // rows carry their own target (element 6)
    bool rowsHaveLowerBound = false;  // rows carry their own lower bound (element 7)
    const LevelRow* table = nullptr;  // `rows` rows (may be null when neither flag is set)
};

struct LevelDecision {
    LevelMove move = LevelMove::Kept;
    int oldRow = 0;           // the row the run was taken at (clamped into the table)
    int newRow = 0;           // the row in use afterwards
    bool maximumReached = false;  // went up at the last row and stays there
    double lowerBound = 0.0;  // the bound the score was compared with
    double newTarget = 0.0;   // the target in use afterwards
};

// A score counts as reaching a bound when it is no more than this below it,
// so that a score which prints as the bound (64.00 against 64) is never
// judged by the last bit of a floating-point sum.
inline constexpr double LevelScoreTolerance = 1e-9;

// The decision for one finished run. A table of fewer than one row counts as
// one row, and a row outside the table is taken as the nearest row.
LevelDecision decideLevel(const LevelInput& in);

}  // namespace pv
