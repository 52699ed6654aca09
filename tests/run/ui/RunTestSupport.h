#pragma once
// A loaded test of five marker tokens in a real main frame, played into a
// capture device: the common ground of the run tests.
#include <QApplication>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "CaptureDevice.h"
#include "document/PravolinDoc.h"
#include "frame/ui/MainFrame.h"
#include "platform/MessageSink.h"
#include "platform/Random.h"
#include "run/ui/PravolinView.h"
#include "support/TestFolder.h"

namespace pvtest {

// Token t plays the marker 1000 * (t + 1); the cue plays marker 9.
inline int markerOfToken(int t) { return t + 1; }
inline constexpr int CueMarker = 9;

struct RunFixture {
    TestFolder folder;
    pv::ScopedRecordingSink sink;
    CaptureDevice device;
    std::unique_ptr<CPravolinDoc> doc = std::make_unique<CPravolinDoc>();
    std::unique_ptr<CMainFrame> frame;

    RunFixture() {
        for (int t = 0; t < 5; ++t)
            writeMarkerWave(folder.file("tokens/t" + std::to_string(t) + ".wav"), 1000 * markerOfToken(t));
        writeMarkerWave(folder.file("tokens/cue.wav"), 1000 * CueMarker);
        CSubjectConfigDlg& dlg = doc->SubjectConfigDlg;
        dlg.ConfigFile = folder.copyFixture("run/tones.PV");
        dlg.ReadProjectList();
        dlg.ChosenProject = 0;
        doc->ReadConfiguration();
        // Quick and plain: two presentations, a few milliseconds between
        // the steps, nothing processed, the full level.
        CPageShow& show = doc->PageShow;
        show.PresentationCount = 2;
        show.RepeatGap = 3;
        show.PreTestDelay = 3;
        show.PreWarningDelay = 3;
        show.RandomOrder = 1;
        show.SetRepeats = 1;
        show.AutomaticSubject = 0;
        doc->SubjectConfigDlg.ShowTestNotes = 0;  // no modal notes dialog at the end of the run
        doc->SpeechProcessor.ProcessingEnabled = 0;
        doc->SpeechProcessor.BinauralEnabled = 0;
        doc->PageNoise.NoiseEnabled = 0;
        doc->PageCalibration.CalibrationValid = 0;
        doc->StereoProcessing.StereoEnabled = 0;
        doc->ASIOControl.AsioEnabled = 0;
        doc->TextToSpeech.TtsEnabled = 0;
        doc->PageVolume.VaryLevel = 0;
        doc->PageTrain.RepeatConfusedPair = 0;
        doc->PageTrain.RepeatUntilCorrect = 0;
        doc->PageTrain.ForcedChoice = 0;
        doc->PageLayout.AbxProtocol = 0;
        if (doc->WaveVolume) doc->WaveVolume->SetCurrentVolume(65535);
        frame = std::make_unique<CMainFrame>(*doc);
        frame->resize(900, 700);
        frame->show();
        QApplication::processEvents();
        sink->clear();
        pv::pvSrand(4321);
    }
    ~RunFixture() {
        if (doc->Running) view().StopTest();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frame.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    CPravolinView& view() { return *frame->view(); }
    // The token of trial position p.
    int tokenAt(int p) const { return doc->TrialOrder[static_cast<std::size_t>(p)]; }
    int answerOf(int p) const { return doc->TokenAnswer[static_cast<std::size_t>(tokenAt(p))]; }
    std::vector<int> played() const { return device.markers(); }
    void click(int choice) {
        CSkinButton* b = view().ResponseButton(choice);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isVisible());
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void key(char c) { QTest::keyClick(&view(), static_cast<Qt::Key>(c)); }
};

}  // namespace pvtest
