// A run of video tokens handed to the external video player: a scripted
// stand-in player takes the trials through the exchange files and answers;
// the answers are scored as clicks; answer files are taken only when whole.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "RunTestSupport.h"
#include "frame/ui/VideoClipDlg.h"
#include "platform/EventPump.h"
#include "platform/Path.h"
#include "run/VideoPlayerFiles.h"

namespace {

namespace vp = pv::videoplayer;
using pvtest::RunFixture;

const std::string DemoClip = std::string(PV_DEMO_DIR) + "/clips/test_clip.avi";

// The scripted listener of the run tests: right, except token 1 is taken
// for choice 0 and token 4 for choice 1.
int ruleAnswer(int token, int correct) {
    if (token == 1) return 0;
    if (token == 4) return 1;
    return correct;
}

// The tokens of the fixture become video clips.
void useClips(RunFixture& f) {
    for (int t = 0; t < 5; ++t) {
        const std::string name = "t" + std::to_string(t) + ".avi";
        std::filesystem::copy_file(DemoClip, f.folder.file("tokens/" + name),
                                   std::filesystem::copy_options::overwrite_existing);
        f.doc->TokenFiles[static_cast<std::size_t>(t)] = name;
    }
}

// The search path for one test: the stand-in's folder first, or only a
// folder where no "quelvo" is.
std::string searchPath() { return std::getenv("PATH") ? std::getenv("PATH") : ""; }
struct SearchPath {
    std::string previous = searchPath();
    explicit SearchPath(const std::string& path) { setenv("PATH", path.c_str(), 1); }
    ~SearchPath() { setenv("PATH", previous.c_str(), 1); }
};
// (The base's own copy of the path is not made yet when its argument is.)
struct StandInOnPath : SearchPath {
    StandInOnPath() : SearchPath(std::string(PV_QUELVO_DIR) + ":" + searchPath()) {}
};
struct NoPlayerOnPath : SearchPath {
    explicit NoPlayerOnPath(const RunFixture& f) : SearchPath(f.folder.path()) {}
};

TEST(VideoPlayer, TheStandInTakesTheTrialsAndItsAnswersAreScoredAsClicks) {
    RunFixture f;
    StandInOnPath path;
    useClips(f);
    CPravolinDoc& d = *f.doc;
    // The stand-in's answers, by clip, follow the scripted listener.
    {
        std::ofstream answers(f.folder.file("standin_answers.txt"));
        for (int t = 0; t < 5; ++t)
            answers << "t" << t << ".avi " << ruleAnswer(t, d.TokenAnswer[static_cast<std::size_t>(t)]) << "\n";
    }
    struct Quit {
        RunFixture& f;
        ~Quit() { f.folder.write("standin_quit", ""); }
    } quit{f};

    f.view().BeginTest();
    ASSERT_EQ(d.Running, 1);
    EXPECT_EQ(d.VideoPlayerActive, 1);
    ASSERT_NE(f.view().VideoPlayerTimer(), nullptr);
    EXPECT_TRUE(f.view().VideoPlayerTimer()->isActive());
    EXPECT_EQ(f.view().VideoPlayerTimer()->interval(), 200);
    // The run goes on by the player's answers alone.
    ASSERT_TRUE(pv::waitUntil([&d] { return d.Running == 0; }, nullptr, 60000)) << "stuck at trial " << d.CurrentTrial;
    EXPECT_TRUE(f.sink->texts().empty()) << f.sink->texts().front();

    EXPECT_EQ(d.CurrentTrial, 5);
    EXPECT_EQ(d.RunsFinished, 1);
    for (int p = 0; p < 5; ++p) EXPECT_EQ(d.Responses[static_cast<std::size_t>(p)], ruleAnswer(f.tokenAt(p), f.answerOf(p))) << p;
    EXPECT_DOUBLE_EQ(d.RunScore, 60.0);
    // The clips were the player's to show: nothing was played here.
    EXPECT_TRUE(f.played().empty());
    EXPECT_FALSE(f.view().VideoPlayerTimer()->isActive());
    EXPECT_EQ(d.VideoPlayerActive, 0);

    // Each trial as the player got it.
    std::stringstream log;
    log << f.folder.read("standin_trials.log");
    std::vector<std::string> trials;
    std::string line, current;
    while (std::getline(log, line)) {
        if (line == "----") {
            trials.push_back(current);
            current.clear();
        } else {
            current += line + "\n";
        }
    }
    ASSERT_EQ(trials.size(), 5u);
    for (int p = 0; p < 5; ++p) {
        const std::string clip = pv::path::resolve(f.folder.file("tokens/t" + std::to_string(f.tokenAt(p)) + ".avi"));
        const std::string expected = clip + "\nAUDIO_ONLY=NO\n" + (p == 0 ? "NEW_BUTTON=YES\n" : "NEW_BUTTON=NO\n") +
                                     "PREVIEW_MODE=NO\n" + std::to_string(p + 1) + "\n5\n3\n" +
                                     std::to_string(d.PageLayout.Rows) + "\n" + std::to_string(d.PageLayout.Columns) +
                                     "\nlow\nmid\nhigh\n";
        EXPECT_EQ(trials[static_cast<std::size_t>(p)], expected) << p;
    }
    EXPECT_EQ(d.PageLayout.Rows, 1);
    EXPECT_EQ(d.PageLayout.Columns, 3);
}

// Answer files placed by the test, read by the timer's handler.
class VideoPlayerAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        f.doc->ChoiceOffered.fill(1);
        f.doc->Running = 1;
        f.view().InputLocked = 0;
        f.view().WaitHook = nullptr;
    }
    void TearDown() override { f.doc->Running = 0; }
    std::string answerPath() const { return f.folder.file(vp::AnswerFile); }
    void place(const std::string& bytes) { f.folder.write(vp::AnswerFile, bytes); }
    RunFixture f;
};

TEST_F(VideoPlayerAnswers, OnlyAWholeAnswerInRangeIsTaken) {
    std::vector<int> commands;
    struct Case {
        const char* bytes;
        std::vector<int> results;  // of successive ticks
        int command;               // -1: none
    };
    const Case cases[] = {
        {"2\n", {1}, 8802},
        {"1", {0, 1}, 8801},           // whole once it stays the same for a tick
        {"", {0, 0, 0}, -1},           // an empty file is never an answer
        {"3", {0, 0}, -1},             // out of range (3 choices): dropped
        {"-1\n", {0}, -1},
        {"word\n", {1}, 8800},         // no number counts as choice 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("answer \"") + c.bytes + "\"");
        place(c.bytes);
        f.view().LastCommand = 0;
        for (int expected : c.results) EXPECT_EQ(f.view().ReadVideoPlayerAnswer(), expected);
        if (c.command >= 0) {
            EXPECT_EQ(f.view().LastCommand, c.command);
        } else {
            EXPECT_EQ(f.view().LastCommand, 0);
        }
        const bool gone = !std::filesystem::exists(answerPath());
        EXPECT_EQ(gone, std::string(c.bytes) != "") << "taken or dropped files are deleted";
        std::filesystem::remove(answerPath());
        f.view().InputLocked = 0;
    }
}

TEST_F(VideoPlayerAnswers, AGrowingAnswerIsTakenWhenWhole) {
    // "1" of "12" at one tick, the whole line at the next.
    f.doc->ChoiceCount = 13;
    f.doc->ChoiceOffered.fill(1);
    place("1");
    EXPECT_EQ(f.view().ReadVideoPlayerAnswer(), 0);
    place("12\n");
    f.view().LastCommand = 0;
    EXPECT_EQ(f.view().ReadVideoPlayerAnswer(), 1);
    EXPECT_EQ(f.view().LastCommand, 8812);
}

TEST_F(VideoPlayerAnswers, AnAnswerWaitsWhileATrialIsHandedOver) {
    place("2\n");
    f.view().InputLocked = 1;
    EXPECT_EQ(f.view().ReadVideoPlayerAnswer(), 0);
    EXPECT_TRUE(std::filesystem::exists(answerPath()));
    f.view().InputLocked = 0;
    f.doc->ChoiceOffered[2] = 0;  // not offered: taken and dropped
    f.view().LastCommand = 0;
    EXPECT_EQ(f.view().ReadVideoPlayerAnswer(), 1);
    EXPECT_EQ(f.view().LastCommand, 0);
    EXPECT_FALSE(std::filesystem::exists(answerPath()));
}

TEST(VideoPlayerStart, WithoutThePlayerTheClipsArePlayedHere) {
    RunFixture f;
    useClips(f);
    NoPlayerOnPath path(f);
    f.doc->PageShow.PresentationCount = 1;
    f.view().BeginTest();
    ASSERT_EQ(f.doc->Running, 1);
    EXPECT_EQ(f.doc->VideoPlayerActive, 0);
    ASSERT_EQ(f.sink->texts().size(), 1u);
    EXPECT_NE(f.sink->texts()[0].find("\"quelvo\" can not be started"), std::string::npos);
    // The first trial's clip was played in the clip window, and the trial
    // waits for its answer on the screen.
    ASSERT_NE(f.view().ClipDialog(), nullptr);
    EXPECT_EQ(f.view().ClipDialog()->ClipIdle, 1);
    EXPECT_EQ(f.view().InputLocked, 0);
    f.click(f.answerOf(0));
    EXPECT_EQ(f.doc->CurrentTrial, 1);
    EXPECT_EQ(f.sink->texts().size(), 1u) << "said once a run";
    f.view().StopTest();
}

// A trial clip that cannot be decoded is said once, with its name, and the
// trial waits for its answer all the same: the run goes on to its end.
TEST(VideoPlayerStart, AnUndecodableTrialClipIsSaidAndTheRunGoesOn) {
    RunFixture f;
    useClips(f);
    f.folder.write("tokens/t2.avi", std::string("RIFF\x10\0\0\0AVI LIST", 16) + std::string(3000, 'x'));
    NoPlayerOnPath path(f);
    f.doc->PageShow.PresentationCount = 1;
    f.doc->PageShow.VideoRate = 2;
    f.view().BeginTest();
    ASSERT_EQ(f.doc->Running, 1);
    std::size_t said = 1;  // that the player cannot be started
    for (int p = 0; p < 5; ++p) {
        SCOPED_TRACE("trial " + std::to_string(p));
        ASSERT_EQ(f.doc->CurrentTrial, p);
        const std::vector<std::string> texts = f.sink->texts();
        if (f.tokenAt(p) == 2) {
            ASSERT_EQ(texts.size(), said + 1);
            EXPECT_EQ(texts.back().rfind("The following media clip can not be played: ", 0), 0u) << texts.back();
            EXPECT_NE(texts.back().find("t2.avi"), std::string::npos) << texts.back();
            ++said;
        } else {
            EXPECT_EQ(texts.size(), said) << texts.back();
        }
        EXPECT_EQ(f.view().InputLocked, 0) << "the answer is awaited";
        f.click(f.answerOf(p));
    }
    EXPECT_EQ(f.doc->Running, 0);
    EXPECT_EQ(f.doc->RunsFinished, 1);
    EXPECT_EQ(f.doc->CorrectCount, 5);
}

// The trial clips played in the clip window are sized by "Video Size" from
// the clip's natural size (160 x 120) plus the window's frame, or to the
// whole screen, and the first trial's window is centred on the screen. A
// later trial gives the window its size again but leaves it where the
// listener moved it (the whole screen starts at the corner again).
TEST(VideoClipSizing, EachSizingGivesItsGeometryAndTheFirstTrialIsCentred) {
    struct Case {
        int videoSize;
        int times, per;  // the natural size times `times` / `per`
        bool wholeScreen;
    };
    const Case cases[] = {{0, 1, 2, false}, {1, 3, 4, false}, {2, 1, 1, false},
                          {3, 2, 1, false}, {4, 0, 1, true},  {9, 1, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("VideoSize " + std::to_string(c.videoSize));
        RunFixture f;
        useClips(f);
        NoPlayerOnPath path(f);
        f.doc->PageShow.PresentationCount = 1;
        f.doc->PageShow.VideoRate = 2;
        f.doc->PageShow.VideoSize = c.videoSize;
        f.view().BeginTest();
        ASSERT_EQ(f.doc->Running, 1);
        ASSERT_EQ(f.doc->CurrentTrial, 0);
        CVideoClipDlg* dlg = f.view().ClipDialog();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->ClipIdle, 1) << "played to its end";
        EXPECT_TRUE(dlg->isVisible()) << "the window stays visible after the clip";
        const QSize screen = QGuiApplication::primaryScreen()->size();
        const QSize frame = dlg->frameGeometry().size() - dlg->size();
        const QSize outer = c.wholeScreen ? screen
                                          : frame + QSize(160 * c.times / c.per, 120 * c.times / c.per);
        EXPECT_EQ(dlg->frameGeometry().size(), outer);
        EXPECT_EQ(dlg->frameGeometry().topLeft(),
                  QPoint((screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2));

        // The listener moves the window and makes it smaller.
        dlg->move(37, 41);
        dlg->resize(100, 90);
        QApplication::processEvents();
        f.click(f.answerOf(0));
        ASSERT_EQ(f.doc->CurrentTrial, 1);
        EXPECT_EQ(dlg->ClipIdle, 1);
        EXPECT_EQ(dlg->frameGeometry().size(), outer);
        EXPECT_EQ(dlg->frameGeometry().topLeft(), c.wholeScreen ? QPoint(0, 0) : QPoint(37, 41));
        ASSERT_EQ(f.sink->texts().size(), 1u) << "only that the player cannot be started";
        f.view().StopTest();
    }
}

TEST(VideoPlayerFolder, TheIniNamesTheExchangeFolder) {
    pvtest::TestFolder folder;
    EXPECT_EQ(vp::exchangeFile(folder.path(), vp::TrialFile), folder.file(vp::TrialFile));
    std::filesystem::create_directories(folder.file("exchange"));
    folder.write(vp::PathIni, "  " + folder.file("exchange") + "/ and the rest\n");
    EXPECT_EQ(vp::exchangeFile(folder.path(), vp::TrialFile), folder.file("exchange/VIDEOPLAYER_FILE.dat"));
    EXPECT_EQ(vp::exchangeFile(folder.path(), vp::RunningFile), folder.file("exchange/VIDEOPLAYER_RUNNING.dat"));
    // The answer is looked for in the program folder all the same.
    EXPECT_EQ(vp::answerFile(folder.path()), folder.file(vp::AnswerFile));
    // A Windows prefix keeps its backslashes until the path is resolved.
    folder.write(vp::PathIni, "exchange\\\n");
    EXPECT_EQ(vp::exchangeFile(folder.path(), vp::IndicatorFile), folder.file("exchange/VIDEOPLAYER_INDICATOR.dat"));
}

}  // namespace
