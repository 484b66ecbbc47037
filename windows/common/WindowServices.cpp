#include "windows/common/WindowServices.h"

#include "commands/WindowNames.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/ImageWindow.h"

#include "imaging/include/KVView.h"

#include "platform/forms/FormRegistry.h"

#include <QWidget>

namespace tvx::windows {

void Set_FormBusy(QWidget& window) {
    window.setCursor(Qt::WaitCursor);
    window.setEnabled(false);
}

void Clear_FormBusy(QWidget& window) {
    window.unsetCursor();
    window.setEnabled(true);
}

std::int16_t Count_ShownImages() {
    std::int16_t n = 0;
    for (commands::ImageWindow* image :
         commands::findWindows<commands::ImageWindow>(commands::kImageWindow)) {
        if (image->KVView1().hBmp() != 0) {
            ++n;
        }
    }
    return n;
}

} // namespace tvx::windows
