#pragma once
// A loaded test of five marker tokens in a real main frame, played into a
// test sound device that keeps each sound, or into a card that plays in real
// time: the common ground of the run tests.
#include <QApplication>
#include <QTest>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioOutput.h"
#include "document/PravolinDoc.h"
#include "frame/ui/MainFrame.h"
#include "platform/MessageSink.h"
#include "platform/Random.h"
#include "run/ui/PravolinView.h"
#include "support/PlaybackDevice.h"
#include "support/TestFolder.h"

namespace pvtest {

// Writes a mono 16-bit wave file of the samples.
inline void writeMonoWave(const std::string& path, const std::vector<std::int16_t>& samples, int rate = 44100) {
    std::string w;
    auto put16 = [&w](int v) {
        w.push_back(static_cast<char>(v & 0xFF));
        w.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    auto put32 = [&w](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) w.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const auto dataSize = static_cast<std::uint32_t>(2 * samples.size());
    w += "RIFF";
    put32(36 + dataSize);
    w += "WAVEfmt ";
    put32(16);
    put16(1);
    put16(1);
    put32(static_cast<std::uint32_t>(rate));
    put32(static_cast<std::uint32_t>(rate * 2));
    put16(2);
    put16(16);
    w += "data";
    put32(dataSize);
    for (std::int16_t s : samples) put16(s);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << w;
}

// Writes a mono 16-bit wave file of `frames` samples all equal to `value`.
inline void writeMarkerWave(const std::string& path, int value, int frames = 2205, int rate = 44100) {
    writeMonoWave(path, std::vector<std::int16_t>(static_cast<std::size_t>(frames), static_cast<std::int16_t>(value)),
                  rate);
}

// Interleaved stereo floats as the wave output writes 16-bit mono samples.
inline std::vector<float> asPlayed(const std::vector<std::int16_t>& pcm) {
    auto& out = pv::audio::AudioOutput::instance();
    const double gains[2] = {pv::audio::AudioOutput::gainOf(out.channelVolume(0)),
                             pv::audio::AudioOutput::gainOf(out.channelVolume(1))};
    std::vector<float> v;
    v.reserve(2 * pcm.size());
    for (std::int16_t s : pcm) {
        const double x = static_cast<float>(s / 32768.0);
        v.push_back(static_cast<float>(x * gains[0]));
        v.push_back(static_cast<float>(x * gains[1]));
    }
    return v;
}

inline std::size_t firstNonZero(const std::vector<float>& v) {
    std::size_t k = 0;
    while (k < v.size() && v[k] == 0.0f) ++k;
    return k;
}

// The part of a captured sound that lines up with `expected`: the stream
// starts with some frames of silence of the output's own, so both are lined
// up at their first sound. `fits` is false when the captured sound cannot
// hold the expected one there; `silentAfter` tells whether nothing sounds
// after that part.
struct LinedUp {
    std::vector<float> part;
    bool fits = false;
    bool silentAfter = true;
};
inline LinedUp lineUp(const std::vector<float>& captured, const std::vector<float>& expected) {
    LinedUp r;
    const std::size_t lead = firstNonZero(captured), own = firstNonZero(expected);
    if (lead < own || (lead - own) % 2 != 0 || captured.size() < lead - own + expected.size()) return r;
    const std::size_t from = lead - own, to = from + expected.size();
    r.fits = true;
    for (std::size_t k = to; k < captured.size(); ++k)
        if (captured[k] != 0.0f) r.silentAfter = false;
    r.part.assign(captured.begin() + static_cast<std::ptrdiff_t>(from), captured.begin() + static_cast<std::ptrdiff_t>(to));
    return r;
}

// The marker number of each sound a device kept (peak * 32768 / 1000, rounded).
inline std::vector<int> markersOf(const PlaybackDevice& device) {
    std::vector<int> out;
    for (float p : device.soundPeaks()) out.push_back(static_cast<int>(std::lround(p * 32768.0 / 1000.0)));
    return out;
}

// The marker number of each marker sound a card that plays in real time
// received, one after the other, at the markers' own rate: runs of one value,
// `frames` frames for each sound.
inline std::vector<int> markersOfCard(const PlaybackDevice& card, std::size_t frames = 2205) {
    const std::vector<float> v = card.samples();
    std::vector<int> out;
    for (std::size_t k = 0; k + 1 < v.size();) {
        std::size_t end = k;
        while (end + 1 < v.size() && v[end] == v[k]) end += 2;
        const std::size_t sounds = ((end - k) / 2 + frames / 2) / frames;
        out.insert(out.end(), sounds, static_cast<int>(std::lround(std::fabs(v[k]) * 32768.0 / 1000.0)));
        k = end;
    }
    return out;
}

// Token t plays the marker 1000 * (t + 1); the cue plays marker 9.
inline int markerOfToken(int t) { return t + 1; }
inline constexpr int CueMarker = 9;

struct RunFixture {
    TestFolder folder;
    pv::ScopedRecordingSink sink;
    PlaybackDevice device{PlaybackDevice::Kind::File, 0, PlaybackDevice::Keep::EachSound};
    // When set, a card that plays in real time at the markers' rate takes
    // the sounds in place of `device` (useRealTimeCard).
    std::unique_ptr<PlaybackDevice> card;
    std::unique_ptr<CPravolinDoc> doc = std::make_unique<CPravolinDoc>();
    std::unique_ptr<CMainFrame> frame;

    // `config` under tests/data with `tokens` marker tokens t0.wav, t1.wav, ...
    explicit RunFixture(const char* config = "run/tones.PV", int tokens = 5) {
        for (int t = 0; t < tokens; ++t)
            writeMarkerWave(folder.file("tokens/t" + std::to_string(t) + ".wav"), 1000 * markerOfToken(t));
        writeMarkerWave(folder.file("tokens/cue.wav"), 1000 * CueMarker);
        CSubjectConfigDlg& dlg = doc->SubjectConfigDlg;
        dlg.ConfigFile = folder.copyFixture(config);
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
        doc->LoggedIn = 1;                         // a listener's session is open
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
    void useRealTimeCard() { card = std::make_unique<PlaybackDevice>(PlaybackDevice::Card{44100}); }
    std::vector<int> played() const { return card ? markersOfCard(*card) : markersOf(device); }
    void click(int choice) {
        CSkinButton* b = view().ResponseButton(choice);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isVisible());
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void key(char c) { QTest::keyClick(&view(), static_cast<Qt::Key>(c)); }
};

}  // namespace pvtest
