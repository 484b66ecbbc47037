// The post-index row as the row switch brings it up: the list of page
// files waiting in the post-index folder (in name order, letter case
// aside), the position kept from an earlier visit, and the file at that
// position in the image window.

#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/ImageWindow.h"
#include "commands/windows/MainWindow.h"
#include "commands/windows/WindowMakers.h"
#include "services/state/ProgramState.h"
#include "windows/archive/ViewerAccess.h"
#include "windows/archive/frm_Archiv.h"
#include "windows/common/MaskedDate.h"

#include "controls/button/KVButton.h"
#include "controls/label/KVLabel.h"
#include "controls/maskedtext/KVMaskedText.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include <algorithm>

namespace tvx::windows {

QString frm_Archiv::postIndexFolder() const {
    const services::ProgramState& s = services::programState();
    if (s.Settings.CustomizedPostIndex == 1) {
        return s.Settings.CustomizedPostindexPath;
    }
    return store_.m_FullArchivName + QStringLiteral(".QBX/POSTIDX/");
}

void frm_Archiv::enterPostIndexRow() {
    m_PostindexMode = true;
    lstPost_.clear();
    const QDir folder(postIndexFolder());
    for (const QFileInfo& f : folder.entryInfoList(QDir::Files)) {
        if (f.suffix().compare(QStringLiteral("tif"), Qt::CaseInsensitive) == 0) {
            lstPost_ << f.fileName();
        }
    }
    std::sort(lstPost_.begin(), lstPost_.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    m_PostCount = static_cast<std::int16_t>(lstPost_.size());
    if (m_PostPos > m_PostCount) {
        m_PostPos = m_PostCount;
    } else if (m_PostPos == 0) {
        m_PostPos = 1;
    }
    for (int k = 0; k <= 3; ++k) {
        rows_->button(FieldRow::PostIndex, k).setButtonEnabled(true);
    }
    commands::MainWindow* main = mainWindow();
    if (m_PostCount < 1) {
        if (auto* image = commands::findWindow<commands::ImageWindow>(commands::kImageWindow)) {
            ViewerAccess(findViewer(image->form())).setHBmp(0);
        }
        m_PostPos = 0;
        m_PostCount = 0;
        if (main != nullptr) {
            main->txt_image().setText(QStringLiteral("0"));
            main->lblImage().setCaption(QStringLiteral("0"));
            main->Set_PostPageButtons(0);
        }
    } else {
        for (int i = 0; i < 5; ++i) {
            if (rows_->m_FieldAttribut.at(static_cast<std::size_t>(i)) == 3) {
                kvcontrols::KVMaskedText& field = rows_->field(FieldRow::PostIndex, i);
                field.setText(dateForMask(QDate::currentDate(), field.editMask(), false));
            }
        }
        if (main != nullptr) {
            main->Set_PostPageButtons(-1);
        }
        Show_Postimage();
    }
    kvcontrols::KVMaskedText& first = rows_->field(FieldRow::PostIndex, 0);
    if (!first.isHidden()) {
        first.setFocus();
    }
}

std::int16_t frm_Archiv::Show_Postimage() {
    std::int16_t result = 0;
    if (m_PostPos >= 1 && m_PostPos <= m_PostCount) {
        const QString path = postIndexFolder() + lstPost_.at(m_PostPos - 1);
        auto* image = commands::loadWindowAs<commands::ImageWindow>(commands::kImageWindow);
        if (image != nullptr && QFileInfo::exists(path)) {
            ViewerAccess viewer(findViewer(image->form()));
            if (viewer.hBmp() <= 0) {
                viewer.setFitImage(-2);
            }
            viewer.setFilename(path);
            image->form().show();
            result = 1;
        }
    }
    if (commands::MainWindow* main = mainWindow()) {
        main->txt_image().setText(QString::number(m_PostPos));
        main->lblImage().setCaption(QString::number(m_PostCount));
    }
    return result;
}

} // namespace tvx::windows
