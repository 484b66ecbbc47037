// The post row at work: Enter through its fields stores the shown waiting
// page as a new record indexed with them, "+" appends the next one to that
// record, "-" hands the page stored last back into the post-index folder.
// The store's operations do the work and say what the user is told; the
// window keeps the list of waiting pages and the record shown in step.

#include "archive/location/PostIndexFolder.h"
#include "archive/records/PostIndexStore.h"
#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/HitlistWindow.h"
#include "commands/windows/ImageWindow.h"
#include "search/HitList.h"
#include "services/state/ProgramState.h"
#include "windows/archive/frm_Archiv.h"

#include "imaging/include/KVView.h"
#include "windows/common/ProgramMessage.h"

#include "controls/button/KVButton.h"
#include "controls/maskedtext/KVMaskedText.h"
#include "platform/forms/BusyCursor.h"
#include "services/state/FlagGuard.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>

namespace tvx::windows {

namespace {

constexpr int kEnter = 13;
constexpr int kPlus = 43;
constexpr int kMinus = 45;
constexpr int kCtrlKey = 17;
constexpr int kKeypadPlus = 107;
constexpr int kPlusKey = 187;
constexpr int kCtrlShift = 2;

} // namespace

void frm_Archiv::connectPostRow() {
    for (std::int16_t k = 0; k < 6; ++k) {
        connect(&rows_->button(FieldRow::PostIndex, k), &kvcontrols::KVButton::Click, this,
                [this, k] { cmdPost_Click(k); });
    }
    // The post row's own glyphs: store, append, clear, previous and next page.
    const char16_t* glyphs[6] = {u"", u"\u21b5", u"+", u"\u2715", u"\u25c0", u"\u25b6"};
    for (int k = 0; k < 6; ++k) {
        rows_->button(FieldRow::PostIndex, k).setCaption(QString::fromUtf16(glyphs[k]));
    }
    rows_->button(FieldRow::PostIndex, 0).hide();
    for (std::int16_t i = 0; i < 5; ++i) {
        kvcontrols::KVMaskedText& f = rows_->field(FieldRow::PostIndex, i);
        connect(&f, &kvcontrols::KVMaskedText::KeyDown, this,
                [this, i](int& KeyCode, int& Shift) { txtPost_KeyDown(i, KeyCode, Shift); });
        connect(&f, &kvcontrols::KVMaskedText::KeyUp, this,
                [this, i](int& KeyCode, int& Shift) { txtPost_KeyUp(i, KeyCode, Shift); });
        connect(&f, &kvcontrols::KVMaskedText::KeyPress, this,
                [this, i](int& KeyAscii) { txtPost_KeyPress(i, KeyAscii); });
    }
}

archive::IndexInput frm_Archiv::indexInput() const {
    archive::IndexInput input;
    for (int r = 0; r < 4; ++r) {
        for (int i = 0; i < 5; ++i) {
            input.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(i)] =
                rows_->valueOf(static_cast<FieldRow>(r), i);
        }
    }
    input.postindexMode = m_PostindexMode;
    return input;
}

void frm_Archiv::cmdPost_Click(std::int16_t Index) {
    switch (Index) {
    case 1:
        storeShownWaitingPage(false);
        break;
    case 2:
        storeShownWaitingPage(true);
        break;
    case 3:
        rows_->Do_ClearFields(3);
        break;
    default:
        // 4 and 5 (and the page commands in post-index mode) have no effect:
        // a waiting page is chosen by its number in the page field.
        break;
    }
}

bool frm_Archiv::storeShownWaitingPage(bool append) {
    if (!m_PostindexMode || m_PostPos < 1 || m_PostPos > m_PostCount) {
        return false;
    }
    const QString folder = postIndexFolder();
    const QString name = lstPost_.at(m_PostPos - 1);
    // The image shown gives a plain page its thumbnail pages.
    std::int16_t shownSlot = 0;
    if (auto* image = commands::findWindow<commands::ImageWindow>(commands::kImageWindow)) {
        KVView& viewer = image->KVView1();
        if (QDir::cleanPath(viewer.Filename()) == QDir::cleanPath(folder + name) &&
            viewer.hBmp() > 0 && viewer.hBmp() <= 32) {
            shownSlot = viewer.hBmp();
        }
    }
    const archive::WaitingPage page{folder, name, shownSlot};
    const archive::IndexInput input = indexInput();
    const std::int32_t connect = m_AktConnect();
    const std::int16_t pages = m_ImageCount();
    archive::PostIndexOutcome out;
    for (;;) {
        {
            forms::BusyCursor hourglass;
            out = append ? archive::Append_PostindexImage(store_, page, connect, pages, input,
                                                          postUndo_)
                         : archive::Save_PostindexImage(store_, page, input, postUndo_);
        }
        showNotices(out.notices);
        if (out.status != archive::PostIndexStatus::Locked ||
            Show_Message(out.question, forms::vbOKCancel | forms::vbExclamation) != forms::vbOK) {
            break;
        }
    }
    if (out.status != archive::PostIndexStatus::Done) {
        return false;
    }
    // The record stored into is the record shown from now on: "+" appends
    // to it.
    shown_ = {out.connect, out.pages, out.pages};
    pageShown_ = store_.page(out.connect, out.pages, pagesDatabase());
    if (append) {
        // The hit list shows the record's new page count where its row
        // stands.
        hitList_.rowSaved(out.connect);
    }
    dropShownWaitingPage();
    rows_->button(FieldRow::PostIndex, 2).setButtonEnabled(m_PostCount > 0);
    if (services::programState().ThumbnailsShown) {
        Action(commands::ArchiveCommand::ShowThumbnails);
    }
    return true;
}

void frm_Archiv::handBackStoredPage() {
    archive::PostIndexOutcome out;
    for (;;) {
        {
            forms::BusyCursor hourglass;
            out = archive::handBackPostindexImage(store_, postIndexFolder(), postUndo_);
        }
        showNotices(out.notices);
        if (out.status != archive::PostIndexStatus::Locked ||
            Show_Message(out.question, forms::vbOKCancel | forms::vbExclamation) != forms::vbOK) {
            break;
        }
    }
    if (out.status != archive::PostIndexStatus::Done) {
        return;
    }
    // The page waits again, first in the list.
    lstPost_.prepend(out.waitingName);
    m_PostCount = static_cast<std::int16_t>(lstPost_.size());
    m_PostPos = 1;
    services::ProgramState& s = services::programState();
    if (out.connect == shown_.connect) {
        shown_.pages = out.pages;
        shown_.page = std::min<std::int16_t>(shown_.page, out.pages);
        if (out.pages == 0) {
            shown_ = {};
            pageShown_.reset();
        } else {
            pageShown_ = store_.page(shown_.connect, shown_.page, pagesDatabase());
        }
    }
    // The hit list shows the record's page count as it is now, or no row
    // for a record that went with its only page; the record shown stays.
    try {
        if (out.pages == 0) {
            hitList_.requery(this);
        } else {
            hitList_.rowSaved(out.connect);
        }
    } catch (const dao::DaoError&) {
        // The hit list shows the old count until it is read again.
    }
    Set_PostImageButtons(true);
    if (s.ThumbnailsShown && shown_.pages > 0) {
        Action(commands::ArchiveCommand::ShowThumbnails);
    }
    Show_Postimage();
}

void frm_Archiv::txtPost_KeyDown(std::int16_t Index, int& KeyCode, int Shift) {
    if (KeyCode == kCtrlKey || (Shift & kCtrlShift) != 0) {
        m_CtrlDown = true;
    }
    ctrlPlusTaken_ = false;
    if (Index == 0) {
        kvcontrols::KVMaskedText& first = rows_->field(FieldRow::PostIndex, 0);
        m_PostSelLength = first.selLength();
        m_PostText = first.text();
    }
}

void frm_Archiv::txtPost_KeyUp(std::int16_t Index, int& KeyCode, int Shift) {
    if (KeyCode == kCtrlKey) {
        m_CtrlDown = false;
        return;
    }
    // Where the plus key types no "+" with Ctrl held, its going up counts.
    if ((KeyCode == kKeypadPlus || KeyCode == kPlusKey) && m_CtrlDown && !ctrlPlusTaken_) {
        int plus = kPlus;
        txtPost_KeyPress(Index, plus);
    }
    if ((Shift & kCtrlShift) == 0) {
        m_CtrlDown = false;
    }
}

void frm_Archiv::restorePostText() {
    QCoreApplication::processEvents();
    kvcontrols::KVMaskedText& first = rows_->field(FieldRow::PostIndex, 0);
    first.setText(m_PostText);
    first.setSelStart(0);
    first.setSelLength(m_PostSelLength);
}

void frm_Archiv::txtPost_KeyPress(std::int16_t Index, int& KeyAscii) {
    if (KeyAscii == kEnter) {
        KeyAscii = 0;
        if (!Test_FieldsOK(Index)) {
            return;
        }
        const bool last = Index == 4 || rows_->field(FieldRow::PostIndex, Index + 1).isHidden();
        if (!last) {
            rows_->field(FieldRow::PostIndex, Index + 1).setFocus();
            return;
        }
        cmdPost_Click(1);
        kvcontrols::KVMaskedText& first = rows_->field(FieldRow::PostIndex, 0);
        if (!first.isHidden()) {
            first.setSelStart(0);
            first.setSelLength(static_cast<int>(first.text().size()));
        }
        return;
    }
    if (KeyAscii != kPlus && KeyAscii != kMinus) {
        return;
    }
    // "+" and "-" act only on the first field's whole text selected, with
    // waiting pages and a record to add to; otherwise they are typed.
    const bool wholeSelected =
        Index == 0 && m_PostSelLength > 0 &&
        m_PostSelLength == rows_->field(FieldRow::PostIndex, 0).text().size();
    const bool rowReady = m_PostCount > 0 && m_AktConnect() > 0;
    if (!wholeSelected || !(rowReady || (KeyAscii == kMinus && !postUndo_.empty()))) {
        return;
    }
    if (KeyAscii == kPlus && m_CtrlDown) {
        // Ctrl with "+" clears the post row. It stores no page: each waiting
        // page goes into a record on purpose, with "+" or Enter, one at a
        // time, and so can be handed back with "-".
        KeyAscii = 0;
        ctrlPlusTaken_ = true;
        for (int i = 0; i < 5; ++i) {
            rows_->field(FieldRow::PostIndex, i).setText(QString());
        }
        return;
    }
    const bool minus = KeyAscii == kMinus;
    KeyAscii = 0;
    if (minus) {
        handBackStoredPage();
    } else {
        cmdPost_Click(2);
    }
    restorePostText();
}

} // namespace tvx::windows
