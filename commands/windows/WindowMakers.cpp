/*
 * Returns the loaded window of a name, and runs the maker registered under the upper-cased name
 * only when none is loaded.
 */
#include "commands/windows/WindowMakers.h"

#include <map>

namespace tvx::commands {
namespace {

std::map<QString, WindowMaker>& makers() {
    static std::map<QString, WindowMaker> byName; // keyed upper-cased, as names compare
    return byName;
}

} // namespace

void registerWindowMaker(const QString& name, WindowMaker maker) {
    makers()[name.toUpper()] = std::move(maker);
}

void clearWindowMakers() {
    makers().clear();
}

QWidget* loadWindow(QStringView name) {
    if (QWidget* loaded = forms::findForm(name.toString())) {
        return loaded;
    }
    const auto found = makers().find(name.toString().toUpper());
    // An entry can hold an empty function, and calling one would throw.
    if (found == makers().end() || !found->second) {
        return nullptr;
    }
    return found->second();
}

} // namespace tvx::commands
