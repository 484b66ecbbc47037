#pragma once
// The full-text search window: one word, looked up in the open archive's
// word table (by its text or its phonetic key), and the records whose pages
// hold it handed to the archive window as a full-text search, one hit-list
// row per page or per record, most hits first. The window stays loaded and
// only hides after a search; the main window's full-text command shows it
// again with the word selected.

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace kvcontrols {
class KVLabel;
}

namespace tvx::archive {
class ArchiveStore;
}

namespace tvx::windows {

class frm_Fulltext : public QDialog {
    Q_OBJECT
  public:
    // Form_Load.
    frm_Fulltext(archive::ArchiveStore& store, QWidget* parent = nullptr);
    ~frm_Fulltext() override;

    QLineEdit& txt_search() { return *word_; }
    QPushButton& cmd_Search() { return *search_; }
    QPushButton& cmd_Abort() { return *abort_; }
    QCheckBox& chk_SearchMode() { return *perPage_; }
    QCheckBox& chk_ShowHits() { return *showHits_; }
    QCheckBox& chk_Phonetic() { return *phonetic_; }

    // The search of cmd_Search: True when the word was found and its hit
    // list handed to the archive window.
    bool cmd_Search_Click();
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void Form_Activate();
    void notFound();

    archive::ArchiveStore& store_;
    kvcontrols::KVLabel* heading_ = nullptr;
    QLineEdit* word_ = nullptr;
    QPushButton* search_ = nullptr;
    QPushButton* abort_ = nullptr;
    QGroupBox* frame_ = nullptr;
    QCheckBox* perPage_ = nullptr;
    QCheckBox* showHits_ = nullptr;
    QCheckBox* phonetic_ = nullptr;
};

// Registers the window's maker (the main window's full-text command loads it).
void registerFulltextWindow(archive::ArchiveStore& store);

} // namespace tvx::windows
