// The system "Master" at start-up: set to its maximum as the program does,
// unless the machine setting says to leave it; tests never reach a real mixer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/OutputVolume.h"
#include "document/PravolinDoc.h"
#include "platform/IniStore.h"
#include "platform/MessageSink.h"
#include "support/TestFolder.h"

namespace {

// Checks which mixer the start-up settings select and whether installing it raises the system
// volume. RecordingMixer stands in for the real control and logs the calls that would change it,
// so the tests can compare exact call lists. withoutMixerOverride() lifts the environment setting
// for the settings test alone, since that setting otherwise makes the mixer name "none".
const char* const Section = "Software\\Corvenal Technology\\OVELK";

// A mixer control that records what the program asks of it.
class RecordingMixer : public IOutputVolume {
public:
    // The list belongs to the test, which can still read it after the mixer itself has been moved
    // into the document.
    explicit RecordingMixer(std::vector<std::string>& calls) : calls_(calls) {}
    bool IsAvailable() override { return true; }
    void Enable() override { calls_.push_back("Enable"); }
    void Disable() override { calls_.push_back("Disable"); }
    int GetVolumeStep() override { return 1; }
    int GetMinimalVolume() override { return 0; }
    int GetMaximalVolume() override { return 65535; }
    int GetChannelVolume(int) override { return 20000; }
    // The reading stays at 20000 even after a set call, so a test can tell a value read from the
    // mixer from one the document stored itself.
    int GetCurrentVolume() override { return 20000; }
    void SetChannelVolumes(int first, int others) override
    {
        calls_.push_back("SetChannelVolumes " + std::to_string(first) + " " + std::to_string(others));
    }
    void SetCurrentVolume(int value) override { calls_.push_back("SetCurrentVolume " + std::to_string(value)); }
    void RegisterNotification(Callback, int) override {}

private:
    std::vector<std::string>& calls_;
};

// Runs `body` with PV_MASTER_MIXER unset (the test programs set it), and
// puts it back afterwards.
template <class F>
void withoutMixerOverride(F body)
{
    const char* old = std::getenv("PV_MASTER_MIXER");
    // The text is copied because the pointer from getenv may no longer be valid once the
    // environment changes.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    unsetenv("PV_MASTER_MIXER");
    // A failed ASSERT inside the body only returns from the lambda, so the variable is still
    // restored.
    body();
    if (saved)
        setenv("PV_MASTER_MIXER", saved->c_str(), 1);
}

TEST(MasterVolumeAtStart, MachineSettingsNameTheMixerAndWhetherStartUpRaisesIt)
{
    pvtest::TestFolder folder;
    EXPECT_EQ(CPravolinDoc::MasterMixerName(), "none") << "the test programs never reach a system mixer";
    withoutMixerOverride([&] {
        EXPECT_EQ(CPravolinDoc::MasterMixerName(), "default");
        EXPECT_TRUE(CPravolinDoc::MasterVolumeAtStart());
        pv::IniStore store(folder.file("Pravolin.ini"));
        store.setString(Section, "MasterMixer", "hw:3");
        store.setString(Section, "MasterVolumeAtStart", "0");
        ASSERT_TRUE(store.save());
        // The settings were already queried above; the reset makes the next queries read the file
        // just saved.
        pv::resetStores();
        EXPECT_EQ(CPravolinDoc::MasterMixerName(), "hw:3");
        EXPECT_FALSE(CPravolinDoc::MasterVolumeAtStart());
    });
}

TEST(MasterVolumeAtStart, RaisedToItsMaximumOnlyWhenTheSettingSaysSo)
{
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    CPravolinDoc doc;
    // One document serves both rounds, so the second must replace the 65535 left by the first with
    // the mixer's 20000.
    for (bool atStart : {true, false}) {
        std::vector<std::string> calls;
        doc.InstallMixerControllers(std::make_unique<RecordingMixer>(calls), std::make_unique<CWaveOutputVolume>(),
                                    atStart);
        EXPECT_EQ(doc.PageVolume.MasterMaximum, 65535);
        EXPECT_EQ(doc.PageVolume.MasterMinimum, 0);
        if (atStart) {
            // The order matters: the mixer is enabled before its volume is set, and no other
            // changing call is made.
            EXPECT_EQ(calls, (std::vector<std::string>{"Enable", "SetCurrentVolume 65535"}));
            EXPECT_EQ(doc.PageVolume.MasterLeftVolume, 65535);
        } else {
            // Without the raise not even Enable may be called. The first entry is printed only on
            // failure, when the list has one.
            EXPECT_TRUE(calls.empty()) << calls[0];
            // The volume in force is the calibrated one.
            EXPECT_EQ(doc.PageVolume.MasterLeftVolume, 20000);
            EXPECT_EQ(doc.PageVolume.MasterRightVolume, 20000);
        }
    }
}

TEST(MasterVolumeAtStart, DocumentsOfTheTestsHaveNoSystemMixer)
{
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    CPravolinDoc doc;
    // The control object must exist even when no mixer is available, so callers ask IsAvailable()
    // and need no null check.
    ASSERT_TRUE(doc.MasterVolume);
    EXPECT_FALSE(doc.MasterVolume->IsAvailable());
    // An empty mixer name opens nothing at all.
    CMasterOutputVolume none{std::string()};
    EXPECT_FALSE(none.IsAvailable());
    // -1 lies outside the volume range and marks that there is nothing to read.
    EXPECT_EQ(none.GetCurrentVolume(), -1);
}

}  // namespace
