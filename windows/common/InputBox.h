#pragma once
// The input box that asks the user for one line of text under a prompt
// (frm_InputBox). It stays loaded, hidden, after its first use: the next
// use finds it and gives it the new caption, prompt and field.

#include <QDialog>
#include <QString>

#include <functional>

class QLineEdit;
class QPushButton;

namespace kvcontrols {
class KVLabel;
}

namespace tvx::windows {

class frm_InputBox : public QDialog {
    Q_OBJECT
  public:
    explicit frm_InputBox(QWidget* parent = nullptr);

    // What the field held when OK was pressed; "" after Cancel, the close
    // box, or while the box is shown.
    QString txtEntered() const { return entered_; }
    // Unloads the box.
    void DoUnload();

    void Command1_Click(); // OK: takes the text and hides the box
    void Command2_Click(); // Cancel: hides the box

    kvcontrols::KVLabel* lblPrompt() const { return prompt_; }
    QLineEdit* txtDefault() const { return field_; }
    QPushButton* Command1() const { return ok_; }
    QPushButton* Command2() const { return cancel_; }

  protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;

  private:
    kvcontrols::KVLabel* prompt_;
    QLineEdit* field_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QString entered_;
};

// Shows the input box modally with the caption, prompt and field text
// given; the typed text, "" for Cancel or an empty field.
QString Show_InputBox(const QString& prompt, const QString& title,
                      const QString& defaultText = QString());

// Tests answer the input box themselves; an empty function restores the box.
using InputBoxHandler = std::function<QString(const QString& prompt, const QString& title)>;
InputBoxHandler setInputBoxHandler(InputBoxHandler handler);

} // namespace tvx::windows
