#pragma once
// The demo folder as a user's copy holds it: the shipped files and the
// material the build makes (tokens, pictures, status files).
#include <filesystem>

#include "support/TestFolder.h"

namespace pvtest {

inline void copyDemoFolder(const TestFolder& folder) {
    namespace fs = std::filesystem;
    const fs::path shipped = fs::path(PV_TEST_DATA).parent_path().parent_path() / "resources" / "demo";
    for (const fs::path& from : {shipped, fs::path(PV_DEMO_DIR)})
        fs::copy(from, folder.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

}  // namespace pvtest
