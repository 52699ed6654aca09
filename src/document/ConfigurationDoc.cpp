// Reading the chosen project of the configuration file into the document.
//
// The project is read into a staging record first; the document takes it,
// with the page settings its keys set, only when the whole read succeeded.
// So a broken file leaves the tables of the previous project whole (only
// ProjectLoaded drops to 0), and a later project never inherits flags or
// table rows of an earlier one.
#include <memory>
#include <utility>

#include "document/ConfigurationReader.h"
#include "document/PravolinDoc.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"

namespace {
void applyConfiguration(CPravolinDoc& doc, pv::config::ConfigurationRead& read);
}  // namespace

bool CPravolinDoc::ReadConfiguration() {
    // Until the chosen project is read, no project counts as loaded: the
    // tables of the previous one stay whole, but no run starts on them under
    // the newly chosen file and project.
    ProjectLoaded = 0;
    const std::string& file = SubjectConfigDlg.ConfigFile;
    if (file.empty()) {
        pv::messageBox("Invalid File Name");
        return false;
    }
    std::vector<std::string> lines;
    pv::FileRefusal refusal = pv::FileRefusal::None;
    if (!pv::config::loadLines(pv::path::resolve(file), lines, &refusal)) {
        const std::string why = pv::refusalMessage(refusal, file, pv::MaxConfigurationBytes);
        pv::messageBox(why.empty() ? std::string("Can not open the file") : why);
        return false;
    }

    auto read = std::make_unique<pv::config::ConfigurationRead>();
    ProjectData& p = read->project;
    // Start values the project's keys are read against: a mapping given
    // before the choice number is compared with the count known so far, and
    // the run's preview state and level row belong to the run, not the file.
    p.ChoiceCount = ChoiceCount;
    p.TokenCount = TokenCount;
    p.PreviewRunning = PreviewRunning;
    p.CurrentLevelRow = CurrentLevelRow;
    p.ThreeIntervalText = "Is Different";

    if (!pv::config::readProject(lines, SubjectConfigDlg.ChosenProjectName(), *read)) return false;

    applyConfiguration(*this, *read);
    BuildTrialSequence();
    return true;
}

namespace {

// The document takes a successfully read project with the settings its keys set.
void applyConfiguration(CPravolinDoc& doc, pv::config::ConfigurationRead& read) {
    static_cast<ProjectData&>(doc) = std::move(read.project);
    doc.ProjectLoaded = 1;
    doc.ConfiguredAnswers = doc.TokenAnswer;

    doc.TokenPath = read.doc.TokenPath;
    doc.ProjectTitle = read.doc.ProjectTitle;
    doc.ImagePath = read.doc.ImagePath;
    doc.TestCode = read.doc.TestCode;
    doc.TestName = read.doc.TestName;

    const pv::config::PageSettings& pg = read.pages;
    doc.PageShow.SetRepeats = pg.SetRepeats;
    if (pg.AutomaticSubject) doc.PageShow.AutomaticSubject = *pg.AutomaticSubject;
    if (pg.RandomOrder) doc.PageShow.RandomOrder = *pg.RandomOrder;
    if (pg.TrainingFeedback) {
        doc.PageTrain.ShowMessageWindow = *pg.TrainingFeedback;
        doc.PageTrain.ShowRightWrong = *pg.TrainingFeedback;
        doc.PageTrain.ShowCorrectAnswer = *pg.TrainingFeedback;
        doc.PageTrain.ShowPercentCorrect = *pg.TrainingFeedback;
    }
    if (pg.ProcessingEnabled) doc.SpeechProcessor.ProcessingEnabled = *pg.ProcessingEnabled;
    if (pg.NoiseEnabled) doc.PageNoise.NoiseEnabled = *pg.NoiseEnabled;
    doc.PageLayout.ShortcutsOn = pg.ShortcutsOn;
    if (pg.ShortcutMap) doc.PageLayout.ShortcutMap = *pg.ShortcutMap;
    if (pg.Rows) doc.PageLayout.Rows = *pg.Rows;
    if (pg.Columns) doc.PageLayout.Columns = *pg.Columns;
    if (pg.RowGap) doc.PageLayout.RowGap = *pg.RowGap;
    if (pg.ColumnGap) doc.PageLayout.ColumnGap = *pg.ColumnGap;
    if (pg.LeftMargin) doc.PageLayout.LeftMargin = *pg.LeftMargin;
    if (pg.TopMargin) doc.PageLayout.TopMargin = *pg.TopMargin;
    if (pg.RightMargin) doc.PageLayout.RightMargin = *pg.RightMargin;
    if (pg.BottomMargin) doc.PageLayout.BottomMargin = *pg.BottomMargin;
    if (pg.AdaptiveTrainingOff) doc.PageTetris.AdaptiveTraining = 0;

    // The Select Sounds dialog starts afresh: every choice and every value
    // of every category row is selected.
    CSelectSoundsDlg& ss = doc.SelectSoundsDlg;
    ss.SelectChoiceCount = doc.WordTraining ? 0 : doc.ChoiceCount;
    for (int i = 0; i < pv::MaxChoices; ++i) {
        const auto k = static_cast<std::size_t>(i);
        ss.SelectChoiceNames[k] = (!doc.WordTraining && i < doc.ChoiceCount) ? doc.ChoiceLabels[k] : std::string();
        doc.ChoiceOffered[k] = i < doc.ChoiceCount ? 1 : 0;
    }
    for (auto& row : ss.CategorySelected) row.fill(1);
    if (doc.CategoryOn) {
        ss.SelectCategoryCount = doc.CategoryCount;
        ss.SelectCategoryNames = doc.CategoryNames;
        ss.SelectValueCounts = doc.CategoryValueCount;
        ss.SelectValueNames = doc.CategoryValueNames;
    } else {
        ss.SelectCategoryCount = 0;
        ss.SelectValueCounts.fill(0);
        ss.SelectCategoryNames.fill(std::string());
        doc.CategoryCount = 0;
    }
}

}  // namespace
