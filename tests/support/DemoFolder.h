#pragma once
// The demo folder as a user's copy holds it: the shipped files and the
// material the build makes (tokens, pictures, status files).
#include <filesystem>
#include <string>

#include "support/TestFolder.h"

namespace pvtest {

// Into `folder` (made when missing), a program folder of any name.
inline void copyDemoFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    const fs::path shipped = fs::path(PV_TEST_DATA).parent_path().parent_path() / "resources" / "demo";
    fs::create_directories(folder);
    for (const fs::path& from : {shipped, fs::path(PV_DEMO_DIR)})
        fs::copy(from, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

inline void copyDemoFolder(const TestFolder& folder) { copyDemoFolder(folder.path()); }

}  // namespace pvtest
