// The four context menus as their window's load leaves them: the items in
// order, the ones never offered hidden, captions in the current language
// except the fixed ones, the capture items following the archive open at
// load, and the send-to items reaching the archive window.

#include "windows/popup/frm_PopUp.h"

#include "archive/store/ArchiveStore.h"
#include "services/state/ProgramState.h"

#include "testsupport/ArchiveWindowTest.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace tvx::windows {
namespace {

using PopupMenusTest = test::ArchiveWindowTest;

// The names of a menu's items, submenus' items after their entry, with "-"
// before a hidden one.
QStringList layout(const QMenu& menu) {
    // Runs depth first in the order of building. Each level adds two spaces in front of the
    // finished inner name, so the hyphen of a hidden inner item comes after them: "
    // -men_hitlist_ocr_zones".
    QStringList names;
    for (QAction* item : menu.actions()) {
        // isVisible() tells the item's own state: items inside a hidden submenu, such as those of
        // men_image_ocr, get no hyphen.
        names << (item->isVisible() ? QString() : QStringLiteral("-")) + item->objectName();
        if (QMenu* sub = item->menu()) {
            for (const QString& inner : layout(*sub)) {
                names << QStringLiteral("  ") + inner;
            }
        }
    }
    return names;
}

TEST_F(PopupMenusTest, TheMenusLoadInTheirStartState) {
    // The program state is shared, so the mode is set here rather than taken from an earlier test,
    // and before the window is built, since the constructor reads it only once.
    services::programState().LibraryMode = false;
    frm_PopUp popup(*store_); // no archive open: no capture items
    // The whole list is compared, which fixes order, nesting and hidden state together; an item
    // added, moved or hidden in buildHitlistMenu() needs the same change here.
    EXPECT_EQ(layout(popup.men_hitlist()), (QStringList{"men_hitlist_sort_ascend",
                                                        "men_hitlist_sort_descent",
                                                        "men_hitlist_dummy5",
                                                        "men_hitlist_print",
                                                        "men_hitlist_export",
                                                        "men_hitlist_export_clipboard",
                                                        "men_hitlist_set_fontsize",
                                                        "men_hitlist_dummy4",
                                                        "men_hitlist_send_to",
                                                        "  men_hitlist_send_to_quillbox",
                                                        "  men_hitlist_send_to_location",
                                                        "  men_hitlist_send_to_user",
                                                        "  men_hitlist_dummy8",
                                                        "  men_hitlist_send_to_file",
                                                        "  men_hitlist_dummy7",
                                                        "  men_hitlist_send_to_eMail",
                                                        "men_hitlist_dummy1",
                                                        "men_hitlist_add_column",
                                                        "men_hitlist_combine_rows",
                                                        "-men_hitlist_delete_rows",
                                                        "-men_hitlist_filter_images",
                                                        "men_hitlist_ocr",
                                                        "  -men_hitlist_ocr_fulltext",
                                                        "  -men_hitlist_ocr_zones",
                                                        "  -men_hitlist_ocr_dummy6",
                                                        "  men_hitlist_ocr_copy_text",
                                                        "men_hitlist_dummy2",
                                                        "men_hitlist_select",
                                                        "  men_hitlist_select_all",
                                                        "  men_hitlist_change_selections",
                                                        "  men_hitlist_delete_selections",
                                                        "-men_hitlist_ascent_dummy",
                                                        "-men_hitlist_export_ascent",
                                                        "men_hitlist_dummy3",
                                                        "men_hitlist_close"}));
    // Captions are text numbers here; the fixed ones stay as designed.
    EXPECT_EQ(popup.menuItem(u"men_hitlist_sort_ascend")->text(), QStringLiteral(" 12788"));
    // Text number 0 picks the built-in caption, so this one does not follow the language.
    EXPECT_EQ(popup.menuItem(u"men_hitlist_send_to_eMail")->text(), QStringLiteral("&eMail"));
    EXPECT_EQ(popup.menuItem(u"men_hitlist_ocr")->text(), QStringLiteral("&OCR"));
    EXPECT_TRUE(popup.menuItem(u"men_hitlist_send_to_eMail")->isEnabled());
    // Lookup ignores case, and an unknown name gives null rather than a new entry.
    EXPECT_EQ(popup.menuItem(u"MEN_HITLIST_CLOSE"), popup.menuItem(u"men_hitlist_close"));
    EXPECT_EQ(popup.menuItem(u"no_such_item"), nullptr);

    const QStringList image = layout(popup.men_image());
    EXPECT_EQ(image.first(), QStringLiteral("men_image_info"));
    // contains() compares whole strings, so the leading hyphen is part of what is tested: a
    // visible item of the same name would fail.
    EXPECT_TRUE(image.contains(QStringLiteral("-men_image_change_position")));
    EXPECT_TRUE(image.contains(QStringLiteral("-men_image_ocr")));
    EXPECT_TRUE(image.contains(QStringLiteral("-men_image_dummy4")));
    // The two spaces place the layer inside its submenu; the index 2 shows that the loop reached
    // the last of three.
    EXPECT_TRUE(image.contains(QStringLiteral("  men_image_palvera_layer(2)")));
    EXPECT_EQ(popup.menuItem(u"men_image_palvera_layer(1)")->data().toInt(), 1);
    EXPECT_EQ(popup.menuItem(u"men_image_send_to_email")->text(), QStringLiteral("&eMail"));
    EXPECT_EQ(popup.menuItem(u"men_image_palvera_layers")->text(), QStringLiteral("Palvera"));
    EXPECT_EQ(image.last(), QStringLiteral("men_image_close"));

    const QStringList thumbnails = layout(popup.men_zavoduvs());
    // The count takes in submenu items and separators: 7 entries at the top level, then 4 under
    // OCR, 7 under send-to and 3 under select make 21.
    EXPECT_EQ(thumbnails.size(), 21);
    // Works as a test for hidden items because no name in this menu contains a hyphen itself.
    EXPECT_FALSE(thumbnails.join(u' ').contains(u'-'));
    EXPECT_EQ(popup.menuItem(u"men_ZavoDuvs_close")->text(), QStringLiteral(" 382"));
    // Four items and two separators, with no submenus.
    EXPECT_EQ(layout(popup.men_cold()).size(), 6);
}

TEST_F(PopupMenusTest, CaptureItemsFollowTheArchiveOpenAtLoad) {
    demo::DemoOptions options = smallOptions(); // with capture data
    // The archive has to be open before the window is built, as the constructor settles the
    // capture items and the window does not look at the store again.
    openProgramArchive(options);
    ASSERT_TRUE(store_->ascentPresent());
    services::programState().LibraryMode = true;
    frm_PopUp popup(*store_);
    EXPECT_TRUE(popup.menuItem(u"men_hitlist_export_ascent")->isVisible());
    EXPECT_TRUE(popup.menuItem(u"men_hitlist_ascent_dummy")->isVisible());
    // The caption is checked apart from visibility, since it is set after the item is made and
    // only when capture data is present.
    EXPECT_EQ(popup.menuItem(u"men_hitlist_export_ascent")->text(), QStringLiteral(" 13308"));
    // In a library the position item would be off, were it ever shown.
    popup.menuItem(u"men_image_change_position")->setVisible(true);
    // The disabling done at load outlasts being made visible.
    EXPECT_FALSE(popup.menuItem(u"men_image_change_position")->isEnabled());

    // Send-to items reach the archive window, whose codes do nothing.
    popup.menuItem(u"men_hitlist_send_to_user")->trigger();
    // trigger() runs the connected handlers before it returns, so no event loop is needed ahead of
    // the check below.
    popup.menuItem(u"men_hitlist_print")->trigger();
    popup.menuItem(u"men_image_send_to_file")->trigger();
    popup.menuItem(u"men_hitlist_close")->trigger(); // only closes the menu
    // Codes arrive in the order of the triggers, not of the menus: user 61, print 52, file 66.
    // Four items were triggered and three codes came, because closing sends none.
    EXPECT_EQ(archive_->sent, (std::vector<std::int16_t>{61, 52, 66}));
}

} // namespace
} // namespace tvx::windows
