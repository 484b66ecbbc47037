#pragma once
// The window-position reset dialog: cascades the main window's child windows,
// or makes the open archive's child windows forget their stored positions so
// that each takes its default placement when it is shown next.

#include <QDialog>

#include <array>
#include <cstdint>

class QPushButton;

namespace tvx::windows {

class frm_sos : public QDialog {
    Q_OBJECT
  public:
    // Form_Load: centred, caption and buttons in the current language.
    explicit frm_sos(QWidget* parent = nullptr);

    // 0 cascade the child windows, 1 reset their positions, 2 close.
    void Command1_Click(std::int16_t Index);
    QPushButton& Command1(std::int16_t Index) { return *Command1_.at(Index); }

  private:
    std::array<QPushButton*, 3> Command1_{};
};

} // namespace tvx::windows
