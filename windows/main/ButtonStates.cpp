// Which menus and buttons of the main window are enabled, shown, pressed or
// checked: by the page shown, the open archive, the hit list's record, the
// user level and the settings. Every procedure sets the controls from the
// program's current state; the bar keeps no state of its own.
//
// A disabled button is hidden unless "Show inactive Buttons" is on, in two
// forms: show-or-hide (shown exactly when enabled, else by the setting) and
// hide-only (hidden when disabled and the setting is off, else unchanged).

#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "commands/windows/ImageWindow.h"
#include "commands/windows/WorkRows.h"
#include "controls/button/KVButton.h"
#include "controls/label/KVLabel.h"
#include "controls/panels/KVContainer.h"
#include "search/HitList.h"
#include "search/HitListSource.h"
#include "services/state/ArchiveChoice.h"
#include "services/state/ProgramState.h"
#include "windows/common/WindowServices.h"
#include "windows/main/HiddenMark.h"
#include "windows/main/MainWindowParts.h"
#include "windows/main/frm_Main.h"

#include "imaging/include/KVView.h"
#include "platform/forms/FormRegistry.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolBar>

namespace tvx::windows {

using kvcontrols::KVButton;
using namespace mainwindow;

namespace {

// The full "true" of the State parameters. Many procedures below enable on any non-zero State but
// show a button on this value alone, so a State of 1 enables it and leaves its visibility to the
// setting.
constexpr std::int16_t kTrue = -1;

// Read afresh at each call, so a changed setting takes effect the next time a procedure sets the
// controls.
bool showInactive() {
    return services::programState().Settings.ShowInactiveButtons;
}

// Runs a step; a failing one is passed over and the next runs.
template <typename Step> void step(Step s) {
    // Only exceptions derived from std::exception stop here. A variable filled inside a step
    // therefore needs a usable value beforehand, as hitOK and edoc have with false.
    try {
        s();
    } catch (const std::exception&) {
        // The button bar is set with errors ignored: a button that cannot be
        // set keeps its state and the others are still set.
    }
}

// The run-time type picks the setter: the program's own buttons and labels have theirs, other
// widgets take Qt's. This lets mixed lists, such as the page field with its label, be handled in
// one loop.
void setEnabledOf(QWidget& control, bool enabled) {
    if (auto* button = qobject_cast<KVButton*>(&control)) {
        button->setButtonEnabled(enabled);
    } else if (auto* label = qobject_cast<kvcontrols::KVLabel*>(&control)) {
        label->setLabelEnabled(enabled);
    } else {
        control.setEnabled(enabled);
    }
}

// Without an archive window that has work rows the answer is false, so callers need no null check
// of their own.
bool postindexMode() {
    auto* rows = archiveWindow<commands::WorkRows>();
    return rows != nullptr && rows->PostindexMode();
}

} // namespace

// Touches visibility only; the caller enables the control separately. With enabled false and the
// setting on, the control stays in view as inactive.
void frm_Main::showOrHide(QWidget& control, bool enabled) {
    control.setVisible(enabled || showInactive());
}

// Never shows anything: a control hidden earlier stays hidden even with enabled true, so another
// call has to bring it back.
void frm_Main::hideOnly(QWidget& control, bool enabled) {
    if (!enabled && !showInactive()) {
        control.setVisible(false);
    }
}

// ---- Load -------------------------------------------------------------------------

void frm_Main::Init_ToolbarButtons() {
    // Brings the bar to its starting state. Pictures are taken from the Image8_ holders and from
    // cmdMemo_[0], so those must have theirs before this runs. Buttons 1 and 2 of cmd1_ start
    // disabled; setSearchButtons is what switches the pair later.
    cmdOffice_[0]->setVisible(false);
    cmdOffice_[1]->setVisible(false);
    cmd1_[1]->setPictureUp(Image8_[2]->pictureUp());
    cmd1_[1]->setToolTip(QStringLiteral("180"));
    cmd1_[1]->setButtonEnabled(false);
    hideOnly(*cmd1_[1], false);
    cmd1_[2]->setPictureUp(Image8_[3]->pictureUp());
    cmd1_[2]->setToolTip(QStringLiteral("12242"));
    cmd1_[2]->setButtonEnabled(false);
    hideOnly(*cmd1_[2], false);
    cmd1_[4]->setPictureUp(cmdMemo_[0]->pictureUp());
    cmd1_[4]->setToolTip(QStringLiteral("12333"));
    static const char* const hidden[] = {
        "men_file_edit_archives",
        "men_file_test_archive",
        "men_file_repair_archive",
        "men_file_export_archive",
        "men_file_import",
        "men_file_prepare_cd",
        "men_file_choose_scanner",
        "men_file_dummy2",
        "men_search_fast_search",
        "men_search_dummy1",
        "men_edit_recognize_barcode",
        "men_edit_use_filter",
        "men_edit_scan",
        "men_edit_search",
        "men_edit_edit",
        "men_edit_postindex",
        "men_edit_dummy1",
        "men_edit_dummy3",
        "men_edit_delete",
        "men_edit_split_record",
        "men_edit_show_index",
        "men_options_edit_thesaurus",
        "men_options_edit_keywords",
        "men_options_setup_scanner",
        "men_options_show_ticker_status",
        "men_options_user_setup",
        "men_options_active_user",
        "men_options_choose_barcode",
        "men_options_setup_brightness",
        "men_options_hide_record",
        "men_options_add_annotation",
        "men_options_edit_annotation",
        "men_options_generate_report",
        "men_options_delete_annotation",
        "men_options_hide_annotations",
        "men_options_dummy1",
        "men_options_dummy2",
        "men_options_imagefilter",
        "men_options_compression_settings",
        "men_library",
        "men_cold",
        "men_ocr",
        "men_help_dummy2",
        "men_help_contents",
        "men_help_search_for",
        "men_help_dummy4",
    };
    for (const char* name : hidden) {
        // Hiding is separate from enabling: procedures below still pass some of these names, such
        // as men_edit_delete, to setItemEnabled. A name without a menu item is passed over.
        if (QAction* item = menuItem(QString::fromLatin1(name))) {
            item->setVisible(false);
        }
    }
}

// ---- The page state -------------------------------------------------------------------

void frm_Main::Set_ToolbarButtons(std::int16_t State) {
    // State 0 means no page is shown and any other value that one is; kTrue also switches the view
    // buttons on without counting images, and 255 means 0 with the page buttons left alone.
    // Results are gathered first (hits, embedded document, view) and then applied group by group.
    const services::ProgramState& s = services::programState();
    const archive::ArchiveStore& store = store_;
    bool hitOK = false;
    // In postindex mode list 0 is asked instead of the active one. If the question fails, hitOK
    // stays false and the controls that need hits go off.
    step([&] { hitOK = searchOK(postindexMode() ? 0 : activeList()); });
    bool keepPage = false;
    if (State == 255) {
        // Replaced before shown and edoc are worked out, so 255 acts as "no page" for everything
        // except the page buttons.
        State = 0;
        keepPage = true;
    }
    bool edoc = false;
    // With a page shown the image window itself knows whether it holds an embedded document;
    // without one the program state's flag decides.
    step([&] {
        if (State != 0) {
            commands::ImageWindow* image = commands::Get_ImageForm();
            edoc = image != nullptr && image->EDOCMode();
        } else {
            edoc = s.EmbeddedDocumentShown;
        }
    });
    const bool shown = State != 0;

    // Page buttons.
    if (!keepPage) {
        // Buttons 0, 1, 4 and 5 need only a page. Buttons 2 and 3 also need hits, which is why
        // they are set apart below, and library mode leaves those two as they are.
        for (auto pair : {std::pair{1, 5}, std::pair{0, 4}}) {
            cmdImage_[pair.first]->setButtonEnabled(shown);
            cmdImage_[pair.second]->setButtonEnabled(shown);
            showOrHide(*cmdImage_[pair.first], shown);
            showOrHide(*cmdImage_[pair.second], shown);
        }
        if (!s.LibraryMode) {
            for (int i : {3, 2}) {
                cmdImage_[i]->setButtonEnabled(hitOK && shown);
                showOrHide(*cmdImage_[i], cmdImage_[i]->buttonEnabled());
            }
        }
    }
    // Page field and page count.
    for (QWidget* w : {static_cast<QWidget*>(txt_image_), static_cast<QWidget*>(lblImage_)}) {
        setEnabledOf(*w, shown);
        showOrHide(*w, shown);
    }
    // Thumbnails, hit list and memo keep their enabled state.
    for (KVButton* b : {cmd2_[6], cmd2_[9], cmd1_[4]}) {
        // Only visibility is brought up to date here, in case the setting has changed; enabling
        // these three belongs to the record procedures.
        showOrHide(*b, b->buttonEnabled());
    }
    bool view = State == kTrue;
    if (!view) {
        // A State of 0 does not by itself switch the view buttons off: while one image is still
        // counted, view is true and they stay usable though the page buttons are off.
        step([&] { view = Count_ShownImages() != 0; });
    }
    // View buttons.
    for (int i = 0; i <= 8; ++i) {
        // Button 6 follows the hit list's record, not the view, and was dealt with above.
        if (i == 6) {
            continue;
        }
        // For an embedded document just buttons 3 and 5 work, whatever view says.
        const bool e = edoc ? (i == 3 || i == 5) : view;
        cmd2_[i]->setButtonEnabled(e);
        if (!e) {
            // State 1 is the released position; without this a button disabled while pressed would
            // stay down.
            cmd2_[i]->setButtonState(1);
        }
        showOrHide(*cmd2_[i], e);
    }
    for (int i = 10; i <= 12; ++i) {
        const bool e = !edoc && view;
        cmd2_[i]->setButtonEnabled(e);
        showOrHide(*cmd2_[i], e);
    }
    // Copy: its visibility follows the page state, not its enabled state.
    const bool copy = shown && !edoc;
    cmd3_[0]->setButtonEnabled(copy);
    setItemEnabled(u"men_edit_copy", copy);
    // An embedded document with State -1 thus leaves the copy button disabled but in view, while
    // the print button below is hidden unless inactive buttons are shown.
    cmd3_[0]->setVisible(!(State == 0 && !showInactive()));
    // Print.
    cmd1_[3]->setButtonEnabled(copy);
    showOrHide(*cmd1_[3], copy);
    // Record function buttons.
    if (!s.OpenArchiveText.isEmpty()) {
        bool record = false;
        // Asks the active list even in postindex mode, unlike hitOK, so the two answers can
        // differ.
        step([&] { record = searchOK(activeList()); });
        if (record) {
            cmdMemo_[0]->setButtonEnabled(true);
            cmdMemo_[0]->setVisible(true);
            cmd1_[4]->setButtonEnabled(true);
            cmd1_[4]->setVisible(true);
            if (s.UserLevel > 60) {
                for (int i = 1; i <= 4; ++i) {
                    // With an embedded document only button 1 stays enabled and 2 to 4 go off.
                    // hideOnly can take these buttons away but not bring them back;
                    // Set_RecordMenus is what shows them.
                    const bool e = edoc ? i == 1 : shown;
                    cmdMemo_[i]->setButtonEnabled(e);
                    hideOnly(*cmdMemo_[i], e);
                }
            }
        } else {
            for (KVButton* b : cmdMemo_) {
                b->setButtonEnabled(false);
                // Sets visibility outright, so with the setting on, buttons hidden earlier
                // reappear as inactive ones.
                b->setVisible(showInactive());
            }
        }
    } else {
        // With no archive open the buttons are also released, so none stays pressed for the next
        // archive.
        for (KVButton* b : cmdMemo_) {
            b->setButtonState(1);
            b->setButtonEnabled(false);
            hideOnly(*b, false);
        }
        step([&] {
            if (services::archiveChoice().ArchiveName.isEmpty()) {
                // Leaves only this step; the brightness controls below are still handled.
                return;
            }
            if (auto* image = commands::findWindow<commands::ImageWindow>(commands::kImageWindow)) {
                // Modes 3 and above end when no archive is open. Lower ones stay, among them mode
                // 2, which the copy commands set.
                if (image->KVView1().MouseMode() >= 3) {
                    image->KVView1().setMouseMode(0);
                }
            }
        });
        QWidget* brightness[] = {HScroll1_, KVLabel1_, Text1_, Check2_};
        for (QWidget* w : brightness) {
            setEnabledOf(*w, false);
        }
        if (!showInactive()) {
            for (QWidget* w : brightness) {
                w->setVisible(false);
            }
        }
    }
    // Delete and split.
    auto split = [this](bool e) { setItemEnabled(u"men_edit_split_record", e); };
    auto del = [this](bool e) { setItemEnabled(u"men_edit_delete", e); };
    // In postindex mode State -1 offers delete without split, while State 0 switches split off and
    // leaves delete as it was. In a read-only archive or library mode neither branch acts, so both
    // entries keep their state.
    if (State == kTrue) {
        if (s.UserLevel >= 80 && !store.ReadOnlyArchive && !s.LibraryMode) {
            const bool post = postindexMode();
            split(!post);
            del(true);
        }
    } else if (!s.LibraryMode && !store.ReadOnlyArchive) {
        if (postindexMode()) {
            split(false);
        } else {
            split(shown);
            del(shown);
        }
    }
    setItemEnabled(u"men_display_next_image", shown);
    setItemEnabled(u"men_display_prev_image", shown);
    // Image menus.
    static const char* const imageMenus[] = {
        "men_display_fit_width", "men_display_rotate_image_left", "men_display_rotate_image_right",
        "men_display_zoom_in",   "men_display_zoom_out",          "men_display_flip_image",
        "men_help_image_info",   "men_file_print_image"};
    for (const char* name : imageMenus) {
        // An embedded document turns these entries off even while view is true.
        setItemEnabled(QString::fromLatin1(name), !edoc && view);
    }
    const bool tools =
        !edoc && !(s.UserLevel == 60 || s.LibraryMode || store.ReadOnlyArchive) && shown;
    setItemEnabled(u"men_edit_recognize_barcode", tools);
    setItemEnabled(u"men_edit_use_filter", tools);
    setItemEnabled(u"men_edit_copy", !edoc && shown);
    setItemEnabled(u"men_display_next_record", hitOK && shown);
    setItemEnabled(u"men_display_prev_record", hitOK && shown);
    // Fit-all and 1:1 remain available for an embedded document as long as view is true; the zoom
    // window does not.
    setItemEnabled(u"men_display_fit_all", view);
    setItemEnabled(u"men_display_1_1", view);
    setItemEnabled(u"men_display_zoom_window", view && !edoc);
}

// ---- Level and read-only state ---------------------------------------------------------

void frm_Main::Set_MenuAccess() {
    // Apart from the additional bar, this procedure only hides and disables. After a change to a
    // higher level or a writable archive, other procedures have to enable the entries again.
    const services::ProgramState& s = services::programState();
    const bool readOnly = store_.ReadOnlyArchive;
    conBrightness_->setVisible(false);
    // The used size shows while an archive is open: only the used-size
    // indicator shows it again, so a refresh of the menus (the hit-list
    // window's list switch) must not take it away for good.
    if (!store_.IsOpen() || services::programState().LibraryMode) {
        conIndicator_->setVisible(false);
    }
    cmdOffice_[0]->setVisible(false);
    cmdOffice_[1]->setVisible(false);
    // The limits differ by one step: level 80 loses this entry but keeps the administrative ones
    // below, and level 81 keeps both.
    if (s.UserLevel <= 80) {
        setItemEnabled(u"men_file_edit_archives", false);
    }
    // A read-only archive takes the same entries away at any level, so level 90 on one ends up
    // like level 70.
    if (s.UserLevel < 80 || readOnly) {
        menuItem(u"men_add_ins")->setVisible(false);
        static const char* const administrative[] = {"men_edit_split_record",
                                                     "men_options_setup_brightness",
                                                     "men_options_choose_barcode",
                                                     "men_file_prepare_cd",
                                                     "men_options_setup_scanner",
                                                     "men_options_active_user",
                                                     "men_options_imagefilter",
                                                     "men_options_edit_thesaurus",
                                                     "men_options_edit_keywords",
                                                     "men_library_edit",
                                                     "men_cold",
                                                     "men_file_choose_scanner",
                                                     "men_edit_recognize_barcode",
                                                     "men_edit_use_filter",
                                                     "men_options_generate_report"};
        for (const char* name : administrative) {
            setItemEnabled(QString::fromLatin1(name), false);
        }
        cmd1_[5]->setButtonEnabled(false);
        hideOnly(*cmd1_[5], false);
    }
    // The stored setting decides here and overrides whatever showAdditionalToolbar did before.
    additionalBar_->setVisible(s.Settings.AdditionalToolbar);
}

// ---- The hit list's record ------------------------------------------------------------

void frm_Main::Set_RecordMenus() {
    // Has two ways through: with a record in the active list it enables what the level allows and
    // returns early, otherwise it disables the whole group. It must run again after the record or
    // its note changes, because the check mark and picture of the hide command are derived here.
    const services::ProgramState& s = services::programState();
    const bool readOnly = store_.ReadOnlyArchive;
    bool edoc = false;
    if (KVView* viewer = imageFormViewer()) {
        // A bitmap handle of 32000 is taken as the mark of an embedded document. Without an image
        // viewer edoc stays false.
        edoc = viewer->hBmp() == 32000;
    }
    if (searchOK(activeList())) {
        setItemEnabled(u"men_file_print_hitlist", true);
        for (KVButton* b : {cmdMemo_[0], cmd1_[4], cmd2_[6]}) {
            b->setButtonEnabled(true);
            // Shown outright, which undoes an earlier hideOnly.
            b->setVisible(true);
        }
        setItemEnabled(u"men_display_show_zavoduvs", true);
        cmd2_[9]->setButtonEnabled(true);
        cmd2_[9]->setVisible(true);
        setItemEnabled(u"men_edit_show_hitlist", true);
        setItemEnabled(u"men_options_memo", true);
        // When this condition fails the four entries are left as they were, not disabled. For an
        // embedded document barcode and filter go off, but delete and split stay on.
        if (s.UserLevel >= 80 && !readOnly && !s.LibraryMode) {
            setItemEnabled(u"men_edit_recognize_barcode", !edoc);
            setItemEnabled(u"men_edit_use_filter", !edoc);
            setItemEnabled(u"men_edit_delete", true);
            setItemEnabled(u"men_edit_split_record", true);
        }
        if (s.UserLevel >= 61 && !readOnly) {
            setItemEnabled(u"men_options_hide_record", true);
            for (const char* name : {"men_options_add_annotation", "men_options_edit_annotation",
                                     "men_options_delete_annotation"}) {
                setItemEnabled(QString::fromLatin1(name), !edoc);
            }
            for (int i = 1; i <= 4; ++i) {
                // Hiding a record works for embedded documents too; the annotation buttons 2 to 4
                // do not, and then stay visible only if inactive buttons are shown.
                const bool allowed = i == 1 || !edoc;
                cmdMemo_[i]->setVisible(showInactive() || allowed);
                cmdMemo_[i]->setButtonEnabled(allowed);
                cmdMemo_[i]->setButtonState(1);
            }
        }
        search::HitList* list = activeHitList();
        // A negative row means the list stands on no record, so the note cannot be read and the
        // check mark and picture keep their last state.
        if (list != nullptr && list->currentRow() >= 0) {
            std::optional<std::string> note;
            // A null note stays an empty optional, which keeps it distinct from a note with empty
            // text.
            if (const dao::Variant v = list->field("Note"); !v.isNull()) {
                note = v.toText();
            }
            if (s.UserLevel < 61) {
                return;
            }
            const bool hidden = isHiddenNote(note);
            // men_options_hide_record_Click reads this check mark to decide which way to toggle,
            // so it has to mirror the stored note.
            setItemChecked(u"men_options_hide_record", hidden);
            // Picture 0 stands for a hidden record and picture 1 for a visible one; the branch
            // without a record goes back to 1.
            cmdMemo_[1]->setPictureUp(Image8_[hidden ? 0 : 1]->pictureUp());
        }
        // Keeps the disabling part below from undoing what was just enabled.
        return;
    }
    for (const char* name : {"men_file_print_hitlist", "men_edit_recognize_barcode",
                             "men_edit_use_filter", "men_edit_delete", "men_edit_split_record",
                             "men_options_memo", "men_options_hide_record"}) {
        setItemEnabled(QString::fromLatin1(name), false);
    }
    setItemChecked(u"men_options_hide_record", false);
    for (const char* name : {"men_options_add_annotation", "men_options_edit_annotation",
                             "men_options_delete_annotation"}) {
        setItemEnabled(QString::fromLatin1(name), false);
    }
    cmdMemo_[1]->setPictureUp(Image8_[1]->pictureUp());
    // Releases and disables all the record buttons, memo and hide included, and hides them unless
    // the setting shows inactive ones.
    Enable_RecordFunctionButtons(0);
    cmd1_[4]->setButtonEnabled(false);
    hideOnly(*cmd1_[4], false);
    cmd2_[6]->setButtonEnabled(false);
    hideOnly(*cmd2_[6], false);
    setItemEnabled(u"men_display_show_zavoduvs", false);
    cmd2_[9]->setButtonEnabled(false);
    hideOnly(*cmd2_[9], false);
    setItemEnabled(u"men_edit_show_hitlist", false);
}

// ---- The button family ----------------------------------------------------------------

void frm_Main::Release_AnnotationButtons() {
    // Buttons 0 and 1 are left out: cmdMemo_Click runs a command for them, while 2 to 4 are the
    // annotation buttons.
    for (int i : {2, 3, 4}) {
        cmdMemo_[i]->setButtonState(1);
    }
}

void frm_Main::Enable_RecordFunctionButtons(std::int16_t State) {
    for (KVButton* b : cmdMemo_) {
        // Each call is a step of its own, so a button that fails to release is still disabled and
        // hidden.
        step([&] { b->setButtonState(1); });
        step([&] { b->setButtonEnabled(State != 0); });
        step([&] { b->setVisible(State == kTrue || showInactive()); });
    }
}

void frm_Main::Enable_PageButtons(std::int16_t State) {
    for (int i : {2, 3}) {
        cmdImage_[i]->setButtonEnabled(State != 0);
        cmdImage_[i]->setVisible(State == kTrue || showInactive());
    }
}

void frm_Main::Set_PostPageButtons(std::int16_t State) {
    // Asks list 0, as Set_ToolbarButtons does in postindex mode. With State -1 and no hits,
    // buttons 0, 1, 4 and 5 go on while 2 and 3 stay off.
    const bool hits = searchOK(0);
    for (int i = 0; i <= 5; ++i) {
        const bool e = (i == 2 || i == 3) ? State != 0 && hits : State != 0;
        cmdImage_[i]->setButtonEnabled(e);
        cmdImage_[i]->setVisible(e || showInactive());
    }
}

void frm_Main::Set_PostViewButtons(std::int16_t State) {
    // Buttons 6 and 9 are missing because Enable_ZavoDuvsButton and Enable_HitlistButton set them.
    for (int i : {0, 1, 2, 3, 4, 5, 7, 8, 10, 11, 12}) {
        cmd2_[i]->setButtonEnabled(State != 0);
        // Buttons 0 to 8 are released unless State is kTrue, so a pressed one keeps its position
        // when the view goes on. Buttons 10 to 12 are not released here, just as in
        // Set_ToolbarButtons.
        if (i <= 8 && State != kTrue) {
            cmd2_[i]->setButtonState(1);
        }
        cmd2_[i]->setVisible(State == kTrue || showInactive());
    }
}

void frm_Main::Set_PostFileButtons(std::int16_t State) {
    for (KVButton* b : {cmd3_[0], cmd1_[3]}) {
        b->setButtonEnabled(State != 0);
        b->setVisible(State == kTrue || showInactive());
    }
}

void frm_Main::Enable_HitlistButton(std::int16_t State) {
    cmd2_[9]->setButtonEnabled(State != 0);
    cmd2_[9]->setVisible(State == kTrue || showInactive());
}

void frm_Main::Enable_MemoButton(std::int16_t State) {
    cmd1_[4]->setButtonEnabled(State != 0);
    cmd1_[4]->setVisible(State == kTrue || showInactive());
}

void frm_Main::Enable_ZavoDuvsButton(std::int16_t State) {
    cmd2_[6]->setButtonEnabled(State != 0);
    cmd2_[6]->setVisible(State == kTrue || showInactive());
}

// The two flags are independent and the setting for inactive buttons is not asked; the caller
// decides about visibility.
void frm_Main::setSearchButtons(bool enabled, bool shown) {
    for (int i : {1, 2}) {
        cmd1_[i]->setButtonEnabled(enabled);
        cmd1_[i]->setVisible(shown);
    }
}

// Changes only the bar on screen, not the stored setting, so the next Set_MenuAccess may reverse
// it.
void frm_Main::showAdditionalToolbar(bool shown) {
    additionalBar_->setVisible(shown);
}

void frm_Main::Disable_MemoButton() {
    // Differs from Enable_MemoButton(0) when inactive buttons are shown: that call makes the
    // button visible, this one leaves its visibility alone.
    cmd1_[4]->setButtonEnabled(false);
    hideOnly(*cmd1_[4], false);
}

} // namespace tvx::windows
