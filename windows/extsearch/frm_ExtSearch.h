#pragma once
// The extended search window: a pattern or a range for each index field the
// archive shows, a scan-date and a change-date range, the scanning and the
// changing user and a page count or range, joined all with AND or all with
// OR and narrowed by the tagged keywords when the user asks for it. Its
// search checks the input, builds a query value (hidden records kept out
// for level-60 users), hides the window and hands the query to the archive
// window, which runs it in the hit list's order. The window only hides;
// the boxes keep what was typed for the next search.

#include <QDialog>

#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace kvcontrols {
class KVLabel;
}

namespace tvx::archive {
class ArchiveStore;
}

namespace tvx::windows {

class frm_ExtSearch : public QDialog {
    Q_OBJECT
  public:
    // Form_Load.
    frm_ExtSearch(archive::ArchiveStore& store, QWidget* parent = nullptr);
    ~frm_ExtSearch() override;

    // Unloads the window for good (closing it only hides it).
    void DoUnload();
    // The input checks: on the first failure the box at fault gets the
    // focus and the result is False.
    bool FieldsValid();
    // The search of cmd_Search.
    void cmd_Search_Click();
    void cmdClearFields_Click();

    QLineEdit& txt_from(int i) { return *from_.at(static_cast<std::size_t>(i)); }
    QLineEdit& txt_to(int i) { return *to_.at(static_cast<std::size_t>(i)); }
    QLineEdit& txt_ScanDat(int i) { return *scanDate_.at(static_cast<std::size_t>(i)); }
    QLineEdit& txt_RevDat(int i) { return *changeDate_.at(static_cast<std::size_t>(i)); }
    QLineEdit& txt_Pages(int i) { return *pages_.at(static_cast<std::size_t>(i)); }
    QLineEdit& txt_ScanUser() { return *scanUser_; }
    QLineEdit& txt_RevUser() { return *changeUser_; }
    kvcontrols::KVLabel& lblFieldname(int i) { return *names_.at(static_cast<std::size_t>(i)); }
    QRadioButton& opt_andor(int i) { return *andOr_.at(static_cast<std::size_t>(i)); }
    QCheckBox& chk_ShowAllFields() { return *showAll_; }
    QCheckBox& chk_UseExtCells() { return *useCells_; }
    QPushButton& cmd_Search() { return *search_; }
    QPushButton& cmd_Close() { return *close_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

  private:
    void Form_Activate();
    QLineEdit* box(const QString& name);
    // What choosing the "none" entry of the keyword list does.
    void clearKeywordTags();

    archive::ArchiveStore& store_;
    std::array<QLineEdit*, 5> from_{};
    std::array<QLineEdit*, 5> to_{};
    std::array<kvcontrols::KVLabel*, 10> names_{};
    kvcontrols::KVLabel* lblFrom_ = nullptr;
    kvcontrols::KVLabel* lblTo_ = nullptr;
    std::array<QLineEdit*, 2> scanDate_{};
    std::array<QLineEdit*, 2> changeDate_{};
    std::array<QLineEdit*, 2> pages_{};
    QLineEdit* scanUser_ = nullptr;
    QLineEdit* changeUser_ = nullptr;
    std::array<QRadioButton*, 2> andOr_{};
    QCheckBox* showAll_ = nullptr;
    QCheckBox* useCells_ = nullptr;
    QPushButton* search_ = nullptr;
    QPushButton* close_ = nullptr;
    QToolButton* clear_ = nullptr;
    bool m_AllowUnload = false;
};

void registerExtSearchWindow(archive::ArchiveStore& store);

} // namespace tvx::windows
