/*
 * Routes each message request either to an installed handler or to a modal QMessageBox, and turns
 * the pressed button back into the numeric answer. The handler and the count of waiting boxes are
 * function-local statics that outlive the single call. MsgBox counts the request before it chooses
 * the route, so messageBoxShowing is true in both cases.
 */
#include "platform/forms/MessageBox.h"

#include "platform/forms/FocusReturn.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace tvx::forms {
namespace {

MessageBoxHandler& handlerSlot() {
    static MessageBoxHandler handler;
    return handler;
}

int& showing() {
    // A count rather than a flag, so the end of a nested box does not hide the outer one.
    static int boxes = 0;
    return boxes;
}

// Counts a box while it waits for its answer.
class Showing {
  public:
    Showing() { ++showing(); }
    ~Showing() { --showing(); }
    Showing(const Showing&) = delete;
    Showing& operator=(const Showing&) = delete;
};

int showReal(const MessageBoxRequest& request) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        // No window system: the text must still reach the user.
        std::fprintf(stderr, "%s: %s\n", request.title.toLocal8Bit().constData(),
                     request.prompt.toLocal8Bit().constData());
        // Nobody can press a button here, so a fixed answer is given: style 36 & 7 is 4, vbYesNo,
        // and returns vbNo.
        switch (request.style & 7) {
        case vbYesNo:
        case vbYesNoCancel:
            return vbNo;
        case vbRetryCancel:
            return vbCancel;
        default:
            return vbOK;
        }
    }
    // Declared before the box so that it is destroyed after it: the focus is handed back once the
    // box is gone.
    const FocusReturn focus;
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(request.title);
    box.setText(request.prompt);
    // Bits 4 to 6 hold the icon: 36 & 0x70 is 32, the question mark. A value outside the four
    // cases leaves the box without an icon.
    switch (request.style & 0x70) {
    case vbCritical:
        box.setIcon(QMessageBox::Critical);
        break;
    case vbQuestion:
        box.setIcon(QMessageBox::Question);
        break;
    case vbExclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case vbInformation:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    switch (request.style & 7) {
    case vbOKCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case vbYesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case vbYesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case vbRetryCancel:
        box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return vbYes;
    case QMessageBox::No:
        return vbNo;
    case QMessageBox::Cancel:
        return vbCancel;
    case QMessageBox::Retry:
        return vbRetry;
    default:
        return vbOK;
    }
}

} // namespace

int MsgBox(const QString& prompt, int style, const QString& title) {
    MessageBoxRequest request{prompt, style, title};
    const Showing box;
    if (handlerSlot()) {
        return handlerSlot()(request);
    }
    return showReal(request);
}

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler) {
    return std::exchange(handlerSlot(), std::move(handler));
}

bool messageBoxShowing() {
    return showing() > 0;
}

} // namespace tvx::forms
