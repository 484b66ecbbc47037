/*
 * Runs the real archive window on a demo archive for the search tests. SetUp makes the hit list on
 * the test's store, and openArchive then loads the window on both and notes the records it shows.
 */
#include "testsupport/ArchiveRoadTest.h"

#include "commands/ArchiveCommand.h"
#include "services/state/ArchiveChoice.h"
#include "services/state/ProgramState.h"
#include "testsupport/ArchiveWindowTest.h"
#include "windows/archive/frm_Archiv.h"

#include "platform/forms/FormRegistry.h"

namespace tvx::test {

void ArchiveRoadTest::SetUp() {
    StoreTest::SetUp();
    hitList_ = std::make_unique<search::HitList>(*store_);
    boxesAllowed_ = true; // the windows show their messages (captured)
    setStatusTexts();
}

void ArchiveRoadTest::TearDown() {
    // Before the base class clears up, since the window works on the store and the hit list.
    unloadWindows();
    StoreTest::TearDown();
}

void ArchiveRoadTest::openArchive(demo::DemoOptions options) {
    const demo::DemoResult made = makeArchive(std::move(options));
    // Set before the window is loaded, because loading opens the archive.
    services::programState().ArchivePath = made.archivePath;
    services::archiveChoice().ArchiveName = QStringLiteral("DEMO INVOICES");
    archive_ = &forms::loadForm<windows::frm_Archiv>(*store_, *hitList_);
    ASSERT_TRUE(forms::isLoaded(archive_));
    // Connected before the window is shown and initialised, so that the first record is noted too.
    QObject::connect(archive_, &windows::frm_Archiv::recordShown,
                     [this](std::int32_t connect) { shown_.push_back(connect); });
    archive_->show();
    archive_->Action(commands::ArchiveCommand::ReinitArchiveWindow);
}

std::vector<std::int32_t> ArchiveRoadTest::connects(const QString& sql) {
    return connectsOf(*store_, sql);
}

QString ArchiveRoadTest::screenshot(QWidget& window, const QString& name) {
    return saveScreenshot(window, name);
}

} // namespace tvx::test
