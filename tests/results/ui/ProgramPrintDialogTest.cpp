// The program's print dialog: the page laid out on the paper a printer of
// the print service names, and the printers as it lists them.
#include <QComboBox>
#include <QPageLayout>
#include <QPageSize>
#include <QStringList>
#include <gtest/gtest.h>

#include <string>

#include "platform/EventPump.h"
#include "results/ui/ProgramPrintDialog.h"
#include "support/CupsServer.h"

TEST(ProgramPrintDialog, ThePageIsLaidOutOnThePaperThePrintServiceNames) {
    const QPageLayout fallback(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF(10, 20, 10, 20),
                               QPageLayout::Point);
    struct Case {
        const char* media;
        QPageSize::PageSizeId paper;
    };
    for (const Case& c : {Case{"iso_a4_210x297mm", QPageSize::A4}, Case{"na_letter_8.5x11in", QPageSize::Letter},
                          Case{"na_legal_8.5x14in", QPageSize::Legal}, Case{"iso_a3_297x420mm", QPageSize::A3},
                          Case{"", QPageSize::A5}, Case{"custom_paper", QPageSize::A5},
                          Case{"om_bad_0x297mm", QPageSize::A5}}) {
        SCOPED_TRACE(c.media);
        const QPageLayout layout = pv::layoutOnPaper(c.media, fallback);
        EXPECT_EQ(layout.pageSize().id(), c.paper);
        EXPECT_EQ(layout.margins(), fallback.margins());
        EXPECT_EQ(layout.orientation(), QPageLayout::Portrait);
    }
}

// The list names a printer that cannot print now by its state (stopped, not
// accepting jobs), so that it is not picked blind; the choice is the printer
// itself. A PDF file is offered last.
TEST(ProgramPrintDialog, APrinterThatCannotPrintNowIsListedWithItsState) {
    pvtest::CupsServer cups;
    if (!cups.available()) GTEST_SKIP() << cups.why();
    ASSERT_TRUE(cups.running()) << cups.log();
    for (const char* queue : {"Both", "Desk", "Front", "Lab"}) ASSERT_TRUE(cups.addQueue(queue));
    ASSERT_TRUE(cups.makeDefault("Front"));
    ASSERT_TRUE(cups.pause("Lab"));
    ASSERT_TRUE(cups.reject("Desk", "out of paper"));
    ASSERT_TRUE(cups.pause("Both"));
    ASSERT_TRUE(cups.reject("Both", "being repaired"));
    pv::ProgramPrintDialog dlg(pv::ProgramPrintDialog::Purpose::Print, std::string(), nullptr);
    dlg.show();
    EXPECT_TRUE(pv::waitUntil([&dlg] { return !dlg.asking(); }, nullptr, 30000, 5));
    auto* printers = dlg.findChild<QComboBox*>("printers");
    ASSERT_NE(printers, nullptr);
    QStringList shown;
    for (int i = 0; i < printers->count(); ++i) shown << printers->itemText(i);
    EXPECT_EQ(shown.join(" | ").toStdString(),
              "Both (stopped, not accepting jobs) | Desk (not accepting jobs) | Front | Lab (stopped) | "
              "Print to File (PDF)");
    EXPECT_EQ(printers->currentText(), "Front");
    printers->setCurrentIndex(printers->findText("Lab (stopped)"));
    EXPECT_EQ(dlg.printer(), "Lab");
}
