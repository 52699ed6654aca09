// The test notes code: what is accepted and what is refused.
#include <gtest/gtest.h>

#include "frame/TestNotesDlg.h"

namespace {

TEST(TestNotesCode, CodesThatDoNotFitTheRecordAreRefusedNotCut) {
    // 65536 cut to 16 bits would become 0, an accepted code, and the twenty-digit number overflows
    // even 64 bits.
    struct Case {
        const char* text;
        bool accepted;
        // Compared only in accepted rows; the 0 of a refused row is a filler.
        int code;
    } cases[] = {
        {"0", true, 0},         {" 123 ", true, 123},    {"32767", true, 32767}, {"32768", false, 0},
        {"65535", false, 0},    {"65536", false, 0},     {"99999999999999999999", false, 0},
        {"-1", false, 0},       {"", false, 0},          {"12a", false, 0},      {"abc", false, 0},
    };
    for (const Case& c : cases) {
        // No row expects -5, so a refusal that wrote 0 or a partly read number such as 12 would
        // show.
        int code = -5;
        std::string message;
        EXPECT_EQ(CTestNotesDlg::ParseTestIdCode(c.text, code, message), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(code, c.code) << c.text;
        } else {
            EXPECT_EQ(code, -5) << c.text;  // left as it was
            EXPECT_FALSE(message.empty()) << c.text;
        }
    }
}

// The label tells the range that is accepted: its ends are accepted, the
// numbers just outside refused.
TEST(TestNotesCode, TheLabelStatesTheAcceptedRange) {
    const std::string label = CTestNotesDlg::CodeLabel;
    // Each search starts at the previous hit, and a search from npos gives npos again, so checking
    // the last one covers all three.
    const std::size_t open = label.find('('), dash = label.find('-', open), close = label.find(')', dash);
    ASSERT_NE(close, std::string::npos) << label;
    // With open at 5 and dash at 7, the length is 1: the single digit between them.
    const std::string low = label.substr(open + 1, dash - open - 1);
    const std::string high = label.substr(dash + 1, close - dash - 1);
    int code = 0;
    std::string message;
    EXPECT_TRUE(CTestNotesDlg::ParseTestIdCode(low, code, message)) << label;
    EXPECT_TRUE(CTestNotesDlg::ParseTestIdCode(high, code, message)) << label;
    // The code here is the one parsed from the high end, which replaced the low one.
    EXPECT_EQ(code, CTestNotesDlg::MaxTestIdCode);
    EXPECT_FALSE(CTestNotesDlg::ParseTestIdCode(std::to_string(std::stoi(high) + 1), code, message)) << label;
    // A low end of 0 gives "-1".
    EXPECT_FALSE(CTestNotesDlg::ParseTestIdCode(std::to_string(std::stoi(low) - 1), code, message)) << label;
}

}  // namespace
