#pragma once
// Shared set-up of the archive store's tests: a fresh program state, a
// small archive made by the demo-archive maker in a temporary folder, a
// store of the test's own and messages captured instead of shown.

#include "archive/store/ArchiveStore.h"
#include "archive/store/UsedSizeIndicator.h"
#include "tools/demo-archive/DemoArchive.h"

#include "platform/forms/MessageBox.h"
#include "testsupport/QtPath.h"
#include "testsupport/TempDir.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace tvx::test {

// The used-size display as the store drives it.
struct FakeIndicator : archive::UsedSizeIndicator {
    bool shown = false;
    bool container = false;
    QString caption;
    float min = 0, max = 0, value = 0;
    std::uint32_t fill = 0xDEAD, text = 0xDEAD;
    bool captionVisible() const override { return shown; }
    void setCaption(const QString& c) override { caption = c; }
    void showCaption() override { shown = true; }
    void setBarMin(float v) override { min = v; }
    void setBarMax(float v) override { max = v; }
    void setBarValue(float v) override { value = v; }
    float barPercentage() const override {
        return max > min ? 100.0f * (value - min) / (max - min) : 100.0f;
    }
    void setBarColours(std::uint32_t f, std::uint32_t t) override {
        fill = f;
        text = t;
    }
    void showContainer() override { container = true; }
};

class StoreTest : public ::testing::Test {
  public:
    static demo::DemoOptions smallOptions();

  protected:
    void SetUp() override;
    void TearDown() override;

    // A small demo archive below the test's folder (pages of 240 x 320).
    demo::DemoResult makeArchive(demo::DemoOptions options = smallOptions());
    // Opens the archive in the test's store: the result of Open_DB.
    std::int16_t open(const QString& archivePath);
    std::string folderBytes() const { return dir_.path().string(); }
    QString folder() const;
    // Rows of a statement through the sqlite3 command-line client.
    QString sqlite(const QString& database, const QString& sql) const;
    // Messages whose text number (the tests show numbers) is `number`.
    int messagesWith(int number) const;

    TempDir dir_{"tvx-store"};
    QStringList messages_;
    std::unique_ptr<archive::ArchiveStore> store_ = std::make_unique<archive::ArchiveStore>();
    FakeIndicator indicator_;
    int answer_ = forms::vbOK;

  private:
    forms::MessageBoxHandler previous_;
    QByteArray savedTmpdir_;
};

// Runs `body` in a child process as an unprivileged user; its exit code.
int asUnprivilegedUser(const std::function<int()>& body);

} // namespace tvx::test
