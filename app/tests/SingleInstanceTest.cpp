#include "testsupport/ProgramTest.h"

#include "app/tests/ProgramCopy.h"

#include "app/SingleInstance.h"

#include "platform/vbrt/RuntimeError.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <sys/stat.h>

using namespace tvx;

namespace {

class SingleInstanceTest : public tvx::test::ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        saved_ = qgetenv("XDG_RUNTIME_DIR");
        std::filesystem::create_directory(dir_ / "run");
        ::chmod((dir_ / "run").c_str(), 0700);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(file("run")));
    }
    void TearDown() override {
        qputenv("XDG_RUNTIME_DIR", saved_);
        ProgramTest::TearDown();
    }
    QByteArray saved_;
};

} // namespace

TEST_F(SingleInstanceTest, RuntimeFolderMustBeTheUsersAlone) {
    EXPECT_EQ(app::Runtime_Folder(), file("run"));
    ::chmod((dir_ / "run").c_str(), 0755); // others could enter: not used
    QString fallback = app::Runtime_Folder();
    EXPECT_NE(fallback, file("run"));
    EXPECT_TRUE(fallback.startsWith(file("tmp/")));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(fallback).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(SingleInstanceTest, SecondClaimInOneProcessIsRefused) {
    app::SingleInstance first("tvx-test");
    ASSERT_TRUE(first.claim());
    QFileInfo socket(file("run/tvx-test.socket"));
    EXPECT_TRUE(socket.exists());
    // The first never answers here (one thread), so the second waits its few
    // seconds and gives up; what counts is that it does not claim.
    app::SingleInstance second("tvx-test");
    EXPECT_FALSE(second.claim());
}

TEST_F(SingleInstanceTest, SecondStartOfTheProgramHandsOverAndEnds) {
    // Both starts read and write the program INI beside the program.
    const std::filesystem::path copy = dir_ / "bin";
    const QString program = test::copyProgramFolder(copy);
    const QProcessEnvironment env = test::offscreenProgramEnvironment(file("run"));

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(test::waitForProgramSocket(file("run/Torvanex2000.socket")))
        << first.readAllStandardError().toStdString();
    QThread::msleep(300); // the first shows its window

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program, {"/NUMS"});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    // The first says on stderr that it was asked to come to the front.
    first.setReadChannel(QProcess::StandardError);
    QByteArray said = first.readAllStandardError();
    QElapsedTimer clock;
    clock.start();
    while (!said.contains("asked this one") && clock.elapsed() < 10000) {
        first.waitForReadyRead(200);
        said += first.readAllStandardError();
    }
    EXPECT_TRUE(said.contains("asked this one to come to the front")) << said.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString((copy / "Torvanex2000.INI").string())));
    first.terminate();
    if (!first.waitForFinished(5000)) {
        first.kill();
        first.waitForFinished(5000);
    }
}
