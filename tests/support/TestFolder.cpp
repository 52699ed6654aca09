#include "support/TestFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/IniStore.h"
#include "platform/Path.h"

namespace fs = std::filesystem;

namespace pvtest {

TestFolder::TestFolder() {
    std::string tmpl = (fs::temp_directory_path() / "pvtest-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
    previousCwd_ = fs::current_path().string();
    previousProgramFolder_ = pv::path::programFolder();
    fs::current_path(path_);
    pv::path::setProgramFolder(path_);
    setenv("PV_CONFIG_HOME", (path_ + "/.config").c_str(), 1);
    pv::resetStores();
}

TestFolder::~TestFolder() {
    std::error_code ec;
    fs::current_path(previousCwd_, ec);
    pv::path::setProgramFolder(previousProgramFolder_);
    pv::resetStores();
    fs::remove_all(path_, ec);
}

std::string TestFolder::write(const std::string& name, const std::string& bytes) const {
    fs::path p = fs::path(path_) / name;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << bytes;
    return p.string();
}

std::string TestFolder::read(const std::string& name) const { return readFile((fs::path(path_) / name).string()); }

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string TestFolder::copyFixture(const std::string& fixture, const std::string& as) const {
    fs::path target = fs::path(path_) / (as.empty() ? fs::path(fixture).filename().string() : as);
    fs::create_directories(target.parent_path());
    fs::copy_file(fixturePath(fixture), target, fs::copy_options::overwrite_existing);
    return target.string();
}

std::string fixturePath(const std::string& relative) { return std::string(PV_TEST_DATA) + "/" + relative; }

}  // namespace pvtest
