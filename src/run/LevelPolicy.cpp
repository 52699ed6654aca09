/*
 * Turns one run's score into a row move by testing the target first, then the lower bound, then
 * whether a row below exists.
 */
#include "run/LevelPolicy.h"

#include <algorithm>

namespace pv {

namespace {

bool reaches(double score, double bound) { return score >= bound - LevelScoreTolerance; }

}  // namespace

LevelDecision decideLevel(const LevelInput& in) {
    LevelDecision d;
    const int rows = std::max(in.rows, 1);
    const int row = std::clamp(in.row, 0, rows - 1);
    const bool haveTable = in.table != nullptr;
    d.oldRow = d.newRow = row;
    d.newTarget = in.target;
    // Without a bound of its own a row uses 80% of the target, so a target of 80 keeps the row
    // from 64 up.
    d.lowerBound = (in.rowsHaveLowerBound && haveTable) ? in.table[row][7] : 0.8 * in.target;

    if (reaches(in.score, in.target)) {
        d.move = LevelMove::Up;
        d.newRow = row + 1;
        if (d.newRow >= rows) {
            d.newRow = rows - 1;
            d.maximumReached = true;
        }
    } else if (reaches(in.score, d.lowerBound)) {
        d.move = LevelMove::Kept;
        return d;
    } else if (row > 0) {
        d.move = LevelMove::Down;
        d.newRow = row - 1;
    } else {
        d.move = LevelMove::FloorThanks;
        return d;
    }
    // Reached only after Up or Down; at the last row this reads that row's own target again.
    if (in.rowsHaveTarget && haveTable) d.newTarget = in.table[d.newRow][6];
    return d;
}

}  // namespace pv
