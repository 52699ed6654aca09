/*
 * Maps entries of the selection menu onto the choice list and the category rows, and reads or sets
 * the flags behind them. A positive SelectChoiceCount makes entry 0 the choice list and starts the
 * rows at entry 1; otherwise the rows start at 0. ItemCount holds the range checks, and the
 * accessors ask it before they index a table.
 */
#include "frame/SelectSoundsDlg.h"

#include <algorithm>

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }
const std::string kNone;

}  // namespace

std::vector<std::string> CSelectSoundsDlg::SelectionMenu() const {
    std::vector<std::string> entries;
    const int rows = std::clamp(SelectCategoryCount, 0, pv::MaxCategoryRows);
    if (SelectChoiceCount > 0) {
        entries.push_back("Main Tokens Selection");
        for (int k = 0; k < rows; ++k) entries.push_back("SubCategory Selection: " + SelectCategoryNames[at(k)]);
    } else {
        for (int k = 0; k < rows; ++k) entries.push_back(SelectCategoryNames[at(k)]);
    }
    return entries;
}

int CSelectSoundsDlg::rowOf(int list) const {
    // With choices and two categories, entries 1 and 2 give rows 0 and 1, while entries 0 and 3
    // give -1.
    const int row = SelectChoiceCount > 0 ? list - 1 : list;
    return row >= 0 && row < std::clamp(SelectCategoryCount, 0, pv::MaxCategoryRows) ? row : -1;
}

int CSelectSoundsDlg::ItemCount(int list) const {
    if (SelectChoiceCount > 0 && list == 0) return std::clamp(SelectChoiceCount, 0, pv::MaxChoices);
    const int row = rowOf(list);
    return row < 0 ? 0 : std::clamp(SelectValueCounts[at(row)], 0, pv::MaxCategoryValues);
}

const std::string& CSelectSoundsDlg::ItemName(int list, int item) const {
    // An entry outside the menu has an ItemCount of 0, so this test also keeps rowOf's -1 from
    // becoming an index.
    if (item < 0 || item >= ItemCount(list)) return kNone;
    if (SelectChoiceCount > 0 && list == 0) return SelectChoiceNames[at(item)];
    return SelectValueNames[at(rowOf(list))][at(item)];
}

// The pointer leads into the caller's `offered` or this object's CategorySelected, so writing
// through it changes the stored flag; it is null for an item out of range.
int* CSelectSoundsDlg::flagOf(int list, int item, ChoiceFlags& offered) {
    if (item < 0 || item >= ItemCount(list)) return nullptr;
    if (SelectChoiceCount > 0 && list == 0) return &offered[at(item)];
    return &CategorySelected[at(rowOf(list))][at(item)];
}

int CSelectSoundsDlg::Flag(int list, int item, const ChoiceFlags& offered) const {
    if (item < 0 || item >= ItemCount(list)) return 0;
    if (SelectChoiceCount > 0 && list == 0) return offered[at(item)];
    return CategorySelected[at(rowOf(list))][at(item)];
}

void CSelectSoundsDlg::SetByName(int list, const std::string& name, int flag, ChoiceFlags& offered) {
    // The loop stays below ItemCount for the same list, so flagOf does not return null here.
    for (int i = 0; i < ItemCount(list); ++i)
        if (ItemName(list, i) == name) *flagOf(list, i, offered) = flag;
}

void CSelectSoundsDlg::SetAll(int list, int flag, ChoiceFlags& offered) {
    for (int i = 0; i < ItemCount(list); ++i) *flagOf(list, i, offered) = flag;
}
