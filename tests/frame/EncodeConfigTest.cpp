// The configuration file's code: size and change time in groups of four.
#include <gtest/gtest.h>

#include "frame/EncodeConfigDlg.h"
#include "support/TestFolder.h"

// Pins down the text MakeCode builds from a size and a time, then has Encode apply it to files on
// disk. Size and time must both count: changing either by one gives another code.
TEST(EncodeConfig, CodeIsTheSizeAndTheTimeInGroupsOfFour) {
    struct Case {
        std::uint64_t size;
        std::int64_t time;
        const char* code;
    };
    // The size is padded to six digits and the time follows as it is: 001234 and 1700000000 give
    // 0012-3417-0000-0000. Longer sizes are not cut, and the last group may be short.
    const Case cases[] = {
        {1234, 1700000000, "0012-3417-0000-0000"},
        {16, 1800000000, "0000-1618-0000-0000"},
        {12345678, 1, "1234-5678-1"},
        {1234567, 0, "1234-5670"},
    };
    for (const Case& c : cases) EXPECT_EQ(CEncodeConfigDlg::MakeCode(c.size, c.time), c.code) << c.size;
    EXPECT_NE(CEncodeConfigDlg::MakeCode(100, 5), CEncodeConfigDlg::MakeCode(101, 5));
    EXPECT_NE(CEncodeConfigDlg::MakeCode(100, 5), CEncodeConfigDlg::MakeCode(100, 6));
}

TEST(EncodeConfig, AFileThatCannotBeReadGivesNoCode) {
    pvtest::TestFolder folder;
    CEncodeConfigDlg d;
    d.Code = "old";
    EXPECT_FALSE(d.Encode(folder.file("missing.PV")));
    EXPECT_EQ(d.FileName, folder.file("missing.PV"));
    EXPECT_EQ(d.Code, "old");
    EXPECT_TRUE(d.Encode(folder.write("a.PV", "12345")));
    // Five bytes give 000005. The rest comes from the file's change time, which differs from run
    // to run.
    EXPECT_EQ(d.Code.substr(0, 7), "0000-05");
}
