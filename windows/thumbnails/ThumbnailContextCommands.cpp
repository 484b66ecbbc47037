// The work behind the mark items of the thumbnail context menu: every mark
// set, inverted or cleared, for as many pages as the main window's page
// count names. The send-to items are the pop-up window's own.

#include "commands/WindowNames.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/PageBox.h"
#include "commands/windows/PopupWindow.h"
#include "commands/windows/ThumbnailWindow.h"
#include "controls/label/KVLabel.h"
#include "imaging/include/KVFPic.h"
#include "windows/thumbnails/frm_MiniPics.h"

#include <QPointer>

#include <algorithm>

namespace tvx::windows {

namespace {

// The pop-up window the commands are connected to: once for each pop-up
// window loaded.
QPointer<QWidget> connectedPopup;

enum class Marks { Set, Invert, Clear };

void mark(Marks how) {
    auto* thumbnails = commands::findWindow<frm_MiniPics>(commands::kThumbnailWindow);
    if (thumbnails == nullptr) {
        return;
    }
    int count = 0;
    if (auto* pageBox = commands::findWindow<commands::PageBox>(commands::kMainWindow)) {
        count = pageBox->shownPageCount();
    }
    KVFPic& list = thumbnails->KVFPic1();
    // Marks past the list's items are ignored.
    const int n = std::min(count, static_cast<int>(list.listCount()));
    for (int i = 0; i < n; ++i) {
        short value = 0;
        switch (how) {
        case Marks::Set:
            value = -1;
            break;
        case Marks::Invert:
            value = list.SelectList(i) != 0 ? 0 : -1;
            break;
        case Marks::Clear:
            value = 0;
            break;
        }
        list.SetSelectList(i, value);
    }
    list.Refresh();
}

void on(commands::PopupWindow& popup, const char* name, Marks how) {
    popup.onItemChosen(QString::fromLatin1(name), [how] { mark(how); });
}

} // namespace

void connectThumbnailContextCommands() {
    auto* popup = commands::findWindow<commands::PopupWindow>(commands::kPopUpWindow);
    if (popup == nullptr || connectedPopup == &popup->form()) {
        return;
    }
    connectedPopup = &popup->form();
    on(*popup, "men_ZavoDuvs_select_all", Marks::Set);
    on(*popup, "men_ZavoDuvs_change_selections", Marks::Invert);
    on(*popup, "men_ZavoDuvs_delete_selections", Marks::Clear);
}

} // namespace tvx::windows
