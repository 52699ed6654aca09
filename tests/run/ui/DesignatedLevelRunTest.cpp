// A designated level that drives the tokens beyond full scale is said once
// in each run, however many trials clip; a level that leaves them whole is
// not mentioned.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "RunTestSupport.h"

namespace {

std::size_t clipMessages(pvtest::RunFixture& f) {
    const std::string start = std::string(CPravolinDoc::MsgLevelClips).substr(0, 30);
    std::size_t n = 0;
    for (const std::string& t : f.sink->texts())
        if (t.rfind(start, 0) == 0) ++n;
    return n;
}

// Runs the loaded test to its end, answering every trial.
void runWhole(pvtest::RunFixture& f) {
    f.view().BeginTest();
    ASSERT_EQ(f.doc->Running, 1);
    for (int p = 0; p < f.doc->TrialCount && f.doc->Running; ++p) f.click(f.answerOf(p));
    ASSERT_EQ(f.doc->Running, 0);
}

struct LevelCase {
    double designated;  // dB SPL, with the calibration tone's 65 dB SPL
    std::size_t toldPerRun;
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.designated << " dB SPL"; }

class DesignatedLevelRun : public ::testing::TestWithParam<LevelCase> {};

TEST_P(DesignatedLevelRun, ClippingIsSaidOncePerRun) {
    pvtest::RunFixture f;
    CPravolinDoc& d = *f.doc;
    // The marker tokens are steady: their peak is their RMS level. A
    // reference of 81.3 dB (a tone 6 dB below full scale) measured at 65 dB
    // SPL: 75 dB SPL asks for 91.3 dB, 1 dB beyond full scale (90.3 dB).
    d.PageCalibration.CalibrationValid = 1;
    d.PageCalibration.TotalRmsDb = 81.28;
    d.PageCalibration.SoundLevelDbSpl = 65.0;
    d.PageVolume.LevelReference = 1;
    d.PageVolume.DesignatedLevelDbSpl = GetParam().designated;
    runWhole(f);
    EXPECT_EQ(f.played().size(), 10u);  // every presentation still played
    EXPECT_EQ(clipMessages(f), GetParam().toldPerRun);
    runWhole(f);
    EXPECT_EQ(clipMessages(f), 2 * GetParam().toldPerRun) << "a new run says it again";
    EXPECT_EQ(f.sink->texts().size(), clipMessages(f));
}

INSTANTIATE_TEST_SUITE_P(Levels, DesignatedLevelRun,
                         ::testing::Values(LevelCase{75.0, 1}, LevelCase{65.0, 0}, LevelCase{73.0, 0}));

}  // namespace
