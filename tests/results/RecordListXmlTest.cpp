// Reading record lists from their XML text, and broken texts.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "results/ResultsStoreXml.h"
#include "support/TestFolder.h"

namespace {

std::string fixture(const std::string& name) {
    std::ifstream f(pvtest::fixturePath(name), std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The reading loop of the record-list operations: false at the first row that
// cannot be read, the rows before it kept.
bool readAll(const std::string& xml, std::vector<ResultRecord>& list) {
    auto rs = pv::OpenRecordsetFromXml(xml);
    if (!rs) return false;
    ResultRecord r;
    r.Date.days = 0.0;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        if (!pv::ReadTestRecord(*rs, r)) return false;
        list.push_back(r);
    }
    return true;
}

TEST(RecordListXml, NullFieldsTakeResetValuesAndDateKeepsThePreviousRow) {
    std::vector<ResultRecord> list;
    ASSERT_TRUE(readAll(fixture("results/records_nulls.xml"), list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Matrix, "1 0 0 1");
    EXPECT_EQ(list[0].Notes, "a\nb");
    EXPECT_FLOAT_EQ(list[0].Correct, 50.0f);  // found by its rs:name, in any case
    EXPECT_DOUBLE_EQ(list[0].Date.days, 46000.25);
    const ResultRecord& b = list[1];
    EXPECT_EQ(b.Id, 2);
    EXPECT_EQ(b.Matrix, "");
    EXPECT_EQ(b.Notes, "");
    EXPECT_EQ(b.TypeOrLevel, 0);
    EXPECT_EQ(b.Program, 0);
    EXPECT_FLOAT_EQ(b.Snr, 0.0f);
    EXPECT_EQ(b.Time, 7);                      // a real converted to the field's type
    EXPECT_DOUBLE_EQ(b.Date.days, 46000.25);  // null date: the row before's
}

TEST(RecordListXml, BrokenTextsAreRefused) {
    for (const char* name : {"invalid/results/records_truncated.xml", "invalid/results/records_no_schema.xml"}) {
        EXPECT_EQ(pv::OpenRecordsetFromXml(fixture(name)), nullptr) << name;
        std::vector<ResultRecord> list;
        EXPECT_FALSE(readAll(fixture(name), list)) << name;
        EXPECT_TRUE(list.empty()) << name;
    }
    EXPECT_EQ(pv::OpenRecordsetFromXml(""), nullptr);
}

TEST(RecordListXml, RowWithoutANumberForItsKeyEndsTheReadKeepingEarlierRows) {
    std::vector<ResultRecord> list;
    EXPECT_FALSE(readAll(fixture("invalid/results/records_id_not_number.xml"), list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Id, 1);
}

// The second row's TIME (a 16-bit field) given as other texts: a real is
// rounded to the nearest; a value the field cannot hold ends the read, the
// first row kept, instead of wrapping round to another number.
TEST(RecordListXml, ValuesAreConvertedToTheFieldTypeOrRefused) {
    struct Case {
        const char* time;
        bool readable;
        int expected;
    } cases[] = {{"6.6", true, 7}, {"-2.4", true, -2}, {"32767", true, 32767}, {"32768", false, 0},
                 {"70000", false, 0}, {"-40000.0", false, 0}, {"1e30", false, 0},
                 {"99999999999999999999", false, 0}};
    const std::string base = fixture("results/records_nulls.xml");
    for (const Case& c : cases) {
        std::string xml = base;
        const std::string from = "TIME='7.0'";
        xml.replace(xml.find(from), from.size(), std::string("TIME='") + c.time + "'");
        std::vector<ResultRecord> list;
        EXPECT_EQ(readAll(xml, list), c.readable) << c.time;
        ASSERT_EQ(list.size(), c.readable ? 2u : 1u) << c.time;
        if (c.readable) {
            EXPECT_EQ(list[1].Time, c.expected) << c.time;
        }
    }
    // A real field beyond the range of a float is refused too.
    std::string xml = base;
    xml.replace(xml.find("c6='50'"), 7, "c6='1e300'");
    std::vector<ResultRecord> list;
    EXPECT_FALSE(readAll(xml, list));
    EXPECT_TRUE(list.empty());
}

TEST(RecordListXml, DatesRoundTrip) {
    struct Case {
        double days;
        const char* text;
    } cases[] = {{0.0, "1899-12-30T00:00:00"}, {25569.5, "1970-01-01T12:00:00"}, {46000.25, "2025-12-09T06:00:00"},
                 {36526.999988426, "2000-01-01T23:59:59"}};
    for (const Case& c : cases) {
        EXPECT_EQ(pv::dateToXml(c.days), c.text);
        double back = -1;
        ASSERT_TRUE(pv::dateFromXml(c.text, back));
        EXPECT_NEAR(back, c.days, 1e-6) << c.text;
    }
    double d = 0;
    EXPECT_FALSE(pv::dateFromXml("2025-13-01T00:00:00", d));
    EXPECT_FALSE(pv::dateFromXml("yesterday", d));
}

}  // namespace
