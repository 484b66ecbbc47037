#pragma once
// The about box: product name, version, user and computer, the legal texts
// and the vendor line; its button starts the system-information program.

#include <QDialog>

class QLabel;
class QPushButton;

namespace tvx::windows {

class frmAbout : public QDialog {
    Q_OBJECT
  public:
    explicit frmAbout(QWidget* parent = nullptr);

    // Starts the system-information program the program INI names in place
    // of the registry: key PATH of section SOFTWARE/Microsoft/Shared Tools/
    // MSINFO (backslashes in the INI), as it stands; else MSINFO32.EXE in the
    // folder that key MSINFO of section "...Shared Tools Location" names,
    // when that file exists. The program starts on its own, with no
    // arguments and never through a shell. Without such a program the box
    // shows what the system tells of itself. True when a program started.
    bool StartSysInfo();

    QLabel* lblTitle() const { return title_; }
    QLabel* lblVersion() const { return version_; }
    QLabel* lblUserName() const { return user_; }
    QLabel* lblComputerName() const { return computer_; }
    QLabel* lblDisclaimer() const { return disclaimer_; }
    QPushButton* cmdSysInfo() const { return sysInfo_; }
    QPushButton* cmdOK() const { return ok_; }

  private:
    QLabel* title_;
    QLabel* version_;
    QLabel* user_;
    QLabel* computer_;
    QLabel* disclaimer_;
    QPushButton* sysInfo_;
    QPushButton* ok_;
};

// The legal notice and the trademark line of the version information.
extern const char* const kLegalNotice;
extern const char* const kTrademarks;

void registerAboutWindow();

} // namespace tvx::windows
