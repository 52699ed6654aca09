#pragma once
// A document that presents one token (tokens/<token> below the test's
// program folder) with one-ear vocoder processing on and every other switch
// off: the starting point of the tests of the stimulus chain.
#include <memory>
#include <string>

#include "document/PravolinDoc.h"
#include "support/TestFolder.h"

namespace dsptest {

// Every switch of the stimulus chain off: the token itself is played.
inline void everySwitchOff(CPravolinDoc& doc)
{
    doc.SpeechProcessor.ProcessingEnabled = 0;
    doc.SpeechProcessor.BinauralEnabled = 0;
    doc.PageNoise.NoiseEnabled = 0;
    doc.PageCalibration.CalibrationValid = 0;
    doc.StereoProcessing.StereoEnabled = 0;
    doc.ASIOControl.AsioEnabled = 0;
    doc.TextToSpeech.TtsEnabled = 0;
    doc.MsiTest = 0;
    doc.LocalizationTest = 0;
    doc.WordTraining = 0;
}

inline std::unique_ptr<CPravolinDoc> processingDocument(const pvtest::TestFolder& folder, const std::string& token)
{
    auto doc = std::make_unique<CPravolinDoc>();
    doc->ProgramFolder = folder.path();
    doc->TokenPath = "tokens";
    doc->TokenCount = 1;
    doc->TokenFiles[0] = token;
    doc->TokenAnswer[0] = 0;
    doc->TrialOrder[0] = 0;
    doc->CurrentTrial = 0;
    everySwitchOff(*doc);
    CSpeechProcessor& sp = doc->SpeechProcessor;
    sp.ProcessingEnabled = 1;
    sp.Bilateral = 0;
    sp.AnalysisHighHz = sp.CarrierHighHz = 5000;
    sp.Ears[0] = sp.Ears[1] = sp.WorkingSettings();
    sp.BandEdgesValid = sp.ComputeBandEdges() ? 1 : 0;
    return doc;
}

}  // namespace dsptest
