// The status file (".PVS"): read and applied to a fresh document in a copy
// of the demo folder. A refused file leaves the document byte for byte as it
// was; an accepted one saves, and the saved file loads back to the same
// bytes.
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "document/PravolinDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pvfuzz::Environment& env = pvfuzz::Environment::get();
    env.beginInput();
    auto doc = std::make_unique<CPravolinDoc>();
    const std::vector<std::uint8_t> before = doc->StatusFileBytes();
    if (!doc->LoadStatusBytes(std::vector<std::uint8_t>(data, data + size), "fuzz.PVS")) {
        pvfuzz::check(doc->StatusFileBytes() == before, "a refused status file leaves the document as it was");
        return 0;
    }
    const std::vector<std::uint8_t> saved = doc->StatusFileBytes();
    auto again = std::make_unique<CPravolinDoc>();
    pvfuzz::check(again->LoadStatusBytes(saved, "saved.PVS"), "a saved status file loads");
    pvfuzz::check(again->StatusFileBytes() == saved, "a saved status file loads back to the same bytes");
    return 0;
}
