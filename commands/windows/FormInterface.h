#pragma once
// The base of every window contract: a window's own members are reached
// through its contract, the rest of it (caption, Show, Visible, Enabled,
// focus, z-order, size) through form(), the window's QWidget.

#include <QWidget>

#include <cstdint>

namespace tvx::commands {

class FormInterface {
  public:
    virtual ~FormInterface() = default;

    // The window that implements the contract (every implementer is a
    // QWidget; the cast crosses from the contract to it).
    QWidget& form() { return dynamic_cast<QWidget&>(*this); }
    const QWidget& form() const { return dynamic_cast<const QWidget&>(*this); }

  protected:
    FormInterface() = default;
    FormInterface(const FormInterface&) = default;
    FormInterface& operator=(const FormInterface&) = default;
};

// The window state as the program's windows compare it: 0 normal,
// 1 minimised, 2 maximised. For an MDI child the state of its frame counts.
std::int16_t WindowState(const QWidget& window);

} // namespace tvx::commands
