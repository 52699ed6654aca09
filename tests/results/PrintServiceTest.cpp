// Handing a page to a print service of the test's own (support/CupsServer.h):
// each state of the service and its printers gives its own outcome, always
// within the limit.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "results/PrintService.h"
#include "support/CupsServer.h"
#include "support/StoppedProcesses.h"

namespace {

using R = pv::PrintOutcome::Result;

// A small PDF document; the test queues keep it as sent.
const std::string kPage =
    "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj 2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj "
    "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";

const char* nameOf(R r) {
    switch (r) {
    case R::Printed: return "Printed";
    case R::NoService: return "NoService";
    case R::NotAnswering: return "NotAnswering";
    case R::NoPrinter: return "NoPrinter";
    case R::NoDefault: return "NoDefault";
    case R::Refused: return "Refused";
    }
    return "?";
}

}  // namespace

TEST(PrintService, EachStateOfTheServiceGivesItsOutcomeWithinTheLimit) {
    pvtest::CupsServer cups;
    if (!cups.available()) GTEST_SKIP() << cups.why();
    ASSERT_TRUE(cups.running()) << cups.log();
    std::unique_ptr<pvtest::StoppedProcesses> stopped;
    struct Step {
        const char* what;
        std::function<void()> change;  // made before the page is sent
        R result;
        const char* printer;
        const char* reason;
    };
    const Step steps[] = {
        {"no printer", [] {}, R::NoPrinter, "", ""},
        {"a printer, none the default", [&] { ASSERT_TRUE(cups.addQueue("PageA")); }, R::NoDefault, "", ""},
        {"the default printer", [&] { ASSERT_TRUE(cups.makeDefault("PageA")); }, R::Printed, "PageA", ""},
        {"a printer that refuses jobs", [&] { ASSERT_TRUE(cups.reject("PageA", "toner empty")); }, R::Refused, "PageA",
         "it does not accept jobs (toner empty)"},
        {"a job that fails at once",
         [&] {
             ASSERT_TRUE(cups.addQueue("PageF", true));
             ASSERT_TRUE(cups.makeDefault("PageF"));
         },
         R::Refused, "PageF", "Filter failed"},
        {"a service that does not answer", [&] { stopped = std::make_unique<pvtest::StoppedProcesses>(std::vector<int>{cups.pid()}); },
         R::NotAnswering, "", ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const auto start = std::chrono::steady_clock::now();
        const pv::PrintOutcome o = pv::printOnDefaultPrinter(kPage, "page", 3000, 2000);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        EXPECT_EQ(nameOf(o.result), std::string(nameOf(step.result))) << o.reason;
        if (step.result == R::Printed || step.result == R::Refused) {
            EXPECT_EQ(o.printer, step.printer);
        }
        if (step.result == R::Refused) {
            EXPECT_EQ(o.reason, step.reason);
        }
        EXPECT_LT(took.count(), 3000 + 1500);
    }
    EXPECT_EQ(cups.printed("PageA", 0), kPage);
    stopped.reset();

    // Nothing where the service should be.
    const std::string server = std::getenv("CUPS_SERVER");
    setenv("CUPS_SERVER", "/nonexistent/pravolin-tests/cups.sock", 1);
    EXPECT_EQ(nameOf(pv::printOnDefaultPrinter(kPage, "page", 3000).result), std::string("NoService"));
    setenv("CUPS_SERVER", server.c_str(), 1);
}
