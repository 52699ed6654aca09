// The response panel of the demo: opened from the demo status file in a copy
// of the demo folder, the consonant test shows its six letter buttons in two
// rows of three, each with the letter tile the build drew for it.
#include <QApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

#include "document/PravolinDoc.h"
#include "platform/MessageSink.h"
#include "run/ui/PravolinView.h"
#include "support/TestFolder.h"

namespace fs = std::filesystem;

namespace {

// The normal background of the letter tiles (r, g, b).
const QColor TileBack(214, 230, 250);

struct DemoPanel {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    std::unique_ptr<CPravolinDoc> doc;
    std::unique_ptr<CPravolinView> view;

    DemoPanel() {
        fs::copy(PV_DEMO_DIR, folder.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        doc = std::make_unique<CPravolinDoc>();
    }
    ~DemoPanel() {
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The buttons as a run shows them.
    void showPanel() {
        doc->Running = 1;
        doc->ButtonsShown = 1;
        view = std::make_unique<CPravolinView>(*doc);
        view->resize(900, 640);
        view->show();
        (void)QTest::qWaitForWindowExposed(view.get());
        view->RebuildResponseButtons();
        QCoreApplication::processEvents();
    }
};

// Pixels of the image close to `c`.
int pixelsNear(const QImage& image, const QColor& c) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - c.red()) <= 6 && std::abs(p.green() - c.green()) <= 6 &&
                std::abs(p.blue() - c.blue()) <= 6)
                ++n;
        }
    return n;
}

TEST(DemoPanel, ConsonantTestShowsSixLetterTiles) {
    DemoPanel p;
    ASSERT_TRUE(p.doc->LoadStatusFile("demo.PVS"));
    ASSERT_TRUE(p.sink->texts().empty()) << p.sink->texts().front();
    ASSERT_EQ(p.doc->ChoiceCount, 6);
    p.showPanel();

    std::set<int> rows, columns;
    const char* letters[6] = {"b", "d", "g", "p", "t", "k"};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(letters[i]);
        CSkinButton* b = p.view->ResponseButton(i);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->isVisible());
        EXPECT_TRUE(b->isEnabled());
        EXPECT_EQ(b->text().toStdString(), letters[i]);
        // The tile was found through its path relative to the program
        // folder and loaded in both looks.
        EXPECT_TRUE(b->hasBitmaps());
        EXPECT_FALSE(p.view->ButtonHotBitmaps[static_cast<std::size_t>(i)].isNull());
        EXPECT_FALSE(p.view->ButtonNormalBitmaps[static_cast<std::size_t>(i)].isNull());
        // ... and is what the button shows.
        EXPECT_GT(pixelsNear(b->grab().toImage(), TileBack), 400);
        rows.insert(b->geometry().top());
        columns.insert(b->geometry().left());
    }
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(columns.size(), 3u);
}

}  // namespace
