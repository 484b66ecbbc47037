#pragma once
// File-type filters of the common dialog, "Description (*.a,*.b)|*.a;*.b"
// pairs separated by "|", as Qt's file dialogs take them:
// "Description (*.a *.b)", the filters separated by ";;".

#include <QString>

namespace tvx::windows {

QString qtFileFilter(const QString& pairs);

} // namespace tvx::windows
