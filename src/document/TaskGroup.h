#pragma once
// One task group of the current task module, as read from the module file.
// Entries at and beyond TaskCount carry no meaning.
#include <array>
#include <string>

#include "document/DocLimits.h"

struct CTaskGroup {
    using Texts = std::array<std::string, pv::MaxTasksPerGroup>;
    using Numbers = std::array<int, pv::MaxTasksPerGroup>;

    std::string GroupTitle = "Speech Training";
    std::string GroupHelpPage;
    std::string GroupLayoutFile;
    std::string GroupPicture;
    std::string GroupPicture2;
    std::string GroupSound;
    Texts TaskCaptions;
    Texts TaskHelp;
    Texts TaskStatusFiles;
    Texts TaskPictures2;
    Texts TaskPictures;
    Texts TaskTestNames;
    Texts TaskCommentFiles;
    Texts TaskSounds;
    Texts TaskBackupNames;
    Numbers TaskTestCodes{};
    Numbers TaskLevelLow{};
    Numbers TaskLevelHigh = filled(100);
    std::array<std::array<int, 4>, pv::MaxTasksPerGroup> TaskMargins{};  // left, top, right, bottom
    int EvaluationCode = 0;
    int GroupLeftMargin = 10;
    int GroupRightMargin = 10;
    int GroupTopMargin = 10;
    int GroupBottomMargin = 10;
    int GroupXSeparation = 10;
    int GroupYSeparation = 10;
    int GroupRows = 2;
    int GroupColumns = 2;
    int TaskCount = 0;

    static Numbers filled(int v) {
        Numbers n;
        n.fill(v);
        return n;
    }
};
