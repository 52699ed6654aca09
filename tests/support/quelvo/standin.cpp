// A scripted stand-in for the external video player "quelvo", for the tests
// of the file exchange. Started (without arguments) in the program folder,
// which is also its exchange folder, it:
//   - keeps VIDEOPLAYER_RUNNING.dat while it runs;
//   - takes each new VIDEOPLAYER_FILE.dat (a trial it has not taken yet)
//     once VIDEOPLAYER_INDICATOR.dat is gone, appends it to
//     standin_trials.log and creates the indicator;
//   - answers the trial with the choice that standin_answers.txt gives for
//     the clip's file name ("name choice" lines), writing QUELVO_FILE.dat the
//     slow way: an empty file first, the number 600 ms later, the line feed
//     100 ms after that, all through one open file;
//   - ends when standin_quit appears, or after 120 s.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::map<std::string, std::string> answers() {
    std::map<std::string, std::string> m;
    std::ifstream in("standin_answers.txt");
    std::string name, choice;
    while (in >> name >> choice) m[name] = choice;
    return m;
}

}  // namespace

int main() {
    const fs::path running = "VIDEOPLAYER_RUNNING.dat", trial = "VIDEOPLAYER_FILE.dat",
                   indicator = "VIDEOPLAYER_INDICATOR.dat", answer = "QUELVO_FILE.dat";
    std::ofstream(running) << "running\n";
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    std::string taken;
    while (!fs::exists("standin_quit") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
        if (!fs::exists(trial) || fs::exists(indicator)) continue;
        const std::string text = readAll(trial);
        if (text.empty() || text == taken) continue;
        taken = text;
        std::ofstream("standin_trials.log", std::ios::app) << text << "----\n";
        std::ofstream(indicator) << "taken\n";
        const std::string clip = fs::path(text.substr(0, text.find('\n'))).filename().string();
        const auto m = answers();
        const auto it = m.find(clip);
        if (it == m.end()) continue;
        std::this_thread::sleep_for(50ms);
        std::ofstream out(answer, std::ios::binary | std::ios::trunc);
        out.flush();
        std::this_thread::sleep_for(600ms);
        out << it->second;
        out.flush();
        std::this_thread::sleep_for(100ms);
        out << "\n";
        out.flush();
    }
    fs::remove(running);
    return 0;
}
