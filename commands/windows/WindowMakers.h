#pragma once
// Loading a window that is not loaded yet, without knowing its class. Many
// windows load another on first use ("referring to it loads it"): the main
// window shows the search, memo and full-text windows, the thumbnail command
// loads the thumbnail window, the image context menu the image-information
// dialog. The program registers one maker per window name at start-up; a
// caller asks by name and gets the loaded window, or a new one.

#include "commands/windows/FindWindow.h"

#include <QString>
#include <QStringView>
#include <QWidget>

#include <functional>

namespace tvx::commands {

// Constructs a window (its load: it registers itself in the forms registry)
// and returns it; ownership goes as with forms::loadForm.
using WindowMaker = std::function<QWidget*()>;

// Registers (or replaces) the maker of the windows of that name.
void registerWindowMaker(const QString& name, WindowMaker maker);
// Forgets every maker (tests).
void clearWindowMakers();

// The loaded window of that name; else a new one from its maker; null when
// nothing is registered under the name.
QWidget* loadWindow(QStringView name);

// As loadWindow, reached through contract I; null when the window does not
// implement it.
template <class I> I* loadWindowAs(QStringView name) {
    return dynamic_cast<I*>(loadWindow(name));
}

} // namespace tvx::commands
