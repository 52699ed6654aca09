#pragma once
// Other programs as the tests run them: by an argument list, never a shell.
#include <string>
#include <vector>

namespace pvtest {

// Runs args[0] (a path) with the rest as its arguments, in `folder` when
// given; its output and errors together in `output`. True when it exits 0.
bool runProgram(const std::vector<std::string>& args, std::string* output, const char* folder = nullptr);

// A TCP port on 127.0.0.1 that nothing listens on just now.
int freeLoopbackPort();

// A socket listening on 127.0.0.1 at a port of the system's choosing, with
// that port in `port`; -1 (and `port` 0) when none could be had.
int listenOnLoopback(int backlog, int& port);

}  // namespace pvtest
