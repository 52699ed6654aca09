#include "support/CupsServer.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "support/Programs.h"
#include "support/TestFolder.h"

namespace fs = std::filesystem;

namespace pvtest {
namespace {

constexpr const char* Cupsd = "/usr/sbin/cupsd";
constexpr const char* Lpadmin = "/usr/sbin/lpadmin";
constexpr const char* Cupsreject = "/usr/sbin/cupsreject";
constexpr const char* Lpstat = "/usr/bin/lpstat";
constexpr const char* PassThrough = "/usr/lib/cups/filter/gziptoany";

// A printer description whose one filter hands a PDF document on unchanged.
constexpr const char* PassThroughPpd = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "PVFILE.PPD"
*Manufacturer: "Test"
*Product: "(File)"
*ModelName: "Test file printer"
*ShortNickName: "Test file printer"
*NickName: "Test file printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*TTRasterizer: Type42
*cupsFilter: "application/pdf 0 gziptoany"
*OpenUI *PageSize: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: ""
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4: "595 842"
)PPD";

void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

void setOrUnset(const char* name, bool had, const std::string& value) {
    if (had)
        setenv(name, value.c_str(), 1);
    else
        unsetenv(name);
}

}  // namespace

CupsServer::CupsServer() {
    for (const char* program : {Cupsd, Lpadmin, Cupsreject, Lpstat, PassThrough})
        if (access(program, X_OK) != 0) {
            why_ = std::string("the print service is not installed (no ") + program +
                   "): scripts/setup.sh installs cups-daemon, cups-client and cups-core-drivers";
            return;
        }
    available_ = true;
    char pattern[] = "/tmp/pvcups-XXXXXX";
    if (!mkdtemp(pattern)) {
        ADD_FAILURE() << "no temporary folder for the print service";
        return;
    }
    dir_ = pattern;
    chmod(dir_.c_str(), 0755);  // its filters run as the service's own user
    for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log", "out", "home"})
        fs::create_directories(dir_ + "/" + sub);
    port_ = freeLoopbackPort();
    put(dir_ + "/cupsd.conf", "Listen 127.0.0.1:" + std::to_string(port_) +
                                  "\nLogLevel info\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                  "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n"
                                  "</Policy>\n");
    std::string files = "FileDevice Yes\nServerRoot " + dir_ + "\nRequestRoot " + dir_ + "/spool\nTempDir " + dir_ +
                        "/spool/tmp\nCacheDir " + dir_ + "/cache\nStateDir " + dir_ + "/state\nErrorLog " + dir_ +
                        "/log/error_log\nAccessLog " + dir_ + "/log/access_log\nPageLog " + dir_ + "/log/page_log\n";
    if (geteuid() == 0) {
        files += "SystemGroup root\n";  // the filters run as the lp user
    } else {
        const passwd* pw = getpwuid(getuid());
        const group* gr = getgrgid(getgid());
        if (pw && gr)
            files += std::string("User ") + pw->pw_name + "\nGroup " + gr->gr_name + "\nSystemGroup " + gr->gr_name + "\n";
    }
    put(dir_ + "/cups-files.conf", files);
    put(dir_ + "/file.ppd", PassThroughPpd);
    std::string failing = PassThroughPpd;
    failing.replace(failing.find("0 gziptoany"), 11, "0 /bin/false");
    put(dir_ + "/failing.ppd", failing);
    // Reads the whole job, then fails it a few seconds later.
    const std::string later = dir_ + "/faillater";
    put(later, "#!/bin/sh\ncat > /dev/null\nsleep " + std::to_string(LaterSeconds) +
                   "\necho 'ERROR: Paper jam' >&2\nexit 1\n");
    chmod(later.c_str(), 0755);
    std::string failingLater = PassThroughPpd;
    failingLater.replace(failingLater.find("0 gziptoany"), 11, "0 " + later);
    put(dir_ + "/faillater.ppd", failingLater);

    if (const char* s = std::getenv("CUPS_SERVER")) hadServer_ = true, oldServer_ = s;
    if (const char* h = std::getenv("HOME")) hadHome_ = true, oldHome_ = h;
    setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(port_)).c_str(), 1);
    setenv("HOME", (dir_ + "/home").c_str(), 1);
    cupsSetServer(nullptr);  // this thread's libcups (Qt's print dialog) reads the new one
    if (!start()) ADD_FAILURE() << "cupsd did not start:\n" << log();
}

CupsServer::~CupsServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGCONT);
        ::kill(pid_, SIGTERM);
        int status = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                ::kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    if (available_) {
        setOrUnset("CUPS_SERVER", hadServer_, oldServer_);
        setOrUnset("HOME", hadHome_, oldHome_);
        cupsSetServer(nullptr);
    }
    if (!dir_.empty()) {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
}

bool CupsServer::start() {
    const std::string log = dir_ + "/log/cupsd.out";
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        setpgid(0, 0);  // no signal meant for the tests reaches it
        execl(Cupsd, Cupsd, "-f", "-c", (dir_ + "/cupsd.conf").c_str(), "-s", (dir_ + "/cups-files.conf").c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid < 0) return false;
    pid_ = pid;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = 0;
            return false;
        }
        std::string out;
        if (tool({Lpstat, "-r"}, &out) && out.find("not running") == std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool CupsServer::tool(const std::vector<std::string>& args, std::string* output) const {
    std::string out;
    const bool ok = runProgram(args, &out);
    if (output) *output = out;
    if (!ok && !output) ADD_FAILURE() << args[0] << " failed:\n" << out;
    return ok;
}

bool CupsServer::addQueue(const std::string& name, Failing failing) {
    const char* ppd = failing == Failing::AtOnce ? "/failing.ppd" : failing == Failing::Later ? "/faillater.ppd" : "/file.ppd";
    // A failed job is aborted, the queue goes on with the next.
    return tool({Lpadmin, "-p", name, "-E", "-v", "file://" + dir_ + "/out/" + name, "-P", dir_ + ppd, "-o",
                 "printer-error-policy=abort-job"});
}

bool CupsServer::removeQueue(const std::string& name) { return tool({Lpadmin, "-x", name}); }

bool CupsServer::makeDefault(const std::string& name) { return tool({Lpadmin, "-d", name}); }

bool CupsServer::reject(const std::string& name, const std::string& reason) {
    return tool({Cupsreject, "-r", reason, name});
}

std::string CupsServer::printed(const std::string& name, int waitMs) const {
    const std::string path = dir_ + "/out/" + name;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const std::string bytes = readFile(path);
        // Whole once the service has finished the job.
        if (bytes.rfind("%%EOF") != std::string::npos && bytes.size() - bytes.rfind("%%EOF") <= 8) return bytes;
        if (std::chrono::steady_clock::now() >= until) return bytes;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool CupsServer::connected() const {
    // /proc/net/tcp: "sl local rem st ...", addresses as hex "ADDR:PORT", 01 = established.
    std::ifstream in("/proc/net/tcp");
    std::string line;
    std::getline(in, line);
    char port[8];
    std::snprintf(port, sizeof port, ":%04X", static_cast<unsigned>(port_));
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string sl, local, remote, state;
        fields >> sl >> local >> remote >> state;
        if (state == "01" && (local.ends_with(port) || remote.ends_with(port))) return true;
    }
    return false;
}

std::string CupsServer::log() const {
    return readFile(dir_ + "/log/cupsd.out") + readFile(dir_ + "/log/error_log");
}

}  // namespace pvtest
