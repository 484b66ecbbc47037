// The about box's texts and the program its button starts.

#include "windows/about/frmAbout.h"

#include "services/components/IniAccess.h"
#include "services/state/ProgramState.h"

#include "platform/forms/FormRegistry.h"
#include "testsupport/DialogShots.h"
#include "testsupport/OffscreenApp.h"
#include "testsupport/ProgramTest.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QThread>

#include <gtest/gtest.h>

namespace tvx::windows {
namespace {

// Both section names must equal the literals in StartSysInfo, or the values written here are never
// found.
const QString kFirstKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString kSecondKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");

class AboutTest : public test::ProgramTest {
  protected:
    // Qt needs its application object before the first widget, so this comes ahead of SetUp and
    // all forms.
    AboutTest() { test::ensureOffscreenApp(); }
    void SetUp() override {
        ProgramTest::SetUp();
        test::useProgramTexts();
        // The state is shared by the whole process and the box reads it while being built, so it
        // is set before a test loads the form.
        services::ProgramState& s = services::programState();
        s.UserName = QStringLiteral("Guest");
        s.ComputerName = QStringLiteral("DESK-07");
        s.VendorINet = QStringLiteral("INet: www.example.test");
    }
    void TearDown() override {
        // No event loop runs in these tests, so deletions put off with deleteLater are carried out
        // here, before the remaining forms are deleted by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* form : forms::loadedForms()) {
            delete form;
        }
        ProgramTest::TearDown();
    }
    // Writes to the test's own INI file, which the lookup reads in place of the registry.
    void setKey(const QString& section, const QString& key, const QString& value) {
        services::iniAccess().WriteValue(section, key, value, iniPath());
    }
    // A program that leaves a marker file when it runs.
    QString markerProgram(const QString& name) {
        const QString path = file(name);
        QFile script(path);
        script.open(QIODevice::WriteOnly);
        // In the script $0 is the path it was started by, so the marker lands beside it: sysinfo
        // leaves sysinfo.ran.
        script.write("#!/bin/sh\ntouch \"$0.ran\"\n");
        // Closing flushes the text to disk; Linux also refuses to execute a file that is still
        // open for writing.
        script.close();
        // Without the owner's execute right the script could not be started directly.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // A detached process gives nothing to wait on, so the marker is polled every 20 ms for up to 5
    // seconds. The last look decides, which also catches a file that came just at the deadline.
    static bool appears(const QString& path) {
        QDeadlineTimer deadline(5000);
        while (!QFileInfo::exists(path) && !deadline.hasExpired()) {
            QThread::msleep(20);
        }
        return QFileInfo::exists(path);
    }
};

TEST_F(AboutTest, ShowsTheProgramTheUserAndTheLegalTexts) {
    auto& about = forms::loadForm<frmAbout>();
    about.show();
    EXPECT_EQ(about.windowTitle(), QStringLiteral("Info"));
    EXPECT_EQ(about.lblTitle()->text(), QStringLiteral("Quillbox2000 Retrieval"));
    EXPECT_EQ(about.lblVersion()->text(), QStringLiteral("v5.0.265"));
    EXPECT_EQ(about.lblUserName()->text(), QStringLiteral("Guest"));
    EXPECT_EQ(about.lblComputerName()->text(), QStringLiteral("DESK-07"));
    // Splitting at CR LF also proves that the state's CrLf was used between the parts.
    const QStringList parts = about.lblDisclaimer()->text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(parts.size(), 5);
    EXPECT_EQ(parts[0], QString::fromLatin1(kLegalNotice));
    EXPECT_EQ(parts[1], QStringLiteral("-----------------"));
    EXPECT_EQ(parts[2], QString::fromLatin1(kTrademarks));
    EXPECT_EQ(parts[3], QStringLiteral("-----------------"));
    EXPECT_EQ(parts[4], QStringLiteral("INet: www.example.test"));
    test::saveScreenshot(about, QStringLiteral("about-box"));
}

TEST_F(AboutTest, TheFirstValueIsStartedAsItStands) {
    const QString program = markerProgram(QStringLiteral("sysinfo"));
    setKey(kFirstKey, QStringLiteral("PATH"), program);
    auto& about = forms::loadForm<frmAbout>();
    EXPECT_TRUE(about.StartSysInfo());
    EXPECT_TRUE(appears(program + QStringLiteral(".ran")));
}

TEST_F(AboutTest, AValueNeverReachesAShell) {
    const QString marker = file(QStringLiteral("injected"));
    // The whole value, blanks and quotes included, is taken as one file name. No such file exists,
    // so the start fails and touch never runs.
    setKey(kFirstKey, QStringLiteral("PATH"),
           QStringLiteral("/bin/sh -c 'touch ") + marker + u'\'');
    auto& about = forms::loadForm<frmAbout>();
    EXPECT_FALSE(about.StartSysInfo());
    // Gives a wrongly started process time to leave its marker; an immediate look could miss it.
    QThread::msleep(300);
    EXPECT_FALSE(QFileInfo::exists(marker));
}

TEST_F(AboutTest, TheSecondValueNamesAFolderThatMustHoldTheProgram) {
    auto& about = forms::loadForm<frmAbout>();
    // Set after the form was loaded, which works because StartSysInfo reads the key at each call.
    setKey(kSecondKey, QStringLiteral("MSINFO"), folder());
    EXPECT_FALSE(about.StartSysInfo()); // no MSINFO32.EXE there: the system's own facts
    EXPECT_EQ(messages_.size(), 1);
    // The same key now leads to a program, since only the file was lacking.
    const QString program = markerProgram(QStringLiteral("MSINFO32.EXE"));
    EXPECT_TRUE(about.StartSysInfo());
    EXPECT_TRUE(appears(program + QStringLiteral(".ran")));
}

} // namespace
} // namespace tvx::windows
