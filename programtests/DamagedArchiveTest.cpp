// Archives as they are found damaged on shares and removable media, opened
// the way a user opens them (File > Open folder) and searched by another
// program (DDE START_SEARCH): every damage is told in the program's own
// words or mended from what the archive still holds, never answered with a
// cryptic message, a picture of garbage, or nothing at all.

#include "testsupport/DamagedArchive.h"
#include "testsupport/ProgramWindowTest.h"

#include "archive/store/SharedArchive.h"
#include "dde/ProgramDdeServer.h"
#include "services/components/IniAccess.h"
#include "services/state/ProgramState.h"

#include "platform/dde/tests/DdeClientRun.h"
#include "platform/forms/MessageBox.h"

#include "windows/openarchive/frm_OpenArchiv.h"

#include "testsupport/QtPath.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

namespace tvx::test {
namespace {

class DamagedArchiveTest : public ProgramWindowTest {
  protected:
    void SetUp() override {
        ProgramWindowTest::SetUp();
        if (!std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())
                 .starts_with("WithAGarbage")) {
            startProgram();
        }
        ASSERT_TRUE(dde_.start()) << dde_.errorString().toStdString();
    }
    // A demo archive with `damage` done to it, opened with File > Open
    // folder; true when the archive window loaded.
    bool openDamaged(const std::function<void(const demo::DemoResult&)>& damage) {
        archive_ = makeDemoArchive();
        damage(archive_);
        return openArchive(QStringLiteral("Demo invoices"));
    }
    // Another program starts the search; the client's exit code.
    int startSearch() {
        const int code =
            runDdeClient({QStringLiteral("execute"), QStringLiteral("START_SEARCH")}).exitCode;
        settle();
        return code;
    }
    QStringList sizeMarkers() const {
        return QDir(archive_.folder).entryList({QStringLiteral("*.size")}, QDir::Files);
    }

    PrivateRuntimeFolder runtime_;
    dde::ProgramDdeServer dde_{QStringLiteral("Torvanex2000"), store_};
};

// A stray second size marker is no used size: opening measures the page
// files again and keeps one marker with their total.
TEST_F(DamagedArchiveTest, ASecondSizeMarkerMakesTheUsedSizeBeMeasuredAgain) {
    ASSERT_TRUE(
        openDamaged([](const demo::DemoResult& a) { replaceFile(a.folder + "/1.size", {}); }));
    EXPECT_EQ(startSearch(), 0);
    const std::int64_t bytes = archive::pageFileBytes(archive_.folder + u'/');
    EXPECT_EQ(sizeMarkers(), QStringList{QString::number(bytes) + QStringLiteral(".size")});
    EXPECT_EQ(services::iniAccess().ReadText(QStringLiteral("Archive Settings"),
                                             QStringLiteral("Used Size"), QString(),
                                             archive_.folder + QStringLiteral("/QBXDATA.INI")),
              QString::number(bytes));
    EXPECT_EQ(messages_, QStringList());
}

// While the message of a failed opening waits for the user, another
// program's command is refused: it would stack a second box on the first.
TEST_F(DamagedArchiveTest, WhileTheOpeningsMessageIsUpCommandsAreRefused) {
    archive_ = makeDemoArchive();
    replaceFile(archive_.folder + QStringLiteral("/QBXDATA.mdb"), QByteArray("not a database"));
    int boxes = 0;
    int during = -1;
    forms::setMessageBoxHandler([&](const forms::MessageBoxRequest& r) {
        messages_ << r.prompt;
        if (++boxes == 1) {
            during =
                runDdeClient({QStringLiteral("execute"), QStringLiteral("START_SEARCH")}).exitCode;
        }
        return int(forms::vbOK);
    });
    EXPECT_FALSE(openArchive(QStringLiteral("Demo invoices")));
    EXPECT_EQ(during, 1);
    EXPECT_EQ(boxes, 1) << messages_.join(u'|').toStdString();
}

// A program INI of garbage names no folder of archives: the open dialog
// shows an empty folder line, not the name of its label, and OK opens
// nothing.
TEST_F(DamagedArchiveTest, WithAGarbageProgramIniTheOpenDialogShowsNoPlaceholder) {
    replaceFile(qpath(dir_.path()) + QStringLiteral("/Torvanex2000.INI"),
                QByteArray("\x01\x02garbage\xff[[[\n=\nArchivDrive\n", 32));
    startProgram();
    QString shown = QStringLiteral("(no dialog)");
    QTimer::singleShot(0, [&shown] {
        auto* dialog = qobject_cast<windows::frm_OpenArchiv*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown = dialog->lblArchivID();
        dialog->cmd_OK_Click();
        dialog->cmd_beenden_Click();
    });
    menu(QStringLiteral("men_file_open_archive"));
    EXPECT_EQ(shown, QString());
    EXPECT_EQ(window(QStringLiteral("FRM_ARCHIV")), nullptr);
}

} // namespace
} // namespace tvx::test
