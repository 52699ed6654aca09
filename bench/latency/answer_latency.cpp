// Answer to the next sound: how long after the listener's key the next
// token's first sample leaves the sound card, beside a bare player (aplay)
// started at the same moment into the same device, in one run.
//
// Twice: first with 44100 Hz tokens on a "card" that is ALSA's file plugin
// piping into first_sample_probe, which consumes the stream in real time and
// logs the monotonic time of every sound onset; then with 22050 Hz tokens on
// a card that plays in real time at 44100 Hz (the tests' ringcap device
// behind ALSA's plug), whose first sample is taken when the card receives it
// (it starts playing with a full buffer, as soon as it has one). The program
// runs a test of marker tokens with every delay at 0, no feedback and no
// processing on Qt's offscreen platform; each answer is a key event posted to
// the main view, as the window system delivers one.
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
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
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
constexpr int kTokens = 5;

long long monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// A stereo 32-bit float wave of `ms` milliseconds at a constant level: the
// same bytes for the program and for aplay.
void writeMarker(const std::string& path, float level, int ms, int rate) {
    const std::uint32_t frames = static_cast<std::uint32_t>(rate * ms / 1000);
    pv::wave::Format f;
    f.tag = 3;  // IEEE float
    f.channels = 2;
    f.sampleRate = static_cast<std::uint32_t>(rate);
    f.bytesPerSecond = static_cast<std::uint32_t>(rate * 8);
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

using Onsets = std::function<std::vector<long long>()>;

// The first onset logged after `count` onsets, waiting up to two seconds; -1 when none came.
long long nextOnset(const Onsets& log, std::size_t count) {
    const long long deadline = monotonicNs() + 2000000000LL;
    while (monotonicNs() < deadline) {
        const std::vector<long long> onsets = log();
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

// Watches the file the real-time card appends to: an onset is the first
// growth after 30 ms without any.
class CardWatch {
public:
    explicit CardWatch(std::string file) : file_(std::move(file)), thread_([this] { watch(); }) {}
    ~CardWatch() {
        stop_ = true;
        thread_.join();
    }
    std::vector<long long> onsets() {
        std::lock_guard<std::mutex> lock(mutex_);
        return onsets_;
    }

private:
    void watch() {
        std::uintmax_t size = 0;
        long long last = -1;
        while (!stop_) {
            std::error_code ec;
            const std::uintmax_t now = fs::exists(file_, ec) ? fs::file_size(file_, ec) : 0;
            if (!ec && now > size) {
                const long long t = monotonicNs();
                if (last < 0 || t - last > 30000000LL) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    onsets_.push_back(t);
                }
                last = t;
                size = now;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    std::string file_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<long long> onsets_;
    std::thread thread_;
};

// The program through a test of the marker tokens in `folder`: the time from
// each answer's key to the next token's first sample.
std::vector<double> measureProgram(const std::string& folder, int answers, int width, int height, const Onsets& log) {
    std::vector<double> program;
    auto doc = std::make_unique<CPravolinDoc>();
    CPravolinDoc& d = *doc;
    d.SubjectConfigDlg.ConfigFile = folder + "/markers.PV";
    if (!d.SubjectConfigDlg.ReadProjectList() || !d.ReadConfiguration()) {
        std::fprintf(stderr, "the marker configuration could not be read\n");
        return program;
    }
    CPageShow& show = d.PageShow;
    show.PresentationCount = 1;
    show.RepeatGap = show.PreTestDelay = show.PreWarningDelay = show.PostFeedbackDelay = show.FeedbackGap = 0;
    show.RandomOrder = 1;
    show.SetRepeats = (answers + 2 + kTokens - 1) / kTokens;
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
    view.BeginTest();
    if (!d.Running) {
        std::fprintf(stderr, "the test did not start\n");
        return program;
    }
    std::size_t seen = log().size();
    for (int a = 0; a < answers && d.Running && d.CurrentTrial + 1 < d.TrialCount; ++a) {
        // The listener thinks a little, with the program idle.
        const long long until = monotonicNs() + 60000000LL;
        while (monotonicNs() < until) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        seen = log().size();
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
    return program;
}

// The bare player: aplay of the same token into the same device.
std::vector<double> measureAplay(const std::string& token, int answers, const Onsets& log) {
    std::vector<double> bare;
    for (int a = 0; a < answers; ++a) {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        const std::size_t seen = log().size();
        const char* args[] = {"aplay", "-q", token.c_str(), nullptr};
        pid_t pid = 0;
        const long long t0 = monotonicNs();
        if (posix_spawnp(&pid, "aplay", nullptr, nullptr, const_cast<char**>(args), environ) != 0) {
            std::fprintf(stderr, "aplay could not be started\n");
            return bare;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        const long long onset = nextOnset(log, seen);
        if (onset >= 0) bare.push_back((onset - t0) / 1e6);
    }
    return bare;
}

// Marker tokens at `rate` and their test in `folder`.
void writeTest(const std::string& folder, int rate) {
    for (int t = 0; t < kTokens; ++t)
        writeMarker(folder + "/tokens/t" + std::to_string(t) + ".wav", 0.25f, 150, rate);
    std::string config =
        "[PROJECT_LISTS]\nPROJECT_NUMBER=1\nPROJECT_SET=Markers\n[Markers]\nCHOICE_NUMBER=3\nTOKEN_NUMBER=5\n"
        "TOKEN_LABELS=L\nTOKEN_LISTS=T\nTOKEN_PATH=tokens\nPROJECT_TITLE=Markers\nTOKEN_MAPPING=jkl\n"
        "TEST_VOCODER=NO\nTEST_NOISE=NO\n[L]\nlow\nmid\nhigh\n[T]\n";
    for (int t = 0; t < kTokens; ++t) config += "t" + std::to_string(t) + ".wav " + std::to_string(t % 3) + "\n";
    std::ofstream(folder + "/markers.PV") << config;
}

void useAlsaConfig(const std::string& path) {
    setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
    pv::audio::AudioOutput::instance().restart();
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
    std::ofstream(alsa) << "</usr/share/alsa/alsa.conf>\n!@hooks []\n"  // never ~/.asoundrc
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

    writeTest(folder, kRate);
    int qargc = 1;
    char name[] = "answer_latency";
    char* qargv[] = {name, nullptr};
    QApplication app(qargc, qargv);
    pv::ScopedRecordingSink sink;

    const Onsets probeLog = [&log] { return readOnsets(log); };
    const std::vector<double> program = measureProgram(folder, answers, width, height, probeLog);
    const std::vector<double> bare = measureAplay(folder + "/tokens/t0.wav", answers, probeLog);

    // 22050 Hz tokens on the real-time 44100 Hz card.
    const std::string cardFolder = folder + "/card";
    fs::create_directories(cardFolder);
    writeTest(cardFolder, 22050);
    const std::string played = cardFolder + "/played.f32";
    std::ofstream(cardFolder + "/asound.conf") << "</usr/share/alsa/alsa.conf>\n!@hooks []\n"  // never ~/.asoundrc
                                               << "pcm_type.ringcap { lib \"" << PV_ALSA_RINGCAP << "\" }\n"
                                               << "pcm.card2 { type ringcap file \"" << played
                                               << "\" channels 2 rate 44100 }\n"
                                               << "pcm.!default { type plug slave.pcm \"card2\" }\n"
                                               << "ctl.!default { type hw card 97 }\n";
    useAlsaConfig(cardFolder + "/asound.conf");
    std::vector<double> cardProgram, cardBare;
    {
        CardWatch watch(played);
        const Onsets cardLog = [&watch] { return watch.onsets(); };
        cardProgram = measureProgram(cardFolder, answers, width, height, cardLog);
        cardBare = measureAplay(cardFolder + "/tokens/t0.wav", answers, cardLog);
    }

    const Stats p = statsOf(program), b = statsOf(bare), cp = statsOf(cardProgram), cb = statsOf(cardBare);
    std::printf("Key (answer) to the next token's first sample, %d Hz stereo float, probe device:\n", kRate);
    print("program, key to first sample:", p);
    print("bare player (aplay), start to first sample:", b);
    std::printf("%-34s median %6.2f ms\n", "added by the program:", p.median - b.median);
    std::printf("The same, 22050 Hz tokens on a real-time 44100 Hz card:\n");
    print("program, key to first sample:", cp);
    print("bare player (aplay), start to first sample:", cb);
    std::printf("%-34s median %6.2f ms\n", "added by the program:", cp.median - cb.median);
    for (const std::string& t : sink->texts()) std::fprintf(stderr, "message: %s\n", t.c_str());
    std::error_code ec;
    fs::current_path(fs::temp_directory_path(), ec);
    fs::remove_all(folder, ec);
    return p.n == 0 || b.n == 0 || cp.n == 0 || cb.n == 0 ? 1 : 0;
}
