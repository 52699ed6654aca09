#pragma once
// The data of the current run: trial order, answers, scores, matrices.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "document/DocLimits.h"

struct RunData {
};
