#pragma once
// The program's collection of loaded windows. Windows find each other by
// form name ("frm_Archiv" is found as "FRM_ARCHIV": names compare
// upper-cased), and shut-down walks the collection in load order.
//
// A window registers itself first thing in its constructor (its load) and
// leaves the collection when it is unloaded or destroyed. A loaded window is
// deleted when it is unloaded: windows are made with loadForm, which hands
// ownership to the window itself (Qt::WA_DeleteOnClose).

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <utility>

namespace tvx::forms {

// Adds `form` to the collection under `formName`; sets its objectName to the
// name. Registering a window twice keeps its first place.
void registerForm(QWidget& form, const QString& formName);

// The first loaded window of that name (any case), or null.
QWidget* findForm(const QString& formName);

// Every loaded window, in the order they were loaded.
QList<QWidget*> loadedForms();

// The form name a window was registered with; empty for an unknown one.
QString formName(const QWidget* form);

// True while `form` is in the collection.
bool isLoaded(const QWidget* form);

// Unloads a window: asks it to close (its close handler may refuse), then
// takes it out of the collection and deletes it once control returns to the
// event loop. A window shown inside an MDI frame is closed with its frame.
// Returns false when the window refused and stays loaded.
bool unloadForm(QWidget* form);

// Loads a window: constructs it (its constructor is its load handler and
// registers it) and gives it to itself, so an unload deletes it.
template <typename Form, typename... Args> Form& loadForm(Args&&... args) {
    auto form = std::make_unique<Form>(std::forward<Args>(args)...);
    form->setAttribute(Qt::WA_DeleteOnClose);
    return *form.release(); // owned by Qt from here: deleted when it is unloaded
}

} // namespace tvx::forms
