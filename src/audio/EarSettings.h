#pragma once
// Speech-processor settings of one ear.
#include <string>

struct EarSettings {
};
