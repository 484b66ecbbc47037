#pragma once
// The stand-ins for the search, pop-up, ascent and copy-option windows,
// for the unit tests that find windows through their contracts. Each notes
// what it was asked and answers plainly (the search window counts the times
// it was to focus its first field, the pop-up window keeps the item states
// it was given and the menus it popped up). The test registers them under
// the names it needs.

#include "commands/windows/AscentWindow.h"
#include "commands/windows/CopyOptionWindow.h"
#include "commands/windows/PopupWindow.h"
#include "commands/windows/SearchWindow.h"
#include "testsupport/ArchiveStandIns.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <vector>

namespace tvx::test {

// The search window with an empty keyword pane.
class SearchStandIn : public QWidget, public commands::SearchWindow, public KeywordCellPaneStandIn {
  public:
    bool Get_ArchivConfig() override { return false; }
    std::int16_t ReadWindowPos(const QString&) override { return 2; }
    void focusFirstField() override { ++firstFieldFocused; }

    int firstFieldFocused = 0;
};

class PopupStandIn : public QWidget, public commands::PopupWindow {
  public:
    void setItemEnabled(QStringView name, bool e) override { enabled[key(name)] = e; }
    void setItemShown(QStringView name, bool s) override { shown[key(name)] = s; }
    void setItemChecked(QStringView name, bool c) override { checked[key(name)] = c; }
    bool itemChecked(QStringView name) const override { return checked.value(key(name)); }
    void onItemChosen(QStringView name, std::function<void()> work) override {
        chosenWork[key(name)].push_back(std::move(work));
    }
    void popUp(Menu menu, QPoint) override { popups.push_back(menu); }

    // What choosing the item runs: the work hung on it, in order.
    void choose(QStringView name) {
        for (const std::function<void()>& work : chosenWork.value(key(name))) {
            work();
        }
    }

    // By upper-cased item name.
    QHash<QString, bool> enabled;
    QHash<QString, bool> shown;
    QHash<QString, bool> checked;
    QHash<QString, std::vector<std::function<void()>>> chosenWork;
    std::vector<Menu> popups; // the menus popped up, in order

  private:
    static QString key(QStringView name) { return name.toString().toUpper(); }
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
