#pragma once
// Message boxes with the numbered styles the program's texts were written
// for: the low bits choose the buttons (0 OK, 1 OK and Cancel, 3 Yes, No
// and Cancel, 4 Yes and No, 5 Retry and Cancel), 16/32/48/64 the icon
// (stop, question, exclamation, information). The answer is the pressed
// button's number: 1 OK, 2 Cancel, 4 Retry, 6 Yes, 7 No.
//
// Tests and headless tools put a handler in place of the real box.

#include <QString>

#include <functional>

namespace tvx::forms {

enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
};

enum MsgBoxResult : int { vbOK = 1, vbCancel = 2, vbRetry = 4, vbYes = 6, vbNo = 7 };

struct MessageBoxRequest {
    QString prompt;
    int style = vbOKOnly;
    QString title;
};

using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

// Shows a modal box (or hands the request to the installed handler).
int MsgBox(const QString& prompt, int style, const QString& title);

// Installs a handler in place of the real box; an empty handler restores the
// real one. Returns the handler that was in place.
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);

// True while a box (or the handler in its place) waits for its answer:
// work that arrives meanwhile from outside, such as another program's
// command, must not stack a second box on it.
bool messageBoxShowing();

} // namespace tvx::forms
