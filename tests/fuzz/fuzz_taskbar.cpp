// The task-bar module status file (".tbm"): decoded into a fresh document. A
// refused file leaves both settings files' bytes as they were; an accepted
// one is written again and reads back to the same bytes.
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "document/PravolinDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pvfuzz::Environment& env = pvfuzz::Environment::get();
    env.beginInput();
    auto doc = std::make_unique<CPravolinDoc>();
    const std::vector<std::uint8_t> barBefore = doc->TaskBarModuleBytes();
    const std::vector<std::uint8_t> layoutBefore = doc->LayoutStatusBytes();
    if (!doc->LoadTaskBarModuleBytes(std::vector<std::uint8_t>(data, data + size), "fuzz.tbm")) {
        pvfuzz::check(doc->TaskBarModuleBytes() == barBefore && doc->LayoutStatusBytes() == layoutBefore,
                      "a refused file changes no setting");
        pvfuzz::check(!env.sink().entries().empty(), "a refused file says so");
        return 0;
    }
    const std::vector<std::uint8_t> saved = doc->TaskBarModuleBytes();
    auto again = std::make_unique<CPravolinDoc>();
    pvfuzz::check(again->LoadTaskBarModuleBytes(saved, "saved"), "a written file loads");
    pvfuzz::check(again->TaskBarModuleBytes() == saved, "a written file reads back to the same bytes");
    return 0;
}
