// The view and navigation commands: the View and Window menus, the page and
// record buttons, the view buttons, the page field and the brightness
// fields. They act on an image window's viewer, send archive commands, or
// show another window.

#include "commands/WindowNames.h"
#include "commands/windows/ArchiveCommandTarget.h"
#include "commands/windows/HitlistWindow.h"
#include "commands/windows/ThumbnailWindow.h"
#include "commands/windows/WindowMakers.h"
#include "commands/windows/WorkRows.h"
#include "controls/button/KVButton.h"
#include "controls/label/KVLabel.h"
#include "services/components/IniAccess.h"
#include "services/state/ProgramState.h"
#include "windows/common/ArrangedPlaces.h"
#include "windows/common/MdiChild.h"
#include "windows/main/MainWindowParts.h"
#include "windows/main/ZoomSteps.h"
#include "windows/main/frm_Main.h"

#include "imaging/include/KVView.h"
#include "platform/forms/FormRegistry.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>

#include <cmath>

namespace tvx::windows {

using commands::ArchiveCommand;
using namespace mainwindow;

// Without a loaded archive window the command is dropped silently, so callers send it without
// checking first.
void frm_Main::sendArchiveCommand(ArchiveCommand command) {
    if (auto* archive = archiveWindow<commands::ArchiveCommandTarget>()) {
        archive->Action(command);
    }
}

// ---- Viewer -----------------------------------------------------------------------

void frm_Main::setZoom(int percent) {
    // Positive values are percentages, while the menu commands pass -2 to fit the whole image and
    // -1 to fit its width. Nothing happens without an image window.
    if (KVView* viewer = imageFormViewer()) {
        viewer->setFitImage(static_cast<short>(percent));
    }
}

void frm_Main::men_display_fit_all_Click() {
    setZoom(-2);
}

void frm_Main::men_display_fit_width_Click() {
    setZoom(-1);
}

void frm_Main::men_display_1_1_Click() {
    setZoom(100);
}

// Works out the next zoom from the shown width and the bitmap's own width, not from a stored
// percentage, so it also steps on from a fitted image.
void frm_Main::zoomStep(bool in) {
    KVView* viewer = imageFormViewer();
    if (viewer == nullptr) {
        return;
    }
    const double width = viewer->ImageWidth();
    const double bitmap = viewer->BitmapWidth();
    // An empty result leaves the zoom as it is.
    if (const std::optional<int> next = zoomStepPercent(width, bitmap, in)) {
        viewer->setFitImage(static_cast<short>(*next));
    }
}

void frm_Main::men_display_zoom_in_Click() {
    zoomStep(true);
}

void frm_Main::men_display_zoom_out_Click() {
    zoomStep(false);
}

void frm_Main::men_display_zoom_window_Click() {
    cmd2_Click(0);
}

// Goes on to cmd2_Click only while the button's state is 0, which there selects mouse mode 1 and
// releases the annotation buttons. With state 1 nothing happens, so mouse mode 0 is never chosen
// from here.
void frm_Main::followZoomWindow() {
    if (cmd2_[0]->buttonState() == 0) {
        men_display_zoom_window_Click();
    }
}

void frm_Main::men_display_rotate_image_right_Click() {
    if (KVView* viewer = imageFormViewer()) {
        viewer->setOrientation(static_cast<short>(rotatedRight(viewer->Orientation())));
    }
}

void frm_Main::men_display_rotate_image_left_Click() {
    if (KVView* viewer = imageFormViewer()) {
        viewer->setOrientation(static_cast<short>(rotatedLeft(viewer->Orientation())));
    }
}

void frm_Main::men_display_flip_image_Click() {
    // Flipping acts on the window held in ActiveImageWindow, while the rotations act on the one
    // Get_ImageForm gives; with several image windows loaded the two can differ.
    if (KVView* viewer = activeImageViewer()) {
        viewer->setOrientation(static_cast<short>(flipped(viewer->Orientation())));
    }
}

// Stores the mode in the user's section of the program INI and in the shared settings before it
// looks for a viewer, so the choice is kept even when no image window is loaded.
void frm_Main::setDisplayMode(std::int16_t mode) {
    services::ProgramState& s = services::programState();
    services::iniAccess().WriteValue(s.UserSectionPrefix + QStringLiteral("Settings"),
                                     QStringLiteral("Displaymode"), QString::number(mode),
                                     s.ProgramIniPath, 150);
    s.Settings.DisplayMode = mode;
    if (KVView* viewer = imageFormViewer()) {
        viewer->setGreyscale(mode);
    }
}

// ---- Pages and records ----------------------------------------------------------------

void frm_Main::men_display_next_image_Click() {
    sendArchiveCommand(ArchiveCommand::NextPage);
}

void frm_Main::men_display_prev_image_Click() {
    sendArchiveCommand(ArchiveCommand::PreviousPage);
}

namespace {

// A record being edited is stored before the hit list moves.
void saveEditedRecord() {
    // The same archive window is asked for in two roles: WorkRows tells whether the edit switch is
    // shown, ArchiveCommandTarget takes the save command. Both must be found before anything is
    // sent.
    auto* rows = archiveWindow<commands::WorkRows>();
    auto* archive = archiveWindow<commands::ArchiveCommandTarget>();
    if (rows != nullptr && archive != nullptr && rows->editSwitchShown()) {
        archive->Action(ArchiveCommand::SaveEditedRecord);
    }
}

} // namespace

void frm_Main::men_display_prev_record_Click() {
    // The save has to come first: once the hit list has moved, the archive window would be on
    // another record than the one edited.
    saveEditedRecord();
    sendArchiveCommand(ArchiveCommand::PreviousRecord);
}

void frm_Main::men_display_next_record_Click() {
    saveEditedRecord();
    sendArchiveCommand(ArchiveCommand::NextRecord);
}

void frm_Main::cmdImage_Click(std::int16_t Index) {
    switch (Index) {
    case 0:
        men_display_prev_image_Click();
        break;
    case 1:
        men_display_next_image_Click();
        break;
    case 2:
        sendArchiveCommand(ArchiveCommand::PreviousRecord);
        break;
    case 3:
        sendArchiveCommand(ArchiveCommand::NextRecord);
        break;
    case 4:
        // GoToPage carries no page number, so the page field is filled before the command is sent.
        txt_image_->setText(QStringLiteral("1"));
        sendArchiveCommand(ArchiveCommand::GoToPage);
        break;
    case 5:
        // The caption of lblImage_ holds the page count, so copying it into the field asks for the
        // last page.
        txt_image_->setText(lblImage_->caption());
        sendArchiveCommand(ArchiveCommand::GoToPage);
        break;
    default:
        break;
    }
}

// Sends the command only for a value above 0 and up to the page count. With a count of 12, typing
// 12 goes through, while 0 or 13 sends nothing and stays in the field.
void frm_Main::txt_image_Enter() {
    const double typed = pageFieldValue(txt_image_->text());
    const double count = pageFieldValue(lblImage_->caption());
    if (typed > 0 && typed <= count) {
        sendArchiveCommand(ArchiveCommand::GoToPage);
    }
}

void frm_Main::Text1_Change(std::int16_t Index) {
    if (Index != 1) {
        return;
    }
    const double v = pageFieldValue(Text1_->text());
    // Only a value from 0 to 255 that differs from the scroll bar's moves it: 300 leaves the bar
    // where it is, and 127.6 is rounded to 128.
    if (v != HScroll1_->value() && v >= 0 && v <= 255) {
        HScroll1_->setValue(static_cast<int>(std::nearbyint(v)));
    }
}

// ---- Buttons ---------------------------------------------------------------------------

void frm_Main::cmd2_Click(std::int16_t Index) {
    switch (Index) {
    case 0:
        if (KVView* viewer = imageFormViewer()) {
            // The button's state is read here, not changed. State 1 selects mouse mode 0; any
            // other state selects mode 1 and releases the annotation buttons. Without a viewer
            // neither happens.
            if (cmd2_[0]->buttonState() == 1) {
                viewer->setMouseMode(0);
            } else {
                viewer->setMouseMode(1);
                Release_AnnotationButtons();
            }
        }
        break;
    case 1:
        men_display_zoom_in_Click();
        break;
    case 2:
        men_display_zoom_out_Click();
        break;
    case 3:
        men_display_1_1_Click();
        break;
    case 4:
        men_display_fit_width_Click();
        break;
    case 5:
        men_display_fit_all_Click();
        break;
    case 6:
        men_display_show_zavoduvs_Click();
        break;
    case 7:
        men_display_rotate_image_left_Click();
        break;
    case 8:
        men_display_rotate_image_right_Click();
        break;
    case 9:
        men_edit_show_hitlist_click();
        break;
    case 10:
        // The mode numbers run against the button order: buttons 10, 11 and 12 set modes 2, 1 and
        // 0.
        setDisplayMode(2);
        break;
    case 11:
        setDisplayMode(1);
        break;
    case 12:
        setDisplayMode(0);
        break;
    default:
        break;
    }
}

// ---- Other windows -------------------------------------------------------------------

void frm_Main::men_display_show_zavoduvs_Click() {
    const services::ProgramState& s = services::programState();
    // With the thumbnails shown, the command has two effects: it brings their window forward when
    // another one is active, and hides them when theirs is active already. A second call in a row
    // therefore hides what the first brought forward.
    if (s.ThumbnailsShown) {
        if (upperName(ActiveForm()) != commands::kThumbnailWindow.toUpper()) {
            if (QWidget* thumbnails = forms::findForm(commands::kThumbnailWindow)) {
                // A child window sits inside a QMdiSubWindow, and the MDI area activates that
                // frame, not the widget in it.
                if (auto* frame = qobject_cast<QMdiSubWindow*>(thumbnails->parentWidget())) {
                    mdiArea_->setActiveSubWindow(frame);
                }
                thumbnails->setFocus();
            }
        } else {
            sendArchiveCommand(ArchiveCommand::HideThumbnails);
        }
        return;
    }
    // The window is loaded and given its own command before the archive window is told to show the
    // thumbnails. ShowThumbnails is sent even when the load gives no window.
    if (auto* thumbnails =
            commands::loadWindowAs<commands::ThumbnailWindow>(commands::kThumbnailWindow)) {
        thumbnails->Action(28);
    }
    sendArchiveCommand(ArchiveCommand::ShowThumbnails);
}

void frm_Main::men_edit_show_hitlist_click() {
    try {
        // upperName gives an empty string when no child is active, which cannot match, so
        // ActiveForm is not null inside this branch.
        if (upperName(ActiveForm()) == commands::kHitlistWindow.toUpper()) {
            QWidget* hitlist = ActiveForm();
            // Hides the surrounding frame where there is one; a hit-list window without a frame is
            // hidden itself. Either way it stays loaded, so a later call can show it again.
            if (auto* frame = qobject_cast<QMdiSubWindow*>(hitlist->parentWidget())) {
                frame->hide();
            } else {
                hitlist->hide();
            }
            return;
        }
        // The flag alone is not enough: if it is set but the window is not loaded, control falls
        // through to ShowHitlist below.
        if (services::programState().HitlistShown) {
            if (QWidget* hitlist = forms::findForm(commands::kHitlistWindow)) {
                if (auto* frame = qobject_cast<QMdiSubWindow*>(hitlist->parentWidget())) {
                    frame->show();
                    mdiArea_->setActiveSubWindow(frame);
                }
                // The frame is shown and activated first, so that the window inside it can then
                // take the focus.
                showInFront(*hitlist);
                return;
            }
        }
        sendArchiveCommand(ArchiveCommand::ShowHitlist);
    } catch (const std::exception&) {
        // The hit-list command passes over any failing step.
    }
}

void frm_Main::men_edit_show_index_Click() {
    auto* archive = archiveWindow<commands::WorkRows>();
    if (archive == nullptr) {
        return;
    }
    // Toggles the roll-up. Switching it from true to false also moves the focus to the archive
    // window's form; switching it to true leaves the focus alone.
    if (archive->ctlRollUp1_State()) {
        archive->ctlRollUp1_SetState(false);
        archive->form().setFocus();
    } else {
        archive->ctlRollUp1_SetState(true);
    }
}

// Collects the visible, unminimised frames, computes one rectangle for each and applies them at
// the end. Arrangement 3 works on the minimised frames instead, and other numbers do nothing.
void frm_Main::arrangeWindows(int Arrangement) {
    switch (Arrangement) {
    case 0:
    case 1:
    case 2: {
        // The shown windows, back to front; none smaller than its content
        // needs.
        QList<QMdiSubWindow*> shown;
        for (QMdiSubWindow* frame : mdiArea_->subWindowList(QMdiArea::StackingOrder)) {
            if (frame->isVisible() && !frame->isMinimized()) {
                // A maximised frame has to return to its normal state before it can take a size
                // and place of its own.
                frame->showNormal();
                shown.append(frame);
            }
        }
        // The cascade reads shown.front(), so an empty list must not get past here.
        if (shown.isEmpty()) {
            return;
        }
        const QSize area = mdiArea_->viewport()->size();
        std::vector<QRect> places;
        if (Arrangement == 0) {
            std::vector<CascadeWindow> windows;
            for (QMdiSubWindow* frame : shown) {
                windows.push_back({frame->size(), leastFrameSize(*frame)});
            }
            // One title bar down and right for each window.
            places = cascadedPlaces(area, windows, shown.front()->contentsMargins().top());
        } else {
            // In the order the windows were opened: the archive and search
            // windows first, the result windows after them.
            QList<QMdiSubWindow*> opened;
            // Creation order would also list hidden and minimised frames, so only those already
            // collected in shown are taken over.
            for (QMdiSubWindow* frame : mdiArea_->subWindowList(QMdiArea::CreationOrder)) {
                if (shown.contains(frame)) {
                    opened.append(frame);
                }
            }
            std::vector<QSize> least;
            for (QMdiSubWindow* frame : opened) {
                least.push_back(leastFrameSize(*frame));
            }
            places =
                tiledPlaces(area, least,
                            Arrangement == 1 ? TileDirection::Horizontal : TileDirection::Vertical);
            // places follows the order of opened, so shown must take that order too; otherwise the
            // loop below would give frames each other's rectangles.
            shown = opened;
        }
        // Frame and rectangle are paired by index, so places needs at least as many entries as
        // shown.
        for (qsizetype i = 0; i < shown.size(); ++i) {
            shown[i]->setGeometry(places[static_cast<std::size_t>(i)]);
        }
        break;
    }
    case 3: {
        // Minimised windows in a row along the bottom edge.
        int x = 0;
        for (QMdiSubWindow* frame : mdiArea_->subWindowList()) {
            if (frame->isMinimized()) {
                // x adds up the widths placed so far: frames 160 wide land at 0, 160 and 320. In a
                // viewport 600 high, a frame 30 high gets its top at 570.
                frame->move(x, mdiArea_->viewport()->height() - frame->height());
                x += frame->width();
            }
        }
        break;
    }
    default:
        break;
    }
}

} // namespace tvx::windows
