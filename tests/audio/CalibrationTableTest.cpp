// The output channel calibration table: ".ref" files written and read back
// byte for byte; broken files refused without any change.
#include <gtest/gtest.h>

#include <cstring>

#include "audio/ASIOCalibrationTable.h"
#include "document/PravolinDoc.h"
#include "platform/MessageSink.h"
#include "support/TestFolder.h"
#include "DspTestUtil.h"

namespace {

// Checks how a calibration table is saved, loaded and refused, and how a document picks it up at
// start-up. sampleTable() supplies a known table with different values along the channels, and the
// tests compare against a fresh copy of it. A save must reproduce the same bytes after a load,
// while a refused load must leave the table as it was and report one message. Files are kept in a
// TestFolder and messages in a recording sink, so both must exist before the load under test.
CASIOCalibrationTable sampleTable() {
    CASIOCalibrationTable t;
    for (int i = 0; i < pv::MaxOutputChannels; ++i) {
        t.Gain[i] = 0.25 + i * 0.3125;
        t.Device[i] = i % 3 == 0 ? -1 : i % 2;
        t.Channel[i] = (i * 5) % 32;
    }
    return t;
}

}  // namespace

TEST(CalibrationTable, WrittenAndReadBackByteForByteInTheRecordLayout) {
    pvtest::TestFolder folder;
    const CASIOCalibrationTable table = sampleTable();
    ASSERT_TRUE(table.SaveTable(folder.file("a.ref")));
    const std::string bytes = dsptest::readAll(folder.file("a.ref"));
    // 384 bytes are 24 records of 16 bytes: 8 for the gain and 4 each for device and channel.
    ASSERT_EQ(bytes.size(), 384u);
    // Record 4: gain (double), device, channel, little-endian, no header.
    double gain = 0;
    std::int32_t device = 0, channel = 0;
    // Record 4 starts at 4 * 16 = 64. The sample holds gain 0.25 + 4 * 0.3125 = 1.5, device 0 and
    // channel 20 there, all exact in binary, so plain equality is enough.
    std::memcpy(&gain, bytes.data() + 64, 8);
    std::memcpy(&device, bytes.data() + 72, 4);
    std::memcpy(&channel, bytes.data() + 76, 4);
    EXPECT_EQ(gain, table.Gain[4]);
    EXPECT_EQ(device, table.Device[4]);
    EXPECT_EQ(channel, table.Channel[4]);

    CASIOCalibrationTable back;
    // Starting from the defaults, which differ from the sample, shows that the equality below
    // comes from the load.
    back.SetDefaults();
    ASSERT_TRUE(back.LoadTable(folder.file("a.ref")));
    EXPECT_EQ(back, table);
    ASSERT_TRUE(back.SaveTable(folder.file("b.ref")));
    EXPECT_EQ(dsptest::readAll(folder.file("b.ref")), bytes);
}

TEST(CalibrationTable, BrokenFilesAreRefusedWithAMessageAndChangeNothing) {
    const char* files[] = {"cut.ref", "long.ref", "empty.ref", "nan-gain.ref", "negative-channel.ref", "huge-gain.ref",
                           "bad-device.ref"};
    for (const char* name : files) {
        SCOPED_TRACE(name);
        // A new folder and sink for each name keep the message count below at one per file.
        pvtest::TestFolder folder;
        pv::ScopedRecordingSink messages;
        const std::string path = folder.copyFixture(std::string("invalid/calibration/") + name, name);
        CASIOCalibrationTable table = sampleTable();
        EXPECT_FALSE(table.LoadTable(path));
        EXPECT_EQ(table, sampleTable());
        ASSERT_EQ(messages->entries().size(), 1u);
        EXPECT_NE(messages->texts()[0].find("cut short or damaged"), std::string::npos);
    }
}

TEST(CalibrationTable, RecordOutOfRangeIsNamedInTheMessage) {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink messages;
    CASIOCalibrationTable table;
    table.SetDefaults();
    EXPECT_FALSE(table.LoadTable(folder.copyFixture("invalid/calibration/negative-channel.ref", "n.ref")));
    ASSERT_EQ(messages->entries().size(), 1u);
    EXPECT_NE(messages->texts()[0].find("Channel 8 of the calibration table names the device channel -5"),
              std::string::npos);
    // The refused load left the defaults in place, so this gain is the only bad value. Index 0 is
    // reported as channel 1, because messages count channels from one.
    table.Gain[0] = -0.5;
    EXPECT_NE(table.Check().find("Channel 1 of the calibration table has the gain -0.5"), std::string::npos);
}

TEST(CalibrationTable, MissingFileIsSilentAndTheDocumentLoadsTheDefaultTableAtStartUp) {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink messages;
    {
        // No table file has been saved yet, so the document must hold unit gain, device 0 and each
        // channel mapped to itself.
        CPravolinDoc doc;
        for (int i = 0; i < pv::MaxOutputChannels; ++i) {
            EXPECT_EQ(doc.ASIOControl.CalibrationTable.Gain[i], 1.0);
            EXPECT_EQ(doc.ASIOControl.CalibrationTable.Device[i], 0);
            EXPECT_EQ(doc.ASIOControl.CalibrationTable.Channel[i], i);
        }
    }
    // Other start-up messages are allowed; only one that mentions the calibration table fails.
    for (const auto& e : messages->entries()) EXPECT_EQ(e.text.find("calibration table"), std::string::npos);
    ASSERT_TRUE(sampleTable().SaveTable(folder.file("asio_default.ref")));
    CPravolinDoc doc;
    EXPECT_EQ(doc.ASIOControl.CalibrationTable, sampleTable());
}
