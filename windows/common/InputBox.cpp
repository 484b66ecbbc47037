#include "windows/common/InputBox.h"

#include <QApplication>
#include <QInputDialog>

namespace tvx::windows {

namespace {

InputBoxHandler& handlerOverride() {
    static InputBoxHandler handler;
    return handler;
}

} // namespace

InputBoxHandler setInputBoxHandler(InputBoxHandler handler) {
    InputBoxHandler previous = std::move(handlerOverride());
    handlerOverride() = std::move(handler);
    return previous;
}

QString Show_InputBox(const QString& prompt, const QString& title) {
    if (handlerOverride()) {
        return handlerOverride()(prompt, title);
    }
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), title, prompt,
                                               QLineEdit::Normal, QString(), &ok);
    return ok ? text : QString();
}

} // namespace tvx::windows
