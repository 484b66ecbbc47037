#pragma once
// The main window's menu bar as designed: eleven menus, every item in
// display order with the text number of its caption (0: a fixed caption that
// reads the same in every language), its shortcut, and whether it opens a
// submenu. A caption of "-" is a separator line.

#include <cstdint>
#include <span>

namespace tvx::windows {

struct MenuEntry {
    const char* name;     // the item's control name (men_file_open_archive ...)
    const char* parent;   // the menu or submenu that holds it; "" for a menu of the bar
    std::int16_t text;    // text number of the caption; 0 fixed
    const char* caption;  // the fixed caption (with text 0)
    const char* shortcut; // portable key sequence text; "" none
    bool submenu = false; // the item opens a submenu
};

std::span<const MenuEntry> menuTable();

// The plug-in items men_add_ins_add_ins(0..9) of the Plug-ins menu.
inline constexpr int kPlugInItems = 10;

} // namespace tvx::windows
