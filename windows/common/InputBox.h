#pragma once
// The input box that asks the user for a text.

#include <QString>

#include <functional>

namespace tvx::windows {

// The typed text; "" for Cancel.
QString Show_InputBox(const QString& prompt, const QString& title);

// Tests answer the input box themselves; an empty function restores the box.
using InputBoxHandler = std::function<QString(const QString& prompt, const QString& title)>;
InputBoxHandler setInputBoxHandler(InputBoxHandler handler);

} // namespace tvx::windows
