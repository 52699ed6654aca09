// The printed page on the real view: into a PDF file read back with poppler's
// tools, the frame pictures inside the printable area, the print preview
// drawing the same texts at the same places, the pages of the display modes.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPageLayout>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>

#include "document/PravolinDoc.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "results/ui/ProgramPreviewDialog.h"
#include "results/ui/ProgramPrinter.h"
#include "run/ui/PravolinView.h"
#include "support/TestFolder.h"

namespace {

// Prints pages from a document filled in by SetUp and checks them from two sides: what poppler's
// tools read out of the PDF, and the lists of texts and pictures the view keeps of its last print.
// run() collects the output of a shell command, empty if it cannot be started, and pdf() returns
// the path it printed to, so the two nest into one command line. Tests change the document or the
// picture files first and print afterwards, since the page is made from what is there at printing.
std::string run(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(command.c_str(), "r"), pclose);
    if (!p) return out;
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p.get())) > 0;) out.append(buf, n);
    return out;
}

class PrintPageTest : public ::testing::Test {
protected:
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    CPravolinDoc doc;
    std::unique_ptr<CPravolinView> view;

    void SetUp() override {
        QDir().mkpath(QString::fromStdString(folder.file("bitmap")));
        // The header's 4:1 shape is the 0.25 in the height check of the first test: 4 inches wide,
        // 1 inch high. The solid dark colours let one pixel tell a picture from white paper.
        QImage header(400, 100, QImage::Format_RGB32), footer(600, 60, QImage::Format_RGB32);
        header.fill(Qt::darkBlue);
        footer.fill(Qt::darkGreen);
        ASSERT_TRUE(header.save(QString::fromStdString(folder.file("bitmap/ovelk_header.bmp")), "BMP"));
        ASSERT_TRUE(footer.save(QString::fromStdString(folder.file("bitmap/ovelk_footer.bmp")), "BMP"));
        doc.ProgramFolder = folder.path();
        doc.ServerMode = 0;
        doc.CurrentSessionName = "morning";
        doc.SubjectConfigDlg.ConfigFile = folder.file("cons.PV");
        doc.TaskGroups[0].TaskTestNames[0] = "Consonant Test";
        doc.ChoiceCount = 2;
        doc.ChoiceLabels[0] = "ba";
        doc.ChoiceLabels[1] = "da";
        doc.ChoiceOffered[0] = doc.ChoiceOffered[1] = 1;
        // Three answers on the diagonal and one off it agree with the 4 trials and the 75 percent
        // set below.
        doc.ConfusionMatrix[0][0] = 3;
        doc.ConfusionMatrix[1][0] = 1;
        doc.TrialCount = doc.CurrentTrial = 4;
        doc.RunScore = 75.0;
        doc.DisplayMode = 1;
        view = std::make_unique<CPravolinView>(doc);
    }

    std::string pdf(const std::string& name) {
        const std::string path = folder.file(name);
        // EXPECT, as the ASSERT macros need a function returning void; the path is returned even
        // after a failed print.
        EXPECT_TRUE(view->PrintToPdf(path));
        return path;
    }
};

}  // namespace

TEST_F(PrintPageTest, ResultsPageInThePdfOnOnePageWithItsFrame) {
    const std::string path = pdf("results.pdf");
    EXPECT_TRUE(sink->entries().empty());
    const std::string text = run("pdftotext -layout '" + path + "' -");
    for (const char* s : {"Vediv, Corve: morning", "Consonant Test Result", "Testing Results", "[TEST_COMMENTS]",
                          "Configuration File: /cons.PV", "Number of Trials: 4", "[RECOGNITION_SCORE]",
                          "Percent Correct: 75.00 %", "[CONFUSION_MATRIX]"})
        EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] \\d\\d:\\d\\d:\\d\\d \\d{4}")))
        << text;
    EXPECT_TRUE(std::regex_search(run("pdfinfo '" + path + "'"), std::regex("\nPages: +1\n")));
    // ASSERT, because the checks below index both entries: the footer stands first in the list,
    // the header second.
    ASSERT_EQ(view->LastPrintedPictures.size(), 2u);
    const int dpi = 1200;  // the PDF's resolution
    // The recorded rectangles count from the corner of the printable area, so the area is moved to
    // (0, 0) before comparing.
    const QRect printable(QPoint(0, 0), pv::programPageLayout().paintRectPixels(dpi).size());
    for (const QRect& r : view->LastPrintedPictures) EXPECT_TRUE(printable.contains(r)) << r.x() << "," << r.y();
    // The footer is 6 inches wide and ends 10.5 inches down; the header 4 inches wide from 1 inch down.
    EXPECT_EQ(view->LastPrintedPictures[0].width(), 6 * dpi);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: 10.5 * 1200 = 12600.
    EXPECT_EQ(view->LastPrintedPictures[0].bottom() + 1, int(10.5 * dpi));
    EXPECT_EQ(view->LastPrintedPictures[1].top(), dpi);
    EXPECT_EQ(view->LastPrintedPictures[1].height(), int(4.0 * 0.25 * dpi));
}

TEST_F(PrintPageTest, ProgressPageAndFrameOnlyModes) {
    doc.DisplayMode = 9;
    doc.ProgressScores = {40.0, 55.0, 70.0};
    doc.ProgressCount = 3;
    // The improvement on the page is the plain difference of the two scores, 70 - 40 = 30, not the
    // relative gain of 75 percent.
    doc.FirstTestScore = 40.0;
    doc.LastTestScore = 70.0;
    doc.FirstTestDate = ResultDate{46000.0, true};
    doc.LastTestDate = ResultDate{46010.0, true};
    const std::string text = run("pdftotext -layout '" + pdf("progress.pdf") + "' -");
    for (const char* s : {"Testing Summary", "Performance Assessment over Time", "Number of Runs", "100.0",
                          "is the first testing date for this module.", "The recognition score is 40.00% in the first time.",
                          "The recognition performance have improved 30.00% during this period."})
        EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    EXPECT_EQ(text.find("Testing Results"), std::string::npos);
    for (int mode : {2, 10}) {
        doc.DisplayMode = mode;
        pdf("frame.pdf");
        // The same view has just printed the progress page, so its texts must not linger in the
        // list.
        EXPECT_TRUE(view->LastPrintedTexts.empty()) << mode;
        EXPECT_EQ(view->LastPrintedPictures.size(), 2u) << mode;
    }
}

TEST_F(PrintPageTest, MissingPicturesAreLeftOut) {
    std::remove(folder.file("bitmap/ovelk_header.bmp").c_str());
    // The file starts with the BMP signature but no valid header follows, so it opens and then
    // fails to decode. The view already exists here, so the pictures have to be read at printing.
    folder.write("bitmap/ovelk_footer.bmp", "BM broken");
    const std::string text = run("pdftotext '" + pdf("nopictures.pdf") + "' -");
    EXPECT_TRUE(view->LastPrintedPictures.empty());
    EXPECT_NE(text.find("Testing Results"), std::string::npos);
    EXPECT_TRUE(sink->entries().empty());
}

TEST_F(PrintPageTest, PreviewDrawsTheSamePageAsThePdf) {
    pdf("same.pdf");
    const std::vector<pv::DrawnText> printed = view->LastPrintedTexts;
    ASSERT_FALSE(printed.empty());
    // The preview fills the same list, so the PDF's texts are copied first and the list emptied;
    // leftovers would make the comparison pass.
    view->LastPrintedTexts.clear();
    bool shown = false;
    view->PrintPreviewOverride = [&](pv::ProgramPreviewDialog& dlg) {
        // The header picture (dark blue) is drawn 1 inch below the printable area's top, in the middle.
        const QRectF printable = pv::programPageLayout().paintRectPoints();
        const double scale = pv::ProgramPreviewDialog::PreviewDpi / 72.0;
        // Layout measures are points, 72 to an inch. The probe lies a tenth of an inch inside the
        // top of the header picture.
        const QPoint header(qRound((printable.left() + 4 * 72) * scale), qRound((printable.top() + 1.1 * 72) * scale));
        EXPECT_EQ(dlg.page().pixelColor(header), QColor(Qt::darkBlue));
        EXPECT_EQ(dlg.page().pixelColor(QPoint(2, 2)), QColor(Qt::white));
        shown = true;
    };
    view->OnPrintPreview();
    // The colour checks run inside the override; if it were not called, they would be skipped
    // unnoticed.
    EXPECT_TRUE(shown);
    // The same texts at the same places; the date line may have ticked a second on.
    auto undated = [](std::vector<pv::DrawnText> texts) {
        const std::regex clock("\\d\\d:\\d\\d:\\d\\d \\d{4}$");
        for (pv::DrawnText& t : texts)
            if (std::regex_search(t.text, clock)) t.text = "<date>";
        return texts;
    };
    EXPECT_EQ(undated(view->LastPrintedTexts), undated(printed));
}

TEST_F(PrintPageTest, SeparateEarsLeaveTheRightEarLoaded) {
    CSpeechProcessor& sp = doc.SpeechProcessor;
    sp.ProcessingEnabled = 1;
    sp.Bilateral = 1;
    sp.Ears[0] = sp.WorkingSettings();
    sp.ChannelCount = 16;
    // The right ear is stored with 16 channels, after the left was stored. Printing starts with
    // the left ear loaded and must end with the right one as the working settings.
    sp.Ears[1] = sp.WorkingSettings();
    sp.LoadLeftEarSettings();
    ASSERT_EQ(sp.CurrentEar, 0);
    const std::string text = run("pdftotext -layout '" + pdf("ears.pdf") + "' -");
    EXPECT_NE(text.find("_RIGHT_CHANNEL]"), std::string::npos) << text;
    EXPECT_EQ(sp.CurrentEar, 1);
    EXPECT_EQ(sp.ChannelCount, 16);
}

// A configuration picked here (UTF-8 name) and one named by a status file
// written on Windows (code page 1252) are both printed by their name.
TEST_F(PrintPageTest, ConfigurationNamesBeyondAsciiArePrintedAsTheyAreCalled) {
    // The accented letter is the bytes C3 BA in UTF-8 and the single byte FA in code page 1252. FA
    // followed by s is not valid UTF-8, so the two spellings can be told apart, and both must
    // print alike.
    for (const std::string& stored : {folder.file("M\xC3\xBAsica/cons.PV"), folder.file("M\xFAsica/cons.PV")}) {
        SCOPED_TRACE(stored);
        doc.SubjectConfigDlg.ConfigFile = stored;
        const std::string text = run("pdftotext -layout '" + pdf("names.pdf") + "' -");
        EXPECT_NE(text.find("Configuration File: /M\xC3\xBAsica/cons.PV"), std::string::npos) << text;
    }
}
