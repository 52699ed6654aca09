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

    using ChoiceFlags = std::array<int, pv::MaxChoices>;
    // The entries of the selection menu: "Main Tokens Selection" and one per
    // category row when there are choices, else the category rows' names.
    std::vector<std::string> SelectionMenu() const;
    // Items of selection-menu entry `list` (nothing for an entry outside it).
    int ItemCount(int list) const;
    const std::string& ItemName(int list, int item) const;
    // The item's selection flag: a choice's lives in `offered`.
    int Flag(int list, int item, const ChoiceFlags& offered) const;
    // Every item of `list` named `name` gets `flag` (items of one name move
    // together).
    void SetByName(int list, const std::string& name, int flag, ChoiceFlags& offered);
    void SetAll(int list, int flag, ChoiceFlags& offered);

private:
    // The category row of entry `list`; -1 for the choices or outside.
    int rowOf(int list) const;
    int* flagOf(int list, int item, ChoiceFlags& offered);
};
