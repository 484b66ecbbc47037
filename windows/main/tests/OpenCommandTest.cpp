// The main window's open command: the dialog, the archive window's load
// with the store, the used-size bar, and the unload that closes it.

#include "search/HitList.h"
#include "testsupport/StoreTest.h"

#include "archive/store/ArchiveStore.h"
#include "controls/floodbar/KVFloodBar.h"
#include "controls/panels/KVContainer.h"
#include "services/components/IniAccess.h"
#include "services/state/ArchiveChoice.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/main/frm_Main.h"
#include "windows/openarchive/frm_OpenArchiv.h"

#include "platform/forms/FormRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QToolBar>

namespace tvx::test {
namespace {

// Runs the open command against archives made on disk. The command does not return until its
// dialog is answered, so a test first queues the answer with answerDialog and then calls the click
// handler.
class OpenCommandTest : public StoreTest {
  protected:
    // This initialiser runs when the fixture is constructed, before SetUp, so store_ must already
    // point to a store by then. As a member of the derived class the hit list is also destroyed
    // before the base's members.
    std::unique_ptr<search::HitList> hitList_ = std::make_unique<search::HitList>(*store_);
    void SetUp() override {
        StoreTest::SetUp();
        boxesAllowed_ = true;
        services::ProgramState& s = services::programState();
        s.ComputerName = "ws1";
        s.DefaultArchivDrive = folder();
    }
    // The order matters: windows are unloaded and really deleted first, since they hold references
    // to the store and the hit list, then the database is closed, and the base cleans up last.
    void TearDown() override {
        for (QWidget* w : forms::loadedForms()) {
            forms::unloadForm(w);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        store_->Close_DB();
        StoreTest::TearDown();
    }
    // Answers the next open-archive dialog with the entry whose text starts
    // with `name` (or with Close for an empty name).
    void answerDialog(const QString& name) {
        // A zero timer fires only when an event loop runs, which here is the dialog's own loop.
        // The call therefore has to come before the click that opens the dialog. The name is
        // captured by value because the lambda runs after this function has returned.
        QTimer::singleShot(0, [name] {
            auto* dialog =
                qobject_cast<windows::frm_OpenArchiv*>(forms::findForm("FRM_OPENARCHIV"));
            // The cast gives null both for a missing window and for one of another type. A failed
            // assertion leaves only this lambda, not the test.
            ASSERT_NE(dialog, nullptr);
            // Handled before the search, because startsWith with an empty name would match
            // whatever entry is in the list.
            if (name.isEmpty()) {
                dialog->cmd_beenden_Click();
                return;
            }
            QListWidget* list = dialog->lst_archives();
            // The loop does not stop at a match, so with several matching entries the last one is
            // chosen; with none the current row stays as it was.
            for (int i = 0; i < list->count(); ++i) {
                if (list->item(i)->text().startsWith(name)) {
                    list->setCurrentRow(i);
                }
            }
            dialog->cmd_OK_Click();
        });
    }
};

TEST_F(OpenCommandTest, OpeningADemoArchiveLoadsTheArchiveWindowAndShowsTheUsedSize) {
    demo::DemoOptions o = smallOptions();
    demo::DemoResult a = makeArchive(o);
    // The same options are used again with only the two names changed, so the archives differ in
    // what the dialog and the paths show.
    o.name = "OTHER";
    o.longName = "Other archive";
    demo::DemoResult b = makeArchive(o);
    services::programState().Settings.ArchivDrive = folder();
    auto& main = forms::loadForm<windows::frm_Main>(*store_, *hitList_);

    // Leaving with Close must have no effect: no archive window and no library mode.
    answerDialog("");
    main.men_file_open_archive_Click();
    EXPECT_EQ(forms::findForm("FRM_ARCHIV"), nullptr);
    EXPECT_FALSE(services::programState().LibraryMode);

    answerDialog("Demo invoices");
    main.men_file_open_archive_Click();
    ASSERT_NE(forms::findForm("FRM_ARCHIV"), nullptr);
    EXPECT_EQ(services::programState().ArchivePath, a.archivePath);
    archive::ArchiveStore& store = *store_;
    EXPECT_TRUE(store.IsOpen());
    EXPECT_EQ(store.OpenArchiveName, "DEMO INVOICES");
    EXPECT_EQ(store.Size.UsedSize, a.usedBytes);
    // 650 * 1024 * 1024 bytes.
    EXPECT_EQ(store.Size.MaximumSize, 681574400);
    EXPECT_FALSE(main.conIndicator()->isHidden());
    EXPECT_TRUE(main.lblCapacity()->text().contains(" / "))
        << main.lblCapacity()->text().toStdString();
    EXPECT_EQ(main.panIndicator()->value(), float(a.usedBytes));
    // The colour of the lowest band, which ends where the used share rounds to 70 %.
    EXPECT_EQ(main.panIndicator()->fillColor(), 0x00FF00u);
    main.resize(900, 600);
    main.show();
    // The picture is kept for looking at; no check depends on it.
    QDir().mkpath(TVX_BINARY_DIR "/screenshots");
    main.grab().save(TVX_BINARY_DIR "/screenshots/main-window-open-archive.png");

    // Another archive: the first is closed, the second opened.
    answerDialog("Other archive");
    main.men_file_open_archive_Click();
    // Delivers the deletes left by the switch, so the checks below see the state after the first
    // archive's window is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(services::programState().ArchivePath, b.archivePath);
    EXPECT_TRUE(store.IsOpen());
    EXPECT_EQ(store.m_FullArchivName, b.archivePath);

    // Unloading the archive window closes the archive.
    forms::unloadForm(forms::findForm("FRM_ARCHIV"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(store.IsOpen());
    EXPECT_TRUE(services::programState().OpenArchiveText.isEmpty());
}

TEST_F(OpenCommandTest, AnArchiveThatCannotBeOpenedSaysSoAndLeavesNoWindow) {
    demo::DemoResult a = makeArchive();
    // Removed after the archive was made, so it can still be picked in the dialog but fails when
    // its database is opened.
    QFile::remove(a.folder + "/QBXDATA.mdb");
    services::programState().Settings.ArchivDrive = folder();
    auto& main = forms::loadForm<windows::frm_Main>(*store_, *hitList_);
    answerDialog("Demo invoices");
    main.men_file_open_archive_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(forms::findForm("FRM_ARCHIV"), nullptr);
    // filter keeps the messages that contain this text; a size of 1 means that the failure was
    // reported once, not repeated by a later step.
    EXPECT_EQ(messages_.filter(" 89").size(), 1);
    EXPECT_FALSE(store_->IsOpen());
}

TEST_F(OpenCommandTest, AnArchiveWhoseWindowWasClosedOpensAgain) {
    demo::DemoResult a = makeArchive();
    services::programState().Settings.ArchivDrive = folder();
    auto& main = forms::loadForm<windows::frm_Main>(*store_, *hitList_);
    answerDialog("Demo invoices");
    main.men_file_open_archive_Click();
    ASSERT_NE(forms::findForm("FRM_ARCHIV"), nullptr);

    // The user closes the archive window: no archive is open any more.
    forms::unloadForm(forms::findForm("FRM_ARCHIV"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The unload must clear the path as well as close the store; both are filled again by the
    // second opening below.
    EXPECT_TRUE(services::programState().ArchivePath.isEmpty());
    EXPECT_FALSE(store_->IsOpen());

    // Choosing it again opens it again, not only its search window.
    answerDialog("Demo invoices");
    main.men_file_open_archive_Click();
    EXPECT_NE(forms::findForm("FRM_ARCHIV"), nullptr);
    EXPECT_EQ(services::programState().ArchivePath, a.archivePath);
    EXPECT_TRUE(store_->IsOpen());
}

TEST_F(OpenCommandTest, ScreenshotsWithAnArchiveOpenInEnglishGermanAndJapanese) {
    makeArchive();
    // The texts themselves are wanted here, so the real language library replaces the fake one
    // until the end of the test.
    services::setTextLibraryPath(TVX_KVLANG32);
    services::programState().ShowTextNumbers = false; // the texts, not their numbers
    QDir().mkpath(TVX_BINARY_DIR "/screenshots");
    const std::pair<int, const char*> languages[] = {{2, "en"}, {1, "de"}, {4, "ja"}};
    for (const auto& [language, tag] : languages) {
        services::IniAccess& ini = services::iniAccess();
        // Written before the window is loaded, because the load takes the language from this file;
        // the check on CurrentLanguage below proves it for each round.
        ini.WriteValue("Diverses", "Language", QString::number(language),
                       services::programState().ProgramIniPath);
        ini.WriteValue("Settings", "Archive Drive", folder(),
                       services::programState().ProgramIniPath);
        auto& main = forms::loadForm<windows::frm_Main>(*store_, *hitList_);
        services::programState().Settings.ArchivDrive = folder();
        EXPECT_EQ(services::programState().CurrentLanguage, language);
        // The additional bar, as the settings dialog switches it on.
        services::programState().Settings.AdditionalToolbar = true;
        // Applies the changed toolbar setting to the window that is already loaded; without this
        // call the bar would stay as the load left it.
        main.Set_MenuAccess();
        main.resize(780, 560);
        main.show();
        answerDialog("Demo invoices");
        main.men_file_open_archive_Click();
        ASSERT_NE(forms::findForm("FRM_ARCHIV"), nullptr);
        EXPECT_EQ(main.menuItem(u"men_file")->text(), services::Get_Text(181));
        EXPECT_FALSE(main.additionalBar().isHidden());
        // Lets pending layout and paint events run, so that the grab shows the finished window.
        QCoreApplication::processEvents();
        EXPECT_TRUE(main.grab().save(
            QStringLiteral(TVX_BINARY_DIR "/screenshots/main-window-archive-%1.png").arg(tag)));
        // A fresh main window is needed in each round to pick up the next language. The store
        // outlives it and is closed separately, after the deletes have been delivered.
        forms::unloadForm(&main);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        store_->Close_DB();
    }
    // The path is shared by the whole process, so it is put back for the tests that follow.
    services::setTextLibraryPath(TVX_FAKE_KVLANG32);
}

} // namespace
} // namespace tvx::test
