#pragma once
// The settings dialog: the program-wide settings of section "Settings" of
// the program INI in one window. It shows the current values, offers what
// the user's level lets them change, and on OK stores the changed settings
// and applies them at once to the archive window, the image windows'
// viewers, the hit-list grids and the main window. "Choose Background" opens
// the background dialog.

#include <QDialog>
#include <QStringList>

#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tvx::windows {

class frm_Settings : public QDialog {
    Q_OBJECT
  public:
    // Form_Load: the current settings, the controls the level allows.
    explicit frm_Settings(QWidget* parent = nullptr);
    ~frm_Settings() override;

    // OK: takes the values over, stores them and applies them; a second OK
    // of the same showing does nothing. Cancel: unloads, nothing stored.
    void Command1_Click();
    void Command2_Click();
    void cmd_Background_Click();

    // The INI keys OK writes: those of the settings the user could change
    // in this showing. Keys of controls the level keeps unavailable, and of
    // the groups the dialog never shows, keep what the file holds (values
    // set there by hand included).
    QStringList shownKeys() const;

    // Controls by their design names, for the tests and the translation.
    QRadioButton* opt_DisplayMode(int Index) const { return displayMode_.at(Index); }
    QRadioButton* opt_cellsearch(int Index) const { return cellSearch_.at(Index); }
    QCheckBox* chk_hitlist(int Index) const { return hitlist_.at(Index); }
    QCheckBox* check(const QString& name) const;
    QPushButton* Command1() const { return ok_; }
    QPushButton* Command2() const { return cancel_; }
    QPushButton* cmd_Background() const { return background_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    struct Box;
    void build();
    void loadValues();
    void makeUnavailable();
    void apply();

    std::array<QRadioButton*, 3> displayMode_{};
    std::array<QRadioButton*, 2> cellSearch_{};
    std::array<QCheckBox*, 3> hitlist_{};
    QGroupBox* frame3_ = nullptr;
    QGroupBox* personal_ = nullptr;
    QGroupBox* frame5_ = nullptr;
    QGroupBox* libDate_ = nullptr;
    QGroupBox* postIndex_ = nullptr;
    QLabel* label4_ = nullptr;
    QCheckBox* noMessage_ = nullptr;
    QCheckBox* login_ = nullptr;
    QCheckBox* timer_ = nullptr;
    QLineEdit* txtTimer_ = nullptr;
    QRadioButton* optNormal_ = nullptr;
    QRadioButton* optCustomize_ = nullptr;
    QPushButton* cmdPostPath_ = nullptr;
    QPushButton* background_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::int16_t ChosenDisplayMode = 0;
    bool OkBusy = false;
};

// Shows the main window's additional button bar when the setting asks for it.
void Show_AdditionalToolbar();

void registerSettingsWindow();

} // namespace tvx::windows
