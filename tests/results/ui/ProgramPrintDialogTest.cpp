// The page laid out on the paper a printer of the print service names.
#include <QPageLayout>
#include <QPageSize>
#include <gtest/gtest.h>

#include "results/ui/ProgramPrintDialog.h"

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
