#pragma once
// The language dialog: the interface languages as flags, each with its
// option. Choosing one switches the language at once and shows the dialog
// in it; OK stores the choice in the program INI and, for a new language,
// tells the user to restart; Cancel goes back to the language it opened
// with. Open windows keep their texts; what is fetched afterwards follows
// the new language.

#include <QDialog>

#include <array>
#include <cstdint>

class QLabel;
class QPushButton;
class QRadioButton;

namespace tvx::windows {

class frm_Sprachen : public QDialog {
    Q_OBJECT
  public:
    // Form_Load.
    explicit frm_Sprachen(QWidget* parent = nullptr);

    // Index: the LanguageNumber (1-9).
    void optLang_Click(int Index);
    void Image1_Click(int Index);
    void Command1_Click(); // OK
    void Command2_Click(); // Cancel

    // The option and the flag of LanguageNumber Index (1-9); the opening
    // command hides those of the languages it does not offer.
    QRadioButton* optLang(int Index) const { return options_.at(Index - 1); }
    QLabel* Image1(int Index) const { return flags_.at(Index - 1); }
    QPushButton* Command1() const { return ok_; }
    QPushButton* Command2() const { return cancel_; }

    std::int16_t LanguageAtLoad = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The close box runs neither button's handler: the language last chosen
    // stays for the run, unstored.
    void reject() override;

  private:
    void translate();

    std::array<QRadioButton*, 9> options_{};
    std::array<QLabel*, 9> flags_{};
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Registers the dialog's maker under its window name: it loads the dialog
// and hides the languages 4, 5 and 6.
void registerLanguageWindow();

// The flag picture of a LanguageNumber (32 x 32).
QPixmap Language_Flag(int LanguageNumber);

} // namespace tvx::windows
