#pragma once
// Output volume controllers on the 0..65535 scale.

class IOutputVolume {
public:
    virtual ~IOutputVolume() = default;
};
