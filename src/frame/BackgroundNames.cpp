#include "frame/BackgroundNames.h"

// Index 9 keeps its trailing blank: stored names and list selections compare
// against the text exactly as it is.
const std::array<std::string, BackgroundCount> BackgroundNames = {
    "Corvenal Technology", "Pencil In the Middle", "Twinkle Little Stars", "Sea Shell in Beach",
    "Beatiful Tulip",      "Christmas Day",        "Cloud in the Sky",     "Cloud in the Sky II",
    "Smooth Rock",         "New 3D Look ",         "Watermark",            "Rain Drop",
    "Lotus Flower",        "Building Blocks",      "Regular Marble",       "Irregular Rock",
    "Light Rain Drop",     "Rose Flower",          "Yellow Stucco",        "Fresh Wood",
};

const std::string& backgroundName(int index)
{
    static const std::string none;
    if (index < 0 || index >= BackgroundCount)
        return none;
    return BackgroundNames[static_cast<std::size_t>(index)];
}
