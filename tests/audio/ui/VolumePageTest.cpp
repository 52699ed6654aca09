// The "Presention Levels" page on a card without a "Master" control (the
// real-time test card has none, as many USB cards): the wave sliders move
// by their keys and by clicks in their groove, louder towards the top.
#include <gtest/gtest.h>

#include <QSlider>
#include <QTest>

#include <cctype>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "audio/OutputVolume.h"
#include "audio/ui/VolumePage.h"
#include "document/PravolinDoc.h"
#include "support/PlaybackDevice.h"
#include "support/TestFolder.h"

namespace {

struct MoveCase {
    const char* what;
    std::function<void(QSlider*)> act;
    int louder;   // +1 louder, -1 quieter
    bool coarse;  // a tenth of the range rather than one step
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.what; }

// A click in the groove a quarter of the way in from the top or the bottom,
// away from the thumb in the middle.
void clickGroove(QSlider* s, bool top) {
    const int y = top ? s->height() / 8 : s->height() - s->height() / 8;
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(s->width() / 2, y));
}

const MoveCase kMoves[] = {
    {"PageUp", [](QSlider* s) { QTest::keyClick(s, Qt::Key_PageUp); }, +1, true},
    {"PageDown", [](QSlider* s) { QTest::keyClick(s, Qt::Key_PageDown); }, -1, true},
    {"Up", [](QSlider* s) { QTest::keyClick(s, Qt::Key_Up); }, +1, false},
    {"Down", [](QSlider* s) { QTest::keyClick(s, Qt::Key_Down); }, -1, false},
    {"a click above the thumb", [](QSlider* s) { clickGroove(s, true); }, +1, true},
    {"a click below the thumb", [](QSlider* s) { clickGroove(s, false); }, -1, true},
};

class VolumePageWithoutMaster : public ::testing::TestWithParam<MoveCase> {
protected:
    pvtest::TestFolder folder;
    pvtest::PlaybackDevice card{pvtest::PlaybackDevice::Card{}};
    CPravolinDoc doc;

    void SetUp() override {
        // The card's own control device, as a machine set up for it names it.
        doc.InstallMixerControllers(std::make_unique<CMasterOutputVolume>("default"),
                                    std::make_unique<CWaveOutputVolume>(), true);
        ASSERT_FALSE(doc.MasterVolume->IsAvailable());
        ASSERT_EQ(doc.PageVolume.MasterMaximum, 0);
        ASSERT_EQ(doc.PageVolume.WaveMaximum, CWaveOutputVolume::kMaximum);
        doc.PageVolume.WaveLeftVolume = doc.PageVolume.WaveRightVolume = CWaveOutputVolume::kMaximum / 2;
    }
};

TEST_P(VolumePageWithoutMaster, WaveSlidersMoveByKeysAndClicks) {
    const MoveCase& c = GetParam();
    VolumePage page(doc.PageVolume);
    page.resize(500, 600);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    for (int id : {1106, 1107}) {
        SCOPED_TRACE(id);
        QSlider* s = page.slider(id);
        ASSERT_NE(s, nullptr);
        s->setFocus();
        const int before = page.volumeOf(id);
        c.act(s);
        const int moved = (page.volumeOf(id) - before) * c.louder;
        if (c.coarse)
            EXPECT_EQ(moved, CWaveOutputVolume::kMaximum / 10) << c.what;
        else
            EXPECT_GE(moved, 1) << c.what;
    }
    // What OK takes is where the sliders stand.
    ASSERT_TRUE(page.takeValues());
    EXPECT_EQ(page.values().WaveLeftVolume, page.volumeOf(1106));
    EXPECT_EQ(page.values().WaveRightVolume, page.volumeOf(1107));
}

INSTANTIATE_TEST_SUITE_P(Moves, VolumePageWithoutMaster, ::testing::ValuesIn(kMoves),
                         [](const ::testing::TestParamInfo<MoveCase>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

}  // namespace
