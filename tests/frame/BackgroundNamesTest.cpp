// The one table of background names shared by the pages and dialogs.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "frame/BackgroundNames.h"

TEST(BackgroundNames, HoldsTwentyNamesInPictureOrder) {
    ASSERT_EQ(BackgroundNames.size(), 20u);
    EXPECT_EQ(BackgroundNames[0], "Corvenal Technology");
    EXPECT_EQ(BackgroundNames[4], "Beatiful Tulip");  // the program's own spelling
    EXPECT_EQ(BackgroundNames[7], "Cloud in the Sky II");
    EXPECT_EQ(BackgroundNames[19], "Fresh Wood");
    // Names are told apart by list boxes and stored settings: no duplicates.
    EXPECT_EQ(std::set<std::string>(BackgroundNames.begin(), BackgroundNames.end()).size(), 20u);
}

TEST(BackgroundNames, IndexNineKeepsItsTrailingBlank) {
    EXPECT_EQ(BackgroundNames[9], "New 3D Look ");
    EXPECT_EQ(BackgroundNames[9].size(), 12u);
}

TEST(BackgroundNames, IndicesOutsideTheTableGiveNoName) {
    for (int index : {-1, 20, 25, 1 << 30})
        EXPECT_EQ(backgroundName(index), "") << index;
    EXPECT_EQ(backgroundName(9), "New 3D Look ");
}
