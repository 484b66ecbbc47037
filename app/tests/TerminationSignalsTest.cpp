// The program ends on SIGTERM, SIGHUP and SIGINT through its event loop, as
// File > Exit ends it: the real program, started as a user starts it, exits
// normally with code 0 and says why, where before a signal killed it.

#include "testsupport/ProgramTest.h"

#include "app/tests/ProgramCopy.h"

#include "app/TerminationSignals.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>

#include <csignal>
#include <sys/stat.h>

using namespace tvx;

namespace {

class TerminationSignalsTest : public tvx::test::ProgramTest {};

// Caught in-process: the handler only notes the signal, the event loop
// reports it; the handlers before come back afterwards.
TEST_F(TerminationSignalsTest, ASignalIsReportedFromTheEventLoop) {
    struct sigaction before {};
    ::sigaction(SIGHUP, nullptr, &before);
    {
        app::TerminationSignals caught;
        ASSERT_TRUE(caught.installed());
        QSignalSpy spy(&caught, &app::TerminationSignals::requested);
        ASSERT_EQ(::raise(SIGHUP), 0);
        EXPECT_EQ(spy.count(), 0); // nothing happens inside the handler
        EXPECT_TRUE(spy.wait(5000));
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(0).toInt(), SIGHUP);
    }
    struct sigaction after {};
    ::sigaction(SIGHUP, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// A signal that comes before anyone listens (the program still starting, a
// message of its start-up open turning the loop) is kept for the listener
// that comes, not read and told to nobody.
TEST_F(TerminationSignalsTest, ASignalBeforeAnyoneListensWaitsForTheListener) {
    app::TerminationSignals caught;
    ASSERT_TRUE(caught.installed());
    ASSERT_EQ(::raise(SIGINT), 0);
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QSignalSpy spy(&caught, &app::TerminationSignals::requested);
    EXPECT_TRUE(spy.wait(5000));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), SIGINT);
}

TEST_F(TerminationSignalsTest, TheProgramEndsNormallyOnEachSignal) {
    const QString copy = test::copyProgramFolder(dir_ / "bin");
    std::filesystem::create_directory(dir_ / "run");
    ::chmod((dir_ / "run").c_str(), 0700);
    const QProcessEnvironment env = test::offscreenProgramEnvironment(file("run"));
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(copy, {});
        ASSERT_TRUE(program.waitForStarted(10000));
        ASSERT_TRUE(test::waitForProgramSocket(file("run/Torvanex2000.socket")))
            << program.readAllStandardError().toStdString();
        QThread::msleep(200); // its main window up
        ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), signal), 0);
        if (!program.waitForFinished(15000)) {
            program.kill();
            program.waitForFinished(5000);
            FAIL() << "signal " << signal << " did not end the program";
        }
        const QByteArray said = program.readAllStandardError();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(program.exitCode(), 0) << signal;
        EXPECT_TRUE(said.contains("ends as File > Exit")) << said.toStdString();
        // Its socket is gone with it: the next start is the only one.
        EXPECT_FALSE(QFileInfo::exists(file("run/Torvanex2000.socket"))) << signal;
    }
}

} // namespace
