// The demo folder made by the build (scripts/run.sh starts the program in a
// copy of it): its configuration reads without a message into the expected
// tables, every token and picture it names is there in a form the program
// plays and shows, and its status files open their projects in a copy of the
// folder anywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "audio/SpeechProcessor.h"
#include "audio/WaveSound.h"
#include "document/PravolinDoc.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "platform/TextLines.h"
#include "support/TestFolder.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string Letters[6] = {"b", "d", "g", "p", "t", "k"};
constexpr int TestProject = 0;
constexpr int TrainingProject = 1;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
std::uint32_t u32(const Bytes& b, std::size_t o) {
    return static_cast<std::uint32_t>(b[o]) | static_cast<std::uint32_t>(b[o + 1]) << 8 |
           static_cast<std::uint32_t>(b[o + 2]) << 16 | static_cast<std::uint32_t>(b[o + 3]) << 24;
}
std::uint16_t u16(const Bytes& b, std::size_t o) { return static_cast<std::uint16_t>(b[o] | b[o + 1] << 8); }
std::string tag(const Bytes& b, std::size_t o) {
    return o + 4 <= b.size() ? std::string(reinterpret_cast<const char*>(b.data()) + o, 4) : std::string();
}

// A fresh program folder holding a copy of the demo folder.
class DemoFolder : public ::testing::Test {
protected:
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;

    DemoFolder() {
        fs::copy(PV_DEMO_DIR, folder.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }

    // Reads the project list of the demo configuration and then the project.
    bool readProject(CPravolinDoc& doc, int project) {
        CSubjectConfigDlg& dlg = doc.SubjectConfigDlg;
        dlg.ConfigFile = "demo.PV";
        if (!dlg.ReadProjectList()) return false;
        dlg.ChosenProject = project;
        return doc.ReadConfiguration();
    }
    std::string messages() {
        std::string all;
        for (const std::string& t : sink->texts()) all += "[" + t + "] ";
        return all;
    }
};

TEST_F(DemoFolder, ProjectListNamesTheTestAndTheTraining) {
    CPravolinDoc doc;
    doc.SubjectConfigDlg.ConfigFile = "demo.PV";
    ASSERT_TRUE(doc.SubjectConfigDlg.ReadProjectList()) << messages();
    EXPECT_EQ(doc.SubjectConfigDlg.ProjectNameList(),
              (std::vector<std::string>{"Consonant Test", "Consonant Training"}));
}

TEST_F(DemoFolder, ConsonantTestReadsIntoItsTables) {
    CPravolinDoc doc;
    ASSERT_TRUE(readProject(doc, TestProject)) << messages();
    EXPECT_TRUE(sink->texts().empty()) << messages();

    EXPECT_EQ(doc.ProjectLoaded, 1);
    EXPECT_EQ(doc.ProjectTitle, "Consonant Test");
    EXPECT_EQ(doc.TestCode, 101);
    EXPECT_EQ(doc.TestName, "Consonant Test");
    ASSERT_EQ(doc.ChoiceCount, 6);
    ASSERT_EQ(doc.TokenCount, 12);
    EXPECT_EQ(doc.WordTraining, 0);
    EXPECT_EQ(doc.TokenTextsInList, 0);
    for (int i = 0; i < 6; ++i) {
        const std::string& c = Letters[i];
        EXPECT_EQ(doc.ChoiceLabels[at(i)], c);
        EXPECT_EQ(doc.ChoicePictures[at(i)], "pictures/" + c + "_hot.bmp");
        EXPECT_EQ(doc.ChoiceSecondPictures[at(i)], "pictures/" + c + ".bmp");
        EXPECT_EQ(doc.ChoiceHasPicture[at(i)], 1) << c;
    }
    // Two tokens per consonant, each answered by its own letter.
    for (int j = 0; j < 12; ++j) {
        EXPECT_EQ(doc.TokenFiles[at(j)], "a" + Letters[j / 2] + "a_" + std::to_string(j % 2 + 1) + ".wav");
        EXPECT_EQ(doc.TokenAnswer[at(j)], j / 2) << doc.TokenFiles[at(j)];
    }
    // A plain test: every token once in random order, no feedback.
    EXPECT_EQ(doc.TrialCount, 12);
    EXPECT_EQ(std::set<int>(doc.TrialOrder.begin(), doc.TrialOrder.begin() + 12).size(), 12u);
    EXPECT_EQ(doc.PageShow.SetRepeats, 1);
    EXPECT_EQ(doc.PageShow.RandomOrder, 1);
    EXPECT_EQ(doc.PageShow.AutomaticSubject, 0);
    EXPECT_EQ(doc.PageTrain.ShowRightWrong, 0);
    EXPECT_EQ(doc.PageTetris.AdaptiveTraining, 0);
    // Two rows of three buttons, a key per letter.
    EXPECT_EQ(doc.PageLayout.Rows, 2);
    EXPECT_EQ(doc.PageLayout.Columns, 3);
    EXPECT_EQ(doc.PageLayout.ShortcutsOn, 1);
    EXPECT_EQ(doc.PageLayout.ShortcutMap, "BDGPTK");
    // Voicing and place, so the feature analysis has classes to compare.
    ASSERT_EQ(doc.FeatureOn, 1);
    ASSERT_EQ(doc.FeatureCount, 2);
    EXPECT_EQ(doc.FeatureNames[0], "Voicing");
    EXPECT_EQ(doc.FeatureNames[1], "Place");
    EXPECT_EQ(doc.FeatureValueCount[0], 2);
    EXPECT_EQ(doc.FeatureValueCount[1], 3);
    EXPECT_EQ(doc.FeatureValueNames[1][2], "velar");
    const int voicing[6] = {0, 0, 0, 1, 1, 1};
    const int place[6] = {0, 1, 2, 0, 1, 2};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(doc.FeatureCodes[0][at(i)], voicing[i]) << Letters[i];
        EXPECT_EQ(doc.FeatureCodes[1][at(i)], place[i]) << Letters[i];
    }
}

TEST_F(DemoFolder, ConsonantTrainingReadsItsLevelsAndWords) {
    CPravolinDoc doc;
    doc.PageTetris.AdaptiveTraining = 1;
    ASSERT_TRUE(readProject(doc, TrainingProject)) << messages();
    EXPECT_TRUE(sink->texts().empty()) << messages();

    EXPECT_EQ(doc.ProjectTitle, "Consonant Training");
    EXPECT_EQ(doc.TestCode, 102);
    ASSERT_EQ(doc.WordTraining, 1);
    ASSERT_EQ(doc.TokenCount, 12);
    EXPECT_EQ(doc.TokenTextsInList, 1);
    // Word training with levels keeps the level procedure switched on.
    EXPECT_EQ(doc.PageTetris.AdaptiveTraining, 1);
    EXPECT_EQ(doc.PageTrain.ShowRightWrong, 1);

    // Three levels of 2, 4 and 6 choices, each with a target score.
    ASSERT_EQ(doc.LevelControlOn, 1);
    ASSERT_EQ(doc.LevelTableRows, 3);
    EXPECT_EQ(doc.LevelTableHasScore, 1);
    EXPECT_EQ(doc.LevelTableHasEighth, 0);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(pv::LevelChoiceCounts[doc.LevelTable[at(r)][0]], 2 * (r + 1)) << "level " << r;
        EXPECT_EQ(doc.LevelTable[at(r)][6], 70) << "level " << r;
    }

    // The consonant is the medial phoneme, the talker the fourth row.
    ASSERT_EQ(doc.CategoryOn, 1);
    ASSERT_EQ(doc.CategoryCount, 4);
    EXPECT_EQ(doc.CategoryRowsOverThree, 1);
    EXPECT_EQ(doc.CategoryValueCount[1], 6);
    EXPECT_EQ(doc.CategoryValueCount[3], 2);
    const std::string pictures = pv::path::join(pv::path::programFolder(), "pictures") + "/";
    std::set<std::vector<int>> words;
    for (int j = 0; j < 12; ++j) {
        const std::string& c = Letters[j / 2];
        EXPECT_EQ(doc.TokenCategory[0][at(j)], 0);
        EXPECT_EQ(doc.TokenCategory[1][at(j)], j / 2) << doc.TokenFiles[at(j)];
        EXPECT_EQ(doc.TokenCategory[2][at(j)], 0);
        EXPECT_EQ(doc.TokenCategory[3][at(j)], j % 2);
        EXPECT_EQ(doc.TokenLabels[at(j) * pv::MaxTokenTexts], c);
        EXPECT_EQ(doc.TokenLabels[at(j) * pv::MaxTokenTexts + 1], pictures + c + ".bmp");
        words.insert({doc.TokenCategory[0][at(j)], doc.TokenCategory[1][at(j)], doc.TokenCategory[2][at(j)],
                      doc.TokenCategory[3][at(j)]});
    }
    EXPECT_EQ(words.size(), 12u) << "two tokens share every category value";
}

// A token as the program's readers take it: the canonical 44-byte header
// that the raw readers assume, a format the checked readers accept, and a
// sound that can be heard.
void expectPlayableToken(const std::string& path) {
    SCOPED_TRACE(path);
    const Bytes b = readBytes(path);
    ASSERT_GT(b.size(), 44u) << "missing or empty";
    EXPECT_EQ(tag(b, 0), "RIFF");
    EXPECT_EQ(u32(b, 4), b.size() - 8);
    EXPECT_EQ(tag(b, 8), "WAVE");
    EXPECT_EQ(tag(b, 12), "fmt ");
    EXPECT_EQ(u32(b, 16), 16u);
    EXPECT_EQ(u16(b, 20), 1);      // PCM
    EXPECT_EQ(u16(b, 22), 1);      // mono
    EXPECT_EQ(u32(b, 24), 22050u);
    EXPECT_EQ(u32(b, 28), 44100u);
    EXPECT_EQ(u16(b, 32), 2);
    EXPECT_EQ(u16(b, 34), 16);
    EXPECT_EQ(tag(b, 36), "data");
    ASSERT_EQ(u32(b, 40), b.size() - 44) << "data chunk is not the rest of the file";

    CWaveSound sound;
    ASSERT_TRUE(sound.Load(path));
    WaveFormatRecord format;
    ASSERT_TRUE(sound.GetFormat(format));
    EXPECT_EQ(format.bitsPerSample, 16);
    EXPECT_EQ(format.channels, 1);
    EXPECT_TRUE(sound.IsPlayable());

    // Between a fifth of a second and three seconds, not silent, not clipped.
    const std::size_t samples = (b.size() - 44) / 2;
    EXPECT_GT(samples, 22050u / 5);
    EXPECT_LT(samples, 22050u * 3);
    int peak = 0;
    for (std::size_t i = 0; i < samples; ++i)
        peak = std::max(peak, std::abs(static_cast<int>(static_cast<std::int16_t>(u16(b, 44 + 2 * i)))));
    EXPECT_GT(peak, 8000);
    EXPECT_LT(peak, 32767);
}

// A picture as the program's buttons show it: a whole 24-bit BMP in which no
// pixel has the mask colour (that would show as a hole in the button).
void expectPicture(const std::string& path, int maskColor) {
    SCOPED_TRACE(path);
    const Bytes b = readBytes(path);
    ASSERT_GT(b.size(), 54u) << "missing or empty";
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(u32(b, 2), b.size());
    const std::uint32_t offset = u32(b, 10);
    const int width = static_cast<int>(u32(b, 18));
    const int height = static_cast<int>(u32(b, 22));
    ASSERT_EQ(u16(b, 28), 24);
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    ASSERT_EQ(b.size(), offset + stride * static_cast<std::size_t>(height));
    const int maskR = maskColor & 0xFF, maskG = (maskColor >> 8) & 0xFF, maskB = (maskColor >> 16) & 0xFF;
    int masked = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t p = offset + at(y) * stride + at(x) * 3;
            if (b[p] == maskB && b[p + 1] == maskG && b[p + 2] == maskR) ++masked;
        }
    EXPECT_EQ(masked, 0) << "pixels in the mask colour";
}

TEST_F(DemoFolder, EveryTokenAndPictureNamedIsThere) {
    for (int project : {TestProject, TrainingProject}) {
        CPravolinDoc doc;
        ASSERT_TRUE(readProject(doc, project)) << messages();
        SCOPED_TRACE(doc.ProjectTitle);
        const std::string tokens = pv::path::absolute(doc.TokenPath);
        for (int j = 0; j < doc.TokenCount; ++j)
            expectPlayableToken(pv::path::resolve(pv::path::join(tokens, doc.TokenFiles[at(j)])));

        std::vector<std::string> pictures = {doc.FeedbackBitmapRight, doc.FeedbackBitmapWrong};
        if (doc.WordTraining) {
            for (int j = 0; j < doc.TokenCount; ++j)
                pictures.push_back(doc.TokenLabels[at(j) * pv::MaxTokenTexts + 1]);
        } else {
            for (int i = 0; i < doc.ChoiceCount; ++i) {
                pictures.push_back(doc.ChoicePictures[at(i)]);
                pictures.push_back(doc.ChoiceSecondPictures[at(i)]);
            }
        }
        for (const std::string& p : pictures) {
            ASSERT_FALSE(p.empty());
            expectPicture(pv::path::resolve(p), doc.PageFont.MaskColor);
        }
    }
}

struct DemoStatusCase {
    const char* file;
    int project;
    const char* title;
    int adaptive;
};

void PrintTo(const DemoStatusCase& c, std::ostream* os) { *os << c.file; }

class DemoStatusFile : public DemoFolder, public ::testing::WithParamInterface<DemoStatusCase> {};

TEST_P(DemoStatusFile, OpensItsProjectReadyToStart) {
    const DemoStatusCase& c = GetParam();
    CPravolinDoc doc;
    ASSERT_TRUE(doc.LoadStatusFile(c.file)) << messages();
    EXPECT_TRUE(sink->texts().empty()) << messages();

    // The configuration is named relative to the program folder, so the
    // copy of the demo folder reads its own configuration.
    EXPECT_EQ(doc.SubjectConfigDlg.ConfigFile, "demo.PV");
    EXPECT_EQ(doc.SubjectConfigDlg.ChosenProject, c.project);
    EXPECT_EQ(doc.ProjectLoaded, 1);
    EXPECT_EQ(doc.ProjectTitle, c.title);
    EXPECT_EQ(doc.TrialCount, 12);
    EXPECT_TRUE(fs::exists(pv::path::resolve(pv::path::join(pv::path::absolute(doc.TokenPath), doc.TokenFiles[0]))));

    // Short pauses for a demo.
    EXPECT_LE(doc.PageShow.PreTestDelay, 500);
    EXPECT_LE(doc.PageShow.RepeatGap, 500);
    EXPECT_LE(doc.PageShow.PreWarningDelay, 500);
    EXPECT_LE(doc.PageShow.FeedbackGap, 500);
    EXPECT_LE(doc.PageShow.PostFeedbackDelay, 500);
    EXPECT_EQ(doc.PageShow.AutomaticSubject, 0);
    // Presented at full volume, whatever the mixer of the machine that built it.
    EXPECT_EQ(doc.PageVolume.WaveLeftVolume, CWaveOutputVolume::kMaximum);
    EXPECT_EQ(doc.PageVolume.WaveRightVolume, CWaveOutputVolume::kMaximum);
    EXPECT_EQ(doc.PageVolume.MasterLeftVolume, CWaveOutputVolume::kMaximum);

    // Only the training runs the level procedure, from its first level.
    EXPECT_EQ(doc.PageTetris.AdaptiveTraining, c.adaptive);
    EXPECT_EQ(doc.CurrentLevelRow, 0);
    if (c.adaptive) {
        EXPECT_EQ(doc.PageTetris.LevelIndex, doc.LevelTable[0][0]);
        EXPECT_EQ(doc.PageTetris.LevelMode, doc.LevelTable[0][1]);
        EXPECT_DOUBLE_EQ(doc.PageTetris.ScoreToNextLevel, doc.LevelTable[0][6]);
    }
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoStatusFile,
                         ::testing::Values(DemoStatusCase{"demo.PVS", 0, "Consonant Test", 0},
                                           DemoStatusCase{"demo_training.PVS", 1, "Consonant Training", 1}));

// A page as the HTML pane opens it (`address` as the program names it: a
// file address, a fragment, a path relative to the program folder), and
// every page of the computer that it links to, each once.
void expectPage(const std::string& address, const std::string& programFolder, std::set<std::string>& seen) {
    SCOPED_TRACE(address);
    ASSERT_FALSE(address.empty());
    if (pv::isWebAddress(address) || pv::toLowerAscii(address).rfind("mailto:", 0) == 0) return;  // the browser's
    std::string local = address.substr(0, address.find('#'));
    if (local.rfind("file://", 0) == 0) local = pv::path::pathOfFileAddress(local);
    if (local.empty()) return;  // a place in the same page
    const std::string file = pv::path::resolve(local, programFolder);
    if (!seen.insert(file).second) return;
    const std::string page = pvtest::readFile(file);
    ASSERT_FALSE(page.empty()) << "no page at " << file;
    const std::string lower = pv::toLowerAscii(page);
    EXPECT_NE(lower.find("<html>"), std::string::npos) << file;
    EXPECT_NE(lower.find("<title>"), std::string::npos) << file;
    const std::regex link(R"re(href="([^"]*)")re", std::regex::icase);
    for (std::sregex_iterator m(page.begin(), page.end(), link), end; m != end; ++m)
        expectPage(pv::path::join(pv::path::folderOf(file), (*m)[1].str()), programFolder, seen);
}

// Every page the program names for the demo folder is there, and so is every
// page of the computer that those link to: the pane's start page and the
// local pages of the Help menu, the page that Server > "Local PC ..." shows,
// and the help pages of the module's task groups and tasks. Those the Local
// PC mode and the module name are the demo folder's own.
TEST_F(DemoFolder, HoldsEveryPageTheProgramNames) {
    CPravolinDoc doc;
    ASSERT_EQ(doc.TaskGroupCount, 2) << messages();
    struct Named {
        std::string what, address;
        bool demos;  // a page of the demo folder
    };
    std::vector<Named> named = {{"the start page", doc.DefaultPage, false},
                                {"Help > How to Use", doc.WebPages.HowToUse, false},
                                {"Help > How to Modify the Test", doc.WebPages.Help, false}};
    // The Local PC mode's page, as the Server menu's switch names it.
    sink->queueAnswer(pv::IdOk);
    doc.OnCentralServer();
    sink->queueAnswer(pv::IdOk);
    doc.OnLocalPC();
    ASSERT_EQ(doc.ServerMode, 0) << messages();
    named.push_back({"Server > Local PC", doc.HtmlPage, true});
    for (int g = 0; g < doc.TaskGroupCount; ++g) {
        const CTaskGroup& group = doc.TaskGroups[at(g)];
        named.push_back({"the help of " + group.GroupTitle, group.GroupHelpPage, true});
        // A task without help shows the start page; one whose help is a clip plays it.
        for (int t = 0; t < group.TaskCount; ++t)
            if (pv::toLowerAscii(group.TaskHelp[at(t)]).find(".htm") != std::string::npos)
                named.push_back({"the help of task " + std::to_string(t) + " of " + group.GroupTitle,
                                 group.TaskHelp[at(t)], true});
    }
    ASSERT_EQ(named.size(), 3u + 1u + 2u + 2u);
    std::set<std::string> seen;
    for (const Named& n : named) {
        SCOPED_TRACE(n.what);
        expectPage(n.address, doc.ProgramFolder, seen);
        if (n.demos) {
            EXPECT_EQ(pv::path::resolve(n.address, doc.ProgramFolder).rfind(folder.path() + "/", 0), 0u) << n.address;
        }
    }
}

TEST_F(DemoFolder, RunsOnTheLocalComputer) {
    // The demo needs no central server: its machine settings choose local-PC mode.
    CPravolinDoc doc;
    EXPECT_EQ(doc.ServerMode, 0);
}

}  // namespace

// The demo's task module: two groups with their tasks, pictures that are BMP
// files of the program's own making, task status files that open their
// projects, and settings files written by the program that read back.
TEST_F(DemoFolder, TheTaskModuleHoldsATestAndATrainingGroup) {
    CPravolinDoc doc;
    ASSERT_EQ(doc.ModuleCount, 1) << messages();
    EXPECT_EQ(doc.ModuleTitles[0], "CONSONANT DEMO");
    ASSERT_EQ(doc.TaskGroupCount, 2) << messages();
    EXPECT_EQ(doc.TaskGroups[0].GroupTitle, "Consonant Test");
    EXPECT_EQ(doc.TaskGroups[1].GroupTitle, "Consonant Training");
    EXPECT_EQ(doc.TaskGroups[0].TaskCount, 2);
    EXPECT_EQ(doc.TaskGroups[1].TaskCount, 1);
    auto isBmp = [](const std::string& stored) {
        const Bytes b = readBytes(pv::path::resolve(stored));
        return b.size() > 54 && b[0] == 'B' && b[1] == 'M';
    };
    EXPECT_TRUE(isBmp(doc.ModuleSymbols[0])) << doc.ModuleSymbols[0];
    EXPECT_TRUE(isBmp(doc.ModulePictures2[0]));
    for (int g = 0; g < doc.TaskGroupCount; ++g) {
        const CTaskGroup& group = doc.TaskGroups[at(g)];
        EXPECT_TRUE(isBmp(group.GroupPicture)) << group.GroupPicture;
        EXPECT_TRUE(isBmp(group.GroupPicture2)) << group.GroupPicture2;
        EXPECT_TRUE(fs::exists(pv::path::resolve(group.GroupHelpPage))) << group.GroupHelpPage;
        EXPECT_TRUE(doc.SerializeLayoutStatus(pv::path::join(doc.ProgramFolder, group.GroupLayoutFile), true));
        for (int t = 0; t < group.TaskCount; ++t) {
            EXPECT_TRUE(isBmp(group.TaskPictures[at(t)])) << group.TaskPictures[at(t)];
            EXPECT_TRUE(isBmp(group.TaskPictures2[at(t)]));
            CPravolinDoc task;
            EXPECT_TRUE(task.LoadStatusFile(pv::path::resolve(group.TaskStatusFiles[at(t)]))) << messages();
        }
    }
    EXPECT_TRUE(doc.SerializeTaskBarModule(doc.TaskBarModulePath(), true));
    EXPECT_EQ(doc.TaskGroupLayoutDlg.TaskBarShowPictures, 1);
    EXPECT_TRUE(doc.SerializeLayoutStatus(pv::path::join(doc.ProgramFolder, "Task_Setting.Dat"), true));
    EXPECT_TRUE(sink->entries().empty()) << messages();
}

namespace {

// A number the README's calibration example gives, found by the text around it.
double readmeValue(const std::string& readme, const char* pattern) {
    std::smatch m;
    if (!std::regex_search(readme, m, std::regex(pattern))) return NAN;
    return std::stod(m[1].str());
}

}  // namespace

// The README's calibration example, followed on the demo folder: the
// calibration tone measured as the Sound Calibration page measures it, each
// demo token brought to the designated level for every calibration
// reference, and not one sample of it held at full scale. The levels the
// page starts with (both 65 dB SPL) do clip the tokens.
TEST_F(DemoFolder, TheReadmeCalibrationExampleClipsNoToken) {
    std::ifstream in(std::string(PV_SOURCE_DIR) + "/README.md");
    const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const double soundLevel = readmeValue(readme, R"re(type (\d+(?:\.\d+)?) into\s+"Sound Level")re");
    const double designated = readmeValue(readme, R"re("Designated Sound Level \(dB SPL\)" of (\d+(?:\.\d+)?))re");
    ASSERT_FALSE(std::isnan(soundLevel)) << "the README gives no sound level";
    ASSERT_FALSE(std::isnan(designated)) << "the README gives no designated level";

    CPravolinDoc doc;
    ASSERT_TRUE(readProject(doc, TestProject)) << messages();
    CPageCalibration& cal = doc.PageCalibration;
    cal.CalibrationWaveFile = folder.file("1kHz65dB.wav");
    cal.MeasureFile();
    ASSERT_GT(cal.TotalRmsDb, 0.0);
    const std::string tokens = pv::path::absolute(doc.TokenPath);
    ASSERT_GT(doc.TokenCount, 0);
    CSpeechProcessor sp;
    struct Levels {
        double sound, designated;
    };
    for (const Levels& levels : {Levels{soundLevel, designated}, Levels{65.0, 65.0}}) {
        std::size_t clipped = 0;
        for (double reference : {cal.TotalRmsDb, cal.MaximumRmsDb, cal.AverageRmsDb})
            for (int j = 0; j < doc.TokenCount; ++j) {
                const std::string token = pv::path::resolve(pv::path::join(tokens, doc.TokenFiles[at(j)]));
                ASSERT_TRUE(sp.NormalizeLevel(token, folder.file("level.wav"),
                                              levels.designated - levels.sound + reference));
                clipped += sp.LastClippedSamples;
            }
        if (levels.sound == soundLevel && levels.designated == designated)
            EXPECT_EQ(clipped, 0u) << "the README's levels clip the demo tokens";
        else
            EXPECT_GT(clipped, 0u) << "the page's first levels no longer clip: the check above proves nothing";
    }
    EXPECT_TRUE(sink->entries().empty()) << messages();
}
