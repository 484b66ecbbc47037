// Keys and focus of the index fields: a field that gets the focus selects
// its text (the edit and post-index fields restore the view of the page the
// user kept for them); Enter in the scan and edit rows checks the field and
// moves on, and in the last edit field saves the record and shows the next
// one; a field with a keyword list takes the list's word for what was
// typed when it is left.

#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/ImageWindow.h"
#include "services/state/ProgramState.h"
#include "services/text/AnsiText.h"
#include "windows/archive/frm_Archiv.h"

#include "controls/button/KVButton.h"
#include "controls/maskedtext/KVMaskedText.h"
#include "controls/panels/KVContainer.h"
#include "imaging/include/KVView.h"
#include "platform/vbrt/Conversion.h"

#include <QListWidget>

#include <algorithm>
#include <cmath>

namespace tvx::windows {

namespace {

using commands::ArchiveCommand;

constexpr int kEnter = 13;

// A stored view of the page: six numbers of six characters each (left,
// top, width, height, rotation, fit mode); what is no number reads as 0.
struct ImageArea {
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::int16_t orientation = 0;
    std::int16_t fit = 0;
};

ImageArea parseArea(const QString& text) {
    auto number = [&](int field) {
        const double v = vbrt::Val(text.mid(6 * field, 6));
        return static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
    };
    return {number(0), number(1), number(2), number(3), number(4), number(5)};
}

} // namespace

void frm_Archiv::connectFieldEntry() {
    for (std::int16_t i = 0; i < 5; ++i) {
        kvcontrols::KVMaskedText& scan = rows_->field(FieldRow::Scan, i);
        kvcontrols::KVMaskedText& edit = rows_->field(FieldRow::Edit, i);
        kvcontrols::KVMaskedText& post = rows_->field(FieldRow::PostIndex, i);
        connect(&scan, &kvcontrols::KVMaskedText::GotFocus, this,
                [this, i] { txtScan_GotFocus(i); });
        connect(&edit, &kvcontrols::KVMaskedText::GotFocus, this,
                [this, i] { txtEdit_GotFocus(i); });
        connect(&post, &kvcontrols::KVMaskedText::GotFocus, this,
                [this, i] { txtPost_GotFocus(i); });
        connect(&scan, &kvcontrols::KVMaskedText::KeyPress, this,
                [this, i](int& KeyAscii) { txtScan_KeyPress(i, KeyAscii); });
        connect(&edit, &kvcontrols::KVMaskedText::KeyPress, this,
                [this, i](int& KeyAscii) { txtEdit_KeyPress(i, KeyAscii); });
        for (auto [field, row] :
             {std::pair{&scan, FieldRow::Scan}, std::pair{&edit, FieldRow::Edit},
              std::pair{&post, FieldRow::PostIndex}}) {
            connect(field, &kvcontrols::KVMaskedText::LostFocus, this,
                    [this, i, row = row] { lookUpKeyword(row, i); });
        }
    }
}

void frm_Archiv::selectWholeText(kvcontrols::KVMaskedText& field) {
    field.setSelStart(0);
    field.setSelLength(static_cast<int>(field.text().size()));
}

void frm_Archiv::txtScan_GotFocus(std::int16_t Index) {
    selectWholeText(rows_->field(FieldRow::Scan, Index));
}

void frm_Archiv::txtEdit_GotFocus(std::int16_t Index) {
    selectWholeText(rows_->field(FieldRow::Edit, Index));
    m_EditPos = Index;
    restoreImageArea(viewSettings_.EditImageAreas.at(static_cast<std::size_t>(Index)));
}

void frm_Archiv::txtPost_GotFocus(std::int16_t Index) {
    selectWholeText(rows_->field(FieldRow::PostIndex, Index));
    m_PostIndexPos = Index;
    restoreImageArea(viewSettings_.PostImageAreas.at(static_cast<std::size_t>(Index)));
}

void frm_Archiv::restoreImageArea(const QString& area) {
    services::ProgramState& s = services::programState();
    if (!s.Settings.SaveImagearea) {
        return;
    }
    auto* image = commands::findWindow<commands::ImageWindow>(commands::kImageWindow);
    KVView* viewer = image != nullptr ? &image->KVView1() : nullptr;
    if (viewer == nullptr || viewer->hBmp() <= 0) {
        return;
    }
    // Off meanwhile, so that the viewer's changes are not recorded as the
    // field's view again; one paint at the end.
    s.Settings.SaveImagearea = false;
    const short autoPaint = viewer->AutoPaint();
    viewer->setAutoPaint(0);
    const ImageArea a = parseArea(area);
    if (a.width != 0 && a.height != 0) {
        viewer->setOrientation(a.orientation);
        if (a.fit == -1) {
            viewer->setImageTop(a.top);
            viewer->setFitImage(-1);
        } else if (a.fit == -2) {
            viewer->setFitImage(-2);
        } else {
            viewer->setImageWidth(a.width);
            const int bitmapWidth = viewer->BitmapWidth();
            if (bitmapWidth != 0) {
                const double height = static_cast<double>(viewer->ImageWidth()) *
                                      viewer->BitmapHeight() / bitmapWidth;
                viewer->setImageHeight(
                    static_cast<short>(std::clamp(std::nearbyint(height), -32768.0, 32767.0)));
            }
            viewer->setImageLeft(a.left);
            viewer->setImageTop(a.top);
        }
    }
    viewer->setAutoPaint(autoPaint);
    s.Settings.SaveImagearea = true;
}

// Enter moves to the next visible field; after the last one, to the first
// button.
bool frm_Archiv::isLastField(FieldRow row, std::int16_t Index) {
    return Index >= 4 || rows_->field(row, Index + 1).isHidden();
}

void frm_Archiv::txtScan_KeyPress(std::int16_t Index, int& KeyAscii) {
    if (KeyAscii != kEnter) {
        return;
    }
    if (Test_FieldsOK(Index)) {
        if (isLastField(FieldRow::Scan, Index)) {
            rows_->button(FieldRow::Scan, 0).setFocus();
        } else {
            rows_->field(FieldRow::Scan, Index + 1).setFocus();
        }
    }
    KeyAscii = 0;
}

void frm_Archiv::txtEdit_KeyPress(std::int16_t Index, int& KeyAscii) {
    if (KeyAscii != kEnter) {
        return;
    }
    KeyAscii = 0;
    if (!Test_FieldsOK(Index)) {
        return;
    }
    const bool last = isLastField(FieldRow::Edit, Index);
    lookUpKeyword(FieldRow::Edit, Index);
    if (!last) {
        rows_->field(FieldRow::Edit, Index + 1).setFocus();
        return;
    }
    // Without "Clear Keywords" the keywords chosen for this record carry
    // over to the next one.
    const services::ProgramState& s = services::programState();
    std::vector<bool> kept;
    if (!s.Settings.ClearKeywords && lstCells_->count() > 1) {
        for (int r = 0; r < lstCells_->count(); ++r) {
            kept.push_back(lstCells_->item(r)->isSelected());
        }
    }
    Action(ArchiveCommand::SaveEditedRecord);
    Action(ArchiveCommand::NextRecord);
    for (int r = 0; r < static_cast<int>(kept.size()) && r < lstCells_->count(); ++r) {
        lstCells_->item(r)->setSelected(kept[static_cast<std::size_t>(r)]);
    }
    selectWholeText(rows_->field(FieldRow::Edit, 0));
}

void frm_Archiv::lookUpKeyword(FieldRow row, std::int16_t Index) {
    const auto k = static_cast<std::size_t>(Index);
    FieldKeywordList& list = fieldKeywordLists_.at(k);
    if (rows_->m_FieldAttribut.at(k) != 9 || list.file.isEmpty() || !list.lookup.IsOpen() ||
        !list.words.IsOpen()) {
        return;
    }
    kvcontrols::KVMaskedText& field = rows_->field(row, Index);
    try {
        list.lookup.Seek("=", {dao::Variant::text(services::toAnsi(field.text()))});
        if (!list.lookup.NoMatch()) {
            list.words.Seek("=", {list.lookup.Value("Connect")});
            if (!list.words.NoMatch()) {
                field.setText(services::fromAnsi(list.words.Value("Word").toText()));
            }
        }
        list.database.Idle(dao::dbFreeLocks);
    } catch (const std::exception&) {
        // A list that cannot be read leaves the entry as typed.
    }
}

void frm_Archiv::Close_KeywordDatabases() {
    for (std::size_t i = 0; i < fieldKeywordLists_.size(); ++i) {
        FieldKeywordList& list = fieldKeywordLists_[i];
        if (rows_->m_FieldAttribut.at(i) != 9 || list.file.isEmpty()) {
            continue;
        }
        // Closing raises nothing: a list never opened closes as well.
        list.words.Close();
        list.lookup.Close();
        list.database.Close();
    }
}

} // namespace tvx::windows
