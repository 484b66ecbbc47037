#pragma once
// The set-up of the tests of the windows that work beside the archive
// window (image, thumbnails, context menus): a demo archive open in the
// test's store, the archive window's roles stood in for (ArchiveStandIn),
// the program's windows found by name.

#include "testsupport/ArchiveStandIns.h"
#include "testsupport/StoreTest.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <vector>

namespace tvx::test {

class ArchiveWindowTest : public StoreTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Opens `options`' archive in the test's store.
    void openProgramArchive(demo::DemoOptions options);
    // The Connect numbers of a statement's rows, in order (through the engine).
    std::vector<std::int32_t> connects(const QString& sql);
    // Saves a window's picture as <build>/screenshots/<name>.png; the path.
    static QString screenshot(QWidget& window, const QString& name);

    QPointer<ArchiveStandIn> archive_; // deleted when a window unloads it
};

// Shared by the fixtures of the window tests: the texts of the hit list's
// status line, every window but `keep` unloaded (the archive closing) and
// the makers forgotten, a statement's Connects, a window's picture.
void setStatusTexts();
void unloadWindows(const QWidget* keep = nullptr);
std::vector<std::int32_t> connectsOf(archive::ArchiveStore& store, const QString& sql);
QString saveScreenshot(QWidget& window, const QString& name);

} // namespace tvx::test
