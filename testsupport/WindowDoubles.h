#pragma once
// Stand-ins for the windows that dialogs and the DDE topic act on,
// registered under their window names (the archive window's roles are in
// ArchiveStandIns.h, the hit list's in HitlistStandIn.h): an image window
// with a viewer whose properties are set by name; and a small archive
// database.

#include "commands/windows/ImageWindow.h"
#include "testsupport/ArchiveStandIns.h"
#include "testsupport/HitlistStandIn.h"

#include <QWidget>

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace tvx::test {

// A database with table Search (Connect, Field1, Note: three records, the
// second hidden by its note "X...") and table Secret.
QString makeSmallArchiveDatabase(const QString& folder);

class FakeImageWindow : public QWidget, public commands::ImageWindow {
  public:
    // A viewer child named KVView1 with the properties hBmp and Filename.
    FakeImageWindow(int hBmp, const QString& fileName);
    KVView& KVView1() override;
    bool CopyMode() const override { return false; }
    void SetCopyMode(bool) override {}
    bool EDOCMode() const override { return false; }
    void DoUnload() override {}
    void ReLoadPVF() override {}
    QWidget& cmdRevision(std::int16_t) override;
};

} // namespace tvx::test
