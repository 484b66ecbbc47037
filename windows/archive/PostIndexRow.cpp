// The post-index row as the row switch brings it up: the list of page
// files waiting in the post-index folder (in name order, letter case
// aside), the position kept from an earlier visit, the file at that
// position in the image window, and the controls that go with a shown
// waiting page.

#include "archive/location/PostIndexFolder.h"
#include "archive/records/PostIndexStore.h"
#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/ImageWindow.h"
#include "commands/windows/MainWindow.h"
#include "commands/windows/PageBox.h"
#include "commands/windows/WindowMakers.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/archive/frm_Archiv.h"

#include "imaging/include/KVView.h"
#include "windows/common/MaskedDate.h"
#include "windows/common/ProgramMessage.h"

#include "controls/button/KVButton.h"
#include "controls/maskedtext/KVMaskedText.h"

#include <QDate>
#include <QFileInfo>

namespace tvx::windows {

namespace {

constexpr std::int16_t kTextNotATiff = 12350;
constexpr std::int16_t kShortDate = 3;

// Looks the window up and may give null, which the callers take to mean there is no viewer to
// empty. Show_Postimage goes through loadWindowAs instead, because it needs a window to show the
// page in.
commands::ImageWindow* imageWindow() {
    return commands::findWindow<commands::ImageWindow>(commands::kImageWindow);
}

} // namespace

// File names are appended to this text without a separator, so it has to end with one.
QString frm_Archiv::postIndexFolder() const {
    return archive::postIndexFolder(store_.fullArchiveName());
}

// m_PostPos counts from 1, and 0 means no waiting page. The folder is read anew at each visit, so
// the kept position is fitted to the new count: position 7 with 3 files becomes 3, and 0 with 3
// files becomes 1. With no files the branch below puts it back to 0.
void frm_Archiv::enterPostIndexRow() {
    m_PostindexMode = true;
    lstPost_ = archive::waitingPages(postIndexFolder());
    m_PostCount = static_cast<std::int16_t>(lstPost_.size());
    if (m_PostPos > m_PostCount) {
        m_PostPos = m_PostCount;
    } else if (m_PostPos == 0) {
        m_PostPos = 1;
    }
    // Set_PostImageButtons decides again on buttons 1 and 2 further down; 0 and 3 keep this state,
    // so the fields can be cleared even when no page waits.
    for (int k = 0; k <= 3; ++k) {
        rows_->button(FieldRow::PostIndex, k).setButtonEnabled(true);
    }
    if (m_PostCount < 1) {
        if (commands::ImageWindow* image = imageWindow()) {
            image->KVView1().sethBmp(0);
        }
        m_PostPos = 0;
        m_PostCount = 0;
        if (auto* pageBox = mainWindow<commands::PageBox>()) {
            pageBox->showPagePosition(0, 0);
        }
        Set_PostImageButtons(false);
    } else {
        // Today's date replaces whatever a date field held from an earlier visit, written in the
        // form its edit mask asks for.
        for (int i = 0; i < 5; ++i) {
            if (rows_->m_FieldAttribut.at(static_cast<std::size_t>(i)) == kShortDate) {
                kvcontrols::KVMaskedText& f = rows_->field(FieldRow::PostIndex, i);
                f.setText(dateForMask(QDate::currentDate(), f.editMask(), false));
            }
        }
        // Must come before Show_Postimage, which may switch the controls off again for a file that
        // cannot be shown or when the list runs empty.
        Set_PostImageButtons(true);
        Show_Postimage();
    }
    // The whole text is selected because "+" and "-" act as commands only then; otherwise they are
    // typed into the field.
    kvcontrols::KVMaskedText& first = rows_->field(FieldRow::PostIndex, 0);
    if (!first.isHidden()) {
        first.setFocus();
        first.setSelStart(0);
        first.setSelLength(static_cast<int>(first.text().size()));
    }
}

// Gives 0 when no position is valid, no window came up or the viewer refused the file. That holds
// even if discarding the file brought the next page up through dropShownWaitingPage. Each such
// round shortens the list by one, so the mutual calls end.
std::int16_t frm_Archiv::Show_Postimage() {
    std::int16_t result = 0;
    if (m_PostPos >= 1 && m_PostPos <= m_PostCount) {
        const QString name = lstPost_.at(m_PostPos - 1);
        const QString path = postIndexFolder() + name;
        auto* image = commands::loadWindowAs<commands::ImageWindow>(commands::kImageWindow);
        if (image != nullptr) {
            KVView& viewer = image->KVView1();
            // Read before setFilename changes the slot: the fit is set only for a viewer that was
            // empty, so paging from one image to the next keeps the fit in use.
            const bool showedImage = viewer.hBmp() != 0;
            viewer.setFilename(path);
            if (QFileInfo::exists(path) && viewer.hBmp() == 0) {
                // The file is there, but it is no page the viewer can show.
                const int answer = Show_Message(services::Get_Text(kTextNotATiff, path),
                                                forms::vbYesNo | forms::vbInformation);
                if (answer == forms::vbYes) {
                    showNotices(archive::discardPostindexImage(store_, {postIndexFolder(), name, 0})
                                    .notices);
                    dropShownWaitingPage();
                } else {
                    // On "No" the file stays in the list at its position; only the controls go
                    // off.
                    Set_PostImageButtons(false);
                }
                return 0;
            }
            if (!showedImage) {
                viewer.setFitImage(-2);
            }
            result = 1;
            if (!image->form().isVisible()) {
                image->form().show();
            }
            image->form().raise();
        }
    }
    if (auto* pageBox = mainWindow<commands::PageBox>()) {
        pageBox->showPagePosition(m_PostPos, m_PostCount);
    }
    return result;
}

// Takes the page off the list only; the file itself is the caller's concern. The next page moves
// up into the same position: dropping 2 of 3 shows the former third page as 2, while dropping 3 of
// 3 steps back to 2.
void frm_Archiv::dropShownWaitingPage() {
    if (m_PostPos >= 1 && m_PostPos <= lstPost_.size()) {
        lstPost_.removeAt(m_PostPos - 1);
    }
    m_PostCount = static_cast<std::int16_t>(lstPost_.size());
    if (m_PostCount > 0) {
        if (m_PostPos > m_PostCount) {
            m_PostPos = m_PostCount;
        }
        Show_Postimage();
        return;
    }
    if (commands::ImageWindow* image = imageWindow()) {
        image->KVView1().sethBmp(0);
    }
    m_PostPos = 0;
    m_PostCount = 0;
    if (auto* pageBox = mainWindow<commands::PageBox>()) {
        pageBox->showPagePosition(0, 0);
    }
    Set_PostImageButtons(false);
}

void frm_Archiv::Set_PostImageButtons(bool Setmode) {
    const services::ProgramState& s = services::programState();
    const bool showInactive = s.Settings.ShowInactiveButtons;
    // A disabled button stays visible only if the settings ask for inactive buttons.
    auto showAs = [&](QWidget& w, bool enabled) { w.setVisible(enabled || showInactive); };
    for (int k : {1, 4, 5}) {
        kvcontrols::KVButton& b = rows_->button(FieldRow::PostIndex, k);
        b.setButtonEnabled(Setmode);
        showAs(b, Setmode);
    }
    kvcontrols::KVButton& append = rows_->button(FieldRow::PostIndex, 2);
    // Appending also needs a shown record. This is judged only when the method runs, so
    // storeShownWaitingPage sets the button itself once a record has been stored.
    append.setButtonEnabled(Setmode && m_AktConnect() > 0);
    showAs(append, append.buttonEnabled());
    auto* main = mainWindow<commands::MainWindow>();
    if (main == nullptr) {
        return;
    }
    main->enablePageBox(Setmode);
    auto enable = [&](std::initializer_list<const char*> names, bool on) {
        for (const char* name : names) {
            main->setItemEnabled(QString::fromLatin1(name), on);
        }
    };
    enable({"men_display_next_image", "men_display_prev_image"}, Setmode);
    main->Set_PostPageButtons(Setmode ? -1 : 0);
    main->Set_PostViewButtons(Setmode ? -1 : 0);
    enable({"men_display_fit_width", "men_display_fit_all", "men_display_rotate_image_left",
            "men_display_rotate_image_right", "men_display_1_1", "men_display_zoom_window",
            "men_display_zoom_in", "men_display_zoom_out"},
           Setmode);
    main->Set_PostFileButtons(Setmode ? -1 : 0);
    main->setItemEnabled(u"men_edit_copy", Setmode);
    main->setItemShown(u"men_edit_copy", Setmode || showInactive);
    // A waiting page is no record's page: nothing to print or split.
    enable({"men_file_print_image", "men_edit_split_record"}, false);
    // In library mode or with a read-only archive these entries are left as they stand, not even
    // switched off here.
    if (!s.LibraryMode && !store_.readOnly()) {
        enable({"men_edit_recognize_barcode", "men_edit_use_filter", "men_edit_delete"}, Setmode);
    }
    enable({"men_help_image_info"}, Setmode);
}

} // namespace tvx::windows
