#pragma once
// Shared set-up of the tests that work on an open archive: a fresh program
// state, a small archive made by the demo-archive maker in a temporary
// folder, an archive store of the test's own whose announcements are
// recorded, and message boxes captured instead of shown. The store's
// operations show nothing themselves: a test of them fails when a box
// appears, unless it drives a window (boxesAllowed_).

#include "archive/store/ArchiveStore.h"
#include "tools/demo-archive/DemoArchive.h"

#include "platform/forms/MessageBox.h"
#include "testsupport/QtPath.h"
#include "testsupport/TempDir.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace tvx::test {

class StoreTest : public ::testing::Test {
  public:
    static demo::DemoOptions smallOptions();

  protected:
    void SetUp() override;
    void TearDown() override;

    // A small demo archive below the test's folder (pages of 240 x 320).
    demo::DemoResult makeArchive(demo::DemoOptions options = smallOptions());
    // Opens the archive in the test's store: the result of Open_DB; its
    // notices go to opened_.
    std::int16_t open(const QString& archivePath);
    std::string folderBytes() const { return dir_.path().string(); }
    QString folder() const;
    // Rows of a statement through the sqlite3 command-line client.
    QString sqlite(const QString& database, const QString& sql) const;
    // Message boxes whose text number (the tests show numbers) is `number`.
    int messagesWith(int number) const;
    // Leaves the archive in `archiveFolder` as workstations that ended
    // without closing it do: `sessions` counted in its lock file. Answers
    // whether the count was written.
    static bool leaveSessionsCounted(const QString& archiveFolder, int sessions);

    TempDir dir_{"tvx-store"};
    QStringList messages_;
    int answer_ = forms::vbOK;
    bool boxesAllowed_ = false;
    std::unique_ptr<archive::ArchiveStore> store_ = std::make_unique<archive::ArchiveStore>();
    services::Notices opened_;
    // What the store's used size announced last, and its warnings.
    std::optional<archive::UsedSizeDisplay> display_;
    QStringList warnings_;

  private:
    forms::MessageBoxHandler previous_;
    QByteArray savedTmpdir_;
};

// The texts of notices, and how many carry text number `number`.
QStringList textsOf(const services::Notices& notices);
int noticesWith(const services::Notices& notices, int number);

// Runs `body` in a child process as an unprivileged user; its exit code.
int asUnprivilegedUser(const std::function<int()>& body);

} // namespace tvx::test
