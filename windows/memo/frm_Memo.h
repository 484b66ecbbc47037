#pragma once
// The memo window: shows and edits the free-text memo of the record that is
// current in the hit list, shown modally by the main window's memo command.
// Only Save writes, and it writes the record the window was opened for
// (by its Connect), whatever the hit list shows meanwhile; a record that is
// gone, a guest and a read-only archive get nothing written.

#include <QDialog>

#include <array>
#include <cstdint>
#include <optional>

class QPlainTextEdit;
class QPushButton;

namespace tvx::archive {
class ArchiveStore;
}

namespace tvx::windows {

class frm_Memo : public QDialog {
    Q_OBJECT
  public:
    explicit frm_Memo(archive::ArchiveStore& store, QWidget* parent = nullptr);
    ~frm_Memo() override;

    // Command1: 0 save and close, 1 clear, 2 cancel, 3 delete after a question.
    void Command1_Click(std::int16_t Index);

    QPlainTextEdit& txt_memo() const { return *memo_; }
    QPushButton& Command1(std::int16_t Index) const { return *buttons_.at(Index); }
    // The record the window edits; nothing when the hit list had no current row.
    std::optional<std::int32_t> recordConnect() const { return connect_; }

  private:
    archive::ArchiveStore& store_;
    void Save();
    // The current date and time, " - ", the user and a line break.
    static QString dateLine();
    void caretToEnd();

    QPlainTextEdit* memo_ = nullptr;
    std::array<QPushButton*, 4> buttons_{};
    std::optional<std::int32_t> connect_;
};

void registerMemoWindow(archive::ArchiveStore& store);

} // namespace tvx::windows
