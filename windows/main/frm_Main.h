#pragma once
// The main window: the MDI frame that holds the archive, hit-list, image,
// thumbnail and search windows, with the open archive's used-size bar. Its
// load completes the start-up; its unload unloads the archive window first
// and then every other window, and the program ends.

#include "archive/store/ArchiveSize.h"
#include "services/messages/Notice.h"

#include <QMainWindow>

class QLabel;
class QMdiArea;

namespace kvcontrols {
class KVContainer;
class KVFloodBar;
} // namespace kvcontrols

namespace tvx::windows {

class frm_Main : public QMainWindow {
    Q_OBJECT
  public:
    // MDIForm_Load.
    explicit frm_Main(QWidget* parent = nullptr);
    ~frm_Main() override;

    QMdiArea& mdiArea() { return *mdiArea_; }

    // On the first activation of the run only: a window larger than the
    // screen is maximised.
    void MDIForm_Activate();
    // Minimising the main window hides the open archive's window.
    void MDIForm_Resize();
    // Unloads the archive window, closes the databases and unloads every
    // other window until a pass unloads nothing more.
    void MDIForm_Unload();

    // Shows the window in front, restored if it was minimised (a second
    // start of the program asks for this).
    void Bring_ToFront();

    // File menu: "Open folder".
    void men_file_open_archive_Click();

    // The used-size display (conIndicator with the bar panIndicator and the
    // caption lblCapacity): it follows the open archive's used size, and
    // shows each warning threshold the size passes.
    void showUsedSize(const archive::UsedSizeDisplay& display);
    void showUsedSizeWarning(const services::Notice& warning);
    kvcontrols::KVFloodBar* panIndicator() const { return panIndicator_; }
    QLabel* lblCapacity() const { return lblCapacity_; }
    kvcontrols::KVContainer* conIndicator() const { return conIndicator_; }

  protected:
    bool event(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void buildMenus();
    void buildIndicator();

    QMdiArea* mdiArea_;                               // owned by the window (central widget)
    kvcontrols::KVContainer* conIndicator_ = nullptr; // owned by the status bar
    kvcontrols::KVFloodBar* panIndicator_ = nullptr;
    QLabel* lblCapacity_ = nullptr;
    bool captionShown_ = false;
    bool activated_ = false;
    bool unloaded_ = false;
};

} // namespace tvx::windows
