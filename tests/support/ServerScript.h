#pragma once
// The administrator's server scripts (scripts/server-*.sh) run as another
// program runs them: in a session of their own, so with no terminal to ask
// at, and with a given standard input.
#include <string>

namespace pvtest {

// What one run gave.
struct ScriptRun {
    int status = -1;       // the exit code (-1: it did not exit)
    std::string out;       // its standard output
    std::string messages;  // its standard error
};

// scripts/NAME of the source tree with `arguments` (shell words), `input` as
// its standard input, after `prefix` (such as "timeout 60 " or "VAR=value ").
ScriptRun runScript(const std::string& name, const std::string& arguments, const std::string& input = "",
                    const std::string& prefix = "");

}  // namespace pvtest
