#pragma once
// The main window: the MDI frame that holds the archive, hit-list, image,
// thumbnail and search windows. Its load completes the start-up; its unload
// unloads the archive window first and then every other window, and the
// program ends.

#include <QMainWindow>

class QMdiArea;

namespace tvx::shell {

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

protected:
    bool event(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QMdiArea* mdiArea_; // owned by the window (central widget)
    bool activated_ = false;
    bool unloaded_ = false;
};

} // namespace tvx::shell
