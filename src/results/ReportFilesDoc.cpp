// The document's side of the result files: gathering what the report shows.
#include <algorithm>

#include "document/PravolinDoc.h"
#include "results/ReportFiles.h"

namespace {

// Takes a snapshot of the run from the document, its option pages and its dialogs, and hands it to
// the functions that lay out and write the result texts. ReportInput fills one record by value, so
// the layout works on copies and never reaches back into the document. Each write gathers a fresh
// record, while the time stamp is passed in separately so that several texts can share one.
// WriteRunResultFiles drives the whole sequence for a run.
template <typename Table>
std::vector<std::string> names(const Table& t) {
    return std::vector<std::string>(t.begin(), t.end());
}

// Copies the first count entries. The count must not be negative or exceed the table, which is why
// ReportInput clamps it before calling; zero gives an empty vector.
std::vector<double> edges(const double* table, int count) { return std::vector<double>(table, table + count); }

}  // namespace

pv::ResultReportInput CPravolinDoc::ReportInput() const {
    pv::ResultReportInput in;
    in.ServerMode = ServerMode;
    in.CurrentSessionName = CurrentSessionName;
    in.CurrentAccountId = CurrentAccountId;
    in.SubjectLastName = SubjectConfigDlg.SubjectLastName;
    in.SubjectFirstName = SubjectConfigDlg.SubjectFirstName;
    in.ConfigFile = SubjectConfigDlg.ConfigFile;
    in.ProjectTitle = SubjectConfigDlg.ChosenProjectName();
    // The task is the one opened from the task list, whose settings ran,
    // whatever group's list was looked at since.
    if (OpenedTaskGroup < TaskGroupCount) in.TaskListText = OpenedTaskEntry(&CTaskGroup::TaskCaptions);
    in.StartTimeText = StartTimeText;
    in.EndTimeText = EndTimeText;
    in.NotesTaken = TestNotesDlg.Taken;
    // A negative code wraps to a large positive number here, since the record holds it unsigned.
    in.NotesCode = static_cast<unsigned>(TestNotesDlg.TestIdCode);
    in.NotesText = TestNotesDlg.TestNotes;

    in.TrialCount = TrialCount;
    in.CurrentTrial = CurrentTrial;
    // Bounds the walk over the per-trial tables: a negative count gives no trials, and one above
    // MaxTokens stops at MaxTokens. The TrialCount stored in the record above stays unclamped.
    const int trials = std::clamp(TrialCount, 0, pv::MaxTokens);
    in.trials.resize(static_cast<std::size_t>(trials));
    for (int t = 0; t < trials; ++t) {
        const auto ti = static_cast<std::size_t>(t);
        pv::ReportTrial& tr = in.trials[ti];
        tr.token = TrialOrder[ti];
        // The clamped token serves only as an index into the token tables below. With a TrialOrder
        // entry of -1, the category and labels come from token 0, while tr.token still holds -1.
        const auto token = static_cast<std::size_t>(std::clamp(tr.token, 0, pv::MaxTokens - 1));
        // Takes the position in the run, not the token number.
        tr.answer = CorrectAnswerAt(t);
        tr.response = Responses[ti];
        // With repeat until correct the run counts the wrong attempts of each
        // position apart from its reaction time; the report averages those.
        tr.reactionTime = PageTrain.RepeatUntilCorrect ? WrongAttempts[ti] : ReactionTimes[ti];
        // The fusion answers are kept by trial position, like the responses, so a token presented
        // twice has two separate entries.
        tr.soundCount = FusionSoundCounts[ti];
        tr.speaker1 = FusionSpeaker1[ti];
        tr.speaker2 = FusionSpeaker2[ti];
        tr.diffusion1 = FusionDiffusion1[ti];
        tr.diffusion2 = FusionDiffusion2[ti];
        for (int k = 0; k < pv::MaxCategoryRows; ++k)
            tr.category[static_cast<std::size_t>(k)] = TokenCategory[static_cast<std::size_t>(k)][token];
        // The labels lie in one flat table, MaxTokenTexts entries to a token: those of token 2
        // start at 2 * MaxTokenTexts.
        for (int k = 0; k < pv::MaxTokenTexts; ++k)
            tr.labels[static_cast<std::size_t>(k)] = TokenLabels[token * pv::MaxTokenTexts + static_cast<std::size_t>(k)];
    }

    in.ChoiceCount = ChoiceCount;
    // The choice tables are copied whole, whatever ChoiceCount is, so a reader of the record has
    // to stop at ChoiceCount and not at the vector's end.
    in.ChoiceLabels = names(ChoiceLabels);
    in.ChoiceOffered.assign(ChoiceOffered.begin(), ChoiceOffered.end());
    in.RatingValues.assign(RatingValues.begin(), RatingValues.end());
    // Flattens the matrix row by row, so row 2, column 3 lands at 2 * MaxChoices + 3, the place
    // where matrix(2, 3) of the record looks it up.
    for (int r = 0; r < pv::MaxChoices; ++r)
        for (int c = 0; c < pv::MaxChoices; ++c)
            in.ConfusionMatrix[static_cast<std::size_t>(r * pv::MaxChoices + c)] =
                ConfusionMatrix[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
    in.RunScore = RunScore;

    in.FeatureOn = FeatureOn;
    in.FeatureCount = FeatureCount;
    for (int f = 0; f < pv::MaxFeatures; ++f) {
        const auto fi = static_cast<std::size_t>(f);
        in.FeatureNames[fi] = FeatureNames[fi];
        in.FeatureValueCount[fi] = FeatureValueCount[fi];
        in.FeatureValueNames[fi] = names(FeatureValueNames[fi]);
        in.FeatureCodes[fi].assign(FeatureCodes[fi].begin(), FeatureCodes[fi].end());
        // Unlike ConfusionMatrix, these vectors start out empty in the record and must get their
        // full size before the loops assign by index.
        in.FeatureMatrices[fi].resize(static_cast<std::size_t>(pv::MaxChoices * pv::MaxChoices));
        for (int r = 0; r < pv::MaxChoices; ++r)
            for (int c = 0; c < pv::MaxChoices; ++c)
                in.FeatureMatrices[fi][static_cast<std::size_t>(r * pv::MaxChoices + c)] =
                    FeatureMatrices[fi][static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
        in.FeatureInfoPercent[fi] = FeatureInfoPercent[fi];
        in.FeatureCorrectPercent[fi] = FeatureCorrectPercent[fi];
    }

    in.CategoryOn = CategoryOn;
    in.CategoryCount = CategoryCount;
    for (int k = 0; k < pv::MaxCategoryRows; ++k) {
        const auto ki = static_cast<std::size_t>(k);
        in.CategoryNames[ki] = CategoryNames[ki];
        in.CategoryValueCount[ki] = CategoryValueCount[ki];
        in.CategoryValueNames[ki] = names(CategoryValueNames[ki]);
        in.CategoryTrialCounts[ki].assign(CategoryTrialCounts[ki].begin(), CategoryTrialCounts[ki].end());
        in.CategoryCorrectCounts[ki].assign(CategoryCorrectCounts[ki].begin(), CategoryCorrectCounts[ki].end());
        in.CategoryRatingSums[ki].assign(CategoryRatingSums[ki].begin(), CategoryRatingSums[ki].end());
    }

    in.WordTraining = WordTraining;
    in.RatingListOn = RatingListOn;
    in.FusionTest = FusionTest;
    in.StoryListsOn = StoryListsOn;
    in.LocalizationTest = LocalizationTest;
    in.SpeakerLocation = SpeakerLocation;
    in.TokenTextsInList = TokenTextsInList;
    in.RepeatUntilCorrect = PageTrain.RepeatUntilCorrect;
    in.SpeakerSeparation = ASIOControl.SpeakerSeparation;

    in.NoiseEnabled = PageNoise.NoiseEnabled;
    in.NoiseType = PageNoise.NoiseType;
    in.NoiseSnrDb = PageNoise.NoiseSnrDb;
    in.NoiseMarginMs = PageNoise.NoiseMarginMs;
    in.NoiseFile = PageNoise.NoiseFile;

    const CSpeechProcessor& sp = SpeechProcessor;
    in.ProcessingEnabled = sp.ProcessingEnabled;
    in.CustomLoaded = sp.CustomLoaded;
    in.AnalysisAllocation = sp.AnalysisAllocation;
    in.CustomChannelCount = sp.CustomChannelCount;
    // Keeps the row index inside the processor's fixed tables, even when the stored channel count
    // is out of range.
    const int rows = std::clamp<int>(sp.CustomChannelCount, 0, CSpeechProcessor::MaxCustomRows);
    for (int r = 0; r < rows; ++r) {
        std::array<double, 9> row{};
        // The processor stores this table column first; the record wants one array per channel, so
        // the indexes swap here.
        for (int c = 0; c < 8; ++c) row[static_cast<std::size_t>(c)] = sp.CustomColumns[c][r];
        // The carrier kind becomes the ninth value of the row, held as a double like the other
        // eight.
        row[8] = sp.CustomCarrierKind[r];
        in.CustomTable.push_back(row);
    }
    in.ChannelCount = sp.ChannelCount;
    in.AnalysisSlope = sp.AnalysisSlope;
    in.CarrierSlope = sp.CarrierSlope;
    in.EnvelopeSlope = sp.EnvelopeSlope;
    in.CarrierType = sp.CarrierType;
    in.Comodulation = sp.Comodulation;
    in.EnvelopeCutoffHz = sp.EnvelopeCutoffHz;
    in.F0Hz = sp.F0Hz;
    // One clamped count serves all four edge tables, so they have equal lengths and the same index
    // means the same band in each.
    const int bands = std::clamp<int>(sp.ChannelCount, 0, CSpeechProcessor::MaxBands);
    in.AnalysisLowerEdges = edges(sp.AnalysisLowerEdges, bands);
    in.AnalysisUpperEdges = edges(sp.AnalysisUpperEdges, bands);
    in.CarrierLowerEdges = edges(sp.CarrierLowerEdges, bands);
    in.CarrierUpperEdges = edges(sp.CarrierUpperEdges, bands);

    in.StereoEnabled = StereoProcessing.StereoEnabled;
    in.LeftEarLeft = StereoProcessing.LeftEarLeft;
    in.LeftEarRight = StereoProcessing.LeftEarRight;
    in.RightEarLeft = StereoProcessing.RightEarLeft;
    in.RightEarRight = StereoProcessing.RightEarRight;

    in.AdaptiveTraining = PageTetris.AdaptiveTraining;
    in.LevelIndex = PageTetris.LevelIndex;
    in.LevelMode = PageTetris.LevelMode;
    in.SimilarPhoneme = PageTetris.SimilarPhoneme;
    in.PositionModes = PageTetris.PositionModes;
    in.TrackedPhoneme = PageTetris.TrackedPhoneme;
    in.CurrentLevelRow = CurrentLevelRow;
    return in;
}

// Reads the clock at the call; callers writing several texts use the overload below with one
// shared time.
bool CPravolinDoc::WriteResultReport(std::string fileName) { return WriteResultReport(std::move(fileName), std::time(nullptr)); }

bool CPravolinDoc::WriteResultReport(std::string fileName, std::time_t now) {
    return pv::writeResultReportFile(fileName, ReportInput(), now);
}

bool CPravolinDoc::AppendResponseList(std::string fileName) {
    return AppendResponseList(std::move(fileName), std::time(nullptr));
}

bool CPravolinDoc::AppendResponseList(std::string fileName, std::time_t now) {
    // Refuses an unfinished run before the record is gathered. A run of zero trials at position
    // zero passes this test.
    if (CurrentTrial != TrialCount) return false;
    return pv::appendResponseListFile(fileName, ReportInput(), now);
}

std::string CPravolinDoc::SessionResultFileName() const {
    return pv::sessionResultFileName(ServerMode, CurrentAccountId, CurrentSessionName);
}

void CPravolinDoc::WriteRunResultFiles() {
    // Read once, so that the three texts of a run carry the same time even if writing crosses a
    // second.
    const std::time_t now = std::time(nullptr);
    // The results of the three calls are not looked at, so a failure in one does not keep the next
    // from being tried.
    WriteResultReport(SessionResultFileName(), now);
    WriteResultReport("OVELK_BACKUP.PVR", now);
    // Does nothing for a run that was stopped early, although both reports above are still
    // attempted.
    AppendResponseList("OVELK_ALL.PVR", now);
}
