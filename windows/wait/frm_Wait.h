#pragma once
// The please-wait box: while it is loaded the whole screen shows the busy
// pointer; long work shows how far it got in its bar.

#include <QDialog>

#include <cstdint>

class QLabel;

namespace kvcontrols {
class KVFloodBar;
}

namespace tvx::windows {

class frm_Wait : public QDialog {
    Q_OBJECT
  public:
    explicit frm_Wait(QWidget* parent = nullptr);
    ~frm_Wait() override;

    // Unloads the window; the pointer comes back.
    void DoUnload();

    QLabel* lbl_Wait() const { return label_; }
    kvcontrols::KVFloodBar* panProgress() const { return progress_; }

    // How far long work got: `done` of `total` as a filled bar; a total of
    // 0 (length unknown) leaves the bar as it is.
    void showProgress(std::int64_t done, std::int64_t total);

  private:
    QLabel* label_;
    kvcontrols::KVFloodBar* progress_;
    bool cursorSet_ = false;
};

// Registers the window's maker, and makes it the run's view of long work:
// while such work runs the window is shown with its bar, and the program's
// windows are painted every tenth of a second (no key or click, and no
// other program's request, is taken meanwhile).
void registerWaitWindow();

} // namespace tvx::windows
