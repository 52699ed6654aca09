/*
 * Checks number parsing and formatting that must give the same result under any process locale,
 * and a seeded 15-bit random generator whose sequence is fixed. Malformed or oversized text yields
 * a defined value instead of an error. The generator tests compare against known draws or against
 * a second generator kept in step.
 */
#include <gtest/gtest.h>

#include <locale.h>

#include <climits>
#include <string>

#include "platform/CNumbers.h"
#include "platform/Random.h"

namespace {

TEST(Numbers, ToIntLikeAtoiButSaturated) {
    struct Case {
        const char* text;
        int value;
    };
    // Parsing skips leading blanks, takes one sign and stops at the first non-digit: "3.9" gives 3
    // and "0x1A" gives 0. The sign must touch its digits, so "- 5" is 0.
    const Case cases[] = {
        {" 12abc", 12},         {"", 0},          {"-7", -7},         {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN}, {"\t+42", 42},  {"abc", 0},         {"- 5", 0},
        {"2147483647", INT_MAX}, {"-2147483648", INT_MIN}, {"3.9", 3},  {"0x1A", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(pv::toInt(std::string(c.text)), c.value) << '"' << c.text << '"';
    EXPECT_EQ(pv::toInt(static_cast<const char*>(nullptr)), 0);
}

TEST(Numbers, ToDoubleLikeAtof) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"0.5", 0.5}, {"  -1.25e2xyz", -125.0}, {"+3", 3.0}, {"", 0.0}, {"x1", 0.0}, {"1,5", 1.0}, {".5", 0.5},
        // No infinite or NaN value can come from a file.
        {"nan", 0.0}, {"-inf", 0.0}, {"1e999", 0.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(pv::toDouble(c.text), c.value) << '"' << c.text << '"';
}

TEST(Numbers, FormatLikePrintf) {
    EXPECT_EQ(pv::format("%.2f", 0.5), "0.50");
    EXPECT_EQ(pv::format("%d pt. %s", 12, "Arial"), "12 pt. Arial");
    // The 1002-character result would be cut short by a small fixed buffer.
    const std::string longText(1000, 'z');
    EXPECT_EQ(pv::format("<%s>", longText.c_str()), "<" + longText + ">");
}

// The process locale may be one with a decimal comma (Qt sets it from the
// environment); conversions must not follow it.
TEST(Numbers, IndependentOfACommaDecimalLocale) {
    locale_t comma = ::newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
    if (!comma) GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (package locales-all)";
    locale_t previous = ::uselocale(comma);
    char probe[16];
    // The probe shows that the C library really writes a comma here; without that, the test would
    // prove nothing.
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    const std::string seen = probe;
    // Results are only stored while the comma locale is active. A failing ASSERT returns at once,
    // which would leave the thread in that locale if it came before the restore.
    const double parsed = pv::toDouble("0.5");
    const std::string formatted = pv::format("%.2f", 0.5);
    ::uselocale(previous);
    ::freelocale(comma);
    ASSERT_EQ(seen, "0,5") << "the locale does not use a decimal comma";
    EXPECT_EQ(parsed, 0.5);
    EXPECT_EQ(formatted, "0.50");
}

TEST(Random, FirstValuesOfSeedOne) {
    pv::Random15 r(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int v : expected) EXPECT_EQ(r.next(), v);

    pv::pvSrand(1);
    for (int v : expected) EXPECT_EQ(pv::pvRand(), v);
}

TEST(Random, BelowScalesTheDrawAndStaysInRange) {
    pv::Random15 a(1), b(1);
    // Both generators start from the same seed and stay in step only if below takes exactly one
    // draw. The second draw, 18467, gives 18467 * 10 / 32768 = 5.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(a.below(10), b.next() * 10 / 32768);
    pv::Random15 r(12345);
    for (int i = 0; i < 2000; ++i) {
        const int v = r.below(7);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 7);
    }
    EXPECT_EQ(r.below(0), 0);
    // Large n must not overflow the product.
    pv::Random15 big(1);
    // Skips 41 so that the next draw is 18467; times 1000000 that is 18467000000, far beyond a
    // 32-bit int, while the scaled result is just 563568.
    big.next();
    EXPECT_EQ(big.below(1000000), static_cast<int>(18467LL * 1000000 / 32768));
}

}  // namespace

TEST(Numbers, ShortestDecimalReadsBackExactly) {
    const struct {
        double v;
        const char* text;
    } cases[] = {{0.5, "0.5"}, {12345.67, "12345.67"}, {1e9, "1e+09"}, {-1234567.25, "-1234567.25"}, {100, "100"}};
    for (const auto& c : cases) {
        EXPECT_EQ(pv::shortestDecimal(c.v), c.text);
        EXPECT_EQ(pv::toDouble(pv::shortestDecimal(c.v)), c.v);
    }
    // This sum is not the double nearest to 0.3, so text rounded to "0.3" would read back as a
    // different value.
    EXPECT_EQ(pv::toDouble(pv::shortestDecimal(0.1 + 0.2)), 0.1 + 0.2);
}
