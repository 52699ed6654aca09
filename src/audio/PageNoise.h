#pragma once
// Settings of the background noise and the noise mixing operation.
#include <string>

class CPageNoise {
public:
};
