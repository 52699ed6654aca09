// Band tables: the Greenwood map, corner files and custom parameter files.
#include <gtest/gtest.h>

#include "audio/SpeechProcessor.h"
#include "platform/MessageSink.h"
#include "support/TestFolder.h"

namespace {

// Each test starts from a processor with default settings, changes the allocation, range or file
// of one side, and calls ComputeBandEdges. Allocation 0 computes the edges from the Greenwood map,
// 1 reads a corner file and 2 a custom parameter file. Apart from the edges themselves, the tests
// hold it to one rule: a refused call returns false and leaves the tables as they were. A
// recording sink catches the messages, so that their number and wording can be compared.
CSpeechProcessor defaults()
{
    CSpeechProcessor p;
    p.SetDefaults();
    return p;
}

TEST(BandEdges, GreenwoodEightChannelsSpanTheRangeInEqualCochlearSteps)
{
    CSpeechProcessor p = defaults();
    ASSERT_TRUE(p.ComputeBandEdges());
    EXPECT_NEAR(p.AnalysisLowerEdges[0], 200.0, 1e-9);
    EXPECT_NEAR(p.AnalysisUpperEdges[7], 7000.0, 1e-9);
    // The range from 200 to 7000 Hz is cut into eight equal parts in cochlear position, not in Hz.
    const double step = (CSpeechProcessor::GreenwoodPosition(7000) - CSpeechProcessor::GreenwoodPosition(200)) / 8;
    for (int i = 0; i < 8; ++i) {
        if (i > 0) {
            // Neighbouring bands share their edge exactly, without gap or overlap. Equal steps on
            // the cochlea mean that each band is wider in Hz than the one below it.
            EXPECT_DOUBLE_EQ(p.AnalysisLowerEdges[i], p.AnalysisUpperEdges[i - 1]);
            EXPECT_GT(p.AnalysisUpperEdges[i] - p.AnalysisLowerEdges[i],
                      p.AnalysisUpperEdges[i - 1] - p.AnalysisLowerEdges[i - 1]);
        }
        EXPECT_NEAR(CSpeechProcessor::GreenwoodPosition(p.AnalysisUpperEdges[i]) -
                        CSpeechProcessor::GreenwoodPosition(p.AnalysisLowerEdges[i]),
                    step, 1e-9);
        // With the default settings the carrier bands begin where the analysis bands do.
        EXPECT_DOUBLE_EQ(p.CarrierLowerEdges[i], p.AnalysisLowerEdges[i]);
    }
    // Known values of the map.
    EXPECT_NEAR(CSpeechProcessor::GreenwoodFrequency(CSpeechProcessor::GreenwoodPosition(1000)), 1000, 1e-9);
}

TEST(BandEdges, OneChannelSpansTheWholeRange)
{
    CSpeechProcessor p = defaults();
    p.ChannelCount = 1;
    ASSERT_TRUE(p.ComputeBandEdges());
    EXPECT_NEAR(p.AnalysisLowerEdges[0], 200, 1e-9);
    EXPECT_NEAR(p.AnalysisUpperEdges[0], 7000, 1e-9);
}

TEST(BandEdges, EmptyRangeIsRefusedAndTablesStay)
{
    // An empty range is refused under the custom allocation just as under the computed one.
    for (int allocation : {0, 2}) {
        CSpeechProcessor p = defaults();
        // Marks that no computation would give; finding them again shows that neither side was
        // written.
        p.AnalysisLowerEdges[0] = 123;
        p.CarrierUpperEdges[0] = 456;
        p.AnalysisAllocation = allocation;
        p.AnalysisLowHz = p.AnalysisHighHz = 1000;
        pv::ScopedRecordingSink sink;
        EXPECT_FALSE(p.ComputeBandEdges());
        EXPECT_EQ(p.AnalysisLowerEdges[0], 123);
        EXPECT_EQ(p.CarrierUpperEdges[0], 456);
        // This refusal is silent: it shows only in the return value.
        EXPECT_TRUE(sink->entries().empty());
    }
}

TEST(BandEdges, CornerFileIsRead)
{
    pvtest::TestFolder folder;
    CSpeechProcessor p = defaults();
    p.AnalysisAllocation = 1;
    p.AnalysisFilterFile = folder.copyFixture("dsp/corners_8.fil");
    ASSERT_TRUE(p.ComputeBandEdges());
    // Compared exactly, since these edges are read from the file and not computed.
    EXPECT_EQ(p.AnalysisLowerEdges[2], 700);
    EXPECT_EQ(p.AnalysisUpperEdges[7], 7000);
    EXPECT_NEAR(p.CarrierLowerEdges[0], 200, 1e-9);  // carrier side still Greenwood
}

// A corner file with a fault, and the part of the message that must name the line where it was
// noticed.
struct BrokenCorner {
    const char* fixture;
    const char* fragment;
};

class BrokenCornerFile : public ::testing::TestWithParam<BrokenCorner> {};

TEST_P(BrokenCornerFile, IsRefusedNamingTheLineAndTablesStay)
{
    pvtest::TestFolder folder;
    CSpeechProcessor p = defaults();
    ASSERT_TRUE(p.ComputeBandEdges());
    // The analysis side is kept for comparison although the carrier file is the broken one: a
    // fault on one side must not leave the other half updated.
    double before[8];
    for (int i = 0; i < 8; ++i)
        before[i] = p.AnalysisLowerEdges[i];
    p.CarrierAllocation = 1;  // either side refuses the same way
    // Every broken file is copied under the same name, so the check for "bands.fil" below proves
    // that the message names the file actually given.
    p.CarrierFilterFile = folder.copyFixture(GetParam().fixture, "bands.fil");
    pv::ScopedRecordingSink sink;
    EXPECT_FALSE(p.ComputeBandEdges());
    ASSERT_EQ(sink->entries().size(), 1u);
    EXPECT_NE(sink->entries()[0].text.find(GetParam().fragment), std::string::npos) << sink->entries()[0].text;
    EXPECT_NE(sink->entries()[0].text.find("bands.fil"), std::string::npos);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(p.AnalysisLowerEdges[i], before[i]);
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenCornerFile,
                         ::testing::Values(BrokenCorner{"invalid/dsp/corner_short_by_one.fil", "(line 8)"},
                                           BrokenCorner{"invalid/dsp/corner_out_of_order.fil", "line 3"}));

TEST(BandEdges, MissingCornerFileGivesTheOpenMessage)
{
    pvtest::TestFolder folder;
    CSpeechProcessor p = defaults();
    p.AnalysisAllocation = 1;
    p.AnalysisFilterFile = "nowhere.fil";
    pv::ScopedRecordingSink sink;
    EXPECT_FALSE(p.ComputeBandEdges());
    // Comparing the whole list also proves that there was just one message.
    EXPECT_EQ(sink->texts(), std::vector<std::string>{"The file nowhere.fil can not be opened"});
}

// A device named as a corner or custom parameter file would be read without
// end: it is refused with one message naming it, and the tables stay.
TEST(BandEdges, DeviceNamedAsAParameterFileIsRefused)
{
    pvtest::TestFolder folder;
    for (int allocation : {1, 2}) {
        CSpeechProcessor p = defaults();
        // Fills the tables first, so that there are real edges which the refusal could spoil.
        ASSERT_TRUE(p.ComputeBandEdges());
        const double before = p.AnalysisLowerEdges[0];
        p.AnalysisAllocation = allocation;
        p.AnalysisFilterFile = "/dev/zero";
        pv::ScopedRecordingSink sink;
        EXPECT_FALSE(p.ComputeBandEdges()) << allocation;
        EXPECT_EQ(sink->texts(), std::vector<std::string>{"The file /dev/zero is not a regular file and is not read."})
            << allocation;
        EXPECT_EQ(p.AnalysisLowerEdges[0], before);
    }
}

// A custom file with a fault, and the complete message it must give.
struct BrokenCustom {
    const char* fixture;
    const char* message;
};

class BrokenCustomFile : public ::testing::TestWithParam<BrokenCustom> {};

TEST_P(BrokenCustomFile, IsRefused)
{
    pvtest::TestFolder folder;
    CSpeechProcessor p = defaults();
    ASSERT_TRUE(p.ComputeBandEdges());
    // A Greenwood edge from the middle of the carrier table, computed before the broken file is
    // named.
    const double carrierBefore = p.CarrierLowerEdges[3];
    p.AnalysisAllocation = 2;
    p.AnalysisFilterFile = folder.copyFixture(GetParam().fixture, "custom.vpd");
    pv::ScopedRecordingSink sink;
    EXPECT_FALSE(p.ComputeBandEdges());
    // Custom values must not count as loaded after a failed read, even where the channel count
    // itself could be read.
    EXPECT_EQ(p.CustomLoaded, 0);
    EXPECT_EQ(sink->texts(), std::vector<std::string>{GetParam().message});
    EXPECT_EQ(p.CarrierLowerEdges[3], carrierBefore);
}

// Counts of 0 and 65 are both outside the limits and share one message. A missing row and a
// missing count are told apart.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenCustomFile,
    ::testing::Values(BrokenCustom{"invalid/dsp/custom_count_65.vpd", "Sorry! The channel number is over the limit!"},
                      BrokenCustom{"invalid/dsp/custom_count_0.vpd", "Sorry! The channel number is over the limit!"},
                      BrokenCustom{"invalid/dsp/custom_missing_row.vpd", "Sorry! I can not read the data!"},
                      BrokenCustom{"invalid/dsp/custom_no_count.vpd", "Sorry! I can not read the channel number!"}));

TEST(BandEdges, CustomFileLoadsAndLeavesCarrierTables)
{
    pvtest::TestFolder folder;
    CSpeechProcessor p = defaults();
    p.CarrierLowerEdges[0] = 4321;
    p.AnalysisAllocation = 2;
    // The first line is the number of channels, followed by one row of nine values for each. What
    // comes after the last row is ignored.
    p.AnalysisFilterFile = folder.write("c.vpd", "2\n100 500.5 24 160 24 120 480 24 1\n500 900 6 50 12 520 880 18 0\ntrailing");
    EXPECT_TRUE(p.ComputeBandEdges());
    EXPECT_EQ(p.CustomLoaded, 1);
    EXPECT_EQ(p.CustomChannelCount, 2);
    // The first index is the column and the second the channel: [1][0] is the second value of the
    // first row, 500.5, and [7][1] the eighth value of the second row, 18. The ninth value goes to
    // CustomCarrierKind.
    EXPECT_EQ(p.CustomColumns[1][0], 500.5);
    EXPECT_EQ(p.CustomColumns[7][1], 18);
    EXPECT_EQ(p.CustomCarrierKind[0], 1);
    EXPECT_EQ(p.CustomCarrierKind[1], 0);
    // The mark set above survives, because a custom file keeps its values in tables of its own.
    EXPECT_EQ(p.CarrierLowerEdges[0], 4321);
}

}  // namespace
