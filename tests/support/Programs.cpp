/*
 * Runs a program by fork and exec while collecting what it prints, and gets TCP ports on the
 * loopback address by binding to port 0, which leaves the choice to the kernel.
 */
#include "support/Programs.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pvtest {

bool runProgram(const std::vector<std::string>& args, std::string* output, const char* folder) {
    int pipefd[2];
    if (args.empty() || pipe(pipefd) != 0) return false;
    const pid_t pid = fork();
    if (pid == 0) {
        // Both streams share one pipe, so the text keeps the order in which it was written.
        dup2(pipefd[1], 1);
        dup2(pipefd[1], 2);
        close(pipefd[0]);
        close(pipefd[1]);
        // _exit leaves without the exit handlers and buffered output copied from the parent. 126
        // and 127 both make runProgram return false.
        if (folder && chdir(folder) != 0) _exit(126);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The read loop ends when no write end is open, so the parent must close its own first.
    // Waiting comes after reading, because a child facing a full pipe would never exit.
    close(pipefd[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(pipefd[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    close(pipefd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (output) *output = out;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Gives 0 on failure. The socket is closed again, so the port is not reserved for the caller.
int freeLoopbackPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

// The caller owns the returned descriptor and closes it.
int listenOnLoopback(int backlog, int& port) {
    port = 0;
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s, backlog) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        close(s);
        return -1;
    }
    port = ntohs(a.sin_port);
    return s;
}

}  // namespace pvtest
