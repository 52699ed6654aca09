// Appending records survives a process killed in the middle of it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Random.h"
#include "results/ReportFilesAppend.h"
#include "support/TestFolder.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Record n: a header line with its number, many lines of a fixed text (well
// over one page so that a write can be cut between pages), an end line.
std::string record(int n, int writer = 0) {
    std::string r = "BEGIN " + std::to_string(writer) + " " + std::to_string(n) + "\r\n";
    for (int i = 0; i < 300; ++i) r += "line " + std::to_string(n) + " " + std::to_string(i) + " of the record\r\n";
    return r + "END " + std::to_string(n) + "\r\n";
}

// Checks that the file is a sequence of whole records 0, 1, 2, ... of writer
// 0; returns how many, or -1.
int wholeRecords(const std::string& text) {
    std::size_t pos = 0;
    int n = 0;
    while (pos < text.size()) {
        const std::string r = record(n);
        if (text.compare(pos, r.size(), r) != 0) return -1;
        pos += r.size();
        ++n;
    }
    return n;
}

// Whole records of any writer in any order, counted per writer; false when
// anything else is found or a writer's records are not numbered 0, 1, 2, ...
bool wholeRecordsOfWriters(const std::string& text, std::map<int, int>& perWriter) {
    perWriter.clear();
    std::size_t pos = 0;
    while (pos < text.size()) {
        int writer = -1, number = -1;
        if (std::sscanf(text.c_str() + pos, "BEGIN %d %d", &writer, &number) != 2) return false;
        const std::string r = record(number, writer);
        if (text.compare(pos, r.size(), r) != 0 || number != perWriter[writer]) return false;
        ++perWriter[writer];
        pos += r.size();
    }
    return true;
}

TEST(AppendRecord, KilledWritersLeaveOnlyWholeRecords) {
    pvtest::TestFolder folder;
    const std::string file = folder.file("OVELK_ALL.PVR");
    int total = 0;
    int interrupted = 0;  // kills that fell inside an append (most do: fsync is slow)
    for (int round = 0; round < 12; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::string error;
            for (int n = total;; ++n)
                if (!pv::appendRecord(file, record(n), error)) _exit(3);
        }
        // Let the child get into its loop, then kill it at some point of it.
        usleep(static_cast<useconds_t>(2000 + (round * 7919) % 20000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        // The next writer (or this check) cuts off a record the kill interrupted.
        if (std::ifstream(pv::pendingAppendMarker(file)).good()) ++interrupted;
        ASSERT_TRUE(pv::recoverInterruptedAppend(file));
        const int n = wholeRecords(readFile(file));
        ASSERT_GE(n, total) << "round " << round;  // earlier records are intact
        total = n;
    }
    EXPECT_GT(total, 0);
    RecordProperty("interrupted", interrupted);
    std::string error;
    ASSERT_TRUE(pv::appendRecord(file, record(total), error)) << error;
    EXPECT_EQ(wholeRecords(readFile(file)), total + 1);
}

TEST(AppendRecord, TwoWritersNeverCutEachOthersRecords) {
    pvtest::TestFolder folder;
    const std::string file = folder.file("OVELK_BACKUP.PVR");
    std::map<int, int> acknowledged;  // appends each writer saw succeed
    for (int round = 0; round < 6; ++round) {
        pid_t children[2];
        int pipes[2][2];
        for (int w = 0; w < 2; ++w) {
            ASSERT_EQ(pipe(pipes[w]), 0);
            const int writer = round * 2 + w;
            children[w] = fork();
            ASSERT_GE(children[w], 0);
            if (children[w] == 0) {
                close(pipes[w][0]);
                std::string error;
                for (int n = 0;; ++n) {
                    if (!pv::appendRecord(file, record(n, writer), error)) _exit(3);
                    if (write(pipes[w][1], "+", 1) != 1) _exit(4);
                }
            }
            close(pipes[w][1]);
        }
        usleep(static_cast<useconds_t>(5000 + round * 3000));
        for (pid_t c : children) kill(c, SIGKILL);
        for (int w = 0; w < 2; ++w) {
            int status = 0;
            waitpid(children[w], &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status));
            char buf[4096];
            ssize_t got;
            while ((got = read(pipes[w][0], buf, sizeof buf)) > 0) acknowledged[round * 2 + w] += static_cast<int>(got);
            close(pipes[w][0]);
        }
        ASSERT_TRUE(pv::recoverInterruptedAppend(file));
        std::map<int, int> inFile;
        ASSERT_TRUE(wholeRecordsOfWriters(readFile(file), inFile)) << "round " << round;
        // Every acknowledged record is there; at most the one being acknowledged when killed is extra.
        for (const auto& [writer, count] : acknowledged) {
            EXPECT_GE(inFile[writer], count) << "writer " << writer;
            EXPECT_LE(inFile[writer], count + 1) << "writer " << writer;
        }
    }
}

TEST(AppendRecord, InterruptedRecordIsCutOffBeforeTheNextOne) {
    pvtest::TestFolder folder;
    const std::string file = folder.file("x.PVR");
    std::string error;
    ASSERT_TRUE(pv::appendRecord(file, record(0), error));
    // What a killed writer leaves: the marker with the old length and half a record.
    const std::string before = readFile(file);
    std::ofstream(pv::pendingAppendMarker(file)) << before.size() << "\n";
    std::ofstream(file, std::ios::app | std::ios::binary) << record(1).substr(0, 100);
    ASSERT_TRUE(pv::appendRecord(file, record(1), error));
    EXPECT_EQ(wholeRecords(readFile(file)), 2);
    EXPECT_FALSE(std::ifstream(pv::pendingAppendMarker(file)).good());
}

TEST(AppendRecord, RecordThatReachedTheFileWholeIsKept) {
    pvtest::TestFolder folder;
    const std::string file = folder.file("x.PVR");
    std::string error;
    ASSERT_TRUE(pv::appendRecord(file, record(0), error));
    // A writer killed after its record was on disk, before it removed the marker.
    const std::string before = readFile(file);
    std::ofstream(pv::pendingAppendMarker(file)) << before.size() << " " << record(1).size() << "\n";
    std::ofstream(file, std::ios::app | std::ios::binary) << record(1);
    ASSERT_TRUE(pv::recoverInterruptedAppend(file));
    EXPECT_EQ(wholeRecords(readFile(file)), 2);
    EXPECT_FALSE(std::ifstream(pv::pendingAppendMarker(file)).good());
    // The same marker with a record that stopped short: cut off.
    const std::string two = readFile(file);
    std::ofstream(pv::pendingAppendMarker(file)) << two.size() << " " << record(2).size() << "\n";
    std::ofstream(file, std::ios::app | std::ios::binary) << record(2).substr(0, record(2).size() - 1);
    ASSERT_TRUE(pv::appendRecord(file, record(2), error)) << error;
    EXPECT_EQ(wholeRecords(readFile(file)), 3);
}

TEST(AppendRecord, UnwritableTargetGivesAReason) {
    pvtest::TestFolder folder;
    std::string error;
    EXPECT_FALSE(pv::appendRecord(folder.file("missing/x.PVR"), "r\r\n", error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
