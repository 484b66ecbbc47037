#pragma once
// Start-up and the module services that belong to it.

#include <QString>
#include <QStringList>

#include <cstdint>

class QApplication;

namespace tvx::archive {
class ArchiveStore;
}

namespace tvx::search {
class HitList;
}

namespace tvx::windows {
class frm_Main;
}

namespace tvx::app {

// What start-up needs to know of the process.
struct StartupEnvironment {
    QString programFolder; // the executable's folder
    QStringList arguments; // the command line, program name first
};

// The program: refuses a second instance, starts, shows the main window and
// runs until its last window is unloaded. Returns the process's exit code.
int Main(QApplication& app);

// Sets up the program-wide state: command-line switch, versions, program
// INI (created when missing, ReDirect followed), language, vendor text,
// computer name, start-up user, common texts. False on success; True after
// showing a pending error (start-up must then end). Run-time errors pass
// through to the caller.
bool Init_Program(const StartupEnvironment& environment);

// The windows loaded on first use, each registered under its name; those
// that work on the open archive are handed `store`, the hit-list window
// the archive's `hitList`.
void Register_Windows(archive::ArchiveStore& store, search::HitList& hitList);

// What follows a good Init_Program: the run's user (Guest, level 60), the
// windows' makers, and the main window loaded and shown, all on the
// program's open archive `store` and its `hitList` (which must outlive
// them).
windows::frm_Main& Show_MainWindow(archive::ArchiveStore& store, search::HitList& hitList);

// Fonts of the Asian languages for the language, then the language and the
// fonts to the imaging library.
void Set_ImagingLanguage(std::int16_t Language);

// The message that ends an unhandled run-time error.
QString Runtime_ErrorText(int number, const QString& description);

} // namespace tvx::app
