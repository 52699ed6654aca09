// Stored Windows faces shown with the fonts installed here.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>

#include "platform/LogFont.h"
#include "platform/ui/FontMap.h"

TEST(FontMap, WindowsFacesMapToTheirInstalledStandIns) {
    struct Case {
        const char* face;
        const char* family;
    };
    const Case cases[] = {
        {"Arial", "Liberation Sans"},
        {"arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Comic Sans MS", "Comic Neue"},
    };
    for (const Case& c : cases) {
        if (!QFontDatabase::hasFamily(c.family))
            GTEST_SKIP() << c.family << " is not installed";
        EXPECT_EQ(pv::FontMap::family(c.face), QString(c.family)) << c.face;
        // The font really resolves to that family, not to a look-alike.
        const QFont f = pv::FontMap::toQFont(pv::makeFont(c.face, -16, 400));
        EXPECT_EQ(QFontInfo(f).family(), QString(c.family)) << c.face;
    }
}

TEST(FontMap, UnknownFacesFallBackToAnInstalledFamily) {
    for (const char* face : {"Arials", "Georgia", "", "  "}) {
        const QString family = pv::FontMap::family(face);
        EXPECT_EQ(family, pv::FontMap::fallbackFamily()) << face;
        EXPECT_TRUE(QFontDatabase::hasFamily(family)) << face;
    }
}

TEST(FontMap, HeightWeightAndStyleCarryOver) {
    pv::LogFont lf = pv::makeFont("Arial", -20, 700);
    lf.italic = 1;
    lf.underline = 1;
    QFont f = pv::FontMap::toQFont(lf);
    EXPECT_EQ(f.pixelSize(), 20);
    EXPECT_EQ(f.weight(), QFont::Bold);
    EXPECT_TRUE(f.italic());
    EXPECT_TRUE(f.underline());
    EXPECT_FALSE(f.strikeOut());

    // A positive height is the cell height: the characters are smaller.
    lf.height = 24;
    lf.weight = 0;  // "don't care": normal
    f = pv::FontMap::toQFont(lf);
    EXPECT_EQ(f.pixelSize(), 20);
    EXPECT_EQ(f.weight(), QFont::Normal);
}
