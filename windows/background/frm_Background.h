#pragma once
// The background dialog: the picture and the colour behind the main
// window's child windows. Each choice shows at once; OK keeps it for the run
// and records it in the user's section of the program INI; Cancel puts back
// the colour the dialog found and the picture of the run's last OK.

#include <QColor>
#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QPushButton;

namespace kvcontrols {
class KVLabel;
}

namespace tvx::windows {

class frm_Background : public QDialog {
    Q_OBJECT
  public:
    explicit frm_Background(QWidget* parent = nullptr);

    void Command1_Click(); // choose a picture
    void Command2_Click(); // choose a colour
    void cmd_OK_Click();
    void cmd_Cancel_Click();

    kvcontrols::KVLabel* lblImage() const { return label_; }
    QPushButton* Command1() const { return image_; }
    QPushButton* Command2() const { return colour_; }
    QPushButton* cmd_OK() const { return ok_; }
    QPushButton* cmd_Cancel() const { return cancel_; }

    // The file and colour dialogs; tests answer in their place. A chooser
    // returns nullopt when the user cancels.
    using FileChooser = std::function<std::optional<QString>(
        QWidget* parent, const QString& title, const QString& folder, const QString& filter)>;
    using ColourChooser =
        std::function<std::optional<QColor>(QWidget* parent, const QString& title, QColor start)>;
    static void setChoosers(FileChooser file, ColourChooser colour);

  protected:
    void reject() override; // Escape: Cancel

  private:
    kvcontrols::KVLabel* label_;
    QPushButton* image_;
    QPushButton* colour_;
    QPushButton* ok_;
    QPushButton* cancel_;
    std::optional<QColor> SavedBackColour; // none: the designed colour
};

// The main window's background (the area behind its child windows): its
// colour (nullopt: the designed one) and its picture file ("" for none; a
// file that cannot be loaded shows none).
std::optional<QColor> MainWindow_BackColour();
void MainWindow_SetBackColour(const std::optional<QColor>& colour);
QString MainWindow_Picture();
void MainWindow_SetPicture(const QString& file);

// A colour as the program INI records it: a signed Long, red in the low
// byte; the designed colour as the system colour of the application
// workspace.
qint32 Colour_AsLong(const std::optional<QColor>& colour);

void registerBackgroundWindow();

} // namespace tvx::windows
