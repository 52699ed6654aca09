// The task-bar module status file (".tbm"), through the check shared with
// the layout status file.
#include "TaskSettingsInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return pvfuzz::fuzzTaskSettingsFile(data, size, &CPravolinDoc::LoadTaskBarModuleBytes,
                                        &CPravolinDoc::TaskBarModuleBytes, "fuzz.tbm");
}
