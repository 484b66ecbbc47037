#pragma once
// The stand-ins for the search, pop-up, ascent and copy-option windows,
// for the unit tests that find windows through their contracts. Each answers
// plainly and records nothing; a member a stand-in does not stand in for
// throws std::logic_error, so a test that reaches it fails loudly. The test
// registers them under the names it needs.

#include "commands/windows/AscentWindow.h"
#include "commands/windows/CopyOptionWindow.h"
#include "commands/windows/PopupWindow.h"
#include "commands/windows/SearchWindow.h"
#include "testsupport/ArchiveStandIns.h"

#include <QWidget>

namespace tvx::test {

// The search window with an empty keyword pane.
class SearchStandIn : public QWidget, public commands::SearchWindow, public KeywordCellPaneStandIn {
  public:
    bool Get_ArchivConfig() override { return false; }
    std::int16_t ReadWindowPos(const QString&) override { return 2; }
    QWidget& feldsuch(std::int16_t) override;
};

class PopupStandIn : public QWidget, public commands::PopupWindow {
  public:
    QMenu& men_hitlist() override;
    QMenu& men_image() override;
    QMenu& men_zavoduvs() override;
    QMenu& men_cold() override;
    QAction* menuItem(QStringView) override { return nullptr; }
};

class AscentStandIn : public QWidget, public commands::AscentWindow {
  public:
    bool Show_Ascent(std::int32_t, const QString&) override { return false; }
    void Split_Ascent(std::int32_t, std::int32_t) override {}
    void Delete_Ascent(dao::Database&, std::int32_t, const QString&) override {}
};

class CopyOptionStandIn : public QWidget, public commands::CopyOptionWindow {
  public:
    std::int16_t CopyTarget() const override { return 0; }
    bool ExactScale() const override { return false; }
};

} // namespace tvx::test
