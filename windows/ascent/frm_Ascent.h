#pragma once
// The capture-export window ("Ascent Capture"): the index data that a
// capture station stored with a document, one row per field with its mark.
// The marked fields of the shown document go to the clipboard; the marked
// fields of every document of the hit list go into a text file the user
// names in a save dialog (a file that exists is replaced only after the
// dialog's question, and only once the export is complete).

#include "archive/records/CaptureData.h"
#include "commands/windows/AscentWindow.h"

#include <QDialog>

#include <vector>

class QPushButton;
class QTableWidget;

namespace tvx::archive {
class ArchiveStore;
}

namespace tvx::windows {

class frm_Ascent : public QDialog, public commands::AscentWindow {
    Q_OBJECT
  public:
    explicit frm_Ascent(archive::ArchiveStore& store, QWidget* parent = nullptr);
    ~frm_Ascent() override;

    bool Show_Ascent(std::int32_t Connect, const QString& CryptID = QString()) override;
    void Split_Ascent(std::int32_t OldConnect, std::int32_t NewConnect) override;
    void Delete_Ascent(dao::Database& TargetDB, std::int32_t Connect,
                       const QString& CryptID = QString()) override;

    // The buttons.
    void cmd_OK_Click();
    void cmdClipboard_Click();
    void cmdExport_Click();
    // A click on a row toggles its field's mark.
    void tgrdMemo_Click(int row);

    QTableWidget& tgrdMemo() const { return *grid_; }
    const std::vector<archive::CaptureField>& fields() const { return fields_; }

  private:
    archive::ArchiveStore& store_;
    void fillGrid();

    QTableWidget* grid_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* clipboard_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    std::vector<archive::CaptureField> fields_;
};

void registerAscentWindow(archive::ArchiveStore& store);

} // namespace tvx::windows
