/*
 * Asks for a password in a modal dialog and hands it over through one stored string. OK, or Return
 * in the entry box, moves the typed text into that string and accepts; Cancel empties both and
 * rejects. The caller has to read Password() while the dialog object still exists, since the
 * destructor clears it too.
 */
#include "windows/password/frm_GetPassword.h"

#include "commands/WindowNames.h"
#include "services/text/TextLookup.h"

#include "platform/forms/CenterForm.h"
#include "platform/forms/FormRegistry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tvx::windows {

namespace {

void wipe(QString& text) {
    text.fill(u'\0');
    text.clear();
}

} // namespace

frm_GetPassword::frm_GetPassword(QWidget* parent) : QDialog(parent) {
    forms::registerForm(*this, commands::kPasswordWindow);
    setWindowTitle(services::Get_Text(12590));
    setModal(true);
    auto* layout = new QGridLayout(this); // owned by the dialog
    auto* label = new QLabel(QStringLiteral("Password"), this);
    entry_ = new QLineEdit(this);
    entry_->setEchoMode(QLineEdit::Password);
    // The entry never reaches the clipboard or an input method's history.
    entry_->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhHiddenText);
    ok_ = new QPushButton(services::Get_Text(6), this);
    abort_ = new QPushButton(services::Get_Text(31), this);
    ok_->setDefault(true);
    ok_->setAutoDefault(true);
    layout->addWidget(label, 0, 0);
    layout->addWidget(entry_, 0, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(abort_);
    layout->addLayout(buttons, 1, 0, 1, 2);
    connect(ok_, &QPushButton::clicked, this, [this] { cmd_OK_Click(); });
    connect(abort_, &QPushButton::clicked, this, [this] { cmd_Abort_Click(); });
    connect(entry_, &QLineEdit::returnPressed, this, [this] { cmd_OK_Click(); });
    forms::Center_Form(*this);
}

frm_GetPassword::~frm_GetPassword() {
    Clear();
}

void frm_GetPassword::Clear() {
    QString shown = entry_->text();
    wipe(shown);
    entry_->clear();
    wipe(password_);
}

void frm_GetPassword::cmd_OK_Click() {
    // The copy comes before the clear, as the box would otherwise be read empty and OK would look
    // like Cancel to a caller that gets "".
    password_ = entry_->text();
    entry_->clear();
    accept();
}

void frm_GetPassword::cmd_Abort_Click() {
    // An earlier OK may have left a password: after "abc" and OK, reopening and cancelling must
    // give "", not "abc".
    Clear();
    reject();
}

} // namespace tvx::windows
