#pragma once
// A fresh temporary program folder for one test: created, made the current
// folder and the program folder, and removed afterwards with the previous
// current folder restored.
#include <string>

namespace pvtest {

class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes bytes to a file below the folder (folders created); returns its path.
    std::string write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    // Copies a file from tests/data into the folder under `as` (default: same name).
    std::string copyFixture(const std::string& fixture, const std::string& as = std::string()) const;

private:
    std::string path_;
    std::string previousCwd_;
    std::string previousProgramFolder_;
};

// Path of a file under tests/data.
std::string fixturePath(const std::string& relative);

// The bytes of a file; empty when it cannot be read.
std::string readFile(const std::string& path);

}  // namespace pvtest
