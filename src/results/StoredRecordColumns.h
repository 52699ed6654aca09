#pragma once
// The columns of a listed result record, the same in the results database
// and on the central server: a test record's session, task, matrix, type,
// percent correct, time, module, program, SNR, deviation, date and notes; a
// training record's session, task, level, percent correct, time, module and
// date. Each is read from column `first` on of one row; `Row` reads that row
// by column: integer(c), real(c), text(c) (program text) and isNull(c).
#include <cstdint>

#include "results/ResultsDatabase.h"

namespace pv {

template <class Row>
void readDate(const Row& row, int c, ResultDate& date) {
    date.valid = !row.isNull(c);
    date.days = date.valid ? row.real(c) : 0.0;
}

template <class Row>
void readTestColumns(const Row& row, int first, ResultRecord& r) {
    r.SessionId = static_cast<int32_t>(row.integer(first));
    r.TaskId = static_cast<int32_t>(row.integer(first + 1));
    r.Matrix = row.text(first + 2);
    r.TypeOrLevel = static_cast<int16_t>(row.integer(first + 3));
    r.Correct = static_cast<float>(row.real(first + 4));
    r.Time = static_cast<int16_t>(row.integer(first + 5));
    r.Module = static_cast<int16_t>(row.integer(first + 6));
    r.Program = static_cast<int16_t>(row.integer(first + 7));
    r.Snr = static_cast<float>(row.real(first + 8));
    r.Stdev = static_cast<float>(row.real(first + 9));
    readDate(row, first + 10, r.Date);
    r.Notes = row.text(first + 11);
}

template <class Row>
void readTrainingColumns(const Row& row, int first, ResultRecord& r) {
    r.SessionId = static_cast<int32_t>(row.integer(first));
    r.TaskId = static_cast<int32_t>(row.integer(first + 1));
    r.TypeOrLevel = static_cast<int16_t>(row.integer(first + 2));
    r.Correct = static_cast<float>(row.real(first + 3));
    r.Time = static_cast<int16_t>(row.integer(first + 4));
    r.Module = static_cast<int16_t>(row.integer(first + 5));
    readDate(row, first + 6, r.Date);
}

}  // namespace pv
