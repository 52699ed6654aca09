#pragma once
// The two task-bar settings files (the module status ".tbm" and the layout
// status ".DAT") are fuzzed alike: the input is decoded into a fresh
// document. A refused file leaves both settings files' bytes as they were
// and says so; an accepted one is written again and reads back to the same
// bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "document/PravolinDoc.h"

namespace pvfuzz {

using SettingsLoad = bool (CPravolinDoc::*)(std::vector<std::uint8_t>, const std::string&);
using SettingsBytes = std::vector<std::uint8_t> (CPravolinDoc::*)() const;

inline int fuzzTaskSettingsFile(const std::uint8_t* data, std::size_t size, SettingsLoad load, SettingsBytes bytes,
                                const char* name) {
    Environment& env = Environment::get();
    env.beginInput();
    auto doc = std::make_unique<CPravolinDoc>();
    const std::vector<std::uint8_t> barBefore = doc->TaskBarModuleBytes();
    const std::vector<std::uint8_t> layoutBefore = doc->LayoutStatusBytes();
    if (!((*doc).*load)(std::vector<std::uint8_t>(data, data + size), name)) {
        check(doc->TaskBarModuleBytes() == barBefore && doc->LayoutStatusBytes() == layoutBefore,
              "a refused file changes no setting");
        check(!env.sink().entries().empty(), "a refused file says so");
        return 0;
    }
    const std::vector<std::uint8_t> saved = ((*doc).*bytes)();
    auto again = std::make_unique<CPravolinDoc>();
    check(((*again).*load)(saved, "saved"), "a written file loads");
    check(((*again).*bytes)() == saved, "a written file reads back to the same bytes");
    return 0;
}

}  // namespace pvfuzz
