/*
 * Finds the page viewer among the children of the image window's form, at any depth: first by
 * object name, then by the class name its meta-object reports.
 */
#include "windows/common/ViewerObject.h"

#include "commands/windows/ImageWindow.h"

#include <QWidget>

namespace tvx::windows {

QObject* Viewer_Object(commands::ImageWindow& window) {
    QWidget& form = window.form();
    if (QObject* named = form.findChild<QObject*>(QStringLiteral("KVView1"))) {
        return named;
    }
    for (QObject* child : form.findChildren<QObject*>()) {
        if (qstrcmp(child->metaObject()->className(), "KVView") == 0) {
            return child;
        }
    }
    return nullptr;
}

} // namespace tvx::windows
