#pragma once
// The please-wait box: while it is loaded the whole screen shows the busy
// pointer.

#include <QDialog>

class QLabel;

namespace tvx::windows {

class frm_Wait : public QDialog {
    Q_OBJECT
  public:
    explicit frm_Wait(QWidget* parent = nullptr);
    ~frm_Wait() override;

    // Unloads the window; the pointer comes back.
    void DoUnload();

    QLabel* lbl_Wait() const { return label_; }

  private:
    QLabel* label_;
    bool cursorSet_ = false;
};

void registerWaitWindow();

} // namespace tvx::windows
