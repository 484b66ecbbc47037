// The work behind the items of the image context menu: fit, area copy and
// print, page text to the clipboard, working copies, image information,
// the layers of a layered page and moving the page. The send-to items are
// the pop-up window's own.

#include "commands/WindowNames.h"
#include "commands/windows/ButtonBar.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/ImageWindow.h"
#include "commands/windows/PageShower.h"
#include "commands/windows/PopupWindow.h"
#include "commands/windows/WindowMakers.h"
#include "imaging/include/KVView.h"
#include "pages/PageDocuments.h"
#include "pages/PvDecompression.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/common/MdiChild.h"
#include "windows/common/ProgramMessage.h"
#include "windows/image/frm_Image.h"

#include "platform/forms/FormRegistry.h"
#include "platform/forms/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QPointer>

namespace tvx::windows {

namespace {

// The pop-up window the commands are connected to: once for each pop-up
// window loaded.
QPointer<QWidget> connectedPopup;

// Takes its window from Get_ImageForm, where the other commands here ask mainImageWindow. The mode
// goes to the viewer unchanged, and without a window nothing happens.
void fit(short mode) {
    if (commands::ImageWindow* image = commands::Get_ImageForm()) {
        image->KVView1().setFitImage(mode);
    }
}

// Copies and prints nothing itself: it only switches the viewer's mouse mode. The annotation
// buttons are released even when there is no image window.
void copyOrPrintArea() {
    if (commands::ImageWindow* image = mainImageWindow()) {
        image->KVView1().setMouseMode(2);
    }
    if (auto* buttons = commands::findWindow<commands::ButtonBar>(commands::kMainWindow)) {
        buttons->Release_AnnotationButtons();
    }
}

void pageTextToClipboard() {
    QClipboard* clipboard = QApplication::clipboard();
    // Emptied before the page is looked at, so without an image window or page text the clipboard
    // ends up empty and does not keep older content that could be taken for this page's text.
    clipboard->clear();
    commands::ImageWindow* image = mainImageWindow();
    if (image == nullptr) {
        return;
    }
    const QString text = pages::pageText(image->KVView1().Filename());
    if (!text.isEmpty()) {
        clipboard->setText(text);
    }
}

void showImageInformation() {
    QWidget* info = commands::loadWindow(commands::kImageInfoWindow);
    if (auto* dialog = qobject_cast<QDialog*>(info)) {
        // A dialog holds the command here until it is closed. Any other widget is made application
        // modal before it is shown, and the command returns at once.
        dialog->exec();
    } else if (info != nullptr) {
        info->setWindowModality(Qt::ApplicationModal);
        info->show();
    }
}

// The check marks of the three layer items; item 0 is the mask, 1 the
// foreground colours, 2 the background. The colours need the mask.
QString layerItem(int index) {
    return QStringLiteral("men_image_palvera_layer(%1)").arg(index);
}

// Brings the three marks into agreement, copies them to the shared decompression parameters and
// then reloads the page. With mask and foreground both on, choosing item 0 arrives here with the
// mask already off; the foreground is then turned off too, giving bitonal 0 and foreground 0.
void chooseLayer(commands::PopupWindow& popup, int index) {
    // A chosen item has already turned its mark.
    if (index == 0 && popup.itemChecked(layerItem(1)) && !popup.itemChecked(layerItem(0))) {
        popup.setItemChecked(layerItem(1), false);
    }
    // Runs whichever way item 1 was turned, so switching the foreground off also leaves the mask
    // on.
    if (index == 1) {
        popup.setItemChecked(layerItem(0), true);
    }
    // A reference to parameters kept outside this function: they must be set before the reload,
    // and they stay set even when no image window is there to reload.
    pages::PVDecompressionParams& params = pages::pvDecompressionParams();
    params.bitonal = popup.itemChecked(layerItem(0)) ? 1 : 0;
    params.foreground = popup.itemChecked(layerItem(1)) ? 1 : 0;
    params.background = popup.itemChecked(layerItem(2)) ? 1 : 0;
    if (commands::ImageWindow* image = mainImageWindow()) {
        image->ReLoadPVF();
    }
}

void changePosition() {
    if (auto* pages = commands::findWindow<commands::PageShower>(commands::kArchiveWindow)) {
        pages->Move_Image(0, 0);
    }
}

void on(commands::PopupWindow& popup, const char* name, std::function<void()> work) {
    popup.onItemChosen(QString::fromLatin1(name), std::move(work));
}

} // namespace

// Looks for the first free place among the working copies, opens a new image window there and
// gives it a duplicate of the main window's page. Returns false, after a message, only when every
// place holds a window with a page.
bool createWorkingCopy(archive::ArchiveStore& store) {
    services::ProgramState& state = services::programState();
    for (QPointer<QObject>& place : state.WorkingCopyWindows) {
        auto* held = qobject_cast<frm_Image*>(place.data());
        // A place is free when its window has been destroyed, which empties the QPointer, or when
        // its viewer holds no page.
        if (held != nullptr && held->KVView1().hBmp() != 0) {
            continue;
        }
        frm_Image& copy = forms::loadForm<frm_Image>(store, true);
        placeInMainFrame(copy);
        place = &copy;
        if (commands::ImageWindow* image = mainImageWindow()) {
            // The copy gets a slot of its own instead of sharing the main window's. If no positive
            // slot comes back, the window is still shown, without this page, and the result is
            // still true.
            const std::int16_t slot = pages::duplicatePageSlot(image->KVView1().hBmp());
            if (slot > 0) {
                copy.KVView1().sethBmp(slot);
            }
        }
        showWithFrame(copy);
        return true;
    }
    Show_Message(services::Get_Text(13063), forms::vbInformation);
    return false;
}

void connectImageContextCommands(archive::ArchiveStore& store) {
    auto* popup = commands::findWindow<commands::PopupWindow>(commands::kPopUpWindow);
    // Calling this again for the same pop-up window does nothing, so its items are not connected
    // twice. The QPointer becomes null when that window is destroyed, so a newly loaded one is
    // connected afresh.
    if (popup == nullptr || connectedPopup == &popup->form()) {
        return;
    }
    connectedPopup = &popup->form();
    on(*popup, "men_image_fit_1_1", [] { fit(100); });
    on(*popup, "men_image_fit_all", [] { fit(-2); });
    on(*popup, "men_image_fit_width", [] { fit(-1); });
    on(*popup, "men_Image_copy_print", copyOrPrintArea);
    on(*popup, "men_image_copy_ocr", pageTextToClipboard);
    // The store is captured by reference and must outlive the connection.
    on(*popup, "men_image_create_copy", [&store] { createWorkingCopy(store); });
    on(*popup, "men_image_info", showImageInformation);
    on(*popup, "men_image_change_position", changePosition);
    for (int i = 0; i < 3; ++i) {
        // The index is captured by value because the loop variable is gone when the item is
        // chosen; the pop-up window is looked up again at that moment.
        popup->onItemChosen(layerItem(i), [i] {
            if (auto* p = commands::findWindow<commands::PopupWindow>(commands::kPopUpWindow)) {
                chooseLayer(*p, i);
            }
        });
    }
}

} // namespace tvx::windows
