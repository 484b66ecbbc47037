#pragma once
// The password dialog: one masked entry box, OK and Cancel. The entered
// password is kept only until the caller has read it: Cancel and the
// unload clear it.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace tvx::windows {

class frm_GetPassword : public QDialog {
    Q_OBJECT
  public:
    explicit frm_GetPassword(QWidget* parent = nullptr);
    ~frm_GetPassword() override;

    // The stored password ("" after Cancel).
    QString Password() const { return password_; }
    // Empties the entry box and the stored password, overwriting both.
    void Clear();

    QLineEdit* txt_Password() const { return entry_; }
    QPushButton* cmd_OK() const { return ok_; }
    QPushButton* cmd_Abort() const { return abort_; }

  private:
    void cmd_OK_Click();
    void cmd_Abort_Click();

    QLineEdit* entry_;
    QPushButton* ok_;
    QPushButton* abort_;
    QString password_;
};

} // namespace tvx::windows
