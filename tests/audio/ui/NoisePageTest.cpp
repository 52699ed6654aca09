// The "Background Noise" page copies values in and writes them back only on apply.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "audio/PageNoise.h"
#include "audio/ui/NoisePage.h"

namespace {

// Radio buttons and check boxes take clicks on their indicator and label
// only, not on the rest of the row the layout gives them.
void clickLabel(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2)); }

TEST(NoisePage, ShowsSettingsAndEnablesTheFileOnlyForRecordings)
{
    CPageNoise s;
    s.NoiseSnrDb = -2.5;
    NoisePage page(s);
    EXPECT_EQ(page.marginEdit()->text(), "500");
    EXPECT_EQ(page.snrEdit()->text(), "-2.5");
    EXPECT_TRUE(page.typeRadio(1)->isChecked());
    EXPECT_FALSE(page.browseButton()->isEnabled());
    EXPECT_FALSE(page.fileEdit()->isEnabled());
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    clickLabel(page.typeRadio(2));
    EXPECT_TRUE(page.browseButton()->isEnabled());
    EXPECT_TRUE(page.fileEdit()->isEnabled());
    clickLabel(page.typeRadio(0));
    EXPECT_FALSE(page.browseButton()->isEnabled());
}

TEST(NoisePage, CommitWritesBackAndUntilThenNothingChanges)
{
    CPageNoise s;
    NoisePage page(s);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    clickLabel(page.enabledBox());
    clickLabel(page.typeRadio(2));
    clickLabel(page.levelModeRadio(2));
    page.snrEdit()->setText("7.5");
    page.marginEdit()->setText("250");
    page.fileEdit()->setText("babble.wav");
    ASSERT_TRUE(page.takeValues());
    EXPECT_EQ(page.values().NoiseType, 2);
    EXPECT_EQ(s.NoiseEnabled, 0);
    EXPECT_EQ(s.NoiseType, 1);  // a cancelled page leaves the settings
    page.commit();
    EXPECT_EQ(s.NoiseEnabled, 1);
    EXPECT_EQ(s.NoiseType, 2);
    EXPECT_EQ(s.NoiseLevelMode, 2);
    EXPECT_EQ(s.NoiseSnrDb, 7.5);
    EXPECT_EQ(s.NoiseMarginMs, 250);
    EXPECT_EQ(s.NoiseFile, "babble.wav");
}

}  // namespace
