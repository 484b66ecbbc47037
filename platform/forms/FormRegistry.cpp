/*
 * Keeps one process-wide list of registered widgets, each entry pairing the raw address with a
 * QPointer that turns null when the widget dies. Lookups walk the list from the front and skip
 * dead entries, so the oldest match wins. Entries leave through forget, called by unloadForm or by
 * the widget's destroyed signal, whichever comes first.
 */
#include "platform/forms/FormRegistry.h"

#include <QMdiSubWindow>
#include <QPointer>

#include <vector>

namespace tvx::forms {
namespace {

struct Entry {
    const QWidget* key; // identity, also after the widget is gone
    QPointer<QWidget> form;
    QString name;
};

std::vector<Entry>& entries() {
    static std::vector<Entry> list;
    return list;
}

void forget(const QWidget* form) {
    auto& list = entries();
    // The address is only compared, not dereferenced, because the widget may already be half
    // destroyed. A second call for the same widget finds nothing to erase.
    std::erase_if(list, [form](const Entry& e) { return e.key == form || e.form.isNull(); });
}

const Entry* find(const QWidget* form) {
    for (const Entry& e : entries()) {
        if (e.key == form && !e.form.isNull()) {
            return &e;
        }
    }
    return nullptr;
}

} // namespace

void registerForm(QWidget& form, const QString& formName) {
    form.setObjectName(formName);
    if (find(&form) != nullptr) {
        return;
    }
    entries().push_back(Entry{&form, QPointer<QWidget>(&form), formName});
    const QWidget* key = &form;
    QObject::connect(&form, &QObject::destroyed, [key] { forget(key); });
}

QWidget* findForm(const QString& formName) {
    const QString wanted = formName.toUpper();
    for (const Entry& e : entries()) {
        if (!e.form.isNull() && e.name.toUpper() == wanted) {
            return e.form.data();
        }
    }
    return nullptr;
}

// Returns a copy, so a caller may unload windows while walking the result.
QList<QWidget*> loadedForms() {
    QList<QWidget*> forms;
    for (const Entry& e : entries()) {
        if (!e.form.isNull()) {
            forms.append(e.form.data());
        }
    }
    return forms;
}

QString formName(const QWidget* form) {
    const Entry* e = find(form);
    return e != nullptr ? e->name : QString();
}

bool isLoaded(const QWidget* form) {
    return find(form) != nullptr;
}

bool unloadForm(QWidget* form) {
    if (form == nullptr || !isLoaded(form)) {
        return false;
    }
    // If a close handler deletes one of these widgets itself, its QPointer reads null below.
    QPointer<QWidget> guard(form);
    QPointer<QMdiSubWindow> frame(qobject_cast<QMdiSubWindow*>(form->parentWidget()));
    bool closed = frame ? frame->close() : form->close();
    if (!closed) {
        return false;
    }
    // Deletion is deferred, so the entry goes now; otherwise findForm would still return the
    // closed window until the event loop runs.
    forget(form);
    // A window without WA_DeleteOnClose is still deleted here: an unloaded
    // window is gone, as the program's windows expect.
    if (guard) {
        guard->deleteLater();
    }
    if (frame) {
        frame->deleteLater();
    }
    return true;
}

} // namespace tvx::forms
