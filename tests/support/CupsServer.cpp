/*
 * Runs a private cupsd on a loopback port out of a temporary folder and reads back what it did
 * with the print jobs. The constructor writes the configuration and the printer descriptions,
 * points the CUPS variables at them and starts the service; the destructor stops it. Queue changes
 * go through the command-line tools by way of tool(), and a queue prints into a file under out/,
 * which printed() polls. queues_ and default_ remember what was set up, so that crashAndComeBack
 * can make it again after killing the service.
 */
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
constexpr const char* Lp = "/usr/bin/lp";
constexpr const char* Cupsdisable = "/usr/sbin/cupsdisable";
// The printer description names this filter without its folder; the full path serves only the
// constructor's check that it is installed.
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
*PageSize Letter/US Letter: ""
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4: "0 0 595 842"
*ImageableArea Letter: "0 0 612 792"
*DefaultPaperDimension: A4
*PaperDimension A4: "595 842"
*PaperDimension Letter: "612 792"
)PPD";

void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The service's configuration, listening on 127.0.0.1:`port`.
std::string configuration(int port, CupsServer::JobHistory history) {
    // Everyone may do everything, so that lpadmin and the other tools never stop to ask for a
    // password. The info level matters too: jobsCompleted counts lines that are logged at that
    // level.
    return "Listen 127.0.0.1:" + std::to_string(port) +
           "\nLogLevel info\nWebInterface No\nBrowsing No\nDefaultAuthType None\n" +
           std::string(history == CupsServer::JobHistory::None ? "PreserveJobHistory No\n" : "") +
           "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
           "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n"
           "</Policy>\n";
}

// A small PDF document, as another user sends it.
constexpr const char* OtherUsersPage =
    "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj 2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj "
    "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 100 100]>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";

// `had` is kept apart from the value because a variable set to an empty string is not the same as
// one that is unset.
void setOrUnset(const char* name, bool had, const std::string& value) {
    if (had)
        setenv(name, value.c_str(), 1);
    else
        unsetenv(name);
}

}  // namespace

CupsServer::CupsServer(JobHistory history) : history_(history) {
    // Returns at the first missing program, before a folder is made or a variable changed, and
    // why_ then names that program.
    for (const char* program : {Cupsd, Lpadmin, Cupsreject, Cupsdisable, Lpstat, Lp, PassThrough})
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
    for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log", "out", "home/.cups", "client"})
        fs::create_directories(dir_ + "/" + sub);
    port_ = freeLoopbackPort();
    put(dir_ + "/cupsd.conf", configuration(port_, history_));
    std::string files = "FileDevice Yes\nServerRoot " + dir_ + "\nRequestRoot " + dir_ + "/spool\nTempDir " + dir_ +
                        "/spool/tmp\nCacheDir " + dir_ + "/cache\nStateDir " + dir_ + "/state\nErrorLog " + dir_ +
                        "/log/error_log\nAccessLog " + dir_ + "/log/access_log\nPageLog " + dir_ + "/log/page_log\n";
    if (geteuid() == 0) {
        files += "SystemGroup root\n";  // the filters run as the lp user
    } else {
        // Without root cupsd cannot switch to another user, so the filters are to run as the user
        // of the tests, whose group also becomes the administrators' group.
        const passwd* pw = getpwuid(getuid());
        const group* gr = getgrgid(getgid());
        if (pw && gr)
            files += std::string("User ") + pw->pw_name + "\nGroup " + gr->gr_name + "\nSystemGroup " + gr->gr_name + "\n";
    }
    put(dir_ + "/cups-files.conf", files);
    put(dir_ + "/file.ppd", PassThroughPpd);
    std::string failing = PassThroughPpd;
    // The 11 characters are "0 " and the nine of "gziptoany"; the filter line then ends in
    // "application/pdf 0 /bin/false", a filter that exits with an error at once.
    failing.replace(failing.find("0 gziptoany"), 11, "0 /bin/false");
    put(dir_ + "/failing.ppd", failing);
    // Reads the whole job, then fails it seconds later.
    for (const auto& [file, seconds] : {std::pair<std::string, int>{"faillater", LaterSeconds},
                                        std::pair<std::string, int>{"failmuchlater", MuchLaterSeconds}}) {
        const std::string later = dir_ + "/" + file;
        put(later, "#!/bin/sh\ncat > /dev/null\nsleep " + std::to_string(seconds) +
                       "\necho 'ERROR: Paper jam' >&2\nexit 1\n");
        // The service has to execute the script, under another user when the tests run as root.
        chmod(later.c_str(), 0755);
        std::string failingLater = PassThroughPpd;
        failingLater.replace(failingLater.find("0 gziptoany"), 11, "0 " + later);
        put(dir_ + "/" + file + ".ppd", failingLater);
    }

    // The old values are copied into strings before the setenv calls below, which may invalidate
    // the pointers from getenv.
    if (const char* s = std::getenv("CUPS_SERVER")) hadServer_ = true, oldServer_ = s;
    if (const char* h = std::getenv("HOME")) hadHome_ = true, oldHome_ = h;
    if (const char* r = std::getenv("CUPS_SERVERROOT")) hadRoot_ = true, oldRoot_ = r;
    setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(port_)).c_str(), 1);
    setenv("HOME", (dir_ + "/home").c_str(), 1);
    setenv("CUPS_SERVERROOT", (dir_ + "/client").c_str(), 1);
    cupsSetServer(nullptr);  // this thread's libcups (Qt's print dialog) reads the new one
    put(dir_ + "/other.pdf", OtherUsersPage);
    // Comes last because start needs the files written above, and its lpstat finds the service
    // through CUPS_SERVER.
    if (!start(dir_ + "/cupsd.conf")) ADD_FAILURE() << "cupsd did not start:\n" << log();
}

CupsServer::~CupsServer() {
    stop();
    if (available_) {
        setOrUnset("CUPS_SERVER", hadServer_, oldServer_);
        setOrUnset("HOME", hadHome_, oldHome_);
        setOrUnset("CUPS_SERVERROOT", hadRoot_, oldRoot_);
        cupsSetServer(nullptr);
    }
    if (!dir_.empty()) {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
}

// Asks the service to end and reaps it, with SIGKILL after 10 seconds. SIGCONT goes first because
// a suspended process would not act on SIGTERM until continued. Does nothing when no service runs,
// so it may be called twice.
void CupsServer::stop() {
    if (pid_ <= 0) return;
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
    pid_ = 0;
}

// Starts cupsd with this configuration and waits up to 30 seconds until it answers. False means
// that the fork failed, that the service ended early or that the time ran out; in the last case
// pid_ stays set, so stop can still end the process.
bool CupsServer::start(const std::string& conf) {
    const std::string log = dir_ + "/log/cupsd.out";
    const pid_t pid = fork();
    if (pid == 0) {
        // Appends, since crashAndComeBack starts the service twice more and log() should still
        // show the earlier output.
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        setpgid(0, 0);  // no signal meant for the tests reaches it
        // -f keeps cupsd in the foreground, so the forked process is the service itself and pid_
        // is right for waitpid and for signals.
        execl(Cupsd, Cupsd, "-f", "-c", conf.c_str(), "-s", (dir_ + "/cups-files.conf").c_str(),
              static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit skips the exit handlers and buffered output copied
        // from the test process; the parent then sees the child end and start returns false.
        _exit(127);
    }
    if (pid < 0) return false;
    pid_ = pid;
    setpgid(pid, pid);  // also when the parent gets here first
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        // The child has ended and is reaped here, so pid_ is cleared: the system may give that
        // number to another process, which stop must not signal.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = 0;
            return false;
        }
        std::string out;
        // Passing `out` also keeps tool() from reporting a test failure for each attempt made
        // before the service is ready.
        if (tool({Lpstat, "-r"}, &out) && out.find("not running") == std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Kills the service without warning, drops its jobs and brings it back on the same port.
// `meanwhile` runs while a service on another port holds the queues, so clients of the usual port
// cannot reach one yet; jobs it leaves there are still known after the last start.
bool CupsServer::crashAndComeBack(const std::function<void()>& meanwhile) {
    if (pid_ <= 0) return false;
    ::kill(-pid_, SIGKILL);  // its process group: the service and the filters it runs
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
    // Nothing of the old service's jobs is left: their files and its job cache go.
    std::error_code ec;
    // Only regular files go; the folder spool/tmp is needed by the next start.
    for (const fs::directory_entry& e : fs::directory_iterator(dir_ + "/spool", ec))
        if (e.is_regular_file(ec)) fs::remove(e.path(), ec);
    fs::remove(dir_ + "/cache/job.cache", ec);
    // First on a port of its own, with the queues (a queue the killed
    // service had not written down yet is made again) and what `meanwhile`
    // does; then stopped (it keeps its jobs) and started on the port.
    const int aside = freeLoopbackPort();
    put(dir_ + "/cupsd-aside.conf", configuration(aside, history_));
    // From here tool() talks to the service on the other port, although CUPS_SERVER still names
    // the usual one.
    toolServer_ = "127.0.0.1:" + std::to_string(aside);
    bool ok = start(dir_ + "/cupsd-aside.conf");
    // A copy, because addQueue erases from queues_ and appends to it, which would upset a loop
    // over queues_ itself.
    const auto queues = queues_;
    for (const auto& [name, failing] : queues) ok = ok && addQueue(name, failing);
    if (ok && !default_.empty()) ok = makeDefault(default_);
    if (ok && meanwhile) meanwhile();
    stop();
    // Cleared before the last start, whose lpstat must ask the usual port.
    toolServer_.clear();
    if (!ok) return false;
    return start(dir_ + "/cupsd.conf");
}

bool CupsServer::tool(std::vector<std::string> args, std::string* output) const {
    if (!toolServer_.empty()) args.insert(args.begin() + 1, {"-h", toolServer_});
    std::string out;
    const bool ok = runProgram(args, &out);
    if (output) *output = out;
    if (!ok && !output) ADD_FAILURE() << args[0] << " failed:\n" << out;
    return ok;
}

bool CupsServer::addQueue(const std::string& name, Failing failing) {
    const char* ppd = failing == Failing::AtOnce      ? "/failing.ppd"
                      : failing == Failing::Later     ? "/faillater.ppd"
                      : failing == Failing::MuchLater ? "/failmuchlater.ppd"
                                                      : "/file.ppd";
    // One entry per name: adding a queue again replaces the way it fails.
    std::erase_if(queues_, [&name](const auto& q) { return q.first == name; });
    queues_.emplace_back(name, failing);
    // A failed job is aborted, the queue goes on with the next.
    return tool({Lpadmin, "-p", name, "-E", "-v", "file://" + dir_ + "/out/" + name, "-P", dir_ + ppd, "-o",
                 "printer-error-policy=abort-job"});
}

bool CupsServer::removeQueue(const std::string& name) {
    std::erase_if(queues_, [&name](const auto& q) { return q.first == name; });
    // Otherwise crashAndComeBack would try to make a queue the default that it no longer creates.
    if (default_ == name) default_.clear();
    return tool({Lpadmin, "-x", name});
}

bool CupsServer::makeDefault(const std::string& name) {
    default_ = name;
    return tool({Lpadmin, "-d", name});
}

bool CupsServer::setLocalDefault(Lpoptions where, const std::string& name) {
    const std::string path = dir_ + (where == Lpoptions::User ? "/home/.cups/lpoptions" : "/client/lpoptions");
    std::error_code ec;
    // Removing a file that is not there returns false but sets no error, and counts as success.
    if (name.empty()) return fs::remove(path, ec) || !ec;
    put(path, "Default " + name + "\n");
    // put() does not tell whether it could write, so the file is read back.
    return readFile(path) == "Default " + name + "\n";
}

// A paused queue still takes jobs but prints none, unlike one after reject(), which turns new jobs
// away.
bool CupsServer::pause(const std::string& name) { return tool({Cupsdisable, name}); }

// The printer descriptions offer only A4, their default, and Letter.
bool CupsServer::setPaper(const std::string& name, const std::string& pageSize) {
    return tool({Lpadmin, "-p", name, "-o", "PageSize=" + pageSize});
}

std::vector<int> CupsServer::waitingJobs(const std::string& name) const {
    // "NAME-N user size date" per job.
    std::string out;
    std::vector<int> jobs;
    if (!tool({Lpstat, "-o", name}, &out)) return jobs;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(name + "-")) jobs.push_back(std::atoi(line.c_str() + name.size() + 1));
    // The numbers follow the name and its hyphen: for the queue "desk", "desk-12 anna ..." is read
    // from character 5 and gives 12. An empty list can also mean that lpstat failed.
    return jobs;
}

int CupsServer::submitAs(const std::string& user, const std::string& queue) const {
    // "request id is NAME-N (1 file(s))"
    std::string out;
    if (!tool({Lp, "-U", user, "-d", queue, dir_ + "/other.pdf"}, &out)) return 0;
    const std::size_t at = out.find("request id is " + queue + "-");
    // "request id is " has 14 characters and the hyphen is one more, so for the queue "desk" the
    // number starts 19 characters after the match. 0 stands for a failure.
    return at == std::string::npos ? 0 : std::atoi(out.c_str() + at + 15 + queue.size());
}

bool CupsServer::reject(const std::string& name, const std::string& reason) {
    return tool({Cupsreject, "-r", reason, name});
}

std::string CupsServer::printed(const std::string& name, int waitMs) const {
    const std::string path = dir_ + "/out/" + name;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        // Read at least once, even with a wait of 0. The marker has five characters, so up to
        // three bytes, such as a line end, may follow it. When the time runs out, whatever is
        // there is returned, perhaps only part of a document.
        const std::string bytes = readFile(path);
        // Whole once the service has finished the job.
        if (bytes.rfind("%%EOF") != std::string::npos && bytes.size() - bytes.rfind("%%EOF") <= 8) return bytes;
        if (std::chrono::steady_clock::now() >= until) return bytes;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

int CupsServer::jobsTaken(const std::string& name) const {
    // "localhost - user [date] "POST /printers/NAME HTTP/1.1" 200 n Print-Job successful-ok"
    std::istringstream in(readFile(dir_ + "/log/access_log"));
    // The space after the name keeps a queue "desk" from also counting the jobs of "desk2".
    const std::string request = "\"POST /printers/" + name + " ";
    int jobs = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find(request) != std::string::npos && line.find(" Print-Job successful-ok") != std::string::npos)
            ++jobs;
    return jobs;
}

int CupsServer::jobsCompleted() const {
    // "I [date] [Job 3] Job completed."
    std::istringstream in(readFile(dir_ + "/log/error_log"));
    int jobs = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find("[Job ") != std::string::npos && line.ends_with("] Job completed.")) ++jobs;
    return jobs;
}

bool CupsServer::connected() const {
    // /proc/net/tcp: "sl local rem st ...", addresses as hex "ADDR:PORT", 01 = established.
    std::ifstream in("/proc/net/tcp");
    std::string line;
    // Skips the column headings.
    std::getline(in, line);
    char port[8];
    // The table has ports as four upper-case hex digits: 8631 becomes ":21B7". Either end may
    // match, as a loopback connection is listed once from each side.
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
