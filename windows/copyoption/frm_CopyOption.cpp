/*
 * Builds the modal dialog that asks whether to copy or print, and keeps the answer in copyTarget_
 * (0 nothing, 1 copy, 2 print) and exactScale_. The buttons for copy, print and abort set the
 * target and then unload the dialog, while the printer set-up leaves it open. Unloading takes the
 * dialog off the form registry but its deletion is deferred, so the caller can still read the
 * answer until that deletion is processed. The window can be opened by name once
 * registerCopyOptionWindow has run.
 */
#include "windows/copyoption/frm_CopyOption.h"

#include "commands/WindowNames.h"
#include "commands/windows/WindowMakers.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/common/TextTags.h"
#include "windows/common/TranslateForm.h"

#include "controls/label/KVLabel.h"
#include "controls/panels/KVBackPanel.h"
#include "platform/forms/CenterForm.h"
#include "platform/forms/FormRegistry.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tvx::windows {

frm_CopyOption::frm_CopyOption(QWidget* parent) : QDialog(parent) {
    forms::registerForm(*this, commands::kCopyOptionWindow);
    setModal(true);
    auto* outer = new QVBoxLayout(this); // every widget below is owned by the dialog
    outer->setContentsMargins(0, 0, 0, 0);
    auto* back = new kvcontrols::KVBackPanel(this);
    outer->addWidget(back);
    auto* grid = new QGridLayout(back);
    grid->setContentsMargins(14, 14, 14, 14);
    auto* question = new kvcontrols::KVLabel(back);
    question->setMinimumSize(260, 22);
    Tag_Caption(*question, 12804);
    // Each button gets a fixed object name, by which findChild can reach it, and the number of its
    // text.
    auto button = [&](const char* name, std::int16_t text) {
        auto* b = new QPushButton(back);
        b->setObjectName(QString::fromLatin1(name));
        Tag_Caption(*b, text);
        return b;
    };
    copy_ = button("cmd_copy", 12803);
    print_ = button("cmd_print", 12805);
    setup_ = button("cmd_SetupPrinter", 12657);
    abort_ = button("cmd_Abort", 31);
    exactPrint_ = new QCheckBox(back);
    exactPrint_->setObjectName(QStringLiteral("chk_ExactPrint"));
    Tag_Caption(*exactPrint_, 12599);
    grid->addWidget(question, 0, 0, 1, 2);
    grid->addWidget(copy_, 1, 0);
    grid->addWidget(print_, 1, 1);
    grid->addWidget(exactPrint_, 2, 0, 1, 2);
    grid->addWidget(setup_, 3, 0);
    grid->addWidget(abort_, 3, 1);
    connect(copy_, &QPushButton::clicked, this, [this] { cmd_copy_Click(); });
    connect(print_, &QPushButton::clicked, this, [this] { cmd_print_Click(); });
    connect(abort_, &QPushButton::clicked, this, [this] { cmd_Abort_Click(); });
    connect(setup_, &QPushButton::clicked, this, [this] { cmd_SetupPrinter_Click(); });
    // The signal toggled also comes when code changes the tick, not only on a click, but not when
    // setChecked leaves the state as it was.
    connect(exactPrint_, &QCheckBox::toggled, this, [this](bool on) { exactScale_ = on; });

    // Load.
    setWindowTitle(services::Get_Text(12802));
    // The order matters: the translated captions decide the size, and the size decides where the
    // centre is.
    Translate_Form(*this);
    adjustSize();
    forms::Center_Form(*this);
    exactPrint_->setChecked(services::programState().Settings.ExactPrint);
    // Read directly because an ExactPrint of false changes nothing in the new box and therefore
    // sends no signal.
    exactScale_ = exactPrint_->isChecked();
    // With 0 as the start value, closing the dialog by its close box gives the same answer as
    // Abort.
    copyTarget_ = 0;
}

void frm_CopyOption::cmd_copy_Click() {
    // The target is set before the unload, so the answer is complete when the caller goes on.
    copyTarget_ = 1;
    forms::unloadForm(this);
}

void frm_CopyOption::cmd_print_Click() {
    copyTarget_ = 2;
    forms::unloadForm(this);
}

void frm_CopyOption::cmd_Abort_Click() {
    copyTarget_ = 0;
    forms::unloadForm(this);
}

void frm_CopyOption::cmd_SetupPrinter_Click() {
    // The printer's set-up; cancelling it leaves the copy options open.
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialog.exec();
    // Handles what is waiting once the print dialog has gone, such as the repainting of the window
    // below it.
    QCoreApplication::processEvents();
}

// The maker runs when the window is asked for by name; registering alone creates no dialog.
void registerCopyOptionWindow() {
    commands::registerWindowMaker(commands::kCopyOptionWindow,
                                  [] { return &forms::loadForm<frm_CopyOption>(); });
}

} // namespace tvx::windows
