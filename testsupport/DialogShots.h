#pragma once
// For the tests of dialogs: the program's own interface texts (the language
// library the build makes, in bin/) and screenshots kept in the build's
// screenshots/ folder. Test executables know the build folder as
// TVX_BINARY_DIR.

#include "services/text/TextLookup.h"

#include <QDir>
#include <QString>
#include <QWidget>

namespace tvx::test {

inline void useProgramTexts() {
    services::setTextLibraryPath(TVX_BINARY_DIR "/bin/libkvlang32.so");
}

// Saves the window as it would be drawn, as screenshots/<name>.png.
inline QString saveScreenshot(QWidget& window, const QString& name) {
    const QString folder = QStringLiteral(TVX_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    const QString file = folder + u'/' + name + QStringLiteral(".png");
    window.grab().save(file);
    return file;
}

} // namespace tvx::test
