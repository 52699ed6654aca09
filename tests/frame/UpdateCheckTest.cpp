// The update check: what a fetched version text means, and the worker against
// a local web server that answers well, slowly, hugely, with garbage or not at all.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "frame/UpdateCheck.h"
#include "frame/WebFetch.h"
#include "support/LocalHttpServer.h"

using pvtest::LocalHttpServer;

namespace {

struct VersionCase {
    const char* fetched;
    int ok;
    int newer;
    const char* text;
};

class VersionTextTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionTextTest, FlagsAndText) {
    const VersionCase& c = GetParam();
    pv::UpdateCheckState state;
    pv::EvaluateVersionText(c.fetched, state);
    EXPECT_EQ(state.UpdateCheckOk, c.ok) << c.fetched;
    EXPECT_EQ(state.NewerVersionAvailable, c.newer) << c.fetched;
    EXPECT_EQ(state.LatestVersionText, c.text) << c.fetched;
}

// This program is 5.05.03: only a version above it, part by part as
// numbers, is announced; the whole first line is the version.
INSTANTIATE_TEST_SUITE_P(UpdateCheck, VersionTextTest,
                         ::testing::Values(VersionCase{"5.05.03", 1, 0, "5.05.03"},
                                           VersionCase{"  5.05.03\r\n", 1, 0, "5.05.03"},
                                           VersionCase{"5.5.3", 1, 0, "5.5.3"},        // the same numbers
                                           VersionCase{"5.01.01", 1, 0, "5.01.01"},    // older: nothing announced
                                           VersionCase{"5.4.1", 1, 0, "5.4.1"},
                                           VersionCase{"4.99.99", 1, 0, "4.99.99"},
                                           VersionCase{"5.05.02", 1, 0, "5.05.02"},
                                           VersionCase{"5.05.04", 1, 1, "5.05.04"},
                                           VersionCase{"5.10.1", 1, 1, "5.10.1"},      // 10 is above 05
                                           VersionCase{"5.06.0", 1, 1, "5.06.0"},      // 0 in the last part
                                           VersionCase{"6.0.0", 1, 1, "6.0.0"},
                                           VersionCase{"6.00.01", 1, 1, "6.00.01"},
                                           VersionCase{"12.0.0", 1, 1, "12.0.0"},
                                           VersionCase{"5.05.031", 1, 1, "5.05.031"},  // not cut to seven characters
                                           VersionCase{"5.05.03\nSee what is new: 6.0.0", 1, 0, "5.05.03"},
                                           VersionCase{"\n 6.0.0 \r\nChanges\n", 1, 1, "6.0.0"},
                                           VersionCase{"6.0.0 beta", 0, 0, ""},        // the whole line
                                           VersionCase{"6.0.0.1", 0, 0, ""},
                                           VersionCase{"0.9.1", 0, 0, ""},
                                           VersionCase{"-6.0.0", 0, 0, ""},
                                           VersionCase{"5..1", 0, 0, ""},
                                           VersionCase{"5.05", 0, 0, ""},
                                           VersionCase{"5.05.", 0, 0, ""},
                                           VersionCase{"9999999999.0.0", 0, 0, ""},
                                           VersionCase{"<html>", 0, 0, ""},
                                           // A page saved as "UTF-8 with BOM": the mark is no text.
                                           VersionCase{"\xEF\xBB\xBF" "6.0.0\r\n", 1, 1, "6.0.0"},
                                           VersionCase{"\xEF\xBB\xBF" "5.05.03", 1, 0, "5.05.03"},
                                           VersionCase{"\xEF\xBB\xBF" " 5.10.1 \nChanges", 1, 1, "5.10.1"},
                                           VersionCase{"\xEF\xBB\xBF", 0, 0, ""},
                                           VersionCase{"\xEF\xBB\xBF\xEF\xBB\xBF" "6.0.0", 0, 0, ""},  // one mark only
                                           VersionCase{"\xEF\xBB" "6.0.0", 0, 0, ""},                 // not a whole mark
                                           VersionCase{" \xEF\xBB\xBF" "6.0.0", 0, 0, ""},           // not leading
                                           VersionCase{"6.0.0\xEF\xBB\xBF", 0, 0, ""},
                                           VersionCase{"", 0, 0, ""}));

struct Outcome {
    std::string LatestVersionText;
    int UpdateCheckOk, NewerVersionAvailable, UpdateCheckDone;
};

// Runs the worker as the program does, with short limits, and waits for it.
Outcome runCheck(const std::string& address)
{
    pv::UpdateChecker checker;
    checker.State().ConnectTimeoutMs = 1000;
    checker.State().TotalTimeoutMs = 2000;
    checker.Start(address);
    // Its limits end it within seconds; only a check that ignores them stays past this.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!checker.Done() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(checker.Done()) << "the check did not end within its limits: " << address;
    const pv::UpdateCheckState& s = checker.State();
    return {s.LatestVersionText, s.UpdateCheckOk.load(), s.NewerVersionAvailable.load(), s.UpdateCheckDone.load()};
}

}  // namespace

TEST(UpdateCheck, NewerVersionFromTheServerIsAnnounced) {
    // Also from a page saved as "UTF-8 with BOM".
    for (const char* page : {"5.10.1\n", "\xEF\xBB\xBF" "5.10.1\r\n"}) {
        LocalHttpServer server(LocalHttpServer::Mode::Text, page);
        const Outcome s = runCheck(server.url());
        EXPECT_EQ(s.UpdateCheckOk, 1) << page;
        EXPECT_EQ(s.NewerVersionAvailable, 1) << page;
        EXPECT_EQ(s.LatestVersionText, "5.10.1") << page;
    }
}

TEST(UpdateCheck, SameVersionIsSilent) {
    LocalHttpServer server(LocalHttpServer::Mode::Text, "5.05.03");
    const Outcome s = runCheck(server.url());
    EXPECT_EQ(s.UpdateCheckOk, 1);
    EXPECT_EQ(s.NewerVersionAvailable, 0);
}

TEST(UpdateCheck, FailuresEndQuicklyWithNothingFound) {
    struct Case {
        const char* name;
        LocalHttpServer::Mode mode;
        std::string body;
    };
    const Case cases[] = {
        {"server down", LocalHttpServer::Mode::Down, ""},
        {"no answer", LocalHttpServer::Mode::Slow, ""},
        {"garbage", LocalHttpServer::Mode::Garbage, std::string("\x00\xff\x13garbage 5.4.1\r\n\r\n", 22)},
        // A valid version at the head of 100 MB is still no version text.
        {"100 MB", LocalHttpServer::Mode::Huge, "5.4.1\n"},
        {"not found", LocalHttpServer::Mode::Text, ""},
    };
    for (const Case& c : cases) {
        LocalHttpServer server(c.mode, c.body);
        const Outcome s = runCheck(server.url());
        EXPECT_EQ(s.UpdateCheckOk, 0) << c.name;
        EXPECT_EQ(s.NewerVersionAvailable, 0) << c.name;
        EXPECT_EQ(s.LatestVersionText, "") << c.name;
        if (c.mode == LocalHttpServer::Mode::Huge) {
            EXPECT_LT(server.bytesSent(), std::size_t(16) << 20) << c.name;
        }
    }
}

TEST(UpdateCheck, OnlyWebAddressesAreOpened) {
    CWebFetch fetch;
    ASSERT_TRUE(fetch.IsConnected());
    for (std::string address : {"file:///etc/passwd", "ftp://127.0.0.1/x", "not an address", ""}) {
        std::string a = address;
        EXPECT_FALSE(fetch.OpenUrl(a)) << address;
        EXPECT_FALSE(fetch.Fetch(address).has_value()) << address;
    }
    std::string canonical = "HTTP://Example.ORG/a/../version.txt";
    EXPECT_TRUE(fetch.OpenUrl(canonical));
    EXPECT_EQ(canonical, "http://Example.ORG/version.txt");
}

TEST(UpdateCheck, EmptyAddressFinishesWithNothingFound) {
    const Outcome s = runCheck("");
    EXPECT_EQ(s.UpdateCheckDone, 1);
    EXPECT_EQ(s.UpdateCheckOk, 0);
}

TEST(UpdateCheck, ClosingDuringASlowFetchEndsTheWorker) {
    LocalHttpServer server(LocalHttpServer::Mode::Slow);
    const auto start = std::chrono::steady_clock::now();
    {
        pv::UpdateChecker checker;  // default limits: seconds
        checker.Start(server.url());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }  // the owner goes: the worker is told to stop and joined
    // Below the default limit of 10 s that a worker not told to stop would wait out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
}
