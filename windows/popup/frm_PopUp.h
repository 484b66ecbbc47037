#pragma once
// The hidden window that owns the context menus of the hit-list, thumbnail
// and image windows. The main window loads it without showing it; its menus
// come with those windows' work.

#include <QWidget>

namespace tvx::windows {

class frm_PopUp : public QWidget {
    Q_OBJECT
  public:
    explicit frm_PopUp(QWidget* parent = nullptr);
};

} // namespace tvx::windows
