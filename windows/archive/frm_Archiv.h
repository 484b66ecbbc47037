#pragma once
// The archive window: the work window of the open archive. Its load opens
// the archive store and its unload closes it; it is found by its name
// (commands::kArchiveWindow) and takes archive commands. It shows what the
// store's operations report and follows what the store announces. Its rows,
// panes and most command handlers come with the archive window's own work.

#include "archive/records/Restructure.h"
#include "commands/ArchiveCommand.h"

#include <QWidget>

#include <cstdint>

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
    void Action(commands::ArchiveCommand command) { Action(commands::codeOf(command)); }

    // Public operations of the window over its store; each shows what the
    // store reports.
    Q_INVOKABLE qint16 Open_DB();
    Q_INVOKABLE qint16 Close_DB();
    // Splits the shown record at a page; the store's error code.
    std::int32_t Split_Record(const archive::SplitRequest& request);
    // NewIndex > 0 moves page OldIndex there (a drop on a thumbnail);
    // otherwise the shown page moves to the position the user types.
    void Move_Image(std::int16_t OldIndex, std::int16_t NewIndex);

  signals:
    // Every command the window takes, as it arrives: the windows that follow
    // the archive window's commands listen.
    void actionRequested(qint16 code);

  protected:
    // Form_Unload: waits while the store restructures a record.
    void closeEvent(QCloseEvent* e) override;

  private:
    void Form_Activate();
    // A page moved: the thumbnails refill while they are shown, and the
    // moved page is shown unless the thumbnail window fills the frame.
    void pageMoved(std::int32_t connect, std::int16_t newPage);
    bool thumbnailsMaximised() const;
    bool closed_ = false;
};

} // namespace tvx::windows
