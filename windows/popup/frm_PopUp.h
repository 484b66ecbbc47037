#pragma once
// The hidden window that owns the context menus of the hit-list, image and
// thumbnail windows (and the COLD menu, which nothing shows). The main
// window loads it without showing it; a window that shows a menu sets its
// items' states and pops it up at the mouse. Its load fixes the captions in
// the current language and the items that are never offered; the hit-list
// items run their commands on the hit-list window's active slot.

#include "commands/windows/PopupWindow.h"

#include <QHash>
#include <QMenu>
#include <QWidget>

#include <memory>

namespace tvx::archive {
class ArchiveStore;
}

namespace tvx::windows {

class frm_PopUp : public QWidget, public commands::PopupWindow {
    Q_OBJECT
  public:
    explicit frm_PopUp(archive::ArchiveStore& store, QWidget* parent = nullptr);
    ~frm_PopUp() override;

    void setItemEnabled(QStringView name, bool enabled) override;
    void setItemShown(QStringView name, bool shown) override;
    void setItemChecked(QStringView name, bool checked) override;
    bool itemChecked(QStringView name) const override;
    void onItemChosen(QStringView name, std::function<void()> work) override;
    void popUp(Menu menu, QPoint at) override;

    // The menus and an item by its name (null for an unknown name), for
    // this window's own tests and the program tests that click them.
    QMenu& men_hitlist() { return *hitlist_; }
    QMenu& men_image() { return *image_; }
    QMenu& men_zavoduvs() { return *zavoduvs_; }
    QMenu& men_cold() { return *cold_; }
    QAction* menuItem(QStringView name) const;

  private:
    archive::ArchiveStore& store_;
    // An item of `menu` named `name`; its caption is text `textNumber`, or
    // `design` when the number is 0.
    QAction* item(QMenu& menu, const QString& name, std::int16_t textNumber,
                  const QString& design = QString());
    QMenu* submenu(QMenu& menu, const QString& name, std::int16_t textNumber,
                   const QString& design = QString());
    void separator(QMenu& menu, const QString& name);

    void buildHitlistMenu();
    void buildImageMenu();
    void buildColdMenu();
    void buildThumbnailMenu();
    void sendToArchive(std::int16_t code);
    void sendThumbnailsToFolder();

    std::unique_ptr<QMenu> hitlist_;
    std::unique_ptr<QMenu> zavoduvs_;
    std::unique_ptr<QMenu> image_;
    std::unique_ptr<QMenu> cold_;
    QHash<QString, QAction*> items_; // by upper-cased name
};

// Registers the window's maker: a window that asks for a menu after the
// open-archive command unloaded this window loads it again.
void registerPopupWindow(archive::ArchiveStore& store);

} // namespace tvx::windows
