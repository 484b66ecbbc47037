// Which command each menu item and button of the main window runs. Items
// without an entry here do nothing in this program.

#include "controls/button/KVButton.h"
#include "windows/main/frm_Main.h"

#include <QLineEdit>

#include <functional>
#include <utility>

namespace tvx::windows {

// Walks a table of names and member functions to connect the menu items, then wires the button
// arrays by position. The menu items and buttons must exist before this runs, because the
// connections take their pointers. It is meant to run once per window: a second run would connect
// everything again, and one click would then run its handler twice.
void frm_Main::connectHandlers() {
    // The member pointer type admits handlers without arguments only; one that takes an index goes
    // through wire further down or through a lambda of its own.
    const std::pair<const char*, void (frm_Main::*)()> items[] = {
        // File
        {"men_file_edit_archives", &frm_Main::men_file_edit_archives_Click},
        {"men_file_open_archive", &frm_Main::men_file_open_archive_Click},
        {"men_file_print_image", &frm_Main::men_file_print_image_Click},
        {"men_file_print_hitlist", &frm_Main::men_file_print_hitlist_Click},
        {"men_file_quit", &frm_Main::men_file_quit_Click},
        // Edit
        {"men_edit_scan", &frm_Main::men_edit_scan_Click},
        {"men_edit_search", &frm_Main::men_edit_search_Click},
        {"men_edit_edit", &frm_Main::men_edit_edit_Click},
        {"men_edit_postindex", &frm_Main::men_edit_postindex_Click},
        {"men_edit_copy", &frm_Main::men_edit_copy_Click},
        {"men_edit_split_record", &frm_Main::men_edit_split_record_Click},
        // Search
        {"men_search_index", &frm_Main::men_search_index_Click},
        {"men_search_extended_index", &frm_Main::men_search_extended_index_Click},
        {"men_search_fulltext", &frm_Main::men_search_fulltext_Click},
        // View
        {"men_display_fit_all", &frm_Main::men_display_fit_all_Click},
        {"men_display_fit_width", &frm_Main::men_display_fit_width_Click},
        {"men_display_1_1", &frm_Main::men_display_1_1_Click},
        {"men_display_next_image", &frm_Main::men_display_next_image_Click},
        {"men_display_prev_image", &frm_Main::men_display_prev_image_Click},
        {"men_display_prev_record", &frm_Main::men_display_prev_record_Click},
        {"men_display_next_record", &frm_Main::men_display_next_record_Click},
        {"men_display_zoom_in", &frm_Main::men_display_zoom_in_Click},
        {"men_display_zoom_out", &frm_Main::men_display_zoom_out_Click},
        {"men_display_zoom_window", &frm_Main::men_display_zoom_window_Click},
        {"men_display_rotate_image_right", &frm_Main::men_display_rotate_image_right_Click},
        {"men_display_rotate_image_left", &frm_Main::men_display_rotate_image_left_Click},
        {"men_display_flip_image", &frm_Main::men_display_flip_image_Click},
        {"men_display_show_zavoduvs", &frm_Main::men_display_show_zavoduvs_Click},
        {"men_edit_show_index", &frm_Main::men_edit_show_index_Click},
        {"men_edit_show_hitlist", &frm_Main::men_edit_show_hitlist_click},
        {"men_edit_more_info", &frm_Main::men_edit_more_info_Click},
        // Options
        {"men_options_choose_language", &frm_Main::men_options_choose_language_Click},
        {"men_options_memo", &frm_Main::men_options_memo_Click},
        {"men_options_hide_record", &frm_Main::men_options_hide_record_Click},
        {"men_options_settings", &frm_Main::men_options_settings_Click},
        // Help
        {"men_help_contents", &frm_Main::men_help_contents_Click},
        {"men_help_search_for", &frm_Main::men_help_search_for_Click},
        {"men_help_image_info", &frm_Main::men_help_image_info_Click},
        {"men_help_info", &frm_Main::men_help_info_Click},
    };
    for (const auto& [name, handler] : items) {
        QAction* item = menuItem(QString::fromLatin1(name));
        // The handler is copied into the lambda because the table is a local array that is gone by
        // the time an item is clicked. The lambda also drops the checked flag that triggered
        // passes.
        connect(item, &QAction::triggered, this, [this, h = handler] { (this->*h)(); });
    }
    // The position in the list is the number arrangeWindows switches on: 0 cascades, 1 and 2 tile,
    // 3 lines up the minimised windows. Reordering the names would change what the items do.
    for (int a = 0; a < 4; ++a) {
        const QString name =
            QStringLiteral("men_window_") +
            QStringList{"cascade", "arrange_horizontal", "arrange_vertical", "arrange_icons"}[a];
        connect(menuItem(name), &QAction::triggered, this, [this, a] { arrangeWindows(a); });
    }

    // Passes each button's position as the handler's Index, so the order of the buttons must match
    // the cases of the handler. The button at position 3 of cmd1_ calls cmd1_Click(3), which runs
    // printActiveWindow.
    auto wire = [this](auto& buttons, void (frm_Main::*handler)(std::int16_t)) {
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            connect(buttons[i], &kvcontrols::KVButton::Click, this,
                    [this, handler, i] { (this->*handler)(static_cast<std::int16_t>(i)); });
        }
    };
    wire(cmdImage_, &frm_Main::cmdImage_Click);
    wire(cmd1_, &frm_Main::cmd1_Click);
    wire(cmd2_, &frm_Main::cmd2_Click);
    wire(cmd3_, &frm_Main::cmd3_Click);
    wire(cmdMemo_, &frm_Main::cmdMemo_Click);
    connect(cmd5_, &kvcontrols::KVButton::Click, this, &frm_Main::cmd5_Click);
    // Text1_Change ignores every index but 1, so this fixed 1 is what lets an edit of the field
    // reach the scroll bar.
    connect(Text1_, &QLineEdit::textChanged, this, [this] { Text1_Change(1); });
}

} // namespace tvx::windows
