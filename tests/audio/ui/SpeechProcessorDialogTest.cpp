// The speech processor window: copy in, OK writes back, Cancel leaves, the
// ear switch keeps both ears' edits, and validation keeps the window open.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "audio/SpeechProcessor.h"
#include "audio/ui/SpeechProcessorDialog.h"
#include "platform/MessageSink.h"

namespace {

// Gives each test its own processor at the defaults. The tests below count on them: 8 channels,
// analysis from 200 to 7000 Hz, an envelope cutoff of 160 Hz, elevation 0 and type 0. A change in
// SetDefaults has to be followed here.
CSpeechProcessor documentProcessor() {
    CSpeechProcessor sp;
    sp.SetDefaults();
    return sp;
}

// Finds a control by its object name, so 1029 looks for "id1029". A missing control is only
// reported, since the ASSERT macros cannot be used in a function that returns a value; callers use
// the pointer at once, so the id must exist with that type.
template <class T>
T* control(CSpeechProcessorDialog& d, int id) {
    T* w = d.findChild<T*>(QString("id%1").arg(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
}

// Selecting everything first makes the keys replace the old text. Without it, typing 12 into a
// field that holds 8 would not leave 12.
void type(CSpeechProcessorDialog& d, int id, const QString& text) {
    QLineEdit* e = control<QLineEdit>(d, id);
    e->selectAll();
    QTest::keyClicks(e, text);
}

// Looking for QAbstractButton lets one helper serve push buttons, radio buttons and check boxes.
// Ids 1 and 2 are OK and Cancel, as the results checked below show.
void click(CSpeechProcessorDialog& d, int id) { QTest::mouseClick(control<QAbstractButton>(d, id), Qt::LeftButton); }

TEST(SpeechProcessorDialog, ShowsTheSettingsAndOkWritesThemBack) {
    CSpeechProcessor sp = documentProcessor();
    sp.CurrentEar = 1;  // single mode, right ear named
    CSpeechProcessorDialog d(sp);
    EXPECT_EQ(d.windowTitle(), "Speech Processor Design (Vocoder)");
    EXPECT_EQ(control<QLineEdit>(d, 1029)->text(), "8");
    EXPECT_EQ(control<QLineEdit>(d, 1021)->text(), "7000");
    EXPECT_TRUE(control<QRadioButton>(d, 1038)->isChecked());  // sine carriers
    // Greenwood allocation: the edges are edited, the file is not.
    EXPECT_TRUE(control<QLineEdit>(d, 1020)->isEnabled());
    EXPECT_FALSE(control<QLineEdit>(d, 1023)->isEnabled());
    EXPECT_FALSE(control<QPushButton>(d, 1022)->isEnabled());
    // Single mode: no ear to choose.
    EXPECT_FALSE(control<QRadioButton>(d, 1231)->isEnabled());

    type(d, 1029, "12");
    type(d, 1264, "3.5");
    // This click toggles the processing switch, which starts off in the defaults, so OK has to
    // store 1.
    click(d, 1070);
    click(d, 1);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(sp.ChannelCount, 12);
    EXPECT_DOUBLE_EQ(sp.RovingOrSplit, 3.5);
    EXPECT_EQ(sp.ProcessingEnabled, 1);
    // In single mode the working fields land in the ear named as current.
    EXPECT_EQ(sp.Ears[1].ChannelCount, 12);
    // The ear that was not named keeps its default of 8, so OK must not copy the working fields
    // into both ears.
    EXPECT_EQ(sp.Ears[0].ChannelCount, 8);
}

TEST(SpeechProcessorDialog, CancelLeavesTheProcessor) {
    CSpeechProcessor sp = documentProcessor();
    CSpeechProcessorDialog d(sp);
    type(d, 1029, "20");
    // Besides swapping which fields are enabled, this changes the allocation in the window, so
    // Cancel has both a typed and a clicked edit to drop.
    click(d, 1019);  // corner file allocation
    EXPECT_FALSE(control<QLineEdit>(d, 1020)->isEnabled());
    EXPECT_TRUE(control<QLineEdit>(d, 1023)->isEnabled());
    click(d, 2);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(sp.ChannelCount, 8);
    EXPECT_EQ(sp.AnalysisAllocation, 0);
}

TEST(SpeechProcessorDialog, SwitchingEarsKeepsBothEarsEdits) {
    CSpeechProcessor sp = documentProcessor();
    // The mode has to be set before the window is built, because the constructor decides from it
    // whether the ear buttons are enabled.
    sp.Bilateral = 1;
    sp.CurrentEar = 0;
    // 16 differs from the left ear's 8, so the text shown after the switch tells which ear was
    // loaded.
    sp.Ears[1].ChannelCount = 16;
    CSpeechProcessorDialog d(sp);
    // Clicks on a disabled button do nothing, and the rest of the test would then edit the left
    // ear only.
    ASSERT_TRUE(control<QRadioButton>(d, 1232)->isEnabled());
    type(d, 1029, "4");          // left ear
    click(d, 1232);              // to the right ear
    EXPECT_EQ(control<QLineEdit>(d, 1029)->text(), "16");
    type(d, 1029, "22");
    // Seeing 4 here, not the default 8, proves that the first switch stored the typed text before
    // it loaded the other ear.
    click(d, 1231);              // back to the left ear
    EXPECT_EQ(control<QLineEdit>(d, 1029)->text(), "4");
    click(d, 1);
    EXPECT_EQ(sp.Ears[0].ChannelCount, 4);
    EXPECT_EQ(sp.Ears[1].ChannelCount, 22);
    EXPECT_EQ(sp.CurrentEar, 0);
}

TEST(SpeechProcessorDialog, OpeningInBilateralModeShowsTheCurrentEar) {
    CSpeechProcessor sp = documentProcessor();
    sp.Bilateral = 1;
    sp.CurrentEar = 1;
    // Only the right ear's own record holds 400, while the working field still has the default
    // 160. The window must therefore load the current ear when it opens.
    sp.Ears[1].EnvelopeCutoffHz = 400;
    CSpeechProcessorDialog d(sp);
    EXPECT_EQ(control<QLineEdit>(d, 1025)->text(), "400");
}

// One refused entry: the control, the text typed into it and the complete message expected.
struct BadValue {
    int id;
    const char* text;
    const char* message;
};

class SpeechProcessorDialogValidation : public ::testing::TestWithParam<BadValue> {};

TEST_P(SpeechProcessorDialogValidation, RefusesAndStaysOpen) {
    const BadValue& c = GetParam();
    pv::ScopedRecordingSink sink;
    CSpeechProcessor sp = documentProcessor();
    CSpeechProcessorDialog d(sp);
    // The window must be shown first, or isVisible would be false whatever OK did. A new dialog's
    // result is not Accepted either, so visibility is what proves that it stayed open.
    d.show();
    type(d, c.id, c.text);
    click(d, 1);
    EXPECT_TRUE(d.isVisible());
    EXPECT_NE(d.result(), QDialog::Accepted);
    // Exactly one message may appear, and the check is fatal because the next line reads the first
    // entry.
    ASSERT_EQ(sink->entries().size(), 1u);
    EXPECT_EQ(sink->entries()[0].text, c.message);
    EXPECT_EQ(sp.ChannelCount, 8);
    EXPECT_EQ(sp.Elevation, 0);
}

// The range cases lie outside 1 to 256, -40 to 90 and 0 to 960, some by a single step, such as 257
// and 961. Text that is no number at all gets the shorter message without a range.
INSTANTIATE_TEST_SUITE_P(
    Values, SpeechProcessorDialogValidation,
    ::testing::Values(BadValue{1029, "0", "Please enter an integer between 1 and 256."},
                      BadValue{1029, "257", "Please enter an integer between 1 and 256."},
                      BadValue{1261, "95", "Please enter an integer between -40 and 90."},
                      BadValue{1028, "961", "Please enter an integer between 0 and 960."},
                      BadValue{1029, "8x", "Please enter an integer."},
                      BadValue{1021, "high", "Please enter a number."}));

// With processing on, OK refuses settings that would give no meaningful
// sound, naming the setting, and the window stays open.
struct MeaninglessValue {
    // One refused setting; the last member is only a part of the message, which is searched for
    // and not compared whole.
    int id;
    const char* text;
    const char* named;
};

class SpeechProcessorDialogMeaningless : public ::testing::TestWithParam<MeaninglessValue> {};

TEST_P(SpeechProcessorDialogMeaningless, RefusedAtOkNamingTheSetting) {
    const MeaninglessValue& c = GetParam();
    pv::ScopedRecordingSink sink;
    CSpeechProcessor sp = documentProcessor();
    // The check for meaningless settings runs only while processing is on, so this must be set
    // before OK is clicked.
    sp.ProcessingEnabled = 1;
    CSpeechProcessorDialog d(sp);
    d.show();
    click(d, 1236);  // filtering then vocoding: every stage is used
    type(d, c.id, c.text);
    click(d, 1);
    EXPECT_TRUE(d.isVisible()) << c.text;
    EXPECT_NE(d.result(), QDialog::Accepted);
    ASSERT_EQ(sink->entries().size(), 1u);
    EXPECT_NE(sink->entries()[0].text.find(c.named), std::string::npos) << sink->entries()[0].text;
    EXPECT_EQ(sp.AnalysisLowHz, 200);
    EXPECT_EQ(sp.EnvelopeCutoffHz, 160);
    // The click on 1236 chose another type in the window, so a type still at 0 shows that the
    // refused OK wrote back none of it.
    EXPECT_EQ(sp.ProcessorType, 0);
}

// Equal edges are refused too: 7000 as the lowest frequency meets the default highest of 7000.
// Typing 150 as the highest carrier frequency is reported from the other side, as the default
// lowest of 200 Hz not being below it.
INSTANTIATE_TEST_SUITE_P(
    Values, SpeechProcessorDialogMeaningless,
    ::testing::Values(MeaninglessValue{1020, "0", "Lowest Frequency of Step3: Analysis Filter Parameters"},
                      MeaninglessValue{1020, "-100", "Lowest Frequency of Step3: Analysis Filter Parameters"},
                      MeaninglessValue{1020, "7000", "must be below its Highest Frequency (7000 Hz)"},
                      MeaninglessValue{1030, "0", "Lowest Frequency of Step6: Carrier Filter Parameters"},
                      MeaninglessValue{1031, "150", "Step6: Carrier Filter Parameters (200 Hz) must be below"},
                      MeaninglessValue{1035, "700", "Step X: Filtering (700 Hz) must be below"},
                      MeaninglessValue{1025, "0", "Cutoff Frequency of Step4: Envelope Detector"},
                      MeaninglessValue{1264, "-3", "Roving (dB)"}));

TEST(SpeechProcessorDialog, MeaninglessSettingsOfTheOtherEarAreNamed) {
    pv::ScopedRecordingSink sink;
    CSpeechProcessor sp = documentProcessor();
    sp.ProcessingEnabled = 1;
    sp.Bilateral = 1;
    sp.CurrentEar = 0;
    // The fault sits in the right ear while the left is on display, so OK has to check both ears
    // and not just the visible fields.
    sp.Ears[1].CarrierLowHz = 0;
    CSpeechProcessorDialog d(sp);
    d.show();
    click(d, 1);
    EXPECT_TRUE(d.isVisible());
    ASSERT_EQ(sink->entries().size(), 1u);
    // Searching backwards from position 0 can only match at the start, so the message must begin
    // with the ear's name.
    EXPECT_EQ(sink->entries()[0].text.rfind("Right Implant/HA: The Lowest Frequency of Step6", 0), 0u)
        << sink->entries()[0].text;
    // Processing off: the settings are kept as they are.
    click(d, 1070);
    click(d, 1);
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST(SpeechProcessorDialog, BrowseStoresTheChosenFile) {
    CSpeechProcessor sp = documentProcessor();
    CSpeechProcessorDialog d(sp);
    CSpeechProcessorDialog::FileRequest asked;
    // The chooser stands in for the file window, which would wait for a user. It records the
    // request and returns a fixed path.
    d.setFileChooser([&asked](QWidget*, const CSpeechProcessorDialog::FileRequest& r) {
        asked = r;
        return QString("/data/corners.fil");
    });
    // The carrier file has to be chosen as the allocation first; the test then requires the browse
    // button to be enabled before clicking it.
    click(d, 1026);  // carrier corner file
    ASSERT_TRUE(control<QPushButton>(d, 1032)->isEnabled());
    click(d, 1032);
    EXPECT_EQ(asked.title, "Opening Carrier File");
    EXPECT_EQ(control<QLineEdit>(d, 1033)->text(), "/data/corners.fil");
    click(d, 1);
    EXPECT_EQ(sp.CarrierFilterFile, "/data/corners.fil");
    EXPECT_EQ(sp.CarrierAllocation, 1);
}

}  // namespace
