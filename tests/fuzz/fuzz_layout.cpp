// The layout status file (".DAT"), through the check shared with the
// task-bar module status file.
#include "TaskSettingsInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return pvfuzz::fuzzTaskSettingsFile(data, size, &CPravolinDoc::LoadLayoutStatusBytes,
                                        &CPravolinDoc::LayoutStatusBytes, "fuzz.dat");
}
