// The print dialog's question for the printers (results/PrintService.h,
// askPrinters) against a print service of the test's own: what it lists,
// and that it is ready within its limit whatever the service does, the
// asking thread never waiting on it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "results/PrintService.h"
#include "support/CupsServer.h"
#include "support/StoppedProcesses.h"

namespace {

using Clock = std::chrono::steady_clock;
using R = pv::PrintOutcome::Result;

// Asks and waits for the answer; `tookMs` says how long it took.
pv::ServicePrinters asked(int limitMs, long long& tookMs) {
    const auto start = Clock::now();
    const auto question = pv::askPrinters(limitMs);
    const auto asking = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_LT(asking, 200);  // the asking thread goes on at once
    while (!question->ready()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    return question->answer();
}

std::vector<std::string> namesOf(const pv::ServicePrinters& found) {
    std::vector<std::string> names;
    for (const pv::ServicePrinter& p : found.printers) names.push_back(p.name);
    return names;
}

}  // namespace

TEST(PrinterQuestion, ListsThePrintersWithTheDefaultAndTheirPaperAndIsReadyWithinItsLimit) {
    pvtest::CupsServer cups;
    if (!cups.available()) GTEST_SKIP() << cups.why();
    ASSERT_TRUE(cups.running()) << cups.log();
    long long took = 0;
    {
        SCOPED_TRACE("no printer");
        const pv::ServicePrinters found = asked(3000, took);
        EXPECT_EQ(found.asked.result, R::Printed);
        EXPECT_TRUE(found.printers.empty());
        EXPECT_EQ(found.defaultPrinter, "");
    }
    ASSERT_TRUE(cups.addQueue("PageA"));
    ASSERT_TRUE(cups.addQueue("PageB"));
    ASSERT_TRUE(cups.makeDefault("PageB"));
    {
        SCOPED_TRACE("two printers");
        const pv::ServicePrinters found = asked(3000, took);
        EXPECT_EQ(found.asked.result, R::Printed);
        EXPECT_EQ(namesOf(found), (std::vector<std::string>{"PageA", "PageB"}));
        EXPECT_EQ(found.defaultPrinter, "PageB");
        for (const pv::ServicePrinter& p : found.printers) EXPECT_EQ(p.media, "iso_a4_210x297mm") << p.name;
    }
    {
        SCOPED_TRACE("the user's own default");
        setenv("LPDEST", "PageA", 1);
        const pv::ServicePrinters found = asked(3000, took);
        unsetenv("LPDEST");
        EXPECT_EQ(found.defaultPrinter, "PageA");
    }
    {
        SCOPED_TRACE("the service frozen");
        pvtest::StoppedProcesses stopped({cups.pid()});
        ASSERT_EQ(stopped.count(), 1u);
        const pv::ServicePrinters found = asked(2000, took);
        EXPECT_EQ(found.asked.result, R::NotAnswering);
        EXPECT_TRUE(found.printers.empty());
        EXPECT_GE(took, 1900);
        EXPECT_LT(took, 2000 + 500 + 1500);  // the limit, its grace and a loaded machine
    }
    {
        SCOPED_TRACE("no service");
        const char* was = std::getenv("CUPS_SERVER");
        const std::string kept = was ? was : "";
        setenv("CUPS_SERVER", "127.0.0.1:1", 1);
        const pv::ServicePrinters found = asked(3000, took);
        setenv("CUPS_SERVER", kept.c_str(), 1);
        EXPECT_EQ(found.asked.result, R::NoService);
        EXPECT_LT(took, 3000);
    }
}
