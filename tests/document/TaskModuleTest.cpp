// Task modules: the listing and headers, every key of the groups and tasks,
// the limits of the table, and modules that are refused while the loaded one
// stays.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/PravolinDoc.h"
#include "document/TaskModule.h"
#include "platform/CNumbers.h"
#include "platform/MessageSink.h"
#include "support/TestFolder.h"

namespace {

std::string fixtureText(const std::string& rel) {
    std::ifstream in(pvtest::fixturePath(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A module of `groups` groups with `tasks` tasks each; its header names it.
std::string moduleText(const std::string& title, int groups, int tasks) {
    std::string s = "[TASK_MODULE]\nMODULE_CODE=5\nMODULE_TITLE=" + title + "\nMODULE_LAYOUT=" + title + ".tbm\n";
    for (int g = 0; g < groups; ++g) {
        s += pv::format("[TASK_PREDEFINED]\nTASK_TITLE=Group %d\n", g + 1);
        for (int t = 0; t < tasks; ++t)
            s += pv::format("TASK_LISTS=Task %d.%d\nTASK_STATUS=g%d_t%d.PVS\n", g + 1, t + 1, g + 1, t + 1);
    }
    return s;
}

class TaskModules : public ::testing::Test {
protected:
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;

    std::unique_ptr<CPravolinDoc> makeDoc() { return std::make_unique<CPravolinDoc>(); }
    std::string pf(const std::string& rel) const { return folder.path() + "\\" + rel; }
};

TEST_F(TaskModules, ListingPutsTheDefaultModuleFirstAndReadsTheHeaders) {
    folder.write("b_vowels.pvi", "[TASK_MODULE]\nModule_Title=Vowels\nmodule_code=12\n"
                                 "MODULE_SYMBOL=Pics\\V_HOT.bmp  pics\\v.BMP\nMODULE_LAYOUT=v.tbm\n"
                                 "[TASK_PREDEFINED]\nTASK_LISTS=x\n");
    folder.write("a_half.pvi", "[TASK_MODULE]\nMODULE_TITLE=Half\n");  // too few header lines
    folder.write("CORVENAL_predefined_TASKS.PVI", moduleText("Default", 1, 1));
    folder.write("c_late_symbol.pvi",
                 "[TASK_MODULE]\nMODULE_CODE=3\nMODULE_TITLE=Late\nMODULE_LAYOUT=l.tbm\nMODULE_SYMBOL=late.bmp\n");
    folder.write("notes.txt", "not a module");
    auto doc = makeDoc();
    ASSERT_EQ(doc->ModuleCount, 4);
    EXPECT_EQ(doc->SelectedModule, 0);
    EXPECT_EQ(doc->ModuleFiles[0], "CORVENAL_predefined_TASKS.PVI");
    EXPECT_EQ(doc->ModuleTitles[0], "DEFAULT");
    // The rest by name; the swap moved the first name to where the default was.
    EXPECT_EQ(doc->ModuleFiles[1], "a_half.pvi");
    EXPECT_EQ(doc->ModuleTitles[1], "unknown projects");
    EXPECT_EQ(doc->ModuleCodes[1], 0);
    EXPECT_EQ(doc->ModuleFiles[2], "b_vowels.pvi");
    EXPECT_EQ(doc->ModuleTitles[2], "VOWELS");
    EXPECT_EQ(doc->ModuleCodes[2], 12);
    EXPECT_EQ(doc->ModuleTaskBarFiles[2], "V.TBM");
    EXPECT_EQ(doc->ModuleSymbols[2], pf("pics\\v_hot.bmp"));
    EXPECT_EQ(doc->ModulePictures2[2], pf("pics\\v.bmp"));
    // The header ends after three counted lines: a later symbol is not seen.
    EXPECT_EQ(doc->ModuleTitles[3], "LATE");
    EXPECT_EQ(doc->ModuleSymbols[3], "");
    // The default module is the current one and its groups are loaded.
    EXPECT_EQ(doc->TaskGroupCount, 1);
    EXPECT_TRUE(sink->entries().empty()) << sink->texts().front();
}

// The header is read up to the first group: what follows it, however much
// and whatever it is, neither costs the listing nor changes the header.
TEST_F(TaskModules, TheHeaderReadStopsAtTheFirstGroup) {
    std::string rest = "[TASK_MODULE]\nMODULE_CODE=9\nMODULE_TITLE=Other\nMODULE_LAYOUT=o.tbm\n";
    for (int i = 0; rest.size() < 900 * 1024; ++i)
        rest += std::string(static_cast<std::size_t>(1500 + i % 7), static_cast<char>(i % 256)) + "\n";
    const std::string text = moduleText("Front", 1, 1) + rest;
    folder.write("a_good.pvi", moduleText("Good", 2, 1));
    folder.write("b_front.pvi", text);
    auto doc = makeDoc();
    ASSERT_EQ(doc->ModuleCount, 2);
    EXPECT_EQ(doc->ModuleFiles[1], "b_front.pvi");
    EXPECT_EQ(doc->ModuleTitles[1], "FRONT");
    EXPECT_EQ(doc->ModuleCodes[1], 5);
    EXPECT_EQ(doc->ModuleTaskBarFiles[1], "FRONT.TBM");
    EXPECT_TRUE(sink->texts().empty()) << sink->texts().front();

    const pv::TaskModuleHeader h = pv::readTaskModuleHeader(text, folder.path());
    EXPECT_EQ(h.title, "FRONT");
    EXPECT_EQ(h.countedLines, 3);
}

TEST_F(TaskModules, EveryKeyOfGroupsAndTasks) {
    folder.copyFixture("modules/clinic_vowels.pvi", "clinic_vowels.pvi");
    auto doc = makeDoc();
    ASSERT_EQ(doc->ModuleCount, 1);
    EXPECT_EQ(doc->ModuleTitles[0], "VOWELS");
    EXPECT_EQ(doc->ModuleCodes[0], 42);
    ASSERT_EQ(doc->TaskGroupCount, 2);
    const CTaskGroup& g = doc->TaskGroups[0];
    EXPECT_EQ(g.GroupTitle, "Vowel Test");
    EXPECT_EQ(g.GroupHelpPage, pf("help\\vowels.htm"));
    EXPECT_EQ(g.GroupSound, pf("sounds\\click.wav"));
    EXPECT_EQ(g.GroupLayoutFile, "vowel_test.dat");
    EXPECT_EQ(g.GroupPicture, pf("pics\\test_hot.bmp"));
    EXPECT_EQ(g.GroupPicture2, pf("pics\\test.bmp"));
    EXPECT_EQ(g.GroupRows, 1);
    EXPECT_EQ(g.GroupColumns, 3);
    // LAYOUT_MARGIN=5 6: left and top; the rest keep 10.
    EXPECT_EQ(g.GroupLeftMargin, 5);
    EXPECT_EQ(g.GroupTopMargin, 6);
    EXPECT_EQ(g.GroupRightMargin, 10);
    EXPECT_EQ(g.GroupBottomMargin, 10);
    EXPECT_EQ(g.GroupXSeparation, 10);
    EXPECT_EQ(g.GroupYSeparation, 10);
    EXPECT_EQ(g.EvaluationCode, 701);
    ASSERT_EQ(g.TaskCount, 2);
    EXPECT_EQ(g.TaskCaptions[0], "Long\nvowels");
    EXPECT_EQ(g.TaskHelp[0], "help\\long.htm");
    EXPECT_EQ(g.TaskStatusFiles[0], "long.PVS");
    EXPECT_EQ(g.TaskPictures[0], pf("pics\\a.bmp"));
    EXPECT_EQ(g.TaskPictures2[0], pf("pics\\b.bmp"));
    EXPECT_EQ(g.TaskTestCodes[0], 701);
    EXPECT_EQ(g.TaskTestNames[0], "LONGVOWELS");
    EXPECT_EQ(g.TaskCommentFiles[0], "long_comments.txt");
    EXPECT_EQ(g.TaskBackupNames[0], "LONG_BACKUP");
    EXPECT_EQ(g.TaskMargins[0], (std::array<int, 4>{10, 20, 30, 0}));
    EXPECT_EQ(g.TaskLevelLow[0], 3);
    EXPECT_EQ(g.TaskLevelHigh[0], 100);
    EXPECT_EQ(g.TaskCaptions[1], "Short vowels");
    EXPECT_EQ(g.TaskPictures[1], "c:\\x.bmp");
    EXPECT_EQ(g.TaskPictures2[1], pf("y.bmp"));
    EXPECT_EQ(g.TaskTestCodes[1], 0);  // a number without a name: a training task
    EXPECT_EQ(g.TaskTestNames[1], "");
    EXPECT_EQ(g.TaskSounds[1], "short.wav");     // tabs are blanks
    EXPECT_EQ(g.TaskStatusFiles[1], "short.PVS");  // lower-case keys are not keys
    const CTaskGroup& h = doc->TaskGroups[1];
    EXPECT_EQ(h.GroupTitle, "Vowel Training");
    EXPECT_EQ(h.GroupRows, 2);
    EXPECT_EQ(h.TaskPictures[0], "");
    EXPECT_EQ(h.TaskPictures2[0], "");
    EXPECT_EQ(h.TaskLevelLow[0], 20);
    EXPECT_EQ(h.TaskLevelHigh[0], 80);
    // The first group's layout is the task-list screen's.
    EXPECT_EQ(doc->TaskLayoutDlg.TaskScreenLeftMargin, 5);
    EXPECT_EQ(doc->TaskLayoutDlg.TaskScreenTopMargin, 6);
    EXPECT_EQ(doc->TaskLayoutDlg.TaskScreenRows, 1);
    EXPECT_EQ(doc->TaskLayoutDlg.TaskScreenColumns, 3);
    EXPECT_TRUE(sink->entries().empty());
}

TEST_F(TaskModules, AModuleUpToTheLimitsLoadsWhole) {
    folder.write("full.pvi", moduleText("Full", 50, 50));
    auto doc = makeDoc();
    ASSERT_EQ(doc->TaskGroupCount, 50);
    for (int g = 0; g < 50; ++g) {
        const CTaskGroup& group = doc->TaskGroups[static_cast<std::size_t>(g)];
        ASSERT_EQ(group.TaskCount, 50) << g;
        EXPECT_EQ(group.GroupTitle, pv::format("Group %d", g + 1));
        EXPECT_EQ(group.TaskCaptions[49], pv::format("Task %d.50", g + 1));
        EXPECT_EQ(group.TaskStatusFiles[49], pv::format("g%d_t50.PVS", g + 1));
    }
    EXPECT_TRUE(sink->entries().empty());
}

// Module files read as they are written by hand: a group with no task yet
// stands, a file without a group gives an empty table, groups past the
// fiftieth are not read, and lines with no key (also an unended last one)
// are passed over. None of them says anything.
TEST_F(TaskModules, ModulesReadAsTheyAreWritten) {
    struct Case {
        std::string file;
        std::string text;
        int groups;
        std::vector<int> tasks;           // tasks of each group
        std::string lastTitle;            // title of the last group
    };
    const std::string demoLike = moduleText("Demo", 2, 1) + "\n[TASK_PREDEFINED]\nTASK_TITLE=Coming soon\n";
    const std::vector<int> fifty(50, 1);
    const Case cases[] = {
        {"b1.pvi", demoLike, 3, {1, 1, 0}, "Coming soon"},
        {"b2.pvi", fixtureText("modules/last_group_without_task.pvi"), 2, {1, 0}, "Cut group"},
        {"b3.pvi", "[TASK_MODULE]\nMODULE_CODE=1\nMODULE_TITLE=Empty\nMODULE_LAYOUT=e.tbm\n", 0, {}, ""},
        {"b4.pvi", "", 0, {}, ""},
        {"b5.pvi", moduleText("Groups", 51, 1), 50, fifty, "Group 50"},
        {"b6.pvi", moduleText("Groups", 50, 1) + "[TASK_PREDEFINED]\nTASK_TITLE=Too many\nTASK_LISTS=x\nTASK_LISTS=y", 50, fifty,
         "Group 50"},
        {"b7.pvi", fixtureText("modules/last_line_keyless_unended.pvi"), 1, {1}, "Cut group"},
        {"b8.pvi", moduleText("Notes", 1, 2) + "a note of the author\n\nTASK_LISTS=Third", 1, {3}, "Group 1"},
    };
    folder.write("a_good.pvi", moduleText("Good", 3, 4));
    for (const Case& c : cases) folder.write(c.file, c.text);
    auto doc = makeDoc();
    ASSERT_EQ(doc->ModuleCount, 9);
    ASSERT_EQ(doc->TaskGroupCount, 3);
    for (int i = 1; i <= 8; ++i) {
        const Case& c = cases[i - 1];
        SCOPED_TRACE(c.file);
        ASSERT_EQ(doc->ModuleFiles[static_cast<std::size_t>(i)], c.file);
        // Each case from the good module, so that a case that loads nothing shows.
        doc->OnSelectModule(CPravolinDoc::ModuleMenuFirst);
        ASSERT_EQ(doc->SelectedModule, 0);
        doc->OnSelectModule(CPravolinDoc::ModuleMenuFirst + i);
        EXPECT_EQ(doc->SelectedModule, i);
        ASSERT_EQ(doc->TaskGroupCount, c.groups);
        for (int g = 0; g < c.groups; ++g)
            EXPECT_EQ(doc->TaskGroups[static_cast<std::size_t>(g)].TaskCount, c.tasks[static_cast<std::size_t>(g)]) << g;
        if (c.groups > 0) {
            EXPECT_EQ(doc->TaskGroups[static_cast<std::size_t>(c.groups - 1)].GroupTitle, c.lastTitle);
        }
        EXPECT_EQ(doc->CurrentTaskGroup, 0);
    }
    EXPECT_TRUE(sink->texts().empty()) << sink->texts().front();
}

// What is not a module text, or asks for more than a group holds, is refused:
// the message names the module and says why, and the loaded module (its
// groups, its index) stays as it was.
TEST_F(TaskModules, ModulesThatBreakARuleAreRefusedAndTheLoadedOneStays) {
    struct Case {
        std::string file;
        std::string text;
        std::string says;
    };
    const Case cases[] = {
        {"b1.pvi", moduleText("Tasks", 2, 51), "Task group 1 of the task module \"b1.pvi\" has more than 50 tasks"},
        {"b2.pvi", fixtureText("invalid/modules/module_grid_too_large.pvi"),
         "asks for 2 rows and 5000 columns (line 6)"},
        {"b3.pvi", moduleText("Long", 1, 1) + "TASK_HELP=" + std::string(1100, 'x') + "\n", "is longer than 1023 characters"},
        {"b4.pvi", moduleText("Binary", 1, 1) + std::string("TASK_SOUND=a\0b\n", 15), "is not a text file"},
    };
    folder.write("a_good.pvi", moduleText("Good", 3, 4));
    for (const Case& c : cases) folder.write(c.file, c.text);
    auto doc = makeDoc();
    ASSERT_EQ(doc->ModuleCount, 5);
    ASSERT_EQ(doc->TaskGroupCount, 3);
    ASSERT_EQ(doc->ModuleFiles[0], "a_good.pvi");
    for (int i = 1; i <= 4; ++i) {
        const Case& c = cases[i - 1];
        ASSERT_EQ(doc->ModuleFiles[static_cast<std::size_t>(i)], c.file);
        doc->TaskGroups[2].TaskCaptions[0] = "kept";
        const std::size_t before = sink->entries().size();
        doc->OnSelectModule(CPravolinDoc::ModuleMenuFirst + i);
        ASSERT_EQ(sink->entries().size(), before + 1) << c.file;
        const std::string& said = sink->entries().back().text;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_NE(said.find("\"" + c.file + "\""), std::string::npos) << said;
        EXPECT_EQ(doc->SelectedModule, 0) << c.file;
        EXPECT_EQ(doc->TaskGroupCount, 3) << c.file;
        EXPECT_EQ(doc->TaskGroups[2].TaskCount, 4) << c.file;
        EXPECT_EQ(doc->TaskGroups[2].TaskCaptions[0], "kept") << c.file;
    }
    // A module that is gone by now is refused the same way.
    std::remove(folder.file("b1.pvi").c_str());
    doc->OnSelectModule(CPravolinDoc::ModuleMenuFirst + 1);
    EXPECT_TRUE(sink->contains("Sorry! I can not open the task module"));
    EXPECT_EQ(doc->SelectedModule, 0);
    EXPECT_EQ(doc->TaskGroupCount, 3);
}

// The selected module is read again by the start-up, the log-in and the
// user files: its refusal is said once, and again only when the listener
// picks it from the menu.
TEST_F(TaskModules, ARefusalIsSaidOnceHoweverOftenTheModuleIsRead) {
    folder.write("a_bad.pvi", moduleText("Bad", 1, 1) + std::string("TASK_SOUND=a\0b\n", 15));
    folder.write("b_good.pvi", moduleText("Good", 2, 1));
    auto doc = makeDoc();
    ASSERT_EQ(doc->SelectedModule, 0);
    EXPECT_FALSE(doc->LoadCurrentModule());
    EXPECT_FALSE(doc->LoadCurrentModule());
    ASSERT_EQ(sink->texts().size(), 1u);
    EXPECT_NE(sink->texts()[0].find("\"a_bad.pvi\" is not a text file"), std::string::npos);

    doc->OnSelectModule(CPravolinDoc::ModuleMenuFirst + 1);
    ASSERT_EQ(doc->TaskGroupCount, 2);
    doc->OnSelectModule(CPravolinDoc::ModuleMenuFirst);
    EXPECT_EQ(sink->texts().size(), 2u);
    EXPECT_EQ(doc->TaskGroupCount, 2);
}

TEST_F(TaskModules, SelectingAModuleLoadsItsGroupsAndTaskBarSettings) {
    folder.write("a.pvi", moduleText("A", 2, 2));
    folder.write("b.pvi", moduleText("B", 4, 1));
    auto doc = makeDoc();
    ASSERT_EQ(doc->TaskGroupCount, 2);
    // B's task-bar settings file, written by the program itself.
    doc->TaskGroupLayoutDlg.TaskBarWidthPercent = 33;
    ASSERT_TRUE(doc->SerializeTaskBarModule(folder.path() + "\\B.tbm", false));
    doc->TaskGroupLayoutDlg.TaskBarWidthPercent = 14;
    doc->CurrentTaskGroup = 1;
    doc->DisplayMode = 123;

    doc->OnSelectModule(CPravolinDoc::ModuleMenuFirst + 1);
    EXPECT_EQ(doc->SelectedModule, 1);
    EXPECT_EQ(doc->TaskGroupCount, 4);
    EXPECT_EQ(doc->CurrentTaskGroup, 0);
    EXPECT_EQ(doc->DisplayMode, 0);
    EXPECT_EQ(doc->TaskGroupLayoutDlg.TaskBarWidthPercent, 33);

    // The selected one again, or an id outside the list: nothing happens.
    doc->DisplayMode = 123;
    for (int id : {CPravolinDoc::ModuleMenuFirst + 1, CPravolinDoc::ModuleMenuFirst + 2, CPravolinDoc::ModuleMenuFirst - 1}) {
        doc->OnSelectModule(id);
        EXPECT_EQ(doc->SelectedModule, 1);
        EXPECT_EQ(doc->DisplayMode, 123);
    }
    EXPECT_TRUE(sink->entries().empty());
}

TEST(TaskModuleParts, PicturePairs) {
    struct Case {
        const char* value;
        bool semicolon;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {"pics\\a.bmp pics\\b.bmp", true, "P\\pics\\a.bmp", "P\\pics\\b.bmp"},
        {"c:\\x.bmp;y.bmp", true, "c:\\x.bmp", "P\\y.bmp"},
        {"a.bmp;", true, "P\\a.bmp", "P\\"},
        {"a.jpg", true, "", ""},
        {"a.bmp b.jpg", true, "P\\a.bmp", ""},
        {"a.bmp;b.bmp", false, "P\\a.bmp", "P\\;b.bmp"},  // the module symbol: no semicolon rule
    };
    for (const Case& c : cases) {
        std::string first = "old", second = "old";
        pv::modulePicturePair(c.value, c.semicolon, "P", first, second);
        EXPECT_EQ(first, c.first) << c.value;
        EXPECT_EQ(second, c.second) << c.value;
    }
}

TEST(TaskModuleParts, NoModulesLeaveAnEmptyTable) {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    CPravolinDoc doc;
    EXPECT_EQ(doc.ModuleCount, 0);
    EXPECT_EQ(doc.TaskGroupCount, 0);
    EXPECT_FALSE(doc.LoadCurrentModule());
    EXPECT_TRUE(sink->entries().empty());
}

}  // namespace
