#pragma once
// The built program started as a user starts it, from a copy of its folder:
// the program reads and writes its INI beside itself, and the copy keeps the
// build's own INI out of the test.

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QString>
#include <QThread>

#include <filesystem>

namespace tvx::test {

// Copies the program and the libraries beside it into `folder` (made
// here); answers the copied program.
inline QString copyProgramFolder(const std::filesystem::path& folder) {
    const std::filesystem::path bin = std::filesystem::path(TVX_PROGRAM).parent_path();
    std::filesystem::create_directory(folder);
    for (const auto& entry : std::filesystem::directory_iterator(bin)) {
        if (entry.path().extension() == ".so" || entry.path().filename() == "Torvanex2000") {
            std::filesystem::copy_file(entry.path(), folder / entry.path().filename());
        }
    }
    return QString::fromStdString((folder / "Torvanex2000").string());
}

// The environment of a program started offscreen, with its runtime folder
// (where its single-instance socket lies) at `runtimeFolder`.
inline QProcessEnvironment offscreenProgramEnvironment(const QString& runtimeFolder) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", runtimeFolder);
    return env;
}

// Waits up to 20 s for a started program to serve its single-instance
// socket, which it does once it runs; answers whether it does.
inline bool waitForProgramSocket(const QString& socket) {
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(socket) && clock.elapsed() < 20000) {
        QThread::msleep(50);
    }
    return QFileInfo::exists(socket);
}

} // namespace tvx::test
