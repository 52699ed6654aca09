// Files in folders whose names go beyond ASCII ("Música"): a file picked in
// the noise page or the speech processor window opens again from what is
// stored, also after a save and load, and a status file written on Windows
// (code page 1252 names) still finds its files, shows their names and keeps
// their bytes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cmath>
#include <string>
#include <vector>

#include "audio/DspTestUtil.h"
#include "audio/ui/NoisePage.h"
#include "audio/ui/SpeechProcessorDialog.h"
#include "document/PravolinDoc.h"
#include "frame/ui/CalibrationSheet.h"
#include "platform/MessageSink.h"
#include "support/TestFolder.h"
#include "support/WhenModal.h"

namespace {

// "Música" as it is named on disk (UTF-8) and in a file written on Windows.
const std::string kFolderUtf8 = "M\xC3\xBAsica";
const std::string kFolder1252 = "M\xFAsica";
const char* const kCannotOpenNoise = "Noise File can not be opened";

std::vector<std::int16_t> samples(std::size_t n, double hz) {
    std::vector<std::int16_t> s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<std::int16_t>(std::lround(6000.0 * std::sin(2.0 * M_PI * hz * double(i) / 16000.0)));
    return s;
}

// The desktop's file window, answered as the tester would: the file is
// chosen in it and Open pressed.
void pickInFileWindow(const std::string& file) {
    pvtest::whenModal<QFileDialog>([file](QFileDialog& d) {
        d.selectFile(QString::fromUtf8(file.c_str()));
        static_cast<QDialog&>(d).accept();  // Open
    });
}

template <class W>
W* control(QWidget& in, int id) {
    W* w = in.findChild<W*>(QString("id%1").arg(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
}

class NonAsciiPaths : public ::testing::Test {
protected:
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    std::string speech = folder.write("speech.wav", dsptest::waveBytes(samples(4000, 500), 16000));
    std::string noise = folder.write(kFolderUtf8 + "/noise.wav", dsptest::waveBytes(samples(40000, 1300), 16000));

    // Speech mixed with the document's noise file, as a trial does.
    void expectNoiseMixed(CPravolinDoc& d) {
        sink->clear();
        EXPECT_EQ(d.PageNoise.AddNoise(speech, folder.file("mixed.wav")), 1);
        EXPECT_FALSE(sink->contains(kCannotOpenNoise));
    }
};

TEST_F(NonAsciiPaths, ANoiseFileBrowsedOnTheNoisePageIsMixedInEveryTrialAndAfterASaveAndLoad) {
    CPravolinDoc doc;
    {
        CCalibrationSheet sheet(doc);
        sheet.show();
        NoisePage* page = sheet.noisePage();
        page->typeRadio(2)->click();
        pickInFileWindow(noise);
        QTest::mouseClick(page->browseButton(), Qt::LeftButton);
        EXPECT_EQ(page->fileEdit()->text(), QString::fromUtf8(noise.c_str()));
        sheet.accept();
        ASSERT_EQ(sheet.result(), QDialog::Accepted);
    }
    EXPECT_EQ(doc.PageNoise.NoiseFile, noise);
    expectNoiseMixed(doc);
    expectNoiseMixed(doc);

    ASSERT_TRUE(doc.SaveStatusFile(folder.file("noise.PVS")));
    CPravolinDoc reread;
    ASSERT_TRUE(reread.LoadStatusFile(folder.file("noise.PVS")));
    expectNoiseMixed(reread);
    CCalibrationSheet sheet(reread);
    EXPECT_EQ(sheet.noisePage()->fileEdit()->text(), QString::fromUtf8(noise.c_str()));
}

// Both Browse buttons of the speech processor window: the corner file picked
// there is read when the band edges are computed.
struct ProcessorBrowse {
    int allocationRadio;
    int browse;
    int field;
    std::string CSpeechProcessor::*file;
};

TEST_F(NonAsciiPaths, ACornerFileBrowsedInTheSpeechProcessorIsReadForTheBandEdges) {
    const std::string corners = folder.copyFixture("dsp/corners_8.fil", kFolderUtf8 + "/corners_8.fil");
    const ProcessorBrowse cases[] = {
        {1019, 1022, 1023, &CSpeechProcessor::AnalysisFilterFile},
        {1026, 1032, 1033, &CSpeechProcessor::CarrierFilterFile},
    };
    for (const ProcessorBrowse& c : cases) {
        SCOPED_TRACE(c.browse);
        sink->clear();
        CPravolinDoc doc;
        CSpeechProcessor& sp = doc.SpeechProcessor;
        {
            CSpeechProcessorDialog d(sp);
            d.show();
            QTest::mouseClick(control<QAbstractButton>(d, c.allocationRadio), Qt::LeftButton);
            pickInFileWindow(corners);
            QTest::mouseClick(control<QAbstractButton>(d, c.browse), Qt::LeftButton);
            EXPECT_EQ(control<QLineEdit>(d, c.field)->text(), QString::fromUtf8(corners.c_str()));
            d.accept();
            ASSERT_EQ(d.result(), QDialog::Accepted) << (sink->texts().empty() ? "" : sink->texts().front());
        }
        EXPECT_EQ(sp.*c.file, corners);
        EXPECT_TRUE(sp.ComputeBandEdges()) << (sink->texts().empty() ? "" : sink->texts().front());

        ASSERT_TRUE(doc.SaveStatusFile(folder.file("corners.PVS")));
        CPravolinDoc reread;
        ASSERT_TRUE(reread.LoadStatusFile(folder.file("corners.PVS")));
        EXPECT_TRUE(reread.SpeechProcessor.ComputeBandEdges());
    }
}

// A status file written on Windows: names in code page 1252, folders
// separated by "\". The noise file and the configuration are found, the
// windows show the names, and OK keeps the file's bytes.
TEST_F(NonAsciiPaths, AStatusFileWrittenOnWindowsFindsItsFilesShowsTheirNamesAndKeepsTheirBytes) {
    folder.copyFixture("config/full.PV", kFolderUtf8 + "/full.PV");
    CPravolinDoc writer;
    writer.PageNoise.NoiseType = 2;
    writer.PageNoise.NoiseFile = kFolder1252 + "\\noise.wav";
    writer.SubjectConfigDlg.ConfigFile = kFolder1252 + "\\full.PV";
    ASSERT_TRUE(writer.SaveStatusFile(folder.file("windows.PVS")));
    const std::string bytes = folder.read("windows.PVS");
    ASSERT_NE(bytes.find("\x10" "M\xFAsica\\noise.wav"), std::string::npos);  // counted, as Windows wrote it

    CPravolinDoc doc;
    ASSERT_TRUE(doc.LoadStatusFile(folder.file("windows.PVS")));
    EXPECT_EQ(doc.SubjectConfigDlg.ProjectNameList().size(), 4u);
    expectNoiseMixed(doc);

    const std::vector<std::uint8_t> before = doc.StatusFileBytes();
    CCalibrationSheet sheet(doc);
    sheet.show();
    EXPECT_EQ(sheet.noisePage()->fileEdit()->text(),
              QString::fromUtf8((folder.path() + "/" + kFolderUtf8 + "\\noise.wav").c_str()));
    sheet.accept();
    ASSERT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(doc.StatusFileBytes(), before);
    expectNoiseMixed(doc);
}

}  // namespace
