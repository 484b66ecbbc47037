#pragma once
// The archive window: the work window of the open archive. For now it is
// loaded, found by its name "FRM_ARCHIV", takes archive commands and
// unloads; its rows, panes, database and command handlers come with the
// archive window's own work.

#include <QWidget>

namespace tvx::archive {

class frm_Archiv : public QWidget {
    Q_OBJECT
public:
    explicit frm_Archiv(QWidget* parent = nullptr);

    // The command dispatcher: every archive command code of the program
    // arrives here; a code without a handler does nothing.
    Q_INVOKABLE void Action(qint16 ActionNumber);

protected:
    // Form_Unload.
    void closeEvent(QCloseEvent* e) override;
};

} // namespace tvx::archive
