#pragma once
// The archive window: the work window of the open archive. Its load opens
// the archive store and its unload closes it; it is found by its name
// "FRM_ARCHIV" and takes archive commands. Its rows, panes and most command
// handlers come with the archive window's own work.

#include <QWidget>

namespace tvx::windows {

class frm_Archiv : public QWidget {
    Q_OBJECT
  public:
    // Form_Load: opens the archive named by ArchivePath. When it cannot be
    // opened the window says so and unloads itself.
    explicit frm_Archiv(QWidget* parent = nullptr);
    ~frm_Archiv() override;

    // The command dispatcher: every archive command code of the program
    // arrives here; a code without a handler does nothing.
    Q_INVOKABLE void Action(qint16 ActionNumber);

    // Public operations of the window over its store.
    Q_INVOKABLE qint16 Open_DB();
    Q_INVOKABLE qint16 Close_DB();

  protected:
    // Form_Unload: waits while the store restructures a record.
    void closeEvent(QCloseEvent* e) override;

  private:
    void Form_Activate();
    bool closed_ = false;
};

} // namespace tvx::windows
