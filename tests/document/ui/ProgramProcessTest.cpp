// The built program started as a process, the way a user starts it.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>
#include <string>

#include "support/TestFolder.h"

namespace fs = std::filesystem;

namespace {

// Runs the built program as a child process and judges it from outside: by how it ended, what it
// printed and the folders it left. Each test makes its own empty folder, runProgram starts the
// program there and fills a ProgramRun, and the test asserts finished before it trusts the rest.
// The initial values describe a run that failed: not finished, crashed, code -1.
struct ProgramRun {
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QString output;
};

ProgramRun runProgram(const pvtest::TestFolder& folder, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Qt's offscreen platform lets the main window open on a machine without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("PV_CONFIG_HOME", QString::fromStdString(folder.file(".config")));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QString::fromStdString(folder.path()));
    // With standard error merged in, the one readAll below gets a message whichever stream it was
    // written to.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(PV_PRAVOLIN_BINARY, args);
    ProgramRun r;
    r.finished = p.waitForStarted(30000) && p.waitForFinished(60000);
    // A program that hangs is killed and waited for, up to 5 s, so that its output can still be
    // read and the QProcess is not destroyed with the child running.
    if (!r.finished)
        p.kill(), p.waitForFinished(5000);
    r.status = p.exitStatus();
    r.code = p.exitCode();
    r.output = QString::fromLocal8Bit(p.readAll());
    return r;
}

}  // namespace

TEST(ProgramProcess, StartsInAnEmptyFolderAndEndsWithStatusZeroWhenTheWindowCloses) {
    pvtest::TestFolder folder;
    const ProgramRun r = runProgram(folder, {"--quit-after-start"});
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.status, QProcess::NormalExit) << r.output.toStdString();
    EXPECT_EQ(r.code, 0) << r.output.toStdString();
    EXPECT_TRUE(fs::is_directory(folder.file("result")));
    EXPECT_TRUE(fs::is_directory(folder.file("users")));
}

TEST(ProgramProcess, AMissingStatusFileOnTheCommandLineIsReportedAndTheProgramStillStarts) {
    pvtest::TestFolder folder;
    const ProgramRun r = runProgram(folder, {"--quit-after-start", "no-such-file.PVS"});
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.status, QProcess::NormalExit);
    EXPECT_EQ(r.code, 0) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains("no-such-file.PVS")) << r.output.toStdString();
}
