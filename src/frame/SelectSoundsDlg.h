#pragma once
// Which choices and which category values take part in the test. Filled
// afresh (everything selected) whenever a configuration is read; stored in
// the status file. Plain data; the dialog window is separate.
#include <array>
#include <string>
#include <vector>

#include "document/DocLimits.h"

class CSelectSoundsDlg {
public:
    int SelectChoiceCount = 0;  // choices offered for selection; 0 in word training
    std::array<std::string, pv::MaxChoices> SelectChoiceNames;
    // The choice selection itself is the document's ChoiceOffered: one table
    // that the dialog, the trial sequence and the run share.
    int SelectCategoryCount = 0;
    std::array<int, pv::MaxCategoryRows> SelectValueCounts{};
    std::array<std::string, pv::MaxCategoryRows> SelectCategoryNames;
    // [row][value]
    std::vector<std::array<std::string, pv::MaxCategoryValues>> SelectValueNames =
        std::vector<std::array<std::string, pv::MaxCategoryValues>>(pv::MaxCategoryRows);
    std::vector<std::array<int, pv::MaxCategoryValues>> CategorySelected =
        std::vector<std::array<int, pv::MaxCategoryValues>>(pv::MaxCategoryRows);
    int SelectionList = 0;          // entry of the selection menu being edited
    int AdjustButtonsToSubset = 0;  // lay out only the selected choices
};
