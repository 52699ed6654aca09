// Handing a page to a print service of the test's own (support/CupsServer.h):
// each state of the service and its printers gives its own outcome, always
// within the limit.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <thread>
#include <vector>

#include "results/PrintJobState.h"
#include "results/PrintJobWatcher.h"
#include "results/PrintService.h"
#include "support/CupsServer.h"
#include "support/ServiceRelay.h"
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
    case R::Lost: return "Lost";
    case R::Unusable: return "Unusable";
    case R::NotConfirmed: return "NotConfirmed";
    case R::NotIpp: return "NotIpp";
    case R::Gone: return "Gone";
    }
    return "?";
}

// A page of some size, so that handing it over takes many writes.
std::string bigPage(std::size_t padding = 400000) {
    std::string page = kPage;
    page.insert(page.find('\n') + 1, "%" + std::string(padding, 'x') + "\n");
    return page;
}

// A page larger than what the sockets between the program and the service
// can hold (loopback buffers grow to a few MB): a cut early in its request
// is met while the program is still sending it, however late the cut comes
// on a busy machine.
std::string pageBeyondTheBuffers() { return bigPage(std::size_t{24} << 20); }

using Clock = std::chrono::steady_clock;

long long msSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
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
             ASSERT_TRUE(cups.addQueue("PageF", pvtest::CupsServer::Failing::AtOnce));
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

// A slow or broken print service between the program and its printer: each
// page gets one outcome that is true of it, within the limit (an answer cut
// short is a broken connection, never "no default"). A page handed
// over whole is not confirmed (and prints all the same); a page not handed
// over is never printed; no library or system text is given as the printer's.
TEST(PrintService, ASlowOrBrokenServiceGivesEachPageOneTrueOutcome) {
    pvtest::CupsServer cups;
    if (!cups.available()) GTEST_SKIP() << cups.why();
    ASSERT_TRUE(cups.running()) << cups.log();
    struct Case {
        const char* what;
        std::function<void(pvtest::ServiceRelay&)> slow;
        std::vector<R> allowed;  // the outcomes that can be true of the case
        const std::string page;
    };
    const Case cases[] = {
        {"the answer to the job 4.5 s late", [](pvtest::ServiceRelay& r) { r.delayJobAnswer(4500); }, {R::NotConfirmed},
         kPage},
        {"the job taken and never answered", [](pvtest::ServiceRelay& r) { r.delayJobAnswer(-1); }, {R::NotConfirmed},
         kPage},
        {"every answer 0.4 to 0.7 s late", [](pvtest::ServiceRelay& r) { r.delayAnswers(400, 700); },
         {R::Printed, R::NotConfirmed, R::NotAnswering}, kPage},
        {"the connection cut while the job is sent", [](pvtest::ServiceRelay& r) { r.cutJobAfter(20000); },
         {R::Lost, R::NotConfirmed}, bigPage()},
        {"the connection cut in the job's request", [](pvtest::ServiceRelay& r) { r.cutJobAfter(100); }, {R::Lost},
         pageBeyondTheBuffers()},
        {"the answer naming the default cut short", [](pvtest::ServiceRelay& r) { r.cutFirstAnswerAfter(60); }, {R::Lost},
         kPage},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string queue = "Slow" + std::to_string(++n);
        ASSERT_TRUE(cups.addQueue(queue));
        ASSERT_TRUE(cups.makeDefault(queue));
        pvtest::ServiceRelay relay(cups.port());
        c.slow(relay);
        const auto start = Clock::now();
        const pv::PrintOutcome o = pv::printOnDefaultPrinter(c.page, "page", pv::PrintServiceLimitMs);
        EXPECT_LT(msSince(start), pv::PrintServiceLimitMs + 1500);
        EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), o.result), c.allowed.end())
            << nameOf(o.result) << ": " << o.reason;
        EXPECT_TRUE(o.reason.empty()) << o.reason;
        if (o.result == R::NotConfirmed || o.result == R::Printed) {
            EXPECT_EQ(o.printer, queue);
        }
        // Every page accounted for: what was taken prints, what was not never does.
        if (o.result == R::Printed || c.allowed == std::vector<R>{R::NotConfirmed}) {
            EXPECT_EQ(cups.printed(queue), c.page);
        } else if (o.result != R::NotConfirmed) {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            EXPECT_EQ(cups.printed(queue, 0), "");
        }
    }
}

// An answer that comes in pieces, its head first and the rest of it a moment
// later (a service writes them apart; a slow or lossy link, a print server
// over a VPN), is read whole within the limit by every question: whether the
// service answers, its printers and its default, the printer's state, the
// job and its document, the job's first looks and the looks that follow it.
// Each page is one job, and the service says it printed it; a page the
// printer jams later is given back with the printer's reason.
TEST(PrintService, AnAnswerInPiecesIsReadWholeByEveryQuestion) {
    pvtest::CupsServer cups;
    if (!cups.available()) GTEST_SKIP() << cups.why();
    ASSERT_TRUE(cups.running()) << cups.log();
    ASSERT_TRUE(cups.addQueue("Whole"));
    ASSERT_TRUE(cups.addQueue("Jams", pvtest::CupsServer::Failing::Later));
    ASSERT_TRUE(cups.makeDefault("Whole"));
    struct Case {
        const char* what;
        std::function<void(pvtest::ServiceRelay&)> slow;
    };
    const Case cases[] = {
        {"the rest of each answer 0.2 to 0.8 s after its head", [](pvtest::ServiceRelay& r) { r.delayAnswersRest(200, 800); }},
        {"every piece of each answer 0.4 s late", [](pvtest::ServiceRelay& r) { r.delayEveryPiece(400, 400); }},
    };
    constexpr int Limit = pv::PrintServiceLimitMs;
    int pages = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pvtest::ServiceRelay relay(cups.port());
        c.slow(relay);
        auto start = Clock::now();
        const pv::PrintOutcome asked = pv::askPrintService(Limit);
        EXPECT_EQ(nameOf(asked.result), std::string("Printed")) << asked.reason;
        EXPECT_LT(msSince(start), Limit + 1500);

        start = Clock::now();
        const auto question = pv::askPrinters(Limit);
        while (!question->ready()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_LT(msSince(start), Limit + 1500);
        const pv::ServicePrinters found = question->answer();
        EXPECT_EQ(nameOf(found.asked.result), std::string("Printed")) << found.asked.reason;
        EXPECT_EQ(found.printers.size(), 2u);
        EXPECT_EQ(found.defaultPrinter, "Whole");

        const std::function<pv::PrintOutcome()> ways[] = {
            [] { return pv::printOnDefaultPrinter(kPage, "default", Limit); },
            [] { return pv::printOnPrinter(kPage, "named", "Whole", {}, Limit); },
        };
        for (const auto& way : ways) {
            start = Clock::now();
            const pv::PrintOutcome o = way();
            EXPECT_LT(msSince(start), Limit + 1500);
            EXPECT_EQ(nameOf(o.result), std::string("Printed")) << o.reason;
            EXPECT_EQ(o.printer, "Whole");
            ++pages;
        }
        const auto printed = Clock::now();
        while (cups.jobsCompleted() < pages && msSince(printed) < 20000)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(cups.jobsTaken("Whole"), pages);
        EXPECT_EQ(cups.jobsCompleted(), pages) << cups.log();

        // The looks that follow a job, each in pieces too.
        const pv::PrintOutcome jams = pv::printOnPrinter(kPage, "jams", "Jams", {}, Limit);
        ASSERT_EQ(nameOf(jams.result), std::string("Printed")) << jams.reason;  // jammed only later
        pv::PrintJobWatcher& watcher = pv::PrintJobWatcher::instance();
        const char owner = 0;
        watcher.watch(&owner, {jams.host, jams.port, jams.printer, jams.job, kPage, "/nowhere/jams.pdf", "page",
                               jams.identity});
        std::vector<pv::FailedJob> failed;
        const auto watched = Clock::now();
        while (failed.empty() && msSince(watched) < 30000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            failed = watcher.takeFailed(&owner);
        }
        watcher.forget(&owner);
        ASSERT_EQ(failed.size(), 1u) << cups.log();
        EXPECT_EQ(failed[0].job.job, jams.job);
        EXPECT_FALSE(failed[0].forgotten);
        EXPECT_EQ(failed[0].reason, "Paper jam");
    }
}

// What answers where the print service should be is no print service (a web
// server that forbids, a relay that wants another protocol): said so, with
// what it answered, never "no printer".
TEST(PrintService, AServerThatIsNoPrintServiceIsToldApart) {
    for (const char* status : {"403 Forbidden", "426 Upgrade Required"}) {
        SCOPED_TRACE(status);
        pvtest::ServiceRelay server{std::string(status)};
        const pv::PrintOutcome page = pv::printOnDefaultPrinter(kPage, "page", 3000);
        EXPECT_EQ(nameOf(page.result), std::string("Unusable"));
        EXPECT_EQ(page.reason, status);
        const pv::PrintOutcome asked = pv::askPrintService(3000);
        EXPECT_EQ(nameOf(asked.result), std::string("Unusable"));
        EXPECT_EQ(asked.reason, status);
    }
}

// Every answer of the service late, the interim "100 Continue" and the job's
// own included, by about as long as the program's limit allows for a few
// questions: whatever the pace, the page has one outcome, and the jobs the
// service took say it is true: a page taken is one job, a page not handed
// over is none, also once the talk's thread has ended long after; a page
// not confirmed is at most one. Nothing is said that the service did not say.
class EveryAnswerLate : public ::testing::TestWithParam<int> {};

TEST_P(EveryAnswerLate, GivesOnePageOneTrueOutcome) {
    pvtest::CupsServer cups;
    if (!cups.available()) GTEST_SKIP() << cups.why();
    ASSERT_TRUE(cups.running()) << cups.log();
    ASSERT_TRUE(cups.addQueue("Late"));
    ASSERT_TRUE(cups.makeDefault("Late"));
    pvtest::ServiceRelay relay(cups.port());
    relay.delayEveryAnswer(GetParam());
    const auto start = Clock::now();
    const pv::PrintOutcome o = pv::printOnDefaultPrinter(kPage, "page", pv::PrintServiceLimitMs);
    EXPECT_LT(msSince(start), pv::PrintServiceLimitMs + 1500);
    // Time for a talk left to itself to end, and for a job it sent to be taken.
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * GetParam() + 3000));
    const int jobs = cups.jobsTaken("Late");
    switch (o.result) {
    case R::Printed: EXPECT_EQ(jobs, 1); break;
    case R::NotConfirmed: EXPECT_LE(jobs, 1); break;
    case R::NotAnswering: EXPECT_EQ(jobs, 0) << "said not handed over, and taken"; break;
    default: ADD_FAILURE() << nameOf(o.result) << ": " << o.reason;
    }
    if (o.result == R::Printed || o.result == R::NotConfirmed) {
        EXPECT_EQ(o.printer, "Late");
    }
}

INSTANTIATE_TEST_SUITE_P(PrintService, EveryAnswerLate, ::testing::Values(850, 1000, 1900),
                         [](const ::testing::TestParamInfo<int>& p) { return std::to_string(p.param) + "ms"; });

// What answers where the print service should be answers, but not in the
// print service's language (IPP): said so, never "no printer" and never a
// broken connection; a server that closes the connection at once is a
// broken connection.
TEST(PrintService, AnAnswerThatIsNoIppIsToldAsSuch) {
    struct Case {
        const char* what;
        pvtest::ServiceRelay::Raw answer;
        R result;
    };
    const Case cases[] = {
        {"a line of text", {"hello, this is no print service\r\n\r\n", false}, R::NotIpp},
        {"a line of text, then nothing", {"hello, this is no print service\r\n", false}, R::NotIpp},
        {"bytes, then closed", {std::string("\x16\x03\x01\x00\x2a\x01\x00\x00\xff\x00", 10), true}, R::NotIpp},
        {"a web page",
         {"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 19\r\n\r\n<html>hello</html>\n", false},
         R::NotIpp},
        {"closed without a word", {"", true}, R::Lost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pvtest::ServiceRelay server{c.answer};
        const std::function<pv::PrintOutcome()> ways[] = {
            [] { return pv::printOnDefaultPrinter(kPage, "page", 3000); },
            [] { return pv::askPrintService(3000); },
            [] { return pv::printOnPrinter(kPage, "page", "PageA", {}, 3000); },
        };
        for (const auto& way : ways) {
            const auto start = Clock::now();
            EXPECT_EQ(nameOf(way().result), std::string(nameOf(c.result)));
            EXPECT_LT(msSince(start), 3000 + 1500);
        }
    }
}

// A printer the service no longer has (removed since it was picked) is
// named as gone, not as refusing the page; nothing is printed.
TEST(PrintService, APrinterTheServiceNoLongerHasIsToldAsGone) {
    pvtest::CupsServer cups;
    if (!cups.available()) GTEST_SKIP() << cups.why();
    ASSERT_TRUE(cups.running()) << cups.log();
    ASSERT_TRUE(cups.addQueue("PageA"));
    ASSERT_TRUE(cups.removeQueue("PageA"));
    const pv::PrintOutcome o = pv::printOnPrinter(kPage, "page", "PageA", {}, pv::PrintServiceLimitMs);
    EXPECT_EQ(nameOf(o.result), std::string("Gone")) << o.reason;
    EXPECT_EQ(o.printer, "PageA");
    EXPECT_EQ(cups.jobsTaken("PageA"), 0);
}

// The watcher follows each job it is given on a thread of its own: a job the
// printer takes and fails seconds later is given back once, with the
// service's reason; a job that prints is not; a forgotten owner gets nothing.
TEST(PrintJobWatcher, AJobThatFailsSecondsAfterItWasTakenIsGivenBackWithItsReason) {
    pvtest::CupsServer cups;
    if (!cups.available()) GTEST_SKIP() << cups.why();
    ASSERT_TRUE(cups.running()) << cups.log();
    ASSERT_TRUE(cups.addQueue("Good"));
    ASSERT_TRUE(cups.addQueue("Jams", pvtest::CupsServer::Failing::Later));
    pv::PrintJobWatcher& watcher = pv::PrintJobWatcher::instance();
    const int owner = 0, other = 0;
    std::vector<int> jobs;
    for (const char* queue : {"Good", "Jams", "Jams"}) {
        ASSERT_TRUE(cups.makeDefault(queue));
        const pv::PrintOutcome o = pv::printOnDefaultPrinter(kPage, queue, pv::PrintServiceLimitMs);
        ASSERT_EQ(nameOf(o.result), std::string("Printed")) << o.reason;  // failed only later
        pv::WatchedJob job{o.host, o.port, o.printer, o.job, kPage, "/nowhere/" + std::string(queue) + ".pdf", "page",
                          o.identity};
        watcher.watch(jobs.empty() || jobs.size() == 1 ? &owner : &other, job);
        jobs.push_back(o.job);
    }
    watcher.forget(&other);
    std::vector<pv::FailedJob> failed;
    const auto start = Clock::now();
    while (failed.empty() && msSince(start) < 60000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        failed = watcher.takeFailed(&owner);
    }
    ASSERT_EQ(failed.size(), 1u) << cups.log();
    EXPECT_EQ(failed[0].job.printer, "Jams");
    EXPECT_EQ(failed[0].job.job, jobs[1]);
    EXPECT_EQ(failed[0].job.pdf, kPage);
    EXPECT_EQ(failed[0].reason, "Paper jam");
    const auto end = Clock::now();
    while (watcher.busy(&owner) && msSince(end) < 60000) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(watcher.busy(&owner));
    EXPECT_TRUE(watcher.takeFailed(&owner).empty());
    EXPECT_FALSE(watcher.busy(&other));
    EXPECT_EQ(cups.printed("Good"), kPage);
}

// A job is known by what the service told of it, not by its number: each
// answer to a look at job 1, in turn, against what the program knows of it.
// With a uuid it decides; a service that gives none is held to the creation
// time and the user of the job it first showed; a job it made after it
// answered ours is another one (unless it counts its time from its start).
TEST(PrintJobState, AJobIsKnownByWhatTheServiceToldOfItNotByItsNumber) {
    struct Answer {
        const char* what;
        ipp_status_t status;
        const char* uuid;  // nullptr: none given
        int created;       // 0: none given
        const char* user;
        bool unknown;
    };
    struct Case {
        const char* what;
        pv::JobIdentity known;
        std::vector<Answer> answers;
    };
    const ipp_status_t ok = IPP_STATUS_OK, gone = IPP_STATUS_ERROR_NOT_FOUND;
    pv::JobIdentity withUuid;
    withUuid.uuid = "urn:uuid:1";
    pv::JobIdentity answeredAt;
    answeredAt.answered = 1800000000;
    const Case cases[] = {
        {"uuid from the answer", withUuid,
         {{"the same job", ok, "urn:uuid:1", 1800000000, "ann", false},
          {"another job under its number", ok, "urn:uuid:2", 1800000000, "ann", true},
          {"no such job", gone, nullptr, 0, nullptr, true}}},
        {"uuid from the first look", answeredAt,
         {{"first seen", ok, "urn:uuid:1", 1800000000, "ann", false},
          {"the same job", ok, "urn:uuid:1", 1800000000, "ann", false},
          {"another user's job made the same second", ok, "urn:uuid:2", 1800000000, "bob", true}}},
        {"no uuid at all", answeredAt,
         {{"first seen", ok, nullptr, 1799999990, "ann", false},
          {"the same job", ok, nullptr, 1799999990, "ann", false},
          {"made at another time", ok, nullptr, 1800000100, "ann", true},
          {"another user's", ok, nullptr, 1799999990, "bob", true}}},
        {"first seen after a restart", answeredAt,
         {{"made after ours was answered", ok, nullptr, 1800000005, "bob", true}}},
        {"a service that counts from its start", answeredAt, {{"first seen", ok, nullptr, 42, "ann", false}}},
    };
    for (const Case& c : cases) {
        pv::JobIdentity id = c.known;
        for (const Answer& a : c.answers) {
            SCOPED_TRACE(std::string(c.what) + ": " + a.what);
            ipp_t* response = ippNew();
            ippSetStatusCode(response, a.status);
            if (a.status == ok) {
                ippAddInteger(response, IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", IPP_JSTATE_COMPLETED);
                if (a.uuid) ippAddString(response, IPP_TAG_JOB, IPP_TAG_URI, "job-uuid", nullptr, a.uuid);
                if (a.created) ippAddInteger(response, IPP_TAG_JOB, IPP_TAG_INTEGER, "time-at-creation", a.created);
                ippAddString(response, IPP_TAG_JOB, IPP_TAG_NAME, "job-originating-user-name", nullptr, a.user);
            }
            pv::JobIdentity before = id;
            const pv::JobState state = pv::jobStateOf(response, id);
            ippDelete(response);
            EXPECT_EQ(state.unknown, a.unknown);
            // What the program knows of another job tells it nothing.
            EXPECT_EQ(state.completed, !a.unknown);
            if (a.unknown) {
                EXPECT_EQ(id.uuid, before.uuid);
                EXPECT_EQ(id.created, before.created);
                EXPECT_EQ(id.user, before.user);
            }
        }
    }
}
