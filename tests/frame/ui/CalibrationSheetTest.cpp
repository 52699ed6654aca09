// The "Calibration, Presentation, and Background" sheet as the tester
// reaches it (F8 or the Advanced menu): its pages in order with the logo,
// every page's OK'd value in the next saved status file, Cancel leaving the
// status file's bytes and the settings as they were, refused values keeping
// the sheet open on their page, and no calibration sound left playing.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>

#include "audio/AudioOutput.h"
#include "audio/DspTestUtil.h"
#include "audio/ui/CalibrationPage.h"
#include "audio/ui/NoisePage.h"
#include "audio/ui/VolumePage.h"
#include "document/PravolinDoc.h"
#include "frame/ui/CalibrationSheet.h"
#include "frame/ui/MainFrame.h"
#include "platform/CNumbers.h"
#include "platform/LogFont.h"
#include "platform/MessageSink.h"
#include "platform/ui/FontMap.h"
#include "support/PlaybackDevice.h"
#include "support/TestFolder.h"

namespace {

// Runs `act` on the modal sheet once it is up; `seen` tells whether it came.
void onSheet(bool& seen, std::function<void(CCalibrationSheet&)> act) {
    // Cleared at once, so a caller that reads it without a sheet having come gets false. The
    // reference is kept until the timer fires, so the variable must live until then.
    seen = false;
    // Opening the sheet blocks the caller in the sheet's own event loop, and the zero timer fires
    // inside that loop. It therefore has to be queued before the key or menu item that opens the
    // sheet, and `act` has to close the sheet, or the caller never gets control back.
    QTimer::singleShot(0, [&seen, act] {
        auto* sheet = qobject_cast<CCalibrationSheet*>(QApplication::activeModalWidget());
        if (!sheet) return;
        seen = true;
        act(*sheet);
    });
}

// A steady 1 kHz tone: every windowed level equals the whole file's.
std::vector<std::int16_t> tone(std::size_t n) {
    std::vector<std::int16_t> s(n);
    // One period is 44.1 samples, so 44100 samples hold exactly 1000 periods and the end joins the
    // start without a jump in phase.
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<std::int16_t>(std::lround(8000.0 * std::sin(2.0 * M_PI * 1000.0 * double(i) / 44100.0)));
    return s;
}

// Finds a page's control by its object name, which is "id" and the number: 1132 is looked up as
// "id1132".
template <class W>
W* control(QWidget* page, int id) {
    W* w = page->findChild<W*>(QString("id%1").arg(id));
    EXPECT_NE(w, nullptr) << "control " << id;
    return w;
}

// The order of the members matters: `frame` refers to `doc`, and `wave` is written from `folder`
// and `calibration`, so each comes after what it uses. Destruction runs backwards, so the frame
// goes before its document. One document serves every sheet that a test opens, and what an OK
// writes is still there for the next one.
class CalibrationSheetTest : public ::testing::Test {
protected:
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    CPravolinDoc doc;
    CMainFrame frame{doc};
    std::vector<std::int16_t> calibration = tone(44100);
    std::string wave = folder.write("cal_1k.wav", dsptest::waveBytes(calibration, 44100));

    void SetUp() override {
        frame.resize(1000, 800);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        frame.updateCommandStates();
    }

    // F8 with the sheet answered by `act`; false when no sheet came.
    bool pressF8(std::function<void(CCalibrationSheet&)> act) {
        bool seen = false;
        // The key goes to the active window (a closed sheet hands that back
        // to the frame later).
        frame.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&frame));
        // Queued only after the wait for the active window: that wait runs events, and a timer
        // queued earlier would fire there, before any sheet exists, and leave `seen` false.
        onSheet(seen, std::move(act));
        QTest::keyClick(&frame, Qt::Key_F8);
        // When the key opened no sheet the timer is still pending. It runs here, finds no sheet
        // and leaves `seen` false, and it is done with the local variable before the function
        // returns.
        QApplication::processEvents();
        return seen;
    }
};

TEST_F(CalibrationSheetTest, F8AndTheAdvancedMenuOpenTheSheetWithItsPagesInOrderAndTheLogo) {
    QAction* item = frame.action(pvcmd::CalibrationAndOthers);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(frame.advancedMenu()->actions().contains(item));
    EXPECT_EQ(item->text(), "&Calibration and Others...");
    EXPECT_TRUE(item->isEnabled());
    ASSERT_TRUE(pressF8([](CCalibrationSheet& s) {
        EXPECT_EQ(s.windowTitle(), "Calibration, Presentation, and Background");
        EXPECT_TRUE(s.isModal());
        ASSERT_EQ(s.tabs()->count(), 3);
        EXPECT_EQ(s.tabs()->tabText(0), "Sound Calibration");
        EXPECT_EQ(s.tabs()->tabText(1), "Presention Levels");
        EXPECT_EQ(s.tabs()->tabText(2), "Background Noise");
        EXPECT_EQ(s.tabs()->currentIndex(), 0);
        EXPECT_NE(qobject_cast<CalibrationPage*>(s.tabs()->widget(0)), nullptr);
        EXPECT_NE(qobject_cast<VolumePage*>(s.tabs()->widget(1)), nullptr);
        EXPECT_NE(qobject_cast<NoisePage*>(s.tabs()->widget(2)), nullptr);
        EXPECT_EQ(s.logoText(), "Corvenal Technology");
        EXPECT_EQ(s.logoFont(), pv::FontMap::toQFont(pv::makeFont("Arial", 18, 700)));
        EXPECT_FALSE(s.logoFont().italic());
        // OK and Cancel, no Apply.
        const auto* box = s.findChild<QDialogButtonBox*>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        s.reject();
    }));
    // The second way in, the menu item: trigger() comes back only when the sheet has closed, so
    // `seen` is settled on the line after it.
    bool seen = false;
    onSheet(seen, [](CCalibrationSheet& s) { s.reject(); });
    item->trigger();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(doc.IsModified());
}

// `change` works on the open sheet and `changed` looks only at a document. So one predicate serves
// three times: false after Cancel, true after OK, and true for a second document read from the
// saved file.
struct PageCase {
    const char* name;
    int page;
    std::function<void(CCalibrationSheet&, const std::string& wave)> change;
    std::function<bool(const CPravolinDoc&, const std::string& wave)> changed;
};

// The rows run in this order on one document, so a row has to set something that the rows before
// it have not left there; otherwise its Cancel round would find the value already present. The
// second row, for example, moves the sound level to 72.5 from the tone's own level that the first
// row stored.
const PageCase kPageCases[] = {
    {"CalibrationFileMeasured", 0,
     [](CCalibrationSheet& s, const std::string& wave) {
         // The chooser is replaced before the click on button 3, so the click gets the path at
         // once instead of waiting on a file dialog.
         CalibrationPage* p = s.calibrationPage();
         p->setFileChooser([wave](QWidget*, const pvui::FileRequest& r) {
             EXPECT_EQ(r.title, "Choosing Speech Wave File");
             return QString::fromStdString(wave);
         });
         QTest::mouseClick(p->fields().button(3), Qt::LeftButton);
     },
     [](const CPravolinDoc& d, const std::string& wave) {
         const CPageCalibration& c = d.PageCalibration;
         // The page is expected to keep the total to one decimal, so the level is rounded the same
         // way (66.04 would become 66.0). The maximum may differ by up to 0.15, as it need not be
         // the same figure as the whole file's.
         const double total = std::round(pv::wave::level(tone(44100)) * 10.0) / 10.0;
         return c.CalibrationWaveFile == wave && std::abs(c.TotalRmsDb - total) < 1e-9 &&
                std::abs(c.MaximumRmsDb - total) < 0.15 && std::abs(c.SoundLevelDbSpl - total) < 1e-9;
     }},
    {"CalibrationSoundLevel", 0,
     [](CCalibrationSheet& s, const std::string&) { s.calibrationPage()->fields().setText(1134, "72.5"); },
     [](const CPravolinDoc& d, const std::string&) { return d.PageCalibration.SoundLevelDbSpl == 72.5; }},
    {"PresentationLevels", 1,
     [](CCalibrationSheet& s, const std::string&) {
         QSlider* wave = s.volumePage()->slider(1106);
         // The slider runs upside down: the volume is its maximum less its value, so value 0 is
         // the loudest. Setting maximum - 12345 must therefore be stored as 12345.
         wave->setValue(wave->maximum() - 12345);
         s.volumePage()->fields().setText(1136, "70");
         // The click goes near the left edge, onto the button's circle. A radio button takes
         // clicks only on its circle and text, and the middle of a wide one may lie beside both.
         QTest::mouseClick(control<QRadioButton>(s.volumePage(), 1085), Qt::LeftButton, {}, QPoint(8, 8));
     },
     [](const CPravolinDoc& d, const std::string&) {
         return d.PageVolume.WaveLeftVolume == 12345 && d.PageVolume.DesignatedLevelDbSpl == 70.0 &&
                d.PageVolume.LevelReference == 1;
     }},
    {"BackgroundNoise", 2,
     [](CCalibrationSheet& s, const std::string& wave) {
         s.noisePage()->snrEdit()->setText("-3.5");
         QTest::mouseClick(s.noisePage()->typeRadio(2), Qt::LeftButton, {}, QPoint(8, 8));
         s.noisePage()->setFileChooser([wave](QWidget*, const pvui::FileRequest& r) {
             EXPECT_EQ(r.title, "Opening Noise Source File");
             return QString::fromStdString(wave);
         });
         QTest::mouseClick(s.noisePage()->browseButton(), Qt::LeftButton);
     },
     [](const CPravolinDoc& d, const std::string& wave) {
         return d.PageNoise.NoiseSnrDb == -3.5 && d.PageNoise.NoiseType == 2 && d.PageNoise.NoiseFile == wave;
     }},
};

TEST_F(CalibrationSheetTest, EveryPageWritesOnOkAndCancelLeavesTheStatusFileAsItWas) {
    for (const PageCase& c : kPageCases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> before = doc.StatusFileBytes();
        const CPageCalibration calibrationBefore = doc.PageCalibration;
        // Cancel comes first, with the very change that OK makes afterwards. This shows that the
        // change itself writes nothing to the document.
        ASSERT_TRUE(pressF8([&](CCalibrationSheet& s) {
            s.tabs()->setCurrentIndex(c.page);
            c.change(s, wave);
            s.reject();
        }));
        EXPECT_FALSE(c.changed(doc, wave));
        EXPECT_EQ(doc.StatusFileBytes(), before);
        EXPECT_EQ(doc.PageCalibration.CalibrationValid, calibrationBefore.CalibrationValid);
        EXPECT_FALSE(doc.IsModified());

        ASSERT_TRUE(pressF8([&](CCalibrationSheet& s) {
            s.tabs()->setCurrentIndex(c.page);
            c.change(s, wave);
            QTest::mouseClick(s.okButton(), Qt::LeftButton);
        }));
        EXPECT_TRUE(c.changed(doc, wave));
        EXPECT_TRUE(doc.IsModified());
        ASSERT_TRUE(doc.SaveStatusFile(folder.file("saved.PVS")));
        // A fresh document, so what the predicate finds in it can have come only from the file.
        CPravolinDoc reread;
        ASSERT_TRUE(reread.LoadStatusFile(folder.file("saved.PVS")));
        EXPECT_TRUE(c.changed(reread, wave));
        EXPECT_NE(doc.StatusFileBytes(), before);
        // Cleared so that the next row's check after Cancel sees only what that round did, not
        // this OK.
        doc.SetModifiedFlag(false);
    }
    // The measured file makes the level normalisation of the tokens take it.
    EXPECT_EQ(doc.PageCalibration.CalibrationValid, 1);
}

TEST_F(CalibrationSheetTest, OkPutsThePresentationLevelsOnTheWaveOutputAndCancelDoesNot) {
    ASSERT_TRUE(doc.WaveVolume);
    // Left and right start at different known values and are put on the output first, so a swapped
    // channel or a Cancel that writes would show.
    doc.PageVolume.WaveLeftVolume = 40000;
    doc.PageVolume.WaveRightVolume = 41000;
    doc.ApplyMixerVolumes();
    const auto setRight = [](CCalibrationSheet& s) {
        QSlider* right = s.volumePage()->slider(1107);
        right->setValue(right->maximum() - 23456);
    };
    ASSERT_TRUE(pressF8([&](CCalibrationSheet& s) {
        setRight(s);
        s.reject();
    }));
    EXPECT_EQ(doc.WaveVolume->GetChannelVolume(1), 41000);
    ASSERT_TRUE(pressF8([&](CCalibrationSheet& s) {
        setRight(s);
        s.accept();
    }));
    EXPECT_EQ(doc.PageVolume.WaveRightVolume, 23456);
    // Only the right slider was moved: channel 0, the left, keeps 40000 while channel 1 takes
    // 23456.
    EXPECT_EQ(doc.WaveVolume->GetChannelVolume(0), 40000);
    EXPECT_EQ(doc.WaveVolume->GetChannelVolume(1), 23456);
}

struct RefusedCase {
    int page;
    int id;
    const char* text;
    const char* message;
};

// "nan" and "inf" get the same answer as a word, not the range message. "1e3" is read as the
// number 1000 and so is refused for lying above 200.
const RefusedCase kRefused[] = {
    {0, 1132, "70000", "Please enter a number between 0 and 60000."},
    {0, 1134, "nan", "Please enter a number."},
    {0, 1133, "lots", "Please enter a number."},
    {1, 1136, "300", "Please enter a number between -200 and 200."},
    {1, 1135, "inf", "Please enter a number."},
    {2, 1034, "-5", "Please enter a number between 0 and 60000."},
    {2, 1030, "1e3", "Please enter a number between -200 and 200."},
};

TEST_F(CalibrationSheetTest, ValuesTheStatusFileCannotTakeAreRefusedAndKeepTheSheetOpenOnTheirPage) {
    for (const RefusedCase& c : kRefused) {
        SCOPED_TRACE(c.id);
        // Several rows share the text "Please enter a number.", so a message left from an earlier
        // round would satisfy this one.
        sink->clear();
        const std::vector<std::uint8_t> before = doc.StatusFileBytes();
        CCalibrationSheet sheet(doc, &frame);
        // Shown without exec(), so the test goes on while the sheet is open and can call accept()
        // twice on the same sheet.
        sheet.show();
        // A change on another page is not written either.
        QLineEdit* other = c.page == 1 ? sheet.noisePage()->snrEdit() : sheet.volumePage()->fields().edit(1135);
        other->setText("12");
        QWidget* page = sheet.tabs()->widget(c.page);
        control<QLineEdit>(page, c.id)->setText(c.text);
        // Leaves the page with the bad value, so that finding it current after accept() proves the
        // sheet went back to it: page 0 is left for 2, the others for 0.
        sheet.tabs()->setCurrentIndex(c.page == 0 ? 2 : 0);
        sheet.accept();
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(sheet.tabs()->currentIndex(), c.page);
        EXPECT_TRUE(sink->contains(c.message)) << (sink->texts().empty() ? "" : sink->texts().front());
        EXPECT_EQ(doc.StatusFileBytes(), before);
        // Put right, the same sheet takes every page.
        control<QLineEdit>(page, c.id)->setText("10");
        // The 10 now in the field lies within both ranges, 0 to 60000 and -200 to 200, so it suits
        // every row.
        sheet.accept();
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
        EXPECT_EQ(c.page == 1 ? doc.PageNoise.NoiseSnrDb : doc.PageVolume.MaxRovingDb, 12.0);
    }
}

TEST_F(CalibrationSheetTest, ALoopedCalibrationSoundPlaysOnAcrossPagesAndEndsWithTheSheet) {
    // The card runs at 48000 while the file is at 44100, so the tone keeps its pitch only if it is
    // converted on the way.
    pvtest::PlaybackDevice device(pvtest::PlaybackDevice::Card{48000});
    std::vector<std::size_t> ends;  // the frames the card had heard after each session
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        // Kept outside the lambda, because the sound has to be asked about after the sheet and its
        // page are closed.
        std::uint64_t id = 0;
        ASSERT_TRUE(pressF8([&](CCalibrationSheet& s) {
            CalibrationPage* p = s.calibrationPage();
            p->setFileChooser([this](QWidget*, const pvui::FileRequest&) { return QString::fromStdString(wave); });
            QTest::mouseClick(p->fields().button(3), Qt::LeftButton);
            QTest::mouseClick(p->fields().button(1011), Qt::LeftButton);  // Play Sound Continually
            id = p->loopedSoundId();
            ASSERT_NE(id, 0u);
            EXPECT_TRUE(pv::audio::AudioOutput::instance().isPlaying(id));
            EXPECT_TRUE(p->fields().button(5)->isEnabled());
            s.tabs()->setCurrentIndex(1);
            // 150 ms is about 7200 frames at 48000, which leaves room above the 4800 frames asked
            // for below.
            QTest::qWait(150);
            EXPECT_TRUE(pv::audio::AudioOutput::instance().isPlaying(id));
            if (ok)
                s.accept();
            else
                s.reject();
        }));
        EXPECT_FALSE(pv::audio::AudioOutput::instance().isPlaying(id));
        // The samples come in left and right pairs, so half their number is the count of frames:
        // 14400 samples are 7200 frames.
        ends.push_back(device.samples().size() / 2);
    }
    // Each time the card heard the 1 kHz tone on, at its own pitch: what it
    // received is a 1 kHz sine at the card's rate (fitted in phase and
    // amplitude) and nothing else.
    EXPECT_EQ(pv::audio::AudioOutput::instance().deviceRate(), 48000);
    const std::vector<float> heard = device.samples();
    for (std::size_t k = 0; k < ends.size(); ++k) {
        // A session runs from the end of the one before to its own end. With ends of 7200 and
        // 14400, the second covers frames 7200 to 14399. Each is fitted by itself, since its tone
        // starts at a phase of its own.
        const std::size_t from = k == 0 ? 0 : ends[k - 1], to = ends[k];
        ASSERT_GE(to - from, 4800u) << "at least 0.1 s heard";
        double sc = 0, cc = 0, ss = 0, xs = 0, xc = 0, xx = 0;
        for (std::size_t f = from; f < to; ++f) {
            const double t = 2.0 * M_PI * 1000.0 * static_cast<double>(f - from) / 48000.0;
            // Only the left channel, the even samples, is fitted.
            const double x = heard[2 * f], si = std::sin(t), co = std::cos(t);
            ss += si * si, cc += co * co, sc += si * co, xs += x * si, xc += x * co, xx += x * x;
        }
        // Least squares for x = a*sin + b*cos, solved by Cramer's rule from a*ss + b*sc = xs and
        // a*sc + b*cc = xc. Over many periods ss and cc are each near half the frame count and sc
        // is near 0, so the determinant stays well away from zero.
        const double det = ss * cc - sc * sc, a = (xs * cc - xc * sc) / det, b = (xc * ss - xs * sc) / det;
        // The quotient is the share of the signal's energy that the fitted sine explains, the
        // square of a correlation, hence the squared 0.999, or 0.998001. Gaps, another pitch or a
        // second sound lower it. Pure silence gives 0/0, which is not a number and fails the
        // comparison too.
        EXPECT_GE((a * xs + b * xc) / xx, 0.999 * 0.999) << "session " << k;
    }
    EXPECT_TRUE(sink->entries().empty()) << sink->texts().front();
}

}  // namespace
