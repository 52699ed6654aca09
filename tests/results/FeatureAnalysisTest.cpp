// Percent correct and information transmitted of the class matrices, and the
// document's update after each answer.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "document/PravolinDoc.h"
#include "platform/CNumbers.h"
#include "platform/MessageSink.h"
#include "results/FeatureAnalysis.h"

namespace {

pv::FeatureMatrix matrixOf(const std::vector<std::vector<int>>& rows) {
    pv::FeatureMatrix m{};
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < rows[i].size(); ++j) m[i][j] = rows[i][j];
    return m;
}

struct MatrixCase {
    const char* name;
    std::vector<std::vector<int>> rows;
    int classes;
    const char* correctText;  // "%.2f" of the percent correct
    const char* infoText;     // "%.2f" of the information transmitted
};

class FeatureStatisticsTable : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(FeatureStatisticsTable, PrintsThePercentages) {
    const MatrixCase& c = GetParam();
    const pv::FeatureStatistics st = pv::featureStatistics(matrixOf(c.rows), c.classes);
    EXPECT_FALSE(std::isnan(st.correctPercent));
    EXPECT_FALSE(std::isnan(st.infoPercent));
    EXPECT_EQ(pv::format("%.2f", st.correctPercent), c.correctText);
    EXPECT_EQ(pv::format("%.2f", st.infoPercent), c.infoText);
}

INSTANTIATE_TEST_SUITE_P(
    Matrices, FeatureStatisticsTable,
    ::testing::Values(
        MatrixCase{"symmetric_ninety", {{45, 5}, {5, 45}}, 2, "90.00", "53.10"},
        MatrixCase{"perfect_balanced", {{7, 0, 0}, {0, 7, 0}, {0, 0, 7}}, 3, "100.00", "100.00"},
        // Rows proportional to each other: the response says nothing about the
        // stimulus. Rounding alone would leave a tiny negative value here.
        MatrixCase{"independent_rows", {{1, 2}, {2, 4}}, 2, "55.56", "0.00"},
        MatrixCase{"independent_rows_2", {{2, 4}, {3, 6}}, 2, "53.33", "0.00"},
        MatrixCase{"spread_evenly", {{3, 3, 3, 3}, {2, 2, 2, 2}, {5, 5, 5, 5}, {1, 1, 1, 1}}, 4, "25.00", "0.00"},
        MatrixCase{"single_class", {{12}}, 1, "100.00", "0.00"},
        MatrixCase{"empty", {{0, 0}, {0, 0}}, 2, "0.00", "0.00"},
        // Classes 2 and 3 never occur: they add nothing and give no NaN.
        MatrixCase{"unused_classes", {{45, 5, 0, 0}, {5, 45, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 4, "90.00", "53.10"},
        // A class chosen but never presented adds to no row.
        MatrixCase{"never_presented", {{4, 0, 1}, {0, 5, 0}, {0, 0, 0}}, 3, "90.00", "100.00"},
        // Only rows and columns below the class count are summed.
        MatrixCase{"outside_class_count", {{45, 5, 9}, {5, 45, 9}, {9, 9, 9}}, 2, "90.00", "53.10"},
        MatrixCase{"class_count_zero", {{5}}, 0, "0.00", "0.00"},
        MatrixCase{"class_count_too_big", {{45, 5}, {5, 45}}, 500, "90.00", "53.10"}),
    [](const ::testing::TestParamInfo<MatrixCase>& info) { return std::string(info.param.name); });

class DocumentFeatures : public ::testing::Test {
protected:
    void SetUp() override {
        doc = std::make_unique<CPravolinDoc>();
        sink->clear();
        // Four choices; feature 0 sorts them into two classes, feature 1
        // puts them all in one.
        doc->ChoiceCount = 4;
        doc->FeatureOn = 1;
        doc->FeatureCount = 2;
        doc->FeatureValueCount[0] = 2;
        doc->FeatureValueCount[1] = 1;
        doc->FeatureCodes[0] = {};
        doc->FeatureCodes[0][0] = 0;
        doc->FeatureCodes[0][1] = 0;
        doc->FeatureCodes[0][2] = 1;
        doc->FeatureCodes[0][3] = 1;
        doc->FeatureCodes[1] = {};
        doc->TrialCount = 4;
        for (int t = 0; t < 4; ++t) {
            doc->TrialOrder[t] = 3 - t;  // tokens 3, 2, 1, 0
            doc->TokenAnswer[t] = t;
        }
    }
    void answer(int position, int response) {
        doc->CurrentTrial = position;
        doc->Responses[position] = response;
        EXPECT_EQ(doc->UpdateFeatureAnalysis(), 1);
    }
    pv::ScopedRecordingSink sink;
    std::unique_ptr<CPravolinDoc> doc;
};

TEST_F(DocumentFeatures, OffChangesNothing) {
    doc->FeatureOn = 0;
    doc->CurrentTrial = 0;
    doc->Responses[0] = 1;
    EXPECT_EQ(doc->UpdateFeatureAnalysis(), 0);
    EXPECT_EQ(doc->FeatureMatrices[0][1][0], 0);
    EXPECT_EQ(doc->FeatureCorrectPercent[0], 0.0);
}

TEST_F(DocumentFeatures, CountsEachAnswerInTheClassesOfTheTrialsToken) {
    // Position 0 plays token 3 (choice 3, class 1); the answer 0 is class 0.
    answer(0, 0);
    EXPECT_EQ(doc->FeatureMatrices[0][1][0], 1);
    EXPECT_EQ(doc->FeatureMatrices[1][0][0], 1);
    EXPECT_DOUBLE_EQ(doc->FeatureCorrectPercent[0], 0.0);
    EXPECT_DOUBLE_EQ(doc->FeatureCorrectPercent[1], 100.0);
    EXPECT_DOUBLE_EQ(doc->FeatureInfoPercent[1], 0.0);
    // Token 2 answered 3: the same class.
    answer(1, 3);
    answer(2, 0);  // token 1 (class 0) answered 0
    answer(3, 1);  // token 0 (class 0) answered 1
    EXPECT_EQ(doc->FeatureMatrices[0][0][0], 2);
    EXPECT_EQ(doc->FeatureMatrices[0][1][1], 1);
    EXPECT_EQ(doc->FeatureMatrices[0][1][0], 1);
    EXPECT_DOUBLE_EQ(doc->FeatureCorrectPercent[0], 75.0);
    EXPECT_DOUBLE_EQ(doc->FeatureCorrectPercent[1], 100.0);
    const pv::FeatureStatistics st = pv::featureStatistics(doc->FeatureMatrices[0], 2);
    EXPECT_DOUBLE_EQ(doc->FeatureInfoPercent[0], st.infoPercent);
    EXPECT_GT(st.infoPercent, 0.0);
}

TEST_F(DocumentFeatures, ZeroFeaturesStillReportsOn) {
    doc->FeatureCount = 0;
    answer(0, 0);
    EXPECT_EQ(doc->FeatureMatrices[0][1][0], 0);
}

TEST_F(DocumentFeatures, AResponseOutsideTheChoicesCountsNothingAndBreaksNothing) {
    doc->CurrentTrial = 0;
    doc->Responses[0] = 5000;
    EXPECT_EQ(doc->UpdateFeatureAnalysis(), 1);
    long total = 0;
    for (const auto& row : doc->FeatureMatrices[0])
        for (int v : row) total += v;
    EXPECT_EQ(total, 0);
}

}  // namespace
