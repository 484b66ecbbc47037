#pragma once
// Finding a loaded window by its name (commands/WindowNames.h) and reaching
// it through its contract. Names compare without regard to case. A window
// that is loaded but does not implement the contract is not found.

#include "platform/forms/FormRegistry.h"

#include <QList>
#include <QStringView>
#include <QWidget>

namespace tvx::commands {

// The first loaded window of that name, as contract I; null when none is
// loaded (or it does not implement I).
template <class I> I* findWindow(QStringView name) {
    return dynamic_cast<I*>(forms::findForm(name.toString()));
}

// Every loaded window of that name, in load order (the image window and its
// working copies share one name).
template <class I> QList<I*> findWindows(QStringView name) {
    QList<I*> found;
    const QString wanted = name.toString().toUpper();
    for (QWidget* form : forms::loadedForms()) {
        if (forms::formName(form).toUpper() == wanted) {
            if (I* window = dynamic_cast<I*>(form)) {
                found.append(window);
            }
        }
    }
    return found;
}

} // namespace tvx::commands
