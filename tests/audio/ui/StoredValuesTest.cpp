// Every number field of the windows that edit what the status file stores
// (speech processor, control panel, stereo processing, the calibration
// sheet's pages) takes what the status file takes back: both ends of its
// range are OK'd, saved and load back as they were; one step beyond either
// end is refused with the option pages' message, the window stays open and
// nothing is written.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>

#include <climits>
#include <functional>
#include <memory>

#include "audio/ui/ASIOControlDialog.h"
#include "audio/ui/SpeechProcessorDialog.h"
#include "audio/ui/StereoProcessingDialog.h"
#include "document/DocLimits.h"
#include "document/PravolinDoc.h"
#include "frame/ui/CalibrationSheet.h"
#include "platform/CNumbers.h"
#include "platform/MessageSink.h"
#include "support/TestFolder.h"

namespace {

using Opener = std::function<std::unique_ptr<QDialog>(CPravolinDoc&)>;

// The window edits the document's own processor, so a value accepted there can be read from the
// document afterwards. The document must outlive the window.
std::unique_ptr<QDialog> speechProcessor(CPravolinDoc& d) {
    return std::make_unique<CSpeechProcessorDialog>(d.SpeechProcessor);
}
std::unique_ptr<QDialog> controlPanel(CPravolinDoc& d) { return std::make_unique<CASIOControlDialog>(d.ASIOControl); }
std::unique_ptr<QDialog> stereo(CPravolinDoc& d) { return std::make_unique<CStereoProcessingDialog>(d.StereoProcessing); }
// The sheet takes the whole document because its fields are spread over PageCalibration,
// PageVolume and PageNoise.
std::unique_ptr<QDialog> calibrationSheet(CPravolinDoc& d) { return std::make_unique<CCalibrationSheet>(d); }

// Joins two member pointers into one reader: field(&Doc::SpeechProcessor, &SP::ChannelCount)
// returns the channel count of whatever document it is given. Converting to double lets int and
// double settings share one table, and a 32-bit int stays exact in it.
template <class Owner, class T>
std::function<double(const CPravolinDoc&)> field(Owner CPravolinDoc::*owner, T Owner::*f) {
    return [owner, f](const CPravolinDoc& d) { return static_cast<double>(d.*owner.*f); };
}

// One row ties a control to the setting it edits. The reader must name the same setting as the id,
// and low must be below high, since the test tells the two ends apart by comparing with low.
struct NumberField {
    const char* window;
    Opener open;
    int id;
    std::function<double(const CPravolinDoc&)> stored;
    // Chooses the wording of the refusal and keeps the row out of the test of decimals.
    bool integer;
    // Both ends are inclusive: the ends themselves must be accepted, and one less or one more
    // refused.
    double low;
    double high;
};

// Held as doubles so that one step beyond the int range can still be computed; in int arithmetic
// it would overflow.
constexpr double kMinInt = INT_MIN;
constexpr double kMaxInt = INT_MAX;
constexpr double kHz = pv::MaxFrequencyHz;
constexpr double kDb = pv::MaxDecibels;
constexpr double kMs = pv::MaxWindowMs;
constexpr double kPlain = pv::MaxPlainValue;

using Doc = CPravolinDoc;
using SP = CSpeechProcessor;
using A = CASIOControl;
using St = CStereoProcessing;

// An id means something only together with its window: 1030 is the lowest carrier frequency in the
// speech processor but the noise ratio in the calibration sheet. The rows run in order on one
// document, and each leaves its setting changed for those after it. Frequencies down to -kHz pass
// OK only while processing is off, and nothing here turns it on.
const NumberField kFields[] = {
    // The speech processor (F6).
    {"speech processor", speechProcessor, 1029, field(&Doc::SpeechProcessor, &SP::ChannelCount), true, 1, SP::MaxBands},
    {"speech processor", speechProcessor, 1028, field(&Doc::SpeechProcessor, &SP::AnalysisSlope), true, 0, pv::MaxSlope},
    {"speech processor", speechProcessor, 1027, field(&Doc::SpeechProcessor, &SP::EnvelopeSlope), true, 0, pv::MaxSlope},
    {"speech processor", speechProcessor, 1036, field(&Doc::SpeechProcessor, &SP::CarrierSlope), true, 0, pv::MaxSlope},
    {"speech processor", speechProcessor, 1261, field(&Doc::SpeechProcessor, &SP::Elevation), true, pv::MinElevation,
     pv::MaxElevation},
    {"speech processor", speechProcessor, 1262, field(&Doc::SpeechProcessor, &SP::SpeechAzimuth), true, kMinInt, kMaxInt},
    {"speech processor", speechProcessor, 1263, field(&Doc::SpeechProcessor, &SP::NoiseAzimuth), true, kMinInt, kMaxInt},
    {"speech processor", speechProcessor, 1020, field(&Doc::SpeechProcessor, &SP::AnalysisLowHz), false, -kHz, kHz},
    {"speech processor", speechProcessor, 1021, field(&Doc::SpeechProcessor, &SP::AnalysisHighHz), false, -kHz, kHz},
    {"speech processor", speechProcessor, 1025, field(&Doc::SpeechProcessor, &SP::EnvelopeCutoffHz), false, -kHz, kHz},
    {"speech processor", speechProcessor, 1030, field(&Doc::SpeechProcessor, &SP::CarrierLowHz), false, -kHz, kHz},
    {"speech processor", speechProcessor, 1031, field(&Doc::SpeechProcessor, &SP::CarrierHighHz), false, -kHz, kHz},
    {"speech processor", speechProcessor, 1068, field(&Doc::SpeechProcessor, &SP::F0Hz), false, -pv::MaxF0Hz,
     pv::MaxF0Hz},
    {"speech processor", speechProcessor, 1035, field(&Doc::SpeechProcessor, &SP::PreFilterLowHz), false, -kHz, kHz},
    {"speech processor", speechProcessor, 1040, field(&Doc::SpeechProcessor, &SP::PreFilterHighHz), false, -kHz, kHz},
    {"speech processor", speechProcessor, 1041, field(&Doc::SpeechProcessor, &SP::PreFilterSlope), false, 0,
     pv::MaxSlope},
    {"speech processor", speechProcessor, 1042, field(&Doc::SpeechProcessor, &SP::SmearingMm), false, 0,
     pv::MaxSmearingMm},
    {"speech processor", speechProcessor, 1233, field(&Doc::SpeechProcessor, &SP::LeftGainDb), false, -kDb, kDb},
    {"speech processor", speechProcessor, 1234, field(&Doc::SpeechProcessor, &SP::RightGainDb), false, -kDb, kDb},
    {"speech processor", speechProcessor, 1264, field(&Doc::SpeechProcessor, &SP::RovingOrSplit), false, -kHz, kHz},
    // The multi-channel control panel: the stored settings (the panel's own
    // ranges where they are narrower).
    {"control panel", controlPanel, 1244, field(&Doc::ASIOControl, &A::RecordedLevel), false, -kDb, kDb},
    {"control panel", controlPanel, 1272, field(&Doc::ASIOControl, &A::TargetLevel), false, -kDb, kDb},
    {"control panel", controlPanel, 1260, field(&Doc::ASIOControl, &A::RovingAmplitude), false, 0, 100},
    {"control panel", controlPanel, 1249, field(&Doc::ASIOControl, &A::SpeakerCenterX), false, 0, 100},
    {"control panel", controlPanel, 1250, field(&Doc::ASIOControl, &A::SpeakerCenterY), false, 0, 100},
    {"control panel", controlPanel, 1251, field(&Doc::ASIOControl, &A::SpeakerRadiusX), false, 0, 100},
    {"control panel", controlPanel, 1252, field(&Doc::ASIOControl, &A::SpeakerRadiusY), false, 0, 100},
    {"control panel", controlPanel, 1253, field(&Doc::ASIOControl, &A::SpeakerStartAngle), false, 0, 360},
    {"control panel", controlPanel, 1254, field(&Doc::ASIOControl, &A::SpeakerCount), true, 1, pv::MaxOutputChannels},
    {"control panel", controlPanel, 1255, field(&Doc::ASIOControl, &A::SpeakerSeparation), false, 0, 360},
    {"control panel", controlPanel, 1288, field(&Doc::ASIOControl, &A::SpeakerSnr), false, -kDb, kDb},
    {"control panel", controlPanel, 1289, field(&Doc::ASIOControl, &A::NoiseRoving), false, -kDb, kDb},
    {"control panel", controlPanel, 1292, field(&Doc::ASIOControl, &A::NoiseOffset), false, -kMs, kMs},
    {"control panel", controlPanel, 1294, field(&Doc::ASIOControl, &A::RandomNoiseCount), true, 1,
     A::NoiseSpeakerCount},
    // Stereo processing: its own 0..100 lies within what the file takes.
    {"stereo processing", stereo, 1295, field(&Doc::StereoProcessing, &St::LeftEarLeft), false, 0, 100},
    {"stereo processing", stereo, 1296, field(&Doc::StereoProcessing, &St::LeftEarRight), false, 0, 100},
    {"stereo processing", stereo, 1298, field(&Doc::StereoProcessing, &St::RightEarLeft), false, 0, 100},
    {"stereo processing", stereo, 1299, field(&Doc::StereoProcessing, &St::RightEarRight), false, 0, 100},
    // The calibration sheet (F8).
    {"calibration sheet", calibrationSheet, 1133, field(&Doc::PageCalibration, &CPageCalibration::OutputVoltage), false,
     -kPlain, kPlain},
    {"calibration sheet", calibrationSheet, 1132, field(&Doc::PageCalibration, &CPageCalibration::WindowMs), false, 0,
     kMs},
    {"calibration sheet", calibrationSheet, 1130, field(&Doc::PageCalibration, &CPageCalibration::AverageRmsDb), false,
     -kDb, kDb},
    {"calibration sheet", calibrationSheet, 1128, field(&Doc::PageCalibration, &CPageCalibration::MaximumRmsDb), false,
     -kDb, kDb},
    {"calibration sheet", calibrationSheet, 1129, field(&Doc::PageCalibration, &CPageCalibration::MinimumRmsDb), false,
     -kDb, kDb},
    {"calibration sheet", calibrationSheet, 1131, field(&Doc::PageCalibration, &CPageCalibration::TotalRmsDb), false,
     -kDb, kDb},
    {"calibration sheet", calibrationSheet, 1134, field(&Doc::PageCalibration, &CPageCalibration::SoundLevelDbSpl),
     false, -kDb, kDb},
    {"calibration sheet", calibrationSheet, 1135, field(&Doc::PageVolume, &CPageVolume::MaxRovingDb), false, -kDb, kDb},
    {"calibration sheet", calibrationSheet, 1136, field(&Doc::PageVolume, &CPageVolume::DesignatedLevelDbSpl), false,
     -kDb, kDb},
    {"calibration sheet", calibrationSheet, 1034, field(&Doc::PageNoise, &CPageNoise::NoiseMarginMs), false, 0, kMs},
    {"calibration sheet", calibrationSheet, 1030, field(&Doc::PageNoise, &CPageNoise::NoiseSnrDb), false, -kDb, kDb},
};

// Seventeen significant digits are enough to bring any double back exactly, so the text itself
// never causes a difference.
QString numberText(double v) { return QString::fromStdString(pv::format("%.17g", v)); }

// The message for a value one step outside: a whole-number field whose range
// is every int cannot be given one (the text is no int at all).
std::string refusalOf(const NumberField& f) {
    // This case must come first, or the next one would expect a message that spells out the whole
    // int range.
    if (f.integer && f.low == kMinInt && f.high == kMaxInt) return "Please enter an integer.";
    // The limits are doubles, so they are printed without decimals: 1 and 256 give "between 1 and
    // 256".
    if (f.integer) return pv::format("Please enter an integer between %.0f and %.0f.", f.low, f.high);
    // With %g the limits show at most six significant digits and no trailing zeros, so 100 appears
    // as "100". The expected text has to follow the window's own wording to the letter.
    return pv::format("Please enter a number between %g and %g.", f.low, f.high);
}

// Collects all matches instead of taking the first, so that an id used twice in one window, for
// example on two pages of the sheet, is reported. Returns null when there is none, which callers
// check before use.
QLineEdit* fieldOf(QDialog& d, int id) {
    const QList<QLineEdit*> found = d.findChildren<QLineEdit*>(QString("id%1").arg(id));
    EXPECT_EQ(found.size(), 1) << "control " << id;
    return found.isEmpty() ? nullptr : found.front();
}

// Members are destroyed in reverse order, so the document goes while the sink and the folder still
// exist. One document serves all rows of a test.
class StoredValuesTest : public ::testing::Test {
protected:
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    CPravolinDoc doc;
};

// Each end of each range goes through two windows in turn. The first must accept the end, which
// then has to survive a save and a load; the second must refuse the value one step further out.
TEST_F(StoredValuesTest, EveryNumberFieldKeepsToWhatTheStatusFileLoadsBack) {
    for (const NumberField& f : kFields) {
        for (const double bound : {f.low, f.high}) {
            // All rows fail at the same source lines, so the trace is what names the window, the
            // control and the value.
            SCOPED_TRACE(testing::Message() << f.window << ", control " << f.id << " at " << bound);
            {
                // Messages from the round before would otherwise turn up in the failure text
                // below. The surrounding block also destroys this window before the second one
                // opens on the same document.
                sink->clear();
                std::unique_ptr<QDialog> d = f.open(doc);
                d->show();
                QLineEdit* e = fieldOf(*d, f.id);
                ASSERT_NE(e, nullptr);
                // Setting the text directly also reaches a field that is disabled or on a hidden
                // page, where key presses would not arrive.
                e->setText(numberText(bound));
                d->accept();
                ASSERT_EQ(d->result(), QDialog::Accepted) << (sink->texts().empty() ? "" : sink->texts().front());
            }
            // Compared without a tolerance, since the end of the range was written with enough
            // digits to be read back exactly.
            EXPECT_EQ(f.stored(doc), bound);
            ASSERT_TRUE(doc.SaveStatusFile(folder.file("saved.PVS")));
            // A new document is loaded, so the value can only have come from the file. The file
            // itself is overwritten in each round.
            CPravolinDoc reread;
            ASSERT_TRUE(reread.LoadStatusFile(folder.file("saved.PVS")))
                << (sink->texts().empty() ? "" : sink->texts().back());
            EXPECT_EQ(f.stored(reread), bound);

            // For the channel count this gives 0 at the low end and 257 at the high end. For the
            // azimuths it gives -2147483649 and 2147483648, which no 32-bit int can hold.
            const double outside = bound == f.low ? f.low - 1 : f.high + 1;
            // Taken after the accepted OK, so it already contains the end of the range. Comparing
            // all the bytes also catches a refused OK that changed some other stored setting.
            const std::vector<std::uint8_t> before = doc.StatusFileBytes();
            // Both ends of a range share one refusal text, so the sink must hold only what this
            // attempt reports.
            sink->clear();
            std::unique_ptr<QDialog> d = f.open(doc);
            d->show();
            QLineEdit* e = fieldOf(*d, f.id);
            ASSERT_NE(e, nullptr);
            e->setText(numberText(outside));
            d->accept();
            // A new dialog's result is not Accepted to begin with, so it is the window still being
            // visible that shows the OK was refused.
            EXPECT_TRUE(d->isVisible()) << outside;
            EXPECT_NE(d->result(), QDialog::Accepted);
            EXPECT_TRUE(sink->contains(refusalOf(f))) << outside << ": "
                                                      << (sink->texts().empty() ? "" : sink->texts().front());
            EXPECT_EQ(doc.StatusFileBytes(), before);
            // Leaving the window after a refused OK must not write the rejected value either,
            // hence the second comparison.
            d->reject();
            EXPECT_EQ(doc.StatusFileBytes(), before);
        }
    }
}

// A decimal with many digits, once OK'd, stays as it is through an OK on
// the untouched window (the field shows it whole, not rounded to 6 digits).
TEST_F(StoredValuesTest, AnUntouchedWindowKeepsEveryDigitOfItsDecimals) {
    for (const NumberField& f : kFields) {
        // Whole numbers have no decimals that could be lost.
        if (f.integer) continue;
        // Picks a point about a third of the way into the range that has many decimals. For 0 to
        // 100 it is about 31.83098861837907, which a field showing six digits would turn into
        // 31.831.
        const double v = f.low + (f.high - f.low) * 0.3183098861837907;
        SCOPED_TRACE(testing::Message() << f.window << ", control " << f.id << " at " << numberText(v).toStdString());
        // The order matters: the first pass types the value and stores it, the second opens a new
        // window on the same document and accepts it as shown. If the field displayed a rounded
        // number, the second pass would write that back.
        for (bool typed : {true, false}) {
            std::unique_ptr<QDialog> d = f.open(doc);
            d->show();
            if (typed) {
                QLineEdit* e = fieldOf(*d, f.id);
                ASSERT_NE(e, nullptr);
                e->setText(numberText(v));
            }
            d->accept();
            ASSERT_EQ(d->result(), QDialog::Accepted) << (sink->texts().empty() ? "" : sink->texts().front());
            // Exact equality is needed, as a tolerance could hide the very rounding this test
            // looks for.
            EXPECT_EQ(f.stored(doc), v) << (typed ? "typed" : "untouched");
        }
    }
}

}  // namespace
