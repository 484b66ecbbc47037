#pragma once
// The set-up of the tests of the windows the search road runs through (the
// index search and the hit list): a demo archive opened by the program's own
// archive window, which runs the searches into the hit list and shows their
// records, as in the program. The records it showed are recorded.

#include "search/HitList.h"
#include "testsupport/StoreTest.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QWidget;

namespace tvx::windows {
class frm_Archiv;
}

namespace tvx::test {

class ArchiveRoadTest : public StoreTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Makes `options`' archive and loads the archive window on it (its load
    // opens the archive in the test's store).
    void openArchive(demo::DemoOptions options);
    // The Connect numbers of a statement's rows, in order (through the engine).
    std::vector<std::int32_t> connects(const QString& sql);
    // Saves a window's picture as <build>/screenshots/<name>.png; the path.
    static QString screenshot(QWidget& window, const QString& name);

    // The hit list the archive window runs its searches into.
    std::unique_ptr<search::HitList> hitList_;
    windows::frm_Archiv* archive_ = nullptr;
    // The Connect of every record the archive window showed, in order.
    std::vector<std::int32_t> shown_;
};

} // namespace tvx::test
