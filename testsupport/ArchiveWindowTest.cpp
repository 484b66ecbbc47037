#include "testsupport/ArchiveWindowTest.h"

#include "commands/windows/WindowMakers.h"
#include "services/state/ArchiveChoice.h"
#include "services/state/ProgramState.h"

#include "platform/codepage/QtCodePage.h"
#include "platform/forms/FormRegistry.h"

#include <QCoreApplication>
#include <QDir>

namespace tvx::test {

std::vector<std::int32_t> connectsOf(archive::ArchiveStore& store, const QString& sql) {
    std::vector<std::int32_t> result;
    dao::Recordset rs = store.database().OpenRecordset(codepage::fromQString(sql, 1252),
                                                       dao::RecordsetType::Snapshot);
    // Before the first and past the last row at once means an empty result, which has no row for
    // MoveFirst to go to.
    if (rs.Bof() && rs.Eof()) {
        return result;
    }
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        result.push_back(rs.Value("Connect").toLong());
    }
    return result;
}

QString saveScreenshot(QWidget& window, const QString& name) {
    const QString folder = QStringLiteral(TVX_BINARY_DIR) + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    const QString path = folder + u'/' + name + QStringLiteral(".png");
    QCoreApplication::processEvents(); // what a user sees once the event loop turned
    window.grab().save(path);
    return path;
}

void setStatusTexts() {
    services::ProgramState& s = services::programState();
    s.RecordText = QStringLiteral("Record: ");
    s.OfText = QStringLiteral(" of ");
    s.SelectedText = QStringLiteral("   Selected: ");
}

// With a null keep no form is spared. The flag in the shared state is raised just for the
// unloading and lowered at the end, so a later test does not start with the archive closing.
void unloadWindows(const QWidget* keep) {
    services::ProgramState& s = services::programState();
    s.ArchiveClosing = true; // the windows really unload
    for (QWidget* form : forms::loadedForms()) {
        if (form != keep) {
            forms::unloadForm(form);
        }
    }
    // Delivers the deletions that unloading may have posted, without waiting for an event loop to
    // run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    commands::clearWindowMakers();
    s.ArchiveClosing = false;
}

void ArchiveWindowTest::SetUp() {
    StoreTest::SetUp();
    boxesAllowed_ = true; // the windows show their messages (captured)
    setStatusTexts();
    archive_ = new ArchiveStandIn;
}

void ArchiveWindowTest::TearDown() {
    unloadWindows(archive_);
    delete archive_.data();
    store_->Close_DB();
    StoreTest::TearDown();
}

void ArchiveWindowTest::openProgramArchive(demo::DemoOptions options) {
    const demo::DemoResult made = makeArchive(std::move(options));
    services::programState().ArchivePath = made.archivePath;
    services::archiveChoice().ArchiveName = QStringLiteral("DEMO INVOICES");
    const archive::OpenOutcome opened = store_->Open_DB();
    // A failed assertion leaves just this helper, not the test that called it; the configuration
    // is then not read.
    ASSERT_EQ(opened.result, 1);
    store_->Get_ArchivConfig();
}

std::vector<std::int32_t> ArchiveWindowTest::connects(const QString& sql) {
    return connectsOf(*store_, sql);
}

QString ArchiveWindowTest::screenshot(QWidget& window, const QString& name) {
    return saveScreenshot(window, name);
}

} // namespace tvx::test
