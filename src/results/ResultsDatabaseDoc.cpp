// The document's side of the results database: the record of a finished run.
#include <algorithm>
#include <cmath>

#include "document/PravolinDoc.h"
#include "platform/CNumbers.h"
#include "platform/TextLines.h"

ResultRecord CPravolinDoc::RunResultRecord(long long runSeconds, double dateDays) const {
    // A score or ratio that is no number would make the whole record refused
    // (the database keeps no NaN): it is stored as 0, as the report prints it.
    auto finite = [](double v) { return std::isfinite(v) ? static_cast<float>(v) : 0.0f; };
    ResultRecord r;
    r.SessionId = CurrentSessionId;
    r.TaskId = TestCode;
    if (WordTraining) {
        r.TypeOrLevel = static_cast<int16_t>(PageTetris.AdaptiveTraining ? CurrentLevelRow + 1 : 0);
    } else {
        r.TypeOrLevel = static_cast<int16_t>(TestNotesDlg.TestIdCode & 0xFFFF);
        const int n = std::clamp(ChoiceCount, 0, pv::MaxChoices);
        std::string matrix;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                matrix += pv::format("%d ", ConfusionMatrix[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
        r.Matrix = pv::trim(matrix);
    }
    r.Correct = finite(RunScore);
    const long long minutes = static_cast<long long>(std::max(runSeconds, 0LL) / 60.0 + 0.5);
    r.Time = static_cast<int16_t>(std::min(minutes, 60LL));
    r.Date.days = dateDays;
    r.Date.valid = true;
    r.Module = static_cast<int16_t>(SelectedModule >= 0 && SelectedModule < pv::MaxModules
                                        ? ModuleCodes[static_cast<std::size_t>(SelectedModule)]
                                        : 0);
    r.Program = 1;
    r.Snr = PageNoise.NoiseEnabled ? finite(PageNoise.NoiseSnrDb) : 80.0f;
    r.Stdev = 0.0f;
    r.Notes = WordTraining ? std::string() : TestNotesDlg.TestNotes;
    return r;
}

std::string CPravolinDoc::ResultCategoryText() const {
    std::string text = " ";
    if (!WordTraining) {
        const int n = std::clamp(ChoiceCount, 0, pv::MaxChoices);
        for (int i = 0; i < n; ++i) text += ChoiceLabels[static_cast<std::size_t>(i)] + " ";
    }
    return text;
}

int CPravolinDoc::SaveRunToResultsDatabase(long long runSeconds) {
    // The record's date: local days since 30 December 1899.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const double days = (static_cast<double>(now) + static_cast<double>(local.tm_gmtoff)) / 86400.0 + 25569.0;
    return ResultsDatabase.SaveRun(TestCode, WordTraining != 0, TestName, ResultCategoryText(), CurrentAccountId,
                                   RunResultRecord(runSeconds, days));
}
