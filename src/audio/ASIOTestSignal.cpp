// The control panel's test signal (tone, filtered noise or a calibration
// file on one output channel), its low-pass filter and the speaker presets.
#include <algorithm>
#include <cmath>

#include "audio/ASIOControl.h"
#include "audio/ASIOSignal.h"
#include "audio/Butterworth.h"
#include "audio/MultiChannelOutput.h"
#include "audio/WaveFileIO.h"
#include "platform/EventPump.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "platform/Random.h"

namespace {
// Bounds the sample count too: 600000 ms at 44.1 samples per ms is 26460000, which fits an int.
constexpr double MaxToneMs = 600000.0;  // ten minutes
}

void CASIOControl::LowPass(int count, double cutoffHz, int order, double sampleRate) {
    // An empty or oversized count leaves WorkBuffer as it was, without a message.
    if (count <= 0 || count > static_cast<int>(WorkBuffer.size())) return;
    pv::dsp::runCascade(WorkBuffer.data(), static_cast<std::size_t>(count),
                        pv::dsp::butterworthLowPass(cutoffHz, order, sampleRate));
}

void CASIOControl::RunFilterSection(int count, const double* b, const double* a, int order) {
    pv::dsp::runSection(WorkBuffer, count, b, a, order);
}

// Returns once the sound is started; the caller polls TestSignalRunning and then calls
// EndTestSignal, as PlayTestSignal does. A result of 0 means nothing was started.
int CASIOControl::StartTestSignal() {
    // Cleared first, since a stop left over from an earlier test would make TestSignalRunning
    // report the new one as over at once.
    StopRequested = 0;
    if (!LibraryReady) {
        pv::messageBox("ASIO Driver has NOT been initialized yet.");
        return 0;
    }
    if (CurrentDevice == -1) {
        pv::messageBox("Error: No default output device.\n");
        return 0;
    }
    // The test channel is a logical channel with a record in the table, on
    // the device in the panel.
    const int channels = std::min(AvailableChannels(), pv::MaxOutputChannels);
    if (channels < 1) {
        pv::messageBox("Error: Speech Channel is Over the Available Channel.\n");
        return 0;
    }
    // The check above keeps the upper bound at 1 or more, as std::clamp requires. The corrected
    // channel is stored back: 9 with 8 channels becomes 8.
    TestChannel = std::clamp(TestChannel, 1, channels);
    const int s = TestChannel - 1;
    const double gain = CalibrationTable.Gain[static_cast<std::size_t>(s)];

    std::vector<double> v;
    if (UseCalibrationFile) {
        Token file;
        if (!readToken(CalibrationFile, true, file)) return 0;
        v.assign(file.samples.begin(), file.samples.end());
    } else {
        // Written as a negated range so that a NaN duration is refused as well.
        if (!(ToneDuration >= 1.0 && ToneDuration <= MaxToneMs)) {
            pv::messageBox("The duration of the test signal must be from 1 to 600000 ms.");
            return 0;
        }
        // The fraction is dropped, so 1 ms gives 44 samples and 1000 ms gives 44100.
        const int n = static_cast<int>(std::trunc(ToneDuration * 44.1));
        WorkBuffer.assign(static_cast<std::size_t>(n), 0.0);
        // A frequency below 20, including 0, selects the noise.
        if (ToneFrequency >= 20.0) {
            for (int i = 0; i < n; ++i)
                WorkBuffer[static_cast<std::size_t>(i)] = std::sin(2.0 * pv::asio::Pi * ToneFrequency * i / pv::asio::Rate);
        } else {
            for (int i = 0; i < n; ++i)
                WorkBuffer[static_cast<std::size_t>(i)] = (pv::pvRand() / 32767.0 - 0.5) * 32767.0;
            LowPass(n, 800.0, 2, pv::asio::Rate);
        }
        v = WorkBuffer;
    }
    const double level = pv::wave::level(v);
    // With a target of 70 and a recorded level of 65 the reference is 60; without OutputAtTarget
    // it stays 55.
    const double reference = OutputAtTarget ? TargetLevel - RecordedLevel + 55.0 : 55.0;
    const double g = pv::asio::gainTo(reference, level);
    std::vector<float> y(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) y[i] = static_cast<float>(g * gain * v[i] / 32767.0);
    // The duration field bounds the wait, also for a calibration file; a
    // field out of its range gives the file its own duration.
    const double durationMs = ToneDuration >= 1.0 && ToneDuration <= MaxToneMs
                                  ? ToneDuration
                                  : static_cast<double>(y.size()) * 1000.0 / pv::asio::Rate;
    // Rounds down to whole 100 ms steps and adds two, so the wait outlasts the duration by more
    // than 100 ms: both 1000 and 1050 give 1200.
    const long long waitMs = (static_cast<long long>(durationMs) / 100 + 2) * 100;
    // Keeps the setting for this run, so a later change of LoopTone doesn't affect a test already
    // playing.
    testLooped_ = LoopTone != 0;
    testDeadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    return startSound(std::move(y), 1, {s}, testLooped_) ? 1 : 0;
}

bool CASIOControl::TestSignalRunning() const {
    if (StopRequested || output_->finished()) return false;
    // A looped test ignores the deadline and lasts until a stop is requested or the output
    // finishes.
    return testLooped_ || std::chrono::steady_clock::now() < testDeadline_;
}

void CASIOControl::EndTestSignal() { output_->stop(); }

int CASIOControl::PlayTestSignal() {
    if (!StartTestSignal()) return 0;
    pv::waitUntil([this] { return !TestSignalRunning(); }, nullptr, -1, 5);
    // Needed after the deadline too, because a calibration file longer than the duration field may
    // still be playing.
    EndTestSignal();
    return 1;
}

void CASIOControl::SetBackSpeakers() {
    // Twelve positions 15 degrees apart run from 187.5 to 352.5.
    SpeakerCount = 12;
    SpeakerCenterX = 50;
    SpeakerCenterY = 20;
    SpeakerRadiusX = 40;
    SpeakerRadiusY = 60;
    SpeakerStartAngle = 187.5;
    SpeakerSeparation = 15;
}

void CASIOControl::SetFrontSpeakers() {
    // Must come first, as it would overwrite the two values set below; the angles then run from
    // 7.5 to 172.5.
    SetBackSpeakers();
    SpeakerCenterY = 80;
    SpeakerStartAngle = 7.5;
}

void CASIOControl::SetAllNoiseSpeakers(bool on) { NoiseSpeakers.fill(on ? 1 : 0); }
