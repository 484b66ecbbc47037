/*
 * Builds four context menus once, in the constructor, and lets other windows adjust, show and
 * extend them by item name. The build methods file their entries, submenus and separators in
 * items_, which the name-based methods then search. A click looks up its target window at that
 * moment and does nothing when the window is not found. Items with no command connected here
 * merely close the menu until onItemChosen gives them work. Captions and the archive-dependent
 * items are settled at construction, so a later change of language or archive needs a new window.
 */
#include "windows/popup/frm_PopUp.h"

#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "commands/windows/ArchiveCommandTarget.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/HitListSorting.h"
#include "commands/windows/HitLists.h"
#include "commands/windows/HitlistTools.h"
#include "commands/windows/ThumbnailWindow.h"
#include "commands/windows/WindowMakers.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/common/CaptureDataCommand.h"

#include "platform/forms/FormRegistry.h"

namespace tvx::windows {

namespace {

const QString kEMail = QStringLiteral("&eMail");
const QString kOcr = QStringLiteral("&OCR");

} // namespace

// The menus are made without a parent widget, so the unique_ptrs alone own them; entries and
// submenus belong to their menus. The builders run last because they need the menus, store_ and
// items_ in place.
frm_PopUp::frm_PopUp(archive::ArchiveStore& store, QWidget* parent)
    : QWidget(parent), store_(store), hitlist_(std::make_unique<QMenu>(QStringLiteral("Hitlist"))),
      zavoduvs_(std::make_unique<QMenu>(QStringLiteral("ZavoDuvs"))),
      image_(std::make_unique<QMenu>(QStringLiteral("Image"))),
      cold_(std::make_unique<QMenu>(QStringLiteral("COLD"))) {
    forms::registerForm(*this, commands::kPopUpWindow);
    hitlist_->setObjectName(QStringLiteral("men_hitlist"));
    zavoduvs_->setObjectName(QStringLiteral("men_zavoduvs"));
    image_->setObjectName(QStringLiteral("men_image"));
    cold_->setObjectName(QStringLiteral("men_cold"));
    buildHitlistMenu();
    buildImageMenu();
    buildColdMenu();
    buildThumbnailMenu();
}

frm_PopUp::~frm_PopUp() = default;

// Names are upper-cased on storing and on lookup, so "men_ZavoDuvs_close" and "men_zavoduvs_close"
// find the same entry. An unknown name gives null, which callers have to check.
QAction* frm_PopUp::menuItem(QStringView name) const {
    return items_.value(name.toString().toUpper(), nullptr);
}

// As in the other setters, an unknown name is passed over silently, so a misspelt one shows up
// only as an item that does not change.
void frm_PopUp::setItemEnabled(QStringView name, bool enabled) {
    if (QAction* item = menuItem(name)) {
        item->setEnabled(enabled);
    }
}

void frm_PopUp::setItemShown(QStringView name, bool shown) {
    if (QAction* item = menuItem(name)) {
        item->setVisible(shown);
    }
}

void frm_PopUp::setItemChecked(QStringView name, bool checked) {
    if (QAction* item = menuItem(name)) {
        // A new action is not checkable, and only a checkable one can be checked. The item stays
        // checkable even when checked is false, so from then on a click toggles the mark by itself
        // before triggered is sent.
        item->setCheckable(true);
        item->setChecked(checked);
    }
}

bool frm_PopUp::itemChecked(QStringView name) const {
    const QAction* item = menuItem(name);
    return item != nullptr && item->isChecked();
}

// Adds to what the item already does rather than replacing it: two calls for one name run both
// functions on a click, after any command connected by the builders. The item is the context
// object, so the connection ends with it; whatever work captures must stay valid until then.
void frm_PopUp::onItemChosen(QStringView name, std::function<void()> work) {
    if (QAction* item = menuItem(name)) {
        connect(item, &QAction::triggered, item, [work = std::move(work)] { work(); });
    }
}

// QMenu::popup() returns at once without waiting for a choice, so item states have to be set
// before this call. The position is in screen coordinates.
void frm_PopUp::popUp(Menu menu, QPoint at) {
    switch (menu) {
    case Menu::Hitlist:
        hitlist_->popup(at);
        break;
    case Menu::Image:
        image_->popup(at);
        break;
    case Menu::Thumbnails:
        zavoduvs_->popup(at);
        break;
    case Menu::Cold:
        cold_->popup(at);
        break;
    }
}

// The menu owns the new action; items_ only points to it. Names must be unique across all four
// menus, regardless of case, because insert() replaces an equal key and the earlier item could no
// longer be found.
QAction* frm_PopUp::item(QMenu& menu, const QString& name, std::int16_t textNumber,
                         const QString& design) {
    QAction* action = menu.addAction(textNumber != 0 ? services::Get_Text(textNumber) : design);
    action->setObjectName(name);
    items_.insert(name.toUpper(), action);
    return action;
}

// A submenu is filed under its menu action, the entry seen in the parent menu, so hiding or
// disabling it by name affects the way into the whole submenu. Both objects carry the name, as a
// walk over actions() meets the action and not the QMenu.
QMenu* frm_PopUp::submenu(QMenu& menu, const QString& name, std::int16_t textNumber,
                          const QString& design) {
    QMenu* sub = menu.addMenu(textNumber != 0 ? services::Get_Text(textNumber) : design);
    sub->setObjectName(name);
    sub->menuAction()->setObjectName(name);
    items_.insert(name.toUpper(), sub->menuAction());
    return sub;
}

// Separators are filed too, so that one can be hidden together with the items it sets apart.
void frm_PopUp::separator(QMenu& menu, const QString& name) {
    QAction* line = menu.addSeparator();
    line->setObjectName(name);
    items_.insert(name.toUpper(), line);
}

// The window is looked up on each click, so no pointer is kept to a window that may since have
// closed. Without it the code is dropped.
void frm_PopUp::sendToArchive(std::int16_t code) {
    if (auto* archive =
            commands::findWindow<commands::ArchiveCommandTarget>(commands::kArchiveWindow)) {
        archive->Action(code);
    }
}

void frm_PopUp::buildHitlistMenu() {
    QMenu& m = *hitlist_;
    // The row tools act on the hit-list window's active slot.
    const auto tool = [this](QAction* action, void (commands::HitlistTools::*command)()) {
        connect(action, &QAction::triggered, this, [command] {
            if (auto* tools =
                    commands::findWindow<commands::HitlistTools>(commands::kHitlistWindow)) {
                (tools->*command)();
            }
        });
    };
    // The argument is 1 for the ascending item and 2 for the descending one. The connections below
    // copy this lambda, as the local ends with the build.
    const auto sortHitlist = [](std::int16_t gruppe) {
        if (auto* hitlist =
                commands::findWindow<commands::HitListSorting>(commands::kHitlistWindow)) {
            hitlist->SortHitlist(gruppe);
        }
    };
    connect(item(m, QStringLiteral("men_hitlist_sort_ascend"), 12788), &QAction::triggered, this,
            [sortHitlist] { sortHitlist(1); });
    connect(item(m, QStringLiteral("men_hitlist_sort_descent"), 12789), &QAction::triggered, this,
            [sortHitlist] { sortHitlist(2); });
    separator(m, QStringLiteral("men_hitlist_dummy5"));
    connect(item(m, QStringLiteral("men_hitlist_print"), 12484), &QAction::triggered, this,
            [this] { sendToArchive(52); });
    tool(item(m, QStringLiteral("men_hitlist_export"), 12782),
         &commands::HitlistTools::exportToFile);
    tool(item(m, QStringLiteral("men_hitlist_export_clipboard"), 12783),
         &commands::HitlistTools::exportToClipboard);
    tool(item(m, QStringLiteral("men_hitlist_set_fontsize"), 13232),
         &commands::HitlistTools::chooseFont);
    separator(m, QStringLiteral("men_hitlist_dummy4"));
    QMenu* sendTo = submenu(m, QStringLiteral("men_hitlist_send_to"), 12871);
    connect(item(*sendTo, QStringLiteral("men_hitlist_send_to_quillbox"), 12875),
            &QAction::triggered, this, [this] { sendToArchive(59); });
    item(*sendTo, QStringLiteral("men_hitlist_send_to_location"), 12874);
    connect(item(*sendTo, QStringLiteral("men_hitlist_send_to_user"), 13044), &QAction::triggered,
            this, [this] { sendToArchive(61); });
    separator(*sendTo, QStringLiteral("men_hitlist_dummy8"));
    connect(item(*sendTo, QStringLiteral("men_hitlist_send_to_file"), 181), &QAction::triggered,
            this, [this] { sendToArchive(63); });
    separator(*sendTo, QStringLiteral("men_hitlist_dummy7"));
    connect(item(*sendTo, QStringLiteral("men_hitlist_send_to_eMail"), 0, kEMail),
            &QAction::triggered, this, [this] { sendToArchive(60); });
    separator(m, QStringLiteral("men_hitlist_dummy1"));
    tool(item(m, QStringLiteral("men_hitlist_add_column"), 12786),
         &commands::HitlistTools::sumColumn);
    tool(item(m, QStringLiteral("men_hitlist_combine_rows"), 12862),
         &commands::HitlistTools::combineRows);
    // Hidden items are still created and filed, so menuItem() finds them and setItemShown() can
    // bring them up.
    item(m, QStringLiteral("men_hitlist_delete_rows"), 236)->setVisible(false);
    item(m, QStringLiteral("men_hitlist_filter_images"), 12071)->setVisible(false);
    QMenu* ocr = submenu(m, QStringLiteral("men_hitlist_ocr"), 0, kOcr);
    item(*ocr, QStringLiteral("men_hitlist_ocr_fulltext"), 12612)->setVisible(false);
    item(*ocr, QStringLiteral("men_hitlist_ocr_zones"), 12613)->setVisible(false);
    separator(*ocr, QStringLiteral("men_hitlist_ocr_dummy6"));
    menuItem(u"men_hitlist_ocr_dummy6")->setVisible(false);
    item(*ocr, QStringLiteral("men_hitlist_ocr_copy_text"), 13372);
    separator(m, QStringLiteral("men_hitlist_dummy2"));
    QMenu* select = submenu(m, QStringLiteral("men_hitlist_select"), 12870);
    tool(item(*select, QStringLiteral("men_hitlist_select_all"), 12392),
         &commands::HitlistTools::selectAll);
    tool(item(*select, QStringLiteral("men_hitlist_change_selections"), 12394),
         &commands::HitlistTools::toggleSelection);
    tool(item(*select, QStringLiteral("men_hitlist_delete_selections"), 12787),
         &commands::HitlistTools::removeSelection);
    // The capture items follow the archive open when the menus load.
    const archive::ArchiveStore& store = store_;
    // ascentPresent() is asked only of an open store. The answer is taken once: an archive opened
    // later does not change these items until the window is built again.
    const bool ascent = store.IsOpen() && store.ascentPresent();
    separator(m, QStringLiteral("men_hitlist_ascent_dummy"));
    menuItem(u"men_hitlist_ascent_dummy")->setVisible(ascent);
    QAction* exportAscent = item(m, QStringLiteral("men_hitlist_export_ascent"), 0);
    // Without capture data the item keeps an empty caption, since its text number is 0 and no
    // design is given, and it is hidden below.
    if (ascent) {
        exportAscent->setText(services::Get_Text(13308));
    }
    exportAscent->setVisible(ascent);
    connect(exportAscent, &QAction::triggered, this, [] { showCaptureDataOfCurrentRow(); });
    separator(m, QStringLiteral("men_hitlist_dummy3"));
    item(m, QStringLiteral("men_hitlist_close"), 12009); // only closes the menu
}

void frm_PopUp::buildImageMenu() {
    QMenu& m = *image_;
    item(m, QStringLiteral("men_image_info"), 12103);
    QMenu* layers =
        submenu(m, QStringLiteral("men_image_palvera_layers"), 0, QStringLiteral("Palvera"));
    // Array position, name and data agree: i = 1 gives "men_image_palvera_layer(1)", text 13399
    // and data 1. A handler can thus read the layer from the action instead of taking its name
    // apart.
    const std::int16_t layerTexts[3] = {13383, 13399, 13384};
    for (int i = 0; i < 3; ++i) {
        QAction* layer =
            item(*layers, QStringLiteral("men_image_palvera_layer(%1)").arg(i), layerTexts[i]);
        layer->setData(i); // the item's Index
        layer->setCheckable(true);
    }
    separator(m, QStringLiteral("men_image_dummy5"));
    item(m, QStringLiteral("men_Image_copy_print"), 12892);
    item(m, QStringLiteral("men_image_copy_ocr"), 12893);
    item(m, QStringLiteral("men_image_create_copy"), 13111);
    separator(m, QStringLiteral("men_image_dummy2"));
    item(m, QStringLiteral("men_image_fit_all"), 12084);
    item(m, QStringLiteral("men_image_fit_width"), 12082);
    item(m, QStringLiteral("men_image_fit_1_1"), 12085);
    separator(m, QStringLiteral("men_image_dummy3"));
    QAction* position = item(m, QStringLiteral("men_image_change_position"), 13108);
    // The mode counts although the item is hidden here: if it is shown later, it comes up disabled
    // in library mode.
    position->setEnabled(!services::programState().LibraryMode);
    position->setVisible(false);
    QMenu* ocr = submenu(m, QStringLiteral("men_image_ocr"), 0, kOcr);
    item(*ocr, QStringLiteral("men_image_ocr_fulltext"), 12612);
    item(*ocr, QStringLiteral("men_image_ocr_zones"), 12613);
    // Hiding the entry takes the whole submenu out of reach; the items inside keep their own
    // visible state.
    ocr->menuAction()->setVisible(false);
    separator(m, QStringLiteral("men_image_dummy4"));
    menuItem(u"men_image_dummy4")->setVisible(false);
    QMenu* sendTo = submenu(m, QStringLiteral("men_image_send_to"), 12871);
    connect(item(*sendTo, QStringLiteral("men_image_send_to_quillbox"), 12875), &QAction::triggered,
            this, [this] { sendToArchive(67); });
    item(*sendTo, QStringLiteral("men_image_send_to_location"), 12874);
    connect(item(*sendTo, QStringLiteral("men_image_send_to_user"), 13044), &QAction::triggered,
            this, [this] { sendToArchive(68); });
    separator(*sendTo, QStringLiteral("men_image_dummy6"));
    connect(item(*sendTo, QStringLiteral("men_image_send_to_file"), 181), &QAction::triggered, this,
            [this] { sendToArchive(66); });
    separator(*sendTo, QStringLiteral("men_image_dummy7"));
    connect(item(*sendTo, QStringLiteral("men_image_send_to_email"), 0, kEMail),
            &QAction::triggered, this, [this] { sendToArchive(69); });
    separator(m, QStringLiteral("men_image_dummy1"));
    item(m, QStringLiteral("men_image_close"), 12009);
}

// Marked thumbnails go as such, else the page shown; the hit-list grids
// are repainted afterwards.
void frm_PopUp::sendThumbnailsToFolder() {
    int marked = 0;
    if (auto* thumbnails =
            commands::findWindow<commands::ThumbnailWindow>(commands::kThumbnailWindow)) {
        marked = thumbnails->taggedCount();
    }
    // With 3 marked thumbnails the code is 72. With none marked, or no thumbnail window found,
    // marked is 0 and the code is 67, the one men_image_send_to_quillbox sends.
    sendToArchive(marked > 0 ? 72 : 67);
    if (auto* hitlist = commands::findWindow<commands::HitLists>(commands::kHitlistWindow)) {
        hitlist->tgrdHitlist(0).Refresh();
        hitlist->tgrdHitlist(1).Refresh();
    }
}

void frm_PopUp::buildColdMenu() {
    QMenu& m = *cold_;
    item(m, QStringLiteral("men_cold_new_index"), 12975);
    item(m, QStringLiteral("men_cold_collect_pages"), 12015);
    separator(m, QStringLiteral("mne_cold_dummy1"));
    item(m, QStringLiteral("men_cold_new_filter"), 12970);
    separator(m, QStringLiteral("men_cold_dummy2"));
    item(m, QStringLiteral("men_cold_close"), 382);
}

void frm_PopUp::buildThumbnailMenu() {
    QMenu& m = *zavoduvs_;
    QMenu* ocr = submenu(m, QStringLiteral("men_zavoduvs_ocr"), 0, kOcr);
    item(*ocr, QStringLiteral("men_zavoduvs_ocr_fulltext"), 12612);
    item(*ocr, QStringLiteral("men_zavoduvs_ocr_zones"), 12613);
    separator(*ocr, QStringLiteral("men_zavoduvs_dummy6"));
    item(*ocr, QStringLiteral("men_zavoduvs_ocr_copy_text"), 13372);
    separator(m, QStringLiteral("men_ZavoDuvs_dummy1"));
    QMenu* sendTo = submenu(m, QStringLiteral("men_zavoduvs_send_to"), 12871);
    connect(item(*sendTo, QStringLiteral("men_zavoduvs_send_to_quillbox"), 12875),
            &QAction::triggered, this, [this] { sendThumbnailsToFolder(); });
    item(*sendTo, QStringLiteral("men_zavoduvs_send_to_location"), 12874);
    connect(item(*sendTo, QStringLiteral("men_zavoduvs_send_to_user"), 13044), &QAction::triggered,
            this, [this] { sendToArchive(71); });
    separator(*sendTo, QStringLiteral("men_zavoduvs_dummy4"));
    item(*sendTo, QStringLiteral("men_zavoduvs_send_to_file"), 181);
    separator(*sendTo, QStringLiteral("men_zavoduvs_dummy5"));
    item(*sendTo, QStringLiteral("men_zavoduvs_send_to_email"), 0, kEMail);
    separator(m, QStringLiteral("men_zavoduvs_dummy3"));
    QMenu* select = submenu(m, QStringLiteral("men_zavoduvs_select"), 12870);
    // These names differ in case from the ones above, which the upper-cased keys even out.
    item(*select, QStringLiteral("men_ZavoDuvs_select_all"), 12392);
    item(*select, QStringLiteral("men_ZavoDuvs_change_selections"), 12394);
    item(*select, QStringLiteral("men_ZavoDuvs_delete_selections"), 12787);
    separator(m, QStringLiteral("men_ZavoDuvs_dummy2"));
    item(m, QStringLiteral("men_ZavoDuvs_close"), 382);
}

void registerPopupWindow(archive::ArchiveStore& store) {
    // The maker keeps a reference to store, which must therefore outlive the registration. A
    // reload runs the constructor anew and so picks up the archive open at that time.
    commands::registerWindowMaker(commands::kPopUpWindow, [&store]() -> QWidget* {
        return &forms::loadForm<frm_PopUp>(store);
    });
}

} // namespace tvx::windows
