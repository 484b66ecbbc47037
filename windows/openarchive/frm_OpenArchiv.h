#pragma once
// The open-archive dialog: an archive root, the archive folders found in it
// with their long names and used sizes, and OK, which checks the folder's
// password record and leaves the choice in ArchiveName and
// ChosenArchivePath. It opens nothing itself.

#include <QDialog>

class QComboBox;
class QListWidget;
class QPushButton;

namespace kvcontrols {
class KVLabel;
}

namespace tvx::windows {

class frm_OpenArchiv : public QDialog {
    Q_OBJECT
  public:
    explicit frm_OpenArchiv(QWidget* parent = nullptr, bool sendToMode = false);
    // Cancel, Escape and the close box unload the dialog: the choice stays empty.
    void reject() override;

    // Send-to mode: another caption, the send-to root, and OK stores that root.
    bool SendToMode;

    // Handlers, public for the tests.
    void Form_Activate();
    void drv_archivdrive_Change();
    void lst_archives_Click();
    void cmd_OK_Click();
    void cmd_beenden_Click();

    QComboBox* drv_archivdrive() const { return drives_; }
    QListWidget* lst_archives() const { return list_; }
    QPushButton* cmd_OK() const { return ok_; }
    QString lblArchivID() const;

  protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QString currentRoot() const;
    void selectRoot(const QString& root);

    QComboBox* drives_;
    QListWidget* list_;
    kvcontrols::KVLabel* pathLabel_;
    QPushButton* ok_;
    QPushButton* close_;
    bool closing_ = false;
};

} // namespace tvx::windows
