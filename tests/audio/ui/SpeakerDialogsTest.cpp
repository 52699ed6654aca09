// The windows of loudspeaker and two-ear output driven for real: the
// control panel (reached from the Advanced menu), the calibration table,
// the stereo processing and binaural calibration windows, and the
// calibration and presentation-level pages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>

#include "audio/BinauralCalibration.h"
#include "audio/PageCalibration.h"
#include "audio/PageVolume.h"
#include "audio/StereoProcessing.h"
#include "audio/ui/ASIOControlDialog.h"
#include "audio/ui/BinauralCalibrationDialog.h"
#include "audio/ui/CalibrationPage.h"
#include "audio/ui/CalibrationTableDialog.h"
#include "audio/ui/StereoProcessingDialog.h"
#include "audio/ui/VolumePage.h"
#include "audio/WaveFileIO.h"
#include "document/PravolinDoc.h"
#include "frame/ui/MainFrame.h"
#include "platform/CNumbers.h"
#include "platform/EventPump.h"
#include "platform/MessageSink.h"
#include "support/PlaybackDevice.h"
#include "support/SpeakerDevice.h"
#include "support/TestFolder.h"
#include "support/WhenModal.h"
#include "../DspTestUtil.h"

namespace {

using pvtest::whenModal;

// Triggers `item` and tells whether it opened the modal window D with
// `title` (closed again at once).
template <class D>
bool opensWindow(QAction* item, const QString& title) {
    // Stays false if no window of type D is handled. The handler holds it by reference, and it is
    // read straight after trigger(), so the check relies on the modal window running inside that
    // call.
    bool opened = false;
    whenModal<D>([&opened, title](D& d) {
        opened = d.windowTitle() == title;
        // A modal window left open would keep trigger() from returning.
        d.reject();
    });
    item->trigger();
    return opened;
}

// With no position given, QTest clicks the centre of the widget.
void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

// The rate is fixed at 44100, so callers must pass the same rate to waveBytes or the pitch shifts.
// The amplitude has to stay within 32767 for the cast to 16 bits; the callers here use 3000 and
// 10000.
std::vector<std::int16_t> tone(std::size_t n, double hz, double amplitude) {
    std::vector<std::int16_t> s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<std::int16_t>(std::lround(amplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / 44100.0)));
    return s;
}

}  // namespace

TEST(SpeakerMenus, AdvancedMenuOpensThePanelOnlyWithAsioDatAndTheTwoEarWindows) {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    CPravolinDoc doc;
    CMainFrame frame(doc);
    frame.show();
    QAction* setup = frame.action(pvcmd::SetupAsio);
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F10));
    EXPECT_EQ(setup->text(), "Setup &ASIO Controls");
    // Without "asio.dat" nothing opens (a window would block here).
    setup->trigger();

    // An empty file is enough: its presence alone makes the same menu item open the panel.
    folder.write("asio.dat", "");
    EXPECT_TRUE(opensWindow<CASIOControlDialog>(setup, "ASIO Control Panel"));
    EXPECT_TRUE(opensWindow<CStereoProcessingDialog>(frame.action(pvcmd::StereoProcessing), "Stereo Processing Module"));
    EXPECT_TRUE(opensWindow<CBinauralCalibrationDialog>(frame.action(pvcmd::BinauralCalibration), "Binaural Calibration"));
}

TEST(ControlPanel, RangesAreCheckedOnOkAndCancelPutsBackEverySetting) {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    CPravolinDoc doc;
    CASIOControl& a = doc.ASIOControl;
    {
        CASIOControlDialog d(a);
        d.fields().setText(1254, "25");  // number of speakers: 1..24
        // A valid entry next to the refused one: if OK stored fields one by one as it checked
        // them, this value could slip into the settings.
        d.fields().setText(1288, "-7.5");
        d.accept();
        EXPECT_EQ(sink->texts(), std::vector<std::string>{"Please enter an integer between 1 and 24."});
        EXPECT_EQ(a.SpeakerCount, 12);
        EXPECT_EQ(a.SpeakerSnr, 0.0);  // nothing taken while one value is refused
        // The refused OK left its message in the sink; without clearing it, the check for no
        // messages after the second OK would fail.
        sink->clear();
        d.fields().setText(1254, "16");
        click(d.fields().button(1291));  // None
        d.accept();
        EXPECT_TRUE(sink->entries().empty());
        EXPECT_EQ(a.SpeakerCount, 16);
        // The -7.5 typed before the refusal was never retyped, so the window has kept its fields
        // and this OK takes them.
        EXPECT_EQ(a.SpeakerSnr, -7.5);
        for (int on : a.NoiseSpeakers) EXPECT_EQ(on, 0);
    }
    {
        CASIOControlDialog d(a);
        // The preset fills several fields at once, which gives Cancel more to undo than typed
        // text.
        click(d.fields().button(1275));  // Front Speakers
        EXPECT_EQ(d.fields().text(1250), "80");
        EXPECT_EQ(d.fields().text(1253), "7.5");
        click(d.fields().button(1290));  // All
        d.fields().setText(1260, "12");
        d.reject();
        EXPECT_EQ(a.SpeakerCenterY, 20.0);
        EXPECT_EQ(a.SpeakerStartAngle, 187.5);
        // 16 was stored by the first window's OK, while the count began at 12. Cancel therefore
        // goes back to the settings as this window found them, not to the defaults.
        EXPECT_EQ(a.SpeakerCount, 16);
        EXPECT_EQ(a.RovingAmplitude, 0.0);
        for (int on : a.NoiseSpeakers) EXPECT_EQ(on, 0);
    }
    {
        CASIOControlDialog d(a);
        click(d.fields().button(1274));  // Back Speakers
        // One value over the limit, so that OK is refused after the preset has been applied. The
        // window then goes away without reject(), and nothing puts the earlier count of 16 back.
        d.fields().setText(1260, "101");
        d.accept();
        EXPECT_EQ(sink->texts().back(), "Please enter a number between 0 and 100.");
        EXPECT_EQ(a.SpeakerCount, 12);  // the preset took effect at once, as shown
    }
}

// The panel's Enable starts the device kept by name; Play sends the test
// tone to the chosen channel with that channel's table gain; Stop ends a
// looped tone; Sweep goes through the channels until Stop.
TEST(ControlPanel, EnableStartsTheDeviceAndPlayPutsTheToneOnTheTestChannel) {
    pvtest::TestFolder folder;
    // Declared before the control so that it outlives it: the recorded samples are read after the
    // control has been destroyed.
    auto device = std::make_unique<pvtest::SpeakerDevice>();
    pv::ScopedRecordingSink sink;
    auto asio = std::make_unique<CASIOControl>();
    asio->BaseFolder = folder.path();
    asio->CalibrationTable.SetDefaults();
    // Gains and recorded channels count from 0, TestChannel from 1. Index 4 is thus the gain of
    // test channel 5, and the other gains keep their defaults.
    asio->CalibrationTable.Gain[4] = 0.5;
    // With both levels equal, no level correction enters the expected peak further down; only the
    // tone level and the table gain do.
    asio->RecordedLevel = asio->TargetLevel = 65;
    asio->ToneDuration = 100;
    asio->ToneFrequency = 1000;
    asio->TestChannel = 5;
    asio->SpeakerCount = 12;
    asio->RandomNoiseCount = 4;
    {
        CASIOControlDialog d(*asio);
        EXPECT_FALSE(d.fields().button(1247)->isEnabled());
        click(d.fields().check(1235));
        ASSERT_EQ(asio->LibraryReady, 1) << (sink->texts().empty() ? "" : sink->texts()[0]);
        EXPECT_EQ(d.fields().text(1237).toStdString(), asio->DeviceName);
        EXPECT_EQ(d.fields().text(1239).toInt(), asio->MaxOutputChannels);
        click(d.fields().button(1246));  // Play
        EXPECT_TRUE(d.signalActive());
        EXPECT_FALSE(d.fields().button(1246)->isEnabled());
        EXPECT_TRUE(d.fields().button(1247)->isEnabled());
        // Play returns while the tone is still sounding, so the test has to wait for its end, with
        // a limit in case it never comes.
        ASSERT_TRUE(pv::waitUntil([&d] { return !d.signalActive(); }, nullptr, 30000));
        EXPECT_TRUE(d.fields().button(1246)->isEnabled());
        EXPECT_FALSE(d.fields().button(1247)->isEnabled());
        // A looped tone runs until Stop.
        d.fields().setChecked(1259, true);
        click(d.fields().button(1246));
        // Longer than the 100 ms tone, so a signal still active afterwards must have been
        // repeated.
        pv::waitPumping(150, nullptr);
        EXPECT_TRUE(d.signalActive());
        click(d.fields().button(1247));
        EXPECT_FALSE(d.signalActive());
        EXPECT_EQ(asio->StopRequested, 1);
        EXPECT_TRUE(d.fields().button(1246)->isEnabled());
        d.accept();
    }
    // Any message shown during the run counts as a failure, and its text goes into the report.
    for (const std::string& t : sink->texts()) ADD_FAILURE() << t;
    // The control is destroyed before the recording is examined, so it can no longer add to what
    // is being read.
    asio.reset();
    // The sine of the first play: 55 dB re one step at amplitude 1 is a
    // level of -3 dB, so the peak is 10^(58/20)/32767 times the gain.
    const std::vector<float> ch = device->channel(4);
    float peak = 0;
    const std::size_t first = device->firstSoundingFrame();
    // Looks only at the first 4410 frames from the first sound, 100 ms at 44100 Hz, so that the
    // later looped tone does not decide the peak.
    for (std::size_t i = first; i < first + 4410 && i < ch.size(); ++i) peak = std::max(peak, std::fabs(ch[i]));
    // Adding 10*log10(2), about 3.01 dB, turns the sine's level into its peak, a factor of the
    // square root of 2. 10^(58.01/20) is about 795.3; divided by 32767 that is 0.02427, and the
    // gain of 0.5 leaves about 0.01214.
    const double want = std::pow(10.0, (55.0 + 10.0 * std::log10(2.0)) / 20.0) / 32767.0 * 0.5;
    EXPECT_NEAR(peak, want, want * 1e-3);
    for (int c = 0; c < device->channels(); ++c) {
        if (c == 4) continue;
        // Compared exactly with zero: even a faint leak into another channel is an error. The
        // assertion ends the test at the first such sample instead of reporting thousands.
        for (float v : device->channel(c)) ASSERT_EQ(v, 0.0f) << c;
    }
}

// Sweep plays the test signal on every channel in turn, each with its own
// table gain, and stops after the channel during which Stop was pressed.
TEST(ControlPanel, SweepGoesThroughEveryChannel) {
    pvtest::TestFolder folder;
    auto device = std::make_unique<pvtest::SpeakerDevice>();
    pv::ScopedRecordingSink sink;
    auto asio = std::make_unique<CASIOControl>();
    asio->BaseFolder = folder.path();
    asio->CalibrationTable.SetDefaults();
    asio->RecordedLevel = asio->TargetLevel = 65;
    // Short tones keep the sweep quick: 24 channels of 20 ms are about half a second of sound.
    asio->ToneDuration = 20;
    asio->ToneFrequency = 1000;
    asio->SpeakerCount = 12;
    asio->RandomNoiseCount = 4;
    // Here the library is started directly instead of through the panel's check box, so the window
    // opens on a control that is already running.
    asio->AsioEnabled = 1;
    asio->StartPortAudio();
    ASSERT_EQ(asio->LibraryReady, 1);
    {
        CASIOControlDialog d(*asio);
        click(d.fields().button(1262));
        EXPECT_FALSE(d.fields().button(1262)->isEnabled());
        ASSERT_TRUE(pv::waitUntil([&d] { return !d.signalActive(); }, nullptr, 20000));
        EXPECT_TRUE(d.fields().button(1262)->isEnabled());
        // The channel field is left on the last channel swept, counted from 1.
        EXPECT_EQ(d.fields().text(1245), "24");
        d.accept();
    }
    for (const std::string& t : sink->texts()) ADD_FAILURE() << t;
    asio.reset();
    for (int c = 0; c < device->channels(); ++c) {
        const std::vector<float> v = device->channel(c);
        const bool sounds = std::any_of(v.begin(), v.end(), [](float x) { return x != 0.0f; });
        // The sweep covers all 24 channels although SpeakerCount is 12. Device channels beyond
        // those, if there are any, must stay silent.
        EXPECT_EQ(sounds, c < 24) << c;
    }
}

TEST(CalibrationTableWindow, RecordsShownEditedRefusedSavedAndLoaded) {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    CASIOCalibrationTable table;
    table.SetDefaults();
    CCalibrationTableDialog d(table);
    EXPECT_EQ(d.fields().text(CCalibrationTableDialog::gainId(0)), "1.000");
    EXPECT_EQ(d.fields().text(CCalibrationTableDialog::channelId(23)), "23");
    EXPECT_EQ(d.fields().edit(1283)->objectName(), "id1283");  // gain of channel 13
    // This entry is accepted as a number, so the refusal below comes from the device channel 200
    // alone. The gain must still be left untouched by it.
    d.fields().setText(CCalibrationTableDialog::gainId(3), "abc");   // letters read as 0
    d.fields().setText(CCalibrationTableDialog::channelId(5), "200");
    d.accept();
    // Must hold before the first text is read. The message counts channels from 1, so record 5 is
    // named as channel 6.
    ASSERT_EQ(sink->entries().size(), 1u);
    EXPECT_NE(sink->texts()[0].find("Channel 6 of the calibration table names the device channel 200"),
              std::string::npos);
    EXPECT_EQ(table.Gain[3], 1.0);  // refused: nothing taken
    d.fields().setText(CCalibrationTableDialog::channelId(5), "9");
    d.setFileChooser([&folder](QWidget*, const pvui::FileRequest& r) {
        EXPECT_EQ(r.title, r.save ? "Save ASIO Reference Table" : "Load ASIO Reference Table");
        return QString::fromStdString(folder.file("t.ref"));
    });
    // OK is not pressed in this window after the correction, so the table values checked next were
    // stored by Save itself.
    click(d.fields().button(1258));  // Save: the fields first, then the file
    EXPECT_EQ(table.Gain[3], 0.0);
    EXPECT_EQ(table.Channel[5], 9);
    CASIOCalibrationTable back;
    back.SetDefaults();
    ASSERT_TRUE(back.LoadTable(folder.file("t.ref")));
    // Compares whole tables, so a record lost or moved on its way through the file shows up even
    // where no single check looks.
    EXPECT_EQ(back, table);
    // Load shows the file's records; the table takes them on OK.
    table.SetDefaults();
    CCalibrationTableDialog again(table);
    again.setFileChooser([&folder](QWidget*, const pvui::FileRequest&) { return QString::fromStdString(folder.file("t.ref")); });
    click(again.fields().button(1257));
    EXPECT_EQ(again.fields().text(CCalibrationTableDialog::channelId(5)), "9");
    // The field already shows 9 from the file while the table still has its default 5.
    EXPECT_EQ(table.Channel[5], 5);
    again.accept();
    EXPECT_EQ(table, back);
}

TEST(StereoProcessingWindow, WeightOutOfRangeIsRefusedAndTheWeightsMeanTheSameAfterASaveAndLoad) {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    CPravolinDoc doc;
    {
        CStereoProcessingDialog d(doc.StereoProcessing);
        EXPECT_EQ(d.fields().text(1295), "100");
        d.fields().setText(1296, "101");
        d.accept();
        EXPECT_EQ(sink->texts(), std::vector<std::string>{"Please enter a number between 0 and 100."});
        EXPECT_EQ(doc.StereoProcessing.LeftEarRight, 0.0);
        // Four different weights, one per field.
        d.fields().setChecked(1297, true);
        // Distinct numbers expose a swap: if two weights changed places anywhere between field,
        // setting and file, one of the checks would read the wrong number.
        d.fields().setText(1295, "11");
        d.fields().setText(1296, "22");
        d.fields().setText(1298, "33");
        d.fields().setText(1299, "44");
        d.accept();
    }
    const CStereoProcessing& s = doc.StereoProcessing;
    EXPECT_EQ(s.StereoEnabled, 1);
    EXPECT_EQ(s.LeftEarLeft, 11.0);
    EXPECT_EQ(s.LeftEarRight, 22.0);
    EXPECT_EQ(s.RightEarLeft, 33.0);
    EXPECT_EQ(s.RightEarRight, 44.0);
    ASSERT_TRUE(doc.SaveStatusFile(folder.file("w.PVS")));
    // A fresh document, so that the weights can only have come from the file.
    CPravolinDoc other;
    ASSERT_TRUE(other.LoadStatusFile(folder.file("w.PVS")));
    EXPECT_EQ(other.StereoProcessing.LeftEarLeft, 11.0);
    EXPECT_EQ(other.StereoProcessing.LeftEarRight, 22.0);
    EXPECT_EQ(other.StereoProcessing.RightEarLeft, 33.0);
    EXPECT_EQ(other.StereoProcessing.RightEarRight, 44.0);
    // And the dialog opened on the loaded settings shows each in its field.
    CStereoProcessingDialog shown(other.StereoProcessing);
    // The two crossed weights are the easiest pair to confuse, so these are the ones looked up on
    // screen.
    EXPECT_EQ(shown.fields().text(1296), "22");
    EXPECT_EQ(shown.fields().text(1298), "33");
}

TEST(BinauralCalibrationWindow, PlayButtonsFollowTheFileAndStopEndsALoop) {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    pvtest::PlaybackDevice output(pvtest::PlaybackDevice::Kind::File);
    CBinauralCalibration settings;
    settings.BaseFolder = folder.path();
    settings.ListeningCondition = 3;
    // Names a file that was never written, so the window has to open with all three playback
    // buttons disabled.
    settings.CalibrationWave = folder.file("missing.wav");
    {
        CBinauralCalibrationDialog d(settings);
        EXPECT_FALSE(d.fields().button(1299)->isEnabled());
        EXPECT_FALSE(d.fields().button(1300)->isEnabled());
        EXPECT_FALSE(d.fields().button(1301)->isEnabled());
        EXPECT_TRUE(d.conditions()->button(3)->isChecked());
        const std::string wave = folder.write("cal.wav", dsptest::waveBytes(tone(4410, 1000, 3000), 44100));
        d.setFileChooser([&wave](QWidget*, const pvui::FileRequest& r) {
            EXPECT_EQ(r.title, "Choosing Speech Wave File");
            return QString::fromStdString(wave);
        });
        click(d.fields().button(1298));
        EXPECT_TRUE(d.fields().button(1299)->isEnabled());
        // The looped play keeps its state until Stop, which leaves time to look at the buttons and
        // the stereo file without racing the end of the sound.
        click(d.fields().button(1300));  // Play Continually
        EXPECT_TRUE(d.fields().button(1301)->isEnabled());
        EXPECT_FALSE(d.fields().button(1299)->isEnabled());
        // Left, then right: twice the frames, each half on one side only.
        pv::wave::CheckedFile stereo;
        // The stereo file exists once Play has been pressed, before OK. A failed read must end the
        // test here, since the samples are indexed next.
        ASSERT_EQ(pv::wave::readChecked(settings.StereoFile(), stereo, 2), pv::wave::CheckedResult::Ok);
        EXPECT_EQ(stereo.samples.size(), 4u * 4410u);
        // Samples are interleaved, left first. Index 201 is the right sample of frame 100, silent
        // in the left half; index 9020 is the left sample of frame 4510, silent in the right half.
        EXPECT_EQ(stereo.samples[2 * 100 + 1], 0);
        EXPECT_EQ(stereo.samples[2 * (4410 + 100)], 0);
        click(d.fields().button(1301));
        EXPECT_FALSE(d.fields().button(1301)->isEnabled());
        EXPECT_TRUE(d.fields().button(1300)->isEnabled());
        d.accept();
    }
    EXPECT_EQ(settings.CalibrationWave, folder.file("cal.wav"));
}

TEST(CalibrationPages, CalibrationFileIsMeasuredAndTheSoundLevelFollowsTheTotal) {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    CPageCalibration c;
    c.WindowMs = 50;
    c.SoundLevelDbSpl = 80;
    // The file does not exist, so nothing can be measured and the button checked below must be
    // disabled.
    c.CalibrationWaveFile = folder.file("none.wav");
    CalibrationPage page(c);
    EXPECT_FALSE(page.fields().button(1010)->isEnabled());
    EXPECT_EQ(c.CalibrationValid, 0);
    // A steady tone: every windowed level equals the total.
    const std::vector<std::int16_t> x = tone(44100, 1000, 10000);
    const std::string wave = folder.write("cal.wav", dsptest::waveBytes(x, 44100));
    page.setFileChooser([&wave](QWidget*, const pvui::FileRequest&) { return QString::fromStdString(wave); });
    click(page.fields().button(3));
    // Formatted with one decimal, as the page shows it, because the fields are compared as text.
    const QString total = QString::fromStdString(pv::format("%4.1f", pv::wave::level(x)));
    EXPECT_EQ(page.fields().text(1131), total);
    // Choosing a file replaces the sound level of 80 with the measured total, until the user types
    // another.
    EXPECT_EQ(page.fields().text(1134), total);
    EXPECT_EQ(page.values().CalibrationValid, 1);
    EXPECT_EQ(c.CalibrationValid, 0);  // until OK
    EXPECT_TRUE(page.fields().button(1010)->isEnabled());
    page.fields().setText(1134, "80.5");
    // Two steps: takeValues reads the fields into the page's own copy, and commit writes that copy
    // to the settings.
    ASSERT_TRUE(page.takeValues());
    page.commit();
    EXPECT_EQ(c.SoundLevelDbSpl, 80.5);
    EXPECT_EQ(c.CalibrationWaveFile, wave);
    EXPECT_EQ(c.CalibrationValid, 1);
    // Opening the page again with the file measures it and keeps the level.
    c.TotalRmsDb = 0;
    c.CalibrationValid = 0;
    CalibrationPage again(c);
    EXPECT_EQ(again.fields().text(1131), total);
    // Unlike choosing a file, opening the page must not overwrite the stored level with the total.
    EXPECT_EQ(again.fields().text(1134), "80.5");
    EXPECT_TRUE(again.fields().button(1010)->isEnabled());
    ASSERT_TRUE(again.takeValues());
    // The margin is half of the last shown decimal, so it allows for a total read back from the
    // rounded field text.
    EXPECT_NEAR(again.values().TotalRmsDb, pv::wave::level(x), 0.05);
    EXPECT_EQ(again.values().CalibrationValid, 1);
    // takeValues was called without commit, so the settings still hold the cleared value.
    EXPECT_EQ(c.TotalRmsDb, 0.0);
}

TEST(CalibrationPages, VolumeSlidersShowTheLoudestAtTheTopAndGiveBackTheVolumes) {
    CPageVolume v;
    v.MasterMinimum = v.WaveMinimum = 0;
    v.MasterMaximum = v.WaveMaximum = 65535;
    v.MasterLeftVolume = 0;
    v.MasterRightVolume = 65535;
    v.WaveLeftVolume = 1000;
    v.WaveRightVolume = 30000;
    v.LevelReference = 2;
    VolumePage page(v);
    // The slider value is the maximum minus the volume: 65535 - 0 here, and 65535 - 65535 = 0 for
    // the right side.
    EXPECT_EQ(page.slider(1104)->value(), 65535);  // volume 0: the thumb at the bottom
    EXPECT_EQ(page.slider(1105)->value(), 0);
    // A tenth of the range in whole numbers: 65535 / 10 gives 6553.
    EXPECT_EQ(page.slider(1104)->pageStep(), 6553);
    EXPECT_EQ(page.slider(1106)->tickInterval(), 6553);
    EXPECT_TRUE(page.referenceGroup()->button(2)->isChecked());
    // Written as maximum minus volume, so the slider stands at 53190 and the page has to turn it
    // back into 12345.
    page.slider(1107)->setValue(65535 - 12345);
    page.fields().setText(1136, "70");
    page.referenceGroup()->button(1)->setChecked(true);
    ASSERT_TRUE(page.takeValues());
    page.commit();
    EXPECT_EQ(v.WaveRightVolume, 12345);
    // This slider was not moved: 1000 is shown as 64535 and must come back as exactly 1000,
    // without drift from the two conversions.
    EXPECT_EQ(v.WaveLeftVolume, 1000);
    EXPECT_EQ(v.DesignatedLevelDbSpl, 70.0);
    EXPECT_EQ(v.LevelReference, 1);
}
