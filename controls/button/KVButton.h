#pragma once
// KVButton: an owner-drawn command button: push button (MechanicalAction
// Key), toggle (Switch) or member of a radio group (GroupNumber > 0, always a
// toggle); a caption with an access key and, in the Grafic style, a picture
// per state. It composes its look in two off-screen surfaces and copies the
// result to the window in one step.

#include "controls/core/KVControl.h"
#include "controls/drawing/Colors.h"
#include "controls/drawing/Frames.h"

#include <QImage>
#include <QPixmap>

namespace kvcontrols {

class KVButton : public KVControl {
    Q_OBJECT
    Q_PROPERTY(int GroupNumber READ groupNumber WRITE setGroupNumber)
    Q_PROPERTY(QPixmap PictureDisabled READ pictureDisabled WRITE setPictureDisabled)
    Q_PROPERTY(QPixmap PictureDown READ pictureDown WRITE setPictureDown)
    Q_PROPERTY(QPixmap PictureUp READ pictureUp WRITE setPictureUp)
    Q_PROPERTY(int Style READ style WRITE setStyle)
    Q_PROPERTY(bool Value READ value WRITE setValue)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(bool Enabled READ buttonEnabled WRITE setButtonEnabled)
    Q_PROPERTY(uint ForeColor READ foreColor WRITE setForeColor)
    Q_PROPERTY(int MechanicalAction READ mechanicalAction WRITE setMechanicalAction)
    Q_PROPERTY(int ButtonState READ buttonState WRITE setButtonState)
    Q_PROPERTY(bool AllowAllUp READ allowAllUp WRITE setAllowAllUp)

  public:
    // PressState: whether a press (left button or Space) is in progress,
    // from which value it started and whether the pointer is inside.
    enum PressState {
        Idle = 0,
        PressedFromUp = 1,
        PressedFromUpOutside = 2,
        PressedFromDown = 3,
        PressedFromDownOutside = 4
    };
    enum class Look { Up, Down, DownPressed };

    explicit KVButton(QWidget* parent = nullptr);

    int groupNumber() const { return groupNumber_; }
    void setGroupNumber(int v);
    QPixmap pictureDisabled() const { return pictureDisabled_; }
    void setPictureDisabled(const QPixmap& v);
    QPixmap pictureDown() const { return pictureDown_; }
    void setPictureDown(const QPixmap& v);
    QPixmap pictureUp() const { return pictureUp_; }
    void setPictureUp(const QPixmap& v);
    int style() const { return style_; }
    void setStyle(int v);
    bool value() const { return value_; }
    // Presses the button as the program does: down for True, up otherwise
    // (only a Switch button keeps it), then Click.
    void setValue(bool v);
    QString caption() const { return caption_; }
    void setCaption(const QString& v);
    bool buttonEnabled() const { return enabled_; }
    void setButtonEnabled(bool v);
    ColorValue foreColor() const { return foreColor_; }
    void setForeColor(ColorValue v);
    int mechanicalAction() const { return mechanicalAction_; }
    void setMechanicalAction(int v);
    int buttonState() const { return value_ ? 0 : 1; }
    void setButtonState(int v);
    bool allowAllUp() const { return allowAllUp_; }
    void setAllowAllUp(bool v);

    Q_INVOKABLE void Refresh();
    Q_INVOKABLE void ButtonUp();

    // The host's default and cancel button: Enter or Escape in the form
    // then acts like the access key.
    void setDefaultButton(bool on);
    void setCancelButton(bool on);

    QChar accessKey() const { return accessKey_; }
    int pressState() const { return pressState_; }
    static QChar accessKeyOf(const QString& caption);

    void initProperties() override;
    void readProperties(const tvx::PropertyBag& bag) override;
    void writeProperties(tvx::PropertyBag& bag) const override;

  signals:
    void MouseUp(int& Button, int& Shift, float& X, float& Y);
    void MouseMove(int& Button, int& Shift, float& X, float& Y);
    void MouseDown(int& Button, int& Shift, float& X, float& Y);
    void KeyUp(int& KeyCode, int& Shift);
    void KeyPress(int& KeyAscii);
    void KeyDown(int& KeyCode, int& Shift);
    void Click();

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    bool isSwitch() const { return mechanicalAction_ == 1; }
    Look look() const;
    void setGroupValue(bool newValue);
    void pressButton();
    void completePress(); // the state handling of a left release or Space release
    void setAccessKey();
    void createButtonBitmaps();
    void paintButton();
    void accessKeyPressed();
    void grabShortcuts();

    bool value_ = false;
    int groupNumber_ = 0;
    int style_ = 0;
    QString caption_;
    bool enabled_ = true;
    ColorValue foreColor_ = kSysButtonText;
    int mechanicalAction_ = 0;
    QPixmap pictureUp_, pictureDown_, pictureDisabled_;
    bool allowAllUp_ = false;

    bool hasFocus_ = false;
    bool focusByPress_ = false;
    bool nonLeftPress_ = false;
    int pressState_ = Idle;
    bool releasingGroup_ = false;
    bool clickArmed_ = false;
    QChar accessKey_;
    bool defaultButton_ = false;
    bool cancelButton_ = false;
    int accessShortcut_ = 0;
    int enterShortcut_ = 0;
    int returnShortcut_ = 0;
    int escapeShortcut_ = 0;

    FrameRect clientRect_;
    QImage frameSurface_;
    QImage faceSurface_;
};

} // namespace kvcontrols
