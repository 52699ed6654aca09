#pragma once
// The desktop's launcher as a test sets it up: the search path holds no
// xdg-open, or an xdg-open that is there; either way, on the offscreen
// platform the desktop opens nothing.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace pvtest {

class LauncherOnPath {
public:
    // `installed`: an xdg-open (that does nothing) in `folder`/bin, the only
    // folder of the search path; else the path names an empty folder.
    LauncherOnPath(const std::string& folder, bool installed) {
        const char* p = std::getenv("PATH");
        previous_ = p ? p : "";
        const std::string bin = folder + (installed ? "/bin" : "/empty-bin");
        std::filesystem::create_directories(bin);
        if (installed) {
            std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nexit 0\n";
            std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
        }
        setenv("PATH", bin.c_str(), 1);
    }
    ~LauncherOnPath() { setenv("PATH", previous_.c_str(), 1); }
    LauncherOnPath(const LauncherOnPath&) = delete;
    LauncherOnPath& operator=(const LauncherOnPath&) = delete;

private:
    std::string previous_;
};

}  // namespace pvtest
