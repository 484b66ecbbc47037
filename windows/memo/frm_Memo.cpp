/*
 * The dialog is built, filled and centred entirely in its constructor: the record's Connect and
 * memo text come from the hit list's current row, and without such a row connect_ stays empty, so
 * nothing can be written. Button clicks reach Command1_Click by index; saving and deleting both go
 * through Save, a deletion being the save of an empty text. Save then has the hit list read its
 * row again and unloads the form. Line breaks are single LF in the box and CRLF in the memo
 * column, so loading and saving each convert once.
 */
#include "windows/memo/frm_Memo.h"

#include "archive/records/RecordMemo.h"
#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/HitLists.h"
#include "commands/windows/WindowMakers.h"
#include "search/HitList.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/common/ProgramMessage.h"
#include "windows/common/TextTags.h"
#include "windows/common/TranslateForm.h"

#include "controls/panels/KVBackPanel.h"
#include "platform/forms/CenterForm.h"
#include "platform/forms/FormRegistry.h"
#include "platform/vbrt/OleDate.h"
#include "services/state/FlagGuard.h"

#include <QDateTime>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tvx::windows {

namespace {

constexpr std::int16_t kTextCaption = 12333;
constexpr std::int16_t kTextWriteError = 12859;
constexpr std::int16_t kTextCannotDelete = 12860;
constexpr std::int16_t kTextSureToDelete = 250;
// The limit itself still counts as a guest: level 60 gets the writing buttons disabled, level 61
// does not.
constexpr std::int16_t kGuestLevel = 60;

// Looked up at each use instead of being kept, so both callers have to cope with a null result.
commands::HitLists* hitlist() {
    return commands::findWindow<commands::HitLists>(commands::kHitlistWindow);
}

} // namespace

frm_Memo::frm_Memo(archive::ArchiveStore& store, QWidget* parent) : QDialog(parent), store_(store) {
    forms::registerForm(*this, commands::kMemoWindow);
    setModal(true);
    auto* outer = new QVBoxLayout(this); // every widget below is owned by the dialog
    outer->setContentsMargins(0, 0, 0, 0);
    auto* back = new kvcontrols::KVBackPanel(this);
    back->setObjectName(QStringLiteral("KVBackPanel1"));
    outer->addWidget(back);
    auto* grid = new QGridLayout(back);
    grid->setContentsMargins(10, 10, 10, 10);
    memo_ = new QPlainTextEdit(back);
    memo_->setObjectName(QStringLiteral("txt_memo"));
    memo_->setMinimumSize(420, 220);
    grid->addWidget(memo_, 0, 0, 1, 4);
    // Captions in index order, the order Command1_Click switches on, which is not the order on
    // screen: index 3 sits in grid column 2 and index 2 in column 3.
    const std::int16_t texts[4] = {157, 12335, 31, 12705};
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        auto* b = new QPushButton(back);
        b->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        // Enter belongs to the memo text: no button is pressed by it.
        b->setAutoDefault(false);
        Tag_Caption(*b, texts[i]);
        // Captured by value in the click handler, because the loop variable is gone by the time a
        // button is pressed.
        const auto index = static_cast<std::int16_t>(i);
        connect(b, &QPushButton::clicked, this, [this, index] { Command1_Click(index); });
        buttons_[i] = b;
    }
    // Save, clear, delete on the left; cancel on its own to the right.
    grid->addWidget(buttons_[0], 1, 0);
    grid->addWidget(buttons_[1], 1, 1);
    grid->addWidget(buttons_[3], 1, 2);
    grid->addWidget(buttons_[2], 1, 3);

    // Load.
    setWindowTitle(services::Get_Text(kTextCaption));
    Translate_Form(*this);
    adjustSize();
    forms::Center_Form(*this);
    const services::ProgramState& s = services::programState();
    if (s.UserLevel <= kGuestLevel) {
        // Index 2, cancel, is left out so that the window can still be left by its button.
        for (std::size_t i : {0, 1, 3}) {
            buttons_[i]->setEnabled(false);
        }
    }
    QString text;
    if (commands::HitLists* h = hitlist()) {
        const search::HitList& list = h->hitList();
        // A negative row means no current row; connect_ then stays empty and the checks below and
        // in Save rely on that.
        if (list.currentRow() >= 0) {
            connect_ = list.field("Connect").toLong();
            text = archive::memoShown(list.field("Memo"))
                       .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        }
    }
    if (!connect_) {
        // No current row: there is nothing to write a memo to.
        for (std::size_t i : {0, 1, 3}) {
            buttons_[i]->setEnabled(false);
        }
    } else if (s.UserLevel > kGuestLevel && s.Settings.AutoDate) {
        // A memo "Called" becomes "Called", a blank line, then the date line; an empty memo starts
        // with the date line at once. This changes only the box, so cancelling leaves the stored
        // memo as it was.
        text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) + dateLine();
    }
    memo_->setPlainText(text);
    // setPlainText leaves the cursor at the start; typing should go on after the old text and the
    // date line.
    caretToEnd();
    memo_->setFocus();
}

frm_Memo::~frm_Memo() = default;

QString frm_Memo::dateLine() {
    // Read once, so that date and time belong to the same instant even around midnight. The time
    // is rebuilt from hour, minute and second to drop the milliseconds.
    const QDateTime now = QDateTime::currentDateTime();
    return vbrt::GeneralDate(now.date(),
                             QTime(now.time().hour(), now.time().minute(), now.time().second())) +
           QStringLiteral(" - ") + services::programState().UserName + u'\n';
}

void frm_Memo::caretToEnd() {
    memo_->moveCursor(QTextCursor::End);
}

void frm_Memo::Command1_Click(std::int16_t Index) {
    switch (Index) {
    case 0:
        Save();
        break;
    case 1:
        // Clearing touches only the box and stores nothing until Save. With AutoDate on, a fresh
        // date line remains, so saving afterwards does not store an empty memo.
        memo_->setPlainText(services::programState().Settings.AutoDate ? dateLine() : QString());
        caretToEnd();
        memo_->setFocus();
        break;
    case 2:
        forms::unloadForm(this);
        break;
    case 3:
        if (Show_Message(services::Get_Text(kTextSureToDelete),
                         forms::vbYesNo | forms::vbQuestion) == forms::vbYes) {
            // Emptying the box first is what turns the following Save into a deletion, and it also
            // selects the deletion wording if the write fails.
            memo_->clear();
            Save();
        }
        break;
    default:
        break;
    }
}

void frm_Memo::Save() {
    services::ProgramState& s = services::programState();
    // This exit leaves the window open, unlike the end of the method.
    if (!connect_) {
        return;
    }
    {
        // The inner block bounds the guard's life: it spans the write, the retry questions and the
        // row refresh, and ends before the form is unloaded.
        const services::FlagGuard busy(s.RecordWriteBusy, true, false);
        // The box keeps its line breaks as the memo column stores them.
        const QString text = memo_->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
        commands::HitLists* h = hitlist();
        archive::ArchiveStore& store = store_;
        // The hit list's own database goes first when it is open, since the Connect was read from
        // that list; the store's archive database is the fallback.
        dao::Database& db = h != nullptr && h->hitList().database().IsOpen()
                                ? h->hitList().database()
                                : store.ArchiveDatabase;
        // Only a Failed status asks for a retry, and each retry sends the same text, taken before
        // the loop. Every other status ends the loop, as does declining the retry.
        for (;;) {
            const archive::MemoOutcome out = archive::Save_Memo(store, db, *connect_, text);
            showNotices(out.notices);
            if (out.status != archive::MemoStatus::Failed) {
                break;
            }
            // The wording follows the text, not the button: a memo of nothing but blanks is
            // reported as a failed deletion even when it was saved with button 0.
            const QString problem =
                services::Get_Text(text.trimmed().isEmpty() ? kTextCannotDelete : kTextWriteError);
            if (Show_Message(problem + s.CrLf + out.error,
                             forms::vbRetryCancel | forms::vbExclamation) != forms::vbRetry) {
                break;
            }
        }
        if (h != nullptr) {
            // The hit list's row is read again where it stands, so its note
            // column shows the memo mark as it is.
            h->hitList().rowSaved(*connect_);
        }
    }
    forms::unloadForm(this);
}

void registerMemoWindow(archive::ArchiveStore& store) {
    // The maker holds the store by reference, so the store has to outlive the registration.
    commands::registerWindowMaker(commands::kMemoWindow,
                                  [&store] { return &forms::loadForm<frm_Memo>(store); });
}

} // namespace tvx::windows
