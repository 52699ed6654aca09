// Answer to the next sound: how long after the listener's key the next
// token's first sample leaves the sound card, beside a bare player (aplay)
// started at the same moment into the same device, in one run.
//
// The "card" is ALSA's file plugin piping into first_sample_probe, which
// consumes the stream in real time and logs the monotonic time of every
// sound onset. The program runs a test of marker tokens with every delay at
// 0, no feedback and no processing on Qt's offscreen platform; each answer is
// a key event posted to the main view, as the window system delivers one.
//
//   answer_latency [answers [width height]]   (default 30 answers, 1024 x 768)
#include <QApplication>
#include <QKeyEvent>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioOutput.h"
#include "audio/WaveFileIO.h"
#include "document/PravolinDoc.h"
#include "frame/ui/MainFrame.h"
#include "platform/IniStore.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "run/ui/PravolinView.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 44100;
constexpr long kCardBytesPerSecond = kRate * 8L;  // stereo 32-bit float, what both players send

long long monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// A stereo 32-bit float wave of `ms` milliseconds at a constant level: the
// same bytes for the program and for aplay.
void writeMarker(const std::string& path, float level, int ms) {
    const std::uint32_t frames = static_cast<std::uint32_t>(kRate * ms / 1000);
    pv::wave::Format f;
    f.tag = 3;  // IEEE float
    f.channels = 2;
    f.sampleRate = kRate;
    f.bytesPerSecond = kRate * 8;
    f.blockAlign = 8;
    f.bitsPerSample = 32;
    // The canonical header is written for 16-bit samples; these have 32.
    pv::wave::Header header = pv::wave::canonicalHeader(f, frames * 8);
    pv::wave::putU16(header.data() + 34, 32);
    const std::vector<float> samples(2 * static_cast<std::size_t>(frames), level);
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float)));
}

std::vector<long long> readOnsets(const std::string& log) {
    std::vector<long long> out;
    std::ifstream in(log);
    long long v = 0;
    while (in >> v) out.push_back(v);
    return out;
}

// The first onset logged after `count` onsets, waiting up to two seconds; -1 when none came.
long long nextOnset(const std::string& log, std::size_t count) {
    const long long deadline = monotonicNs() + 2000000000LL;
    while (monotonicNs() < deadline) {
        const std::vector<long long> onsets = readOnsets(log);
        if (onsets.size() > count) return onsets[count];
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
}

struct Stats {
    double median = 0, min = 0, max = 0, mean = 0;
    std::size_t n = 0;
};

Stats statsOf(std::vector<double> v) {
    Stats s;
    s.n = v.size();
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.min = v.front();
    s.max = v.back();
    s.median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0;
    for (double x : v) s.mean += x;
    s.mean /= static_cast<double>(v.size());
    return s;
}

void print(const char* what, const Stats& s) {
    std::printf("%-34s median %6.2f ms  mean %6.2f  min %6.2f  max %6.2f  (n=%zu)\n", what, s.median, s.mean, s.min,
                s.max, s.n);
}

}  // namespace

int main(int argc, char** argv) {
    const int answers = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const int width = argc > 3 ? std::max(200, std::atoi(argv[2])) : 1024;
    const int height = argc > 3 ? std::max(200, std::atoi(argv[3])) : 768;

    // A program folder of its own, and the probe as the default sound device.
    std::string tmpl = (fs::temp_directory_path() / "pv-latency-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return 1;
    const std::string folder = tmpl;
    const std::string log = folder + "/onsets.log";
    const std::string alsa = folder + "/asound.conf";
    std::ofstream(alsa) << "</usr/share/alsa/alsa.conf>\n"
                        << "pcm.!default { type file slave.pcm \"null\" file \"|exec " << PV_FIRST_SAMPLE_PROBE << " "
                        << log << " " << kCardBytesPerSecond << "\" format \"raw\" }\n"
                        << "ctl.!default { type hw card 97 }\n";
    setenv("ALSA_CONFIG_PATH", alsa.c_str(), 1);
    setenv("PV_CONFIG_HOME", (folder + "/.config").c_str(), 1);
    setenv("PV_UPDATE_ADDRESS", "", 1);  // no update check over the network
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    fs::current_path(folder);
    pv::path::setProgramFolder(folder);
    pv::resetStores();

    const int tokens = 5;
    for (int t = 0; t < tokens; ++t) writeMarker(folder + "/tokens/t" + std::to_string(t) + ".wav", 0.25f, 150);
    std::string config =
        "[PROJECT_LISTS]\nPROJECT_NUMBER=1\nPROJECT_SET=Markers\n[Markers]\nCHOICE_NUMBER=3\nTOKEN_NUMBER=5\n"
        "TOKEN_LABELS=L\nTOKEN_LISTS=T\nTOKEN_PATH=tokens\nPROJECT_TITLE=Markers\nTOKEN_MAPPING=jkl\n"
        "TEST_VOCODER=NO\nTEST_NOISE=NO\n[L]\nlow\nmid\nhigh\n[T]\n";
    for (int t = 0; t < tokens; ++t) config += "t" + std::to_string(t) + ".wav " + std::to_string(t % 3) + "\n";
    std::ofstream(folder + "/markers.PV") << config;

    int qargc = 1;
    char name[] = "answer_latency";
    char* qargv[] = {name, nullptr};
    QApplication app(qargc, qargv);
    pv::ScopedRecordingSink sink;

    auto doc = std::make_unique<CPravolinDoc>();
    CPravolinDoc& d = *doc;
    d.SubjectConfigDlg.ConfigFile = folder + "/markers.PV";
    if (!d.SubjectConfigDlg.ReadProjectList() || !d.ReadConfiguration()) {
        std::fprintf(stderr, "the marker configuration could not be read\n");
        return 1;
    }
    CPageShow& show = d.PageShow;
    show.PresentationCount = 1;
    show.RepeatGap = show.PreTestDelay = show.PreWarningDelay = show.PostFeedbackDelay = show.FeedbackGap = 0;
    show.RandomOrder = 1;
    show.SetRepeats = (answers + 2 + tokens - 1) / tokens;
    show.AutomaticSubject = 0;
    show.AutoPrint = 0;
    CPageTrain& train = d.PageTrain;
    train.ShowMessageWindow = train.ShowRightWrong = train.ShowCorrectAnswer = train.ShowPercentCorrect = 0;
    train.RepeatConfusedPair = train.RepeatUntilCorrect = train.ForcedChoice = 0;
    d.PageLayout.AbxProtocol = 0;
    d.SubjectConfigDlg.ShowTestNotes = 0;
    d.SpeechProcessor.ProcessingEnabled = 0;
    d.SpeechProcessor.BinauralEnabled = 0;
    d.PageNoise.NoiseEnabled = 0;
    d.PageCalibration.CalibrationValid = 0;
    d.StereoProcessing.StereoEnabled = 0;
    d.ASIOControl.AsioEnabled = 0;
    d.TextToSpeech.TtsEnabled = 0;
    d.PageVolume.VaryLevel = 0;

    auto frame = std::make_unique<CMainFrame>(d);
    frame->resize(width, height);
    frame->show();
    QApplication::processEvents();
    CPravolinView& view = *frame->view();

    // The program: Begin Test presents the first token; every key answers
    // and presents the next. The key goes through the event queue.
    std::vector<double> program;
    view.BeginTest();
    if (!d.Running) {
        std::fprintf(stderr, "the test did not start\n");
        return 1;
    }
    std::size_t seen = readOnsets(log).size();
    for (int a = 0; a < answers && d.Running && d.CurrentTrial + 1 < d.TrialCount; ++a) {
        // The listener thinks a little, with the program idle.
        const long long until = monotonicNs() + 60000000LL;
        while (monotonicNs() < until) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        seen = readOnsets(log).size();
        const long long t0 = monotonicNs();
        QCoreApplication::postEvent(&view, new QKeyEvent(QEvent::KeyPress, Qt::Key_J, Qt::NoModifier, "j"));
        QCoreApplication::postEvent(&view, new QKeyEvent(QEvent::KeyRelease, Qt::Key_J, Qt::NoModifier, "j"));
        QApplication::processEvents();  // the answer, and the next token to its end
        const long long onset = nextOnset(log, seen);
        if (onset < 0) {
            std::fprintf(stderr, "answer %d: no sound reached the device\n", a + 1);
            continue;
        }
        program.push_back((onset - t0) / 1e6);
    }
    view.StopTest();
    frame.reset();
    doc.reset();
    pv::audio::AudioOutput::instance().restart();

    // The bare player: aplay of the same token into the same device.
    std::vector<double> bare;
    const std::string token = folder + "/tokens/t0.wav";
    for (int a = 0; a < answers; ++a) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        seen = readOnsets(log).size();
        const char* args[] = {"aplay", "-q", token.c_str(), nullptr};
        pid_t pid = 0;
        const long long t0 = monotonicNs();
        if (posix_spawnp(&pid, "aplay", nullptr, nullptr, const_cast<char**>(args), environ) != 0) {
            std::fprintf(stderr, "aplay could not be started\n");
            return 1;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        const long long onset = nextOnset(log, seen);
        if (onset >= 0) bare.push_back((onset - t0) / 1e6);
    }

    const Stats p = statsOf(program), b = statsOf(bare);
    std::printf("Key (answer) to the next token's first sample, %d Hz stereo float, probe device:\n", kRate);
    print("program, key to first sample:", p);
    print("bare player (aplay), start to first sample:", b);
    std::printf("%-34s median %6.2f ms\n", "added by the program:", p.median - b.median);
    std::error_code ec;
    fs::current_path(fs::temp_directory_path(), ec);
    fs::remove_all(folder, ec);
    return p.n == 0 || b.n == 0 ? 1 : 0;
}
