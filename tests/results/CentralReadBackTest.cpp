// Records read back from the central server: scores it holds but the
// program never writes (1e10 in its real column, and NaN, which a server set
// up before its numbers were checked may hold) are passed over or held
// to 100 before the progress chart and the previous level are made of them,
// and the notes keep every character, control characters too.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "document/PravolinDoc.h"
#include "platform/IniStore.h"
#include "platform/MessageSink.h"
#include "results/ResultsDatabase.h"
#include "results/AccountDesk.h"
#include "support/LocalServerSettings.h"
#include "support/PgCluster.h"
#include "support/TestFolder.h"

namespace {

TEST(CentralReadBack, ScoresAreHeldToPercentsAndNotesKeepEveryCharacter) {
    pvtest::PgCluster cluster;
    if (!cluster.available()) GTEST_SKIP() << cluster.why();
    ASSERT_TRUE(cluster.running());
    ASSERT_TRUE(cluster.addListener("lena", "Berg", "Lena", "lena pw"));

    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    folder.write("Pravolin.ini", pvtest::localServerIni(cluster.port(), 3));
    pv::resetStores();
    auto doc = std::make_unique<CPravolinDoc>();
    std::string error;
    CAccountDesk::SetPicker([&error](CAccountDesk& desk) {
        if (!desk.SignIn("lena", "lena pw", error)) return 0;
        int32_t id = 0;
        return desk.CreateSession("Monday", id, error) && desk.ChooseSession(id) ? 1 : 0;
    });
    doc->OnLogIn();
    CAccountDesk::SetPicker({});
    ASSERT_EQ(doc->LoggedIn, 1) << error;
    const std::string session = std::to_string(doc->CurrentSessionId);

    // A run of the program's own, then 1e10 and NaN from elsewhere.
    doc->TestCode = 7;
    doc->ChoiceCount = 2;
    doc->ConfusionMatrix[0][0] = 3;
    doc->RunScore = 75.0;
    const std::string notes = "bell\x07 escape\x1b[1m tab\t end\x01";
    doc->TestNotesDlg.TestNotes = notes;
    ASSERT_EQ(doc->SaveRunToResultsDatabase(60), 1);
    std::vector<ResultRecord> records;
    ASSERT_EQ(doc->ResultsDatabase.FetchTestRecords(doc->CurrentSessionId, 7, records), 1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Notes, notes);
    EXPECT_EQ(cluster.superExec("INSERT INTO pravolin.test(uid, accountid, sessionid, taskid, correct)"
                                " VALUES('probe-0', 'lena', $1, 7, 1e10);",
                                {session}),
              "");
    // NaN as a server holds it that took it before its scores were checked.
    EXPECT_EQ(cluster.superExec("ALTER TABLE pravolin.test DROP CONSTRAINT test_numbers_finite;"), "");
    std::ifstream in(pvtest::fixturePath("results/central_score_nan.sql"));
    const std::string nan((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(cluster.superExec(nan, {session, "lena"}), "");

    ASSERT_TRUE(doc->LoadTestProgress());
    EXPECT_EQ(doc->ProgressScores, (std::vector<double>{75.0, 100.0}));
    EXPECT_EQ(doc->LastTestScore, 100.0);

    // The evaluation test's last score is NaN: no previous level.
    doc->CurrentTaskGroup = 0;
    doc->TaskGroups[0].EvaluationCode = 7;
    doc->GetPreviousTestLevel();
    EXPECT_EQ(doc->PreviousLevelValid, 0);
    EXPECT_EQ(doc->PreviousLevel, 0);
    // Without it, the one before, held to 100.
    EXPECT_EQ(cluster.superExec("DELETE FROM pravolin.test WHERE uid = 'probe-1';"), "");
    doc->GetPreviousTestLevel();
    EXPECT_EQ(doc->PreviousLevelValid, 1);
    EXPECT_EQ(doc->PreviousLevel, 100);
    for (const std::string& t : sink->texts()) ADD_FAILURE() << t;

    CAccountDesk().LogOut();
    doc.reset();
    pv::resetStores();
}

}  // namespace
