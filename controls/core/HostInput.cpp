/*
 * Translates Qt key and mouse events into the numbers the host's handlers take, and virtual key
 * codes back into Qt keys. Letters, digits and function keys are computed as offsets within
 * contiguous ranges; the remaining keys share one table that both directions search. The functions
 * keep no state, and 0 stands for anything without a counterpart.
 */
#include "controls/core/HostInput.h"

namespace kvcontrols {

namespace {

struct KeyPair {
    int qt;
    int vk;
};

// The order matters to qtKeyOf(), which takes the first row with a given code: 9 gives Key_Tab
// rather than Key_Backtab, 13 gives Key_Return rather than Key_Enter, and 18 gives Key_Alt rather
// than Key_AltGr.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, 8},    {Qt::Key_Tab, 9},    {Qt::Key_Backtab, 9}, {Qt::Key_Clear, 12},
    {Qt::Key_Return, 13},      {Qt::Key_Enter, 13}, {Qt::Key_Shift, 16},  {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},         {Qt::Key_AltGr, 18}, {Qt::Key_Pause, 19},  {Qt::Key_CapsLock, 20},
    {Qt::Key_Escape, 27},      {Qt::Key_Space, 32}, {Qt::Key_PageUp, 33}, {Qt::Key_PageDown, 34},
    {Qt::Key_End, 35},         {Qt::Key_Home, 36},  {Qt::Key_Left, 37},   {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},       {Qt::Key_Down, 40},  {Qt::Key_Print, 44},  {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},      {Qt::Key_Help, 47},  {Qt::Key_Menu, 93},   {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145},
};

} // namespace

int hostKeyCode(const QKeyEvent* event) {
    const int key = event->key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    // Digits on the keypad have codes of their own: 5 is 96 + 5 = 101 there, but '0' + 5 = 53 on
    // the main row.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (event->modifiers() & Qt::KeypadModifier) ? 96 + (key - Qt::Key_0)
                                                         : '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    for (const auto& k : kKeys)
        if (k.qt == key)
            return k.vk;
    return 0;
}

int qtKeyOf(int vk) {
    if (vk >= 'A' && vk <= 'Z')
        return Qt::Key_A + (vk - 'A');
    if (vk >= '0' && vk <= '9')
        return Qt::Key_0 + (vk - '0');
    // The keypad origin is lost on the way back: 101 and 53 both give Key_5.
    if (vk >= 96 && vk <= 105)
        return Qt::Key_0 + (vk - 96);
    if (vk >= 112 && vk <= 135)
        return Qt::Key_F1 + (vk - 112);
    for (const auto& k : kKeys)
        if (k.vk == vk)
            return k.qt;
    return 0;
}

int hostShift(Qt::KeyboardModifiers modifiers) {
    return ((modifiers & Qt::ShiftModifier) ? kShiftMask : 0) |
           ((modifiers & Qt::ControlModifier) ? kCtrlMask : 0) |
           ((modifiers & Qt::AltModifier) ? kAltMask : 0);
}

int hostButton(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return kLeftButton;
    case Qt::RightButton:
        return kRightButton;
    case Qt::MiddleButton:
        return kMiddleButton;
    default:
        return 0;
    }
}

// The held buttons are added up as bits, so left and right together give 1 + 2 = 3; further
// buttons are left out.
int hostButtons(Qt::MouseButtons buttons) {
    return ((buttons & Qt::LeftButton) ? kLeftButton : 0) |
           ((buttons & Qt::RightButton) ? kRightButton : 0) |
           ((buttons & Qt::MiddleButton) ? kMiddleButton : 0);
}

int hostCharCode(const QKeyEvent* event) {
    // These keys are decided before the Alt test below, so Alt+Enter still gives 13.
    switch (event->key()) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    default:
        break;
    }
    // Alt without Ctrl makes a menu key, not a character (Ctrl+Alt is AltGr).
    if ((event->modifiers() & Qt::AltModifier) && !(event->modifiers() & Qt::ControlModifier))
        return 0;
    const QString text = event->text();
    if (text.isEmpty())
        return 0;
    const char16_t c = text.at(0).unicode();
    if (c == 127)
        return 0; // Delete types nothing
    return int(c);
}

} // namespace kvcontrols
