/*
 * Asks for one line of text in a modal dialog, or lets an installed handler answer in its place.
 * Show_InputBox finds or loads the single box, fills it and blocks in exec(); the buttons then
 * store or withhold the answer and end that call. The answer travels through entered_, which is
 * emptied at each showing, so a text from an earlier use cannot come back after Cancel.
 */
#include "windows/common/InputBox.h"

#include "commands/WindowNames.h"
#include "windows/common/TextTags.h"
#include "windows/common/TranslateForm.h"

#include "controls/label/KVLabel.h"
#include "controls/panels/KVBackPanel.h"
#include "platform/forms/CenterForm.h"
#include "platform/forms/FormRegistry.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace tvx::windows {

namespace {

// The static is built on the first call, so the handler exists however early it is asked for, and
// all callers share the same one.
InputBoxHandler& handlerOverride() {
    static InputBoxHandler handler;
    return handler;
}

} // namespace

frm_InputBox::frm_InputBox(QWidget* parent) : QDialog(parent) {
    forms::registerForm(*this, commands::kInputBoxWindow);
    setModal(true);
    setWindowTitle(QStringLiteral("Form1"));
    auto* outer = new QVBoxLayout(this); // every widget below is owned by the dialog
    outer->setContentsMargins(0, 0, 0, 0);
    auto* back = new kvcontrols::KVBackPanel(this);
    outer->addWidget(back);
    auto* layout = new QVBoxLayout(back);
    layout->setContentsMargins(12, 12, 12, 12);
    prompt_ = new kvcontrols::KVLabel(back);
    prompt_->setObjectName(QStringLiteral("lblPrompt"));
    prompt_->setMinimumSize(320, 40);
    field_ = new QLineEdit(back);
    field_->setObjectName(QStringLiteral("txtDefault"));
    ok_ = new QPushButton(QStringLiteral("&OK"), back);
    ok_->setObjectName(QStringLiteral("Command1"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(back);
    cancel_->setObjectName(QStringLiteral("Command2"));
    Tag_Caption(*cancel_, 31);
    layout->addWidget(prompt_);
    layout->addWidget(field_);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { Command2_Click(); });
    // Load.
    entered_.clear();
    adjustSize();
    forms::Center_Form(*this);
    Translate_Form(*this);
}

void frm_InputBox::showEvent(QShowEvent* e) {
    // Each showing starts without an answer, in the field.
    entered_.clear();
    field_->setFocus();
    QDialog::showEvent(e);
}

void frm_InputBox::Command1_Click() {
    // The text must be stored before done() ends exec(), because Show_InputBox reads it right
    // after.
    entered_ = field_->text();
    hide();
    done(Accepted);
}

void frm_InputBox::Command2_Click() {
    hide();
    done(Rejected);
}

// Replaces QDialog's own reject(). Command2_Click ends the dialog through done(), not through
// reject(), so the two do not call each other in a circle.
void frm_InputBox::reject() {
    Command2_Click(); // Escape and the close box answer nothing
}

void frm_InputBox::DoUnload() {
    forms::unloadForm(this);
}

InputBoxHandler setInputBoxHandler(InputBoxHandler handler) {
    // The moved-from function is left in an unspecified state, so the assignment that follows is
    // needed even when the new handler is empty. The caller can pass the returned handler back
    // later to restore it.
    InputBoxHandler previous = std::move(handlerOverride());
    handlerOverride() = std::move(handler);
    return previous;
}

QString Show_InputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    // With a handler set, no box is loaded or shown, and the handler is not told the default text.
    if (handlerOverride()) {
        return handlerOverride()(prompt, title);
    }
    auto* box = qobject_cast<frm_InputBox*>(forms::findForm(commands::kInputBoxWindow));
    if (box == nullptr) {
        box = &forms::loadForm<frm_InputBox>();
        // Once loaded the box stays, hidden, until it is unloaded.
        box->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    box->setWindowTitle(title);
    box->lblPrompt()->setCaption(prompt);
    box->txtDefault()->setText(defaultText);
    // The result code is not needed: entered_ is filled only by OK.
    box->exec();
    return box->txtEntered();
}

} // namespace tvx::windows
