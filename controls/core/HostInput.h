#pragma once
// Keyboard and mouse arguments in the form the host's event handlers take
// them: virtual key codes (A-Z 65-90, Delete 46 ...), a shift state of
// 1 Shift + 2 Ctrl + 4 Alt, mouse buttons 1 left, 2 right, 4 middle, and the
// character code of a key press.

#include <QKeyEvent>
#include <QMouseEvent>

namespace kvcontrols {

inline constexpr int kVkBack = 8;
inline constexpr int kVkReturn = 13;
inline constexpr int kVkEscape = 27;
inline constexpr int kVkSpace = 32;
inline constexpr int kVkEnd = 35;
inline constexpr int kVkHome = 36;
inline constexpr int kVkLeft = 37;
inline constexpr int kVkUp = 38;
inline constexpr int kVkRight = 39;
inline constexpr int kVkDown = 40;
inline constexpr int kVkDelete = 46;

inline constexpr int kShiftMask = 1;
inline constexpr int kCtrlMask = 2;
inline constexpr int kAltMask = 4;

inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kMiddleButton = 4;

// The virtual key code of a key event; 0 for keys that have none.
int hostKeyCode(const QKeyEvent* event);
// The Qt key of a virtual key code (the inverse of hostKeyCode); 0 if none.
int qtKeyOf(int hostKeyCode);
int hostShift(Qt::KeyboardModifiers modifiers);
int hostButton(Qt::MouseButton button);
int hostButtons(Qt::MouseButtons buttons);
// The character code a key press types, or 0 when it types none. Control
// characters count (Backspace 8, Enter 13, Escape 27, Ctrl+C 3).
int hostCharCode(const QKeyEvent* event);

} // namespace kvcontrols
