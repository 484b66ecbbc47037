#pragma once
// The copy options: what to do with an area marked in the viewer (copy it
// to the clipboard, print it, or nothing) and whether to print it at exact
// scale. The image window shows it modally and reads the answer after it
// closed.

#include "commands/windows/CopyOptionWindow.h"

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QPushButton;

namespace tvx::windows {

class frm_CopyOption : public QDialog, public commands::CopyOptionWindow {
    Q_OBJECT
  public:
    explicit frm_CopyOption(QWidget* parent = nullptr);

    std::int16_t CopyTarget() const override { return copyTarget_; }
    bool ExactScale() const override { return exactScale_; }

    void cmd_copy_Click();
    void cmd_print_Click();
    void cmd_Abort_Click();
    void cmd_SetupPrinter_Click();

    QCheckBox* chk_ExactPrint() const { return exactPrint_; }
    QPushButton* cmd_copy() const { return copy_; }
    QPushButton* cmd_print() const { return print_; }
    QPushButton* cmd_Abort() const { return abort_; }
    QPushButton* cmd_SetupPrinter() const { return setup_; }

  private:
    QCheckBox* exactPrint_;
    QPushButton* copy_;
    QPushButton* print_;
    QPushButton* setup_;
    QPushButton* abort_;
    std::int16_t copyTarget_ = 0;
    bool exactScale_ = false;
};

void registerCopyOptionWindow();

} // namespace tvx::windows
