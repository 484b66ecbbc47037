#pragma once
// KVMaskedText: a single-line edit field with an optional input mask. With a
// mask the field has the template's fixed length, literals in place and a
// blank for each empty input position, and it does all editing itself; with
// no mask it is an ordinary text box. As a password field (PasswordChar set)
// it never puts its clear text on the clipboard and never saves Text with
// the form.

#include "controls/core/KVControl.h"
#include "controls/drawing/Colors.h"
#include "controls/maskedtext/InnerTextBox.h"
#include "controls/maskedtext/MaskEditor.h"
#include "controls/maskedtext/MaskModel.h"

#include <memory>

class QProxyStyle;

namespace kvcontrols {

class KVMaskedText : public KVControl, private InnerTextBoxOwner, private MaskSurface {
    Q_OBJECT
    Q_PROPERTY(uint ActiveBackColor READ activeBackColor WRITE setActiveBackColor)
    Q_PROPERTY(uint ForeColor READ foreColor WRITE setForeColor)
    Q_PROPERTY(bool Enabled READ fieldEnabled WRITE setFieldEnabled)
    Q_PROPERTY(QString Mask READ editMask WRITE setEditMask)
    Q_PROPERTY(QString CharList READ charList WRITE setCharList)
    Q_PROPERTY(int Alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(int Appearance READ appearance WRITE setAppearance)
    Q_PROPERTY(uint BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(int BorderStyle READ borderStyle WRITE setBorderStyle)
    Q_PROPERTY(QString PasswordChar READ passwordChar WRITE setPasswordChar)
    Q_PROPERTY(int SelStart READ selStart WRITE setSelStart)
    Q_PROPERTY(int SelLength READ selLength WRITE setSelLength)
    Q_PROPERTY(int MaxLength READ maxLength WRITE setMaxLength)
    Q_PROPERTY(QString Text READ text WRITE setText)

  public:
    explicit KVMaskedText(QWidget* parent = nullptr);
    ~KVMaskedText() override;

    ColorValue activeBackColor() const { return activeBackColor_; }
    void setActiveBackColor(ColorValue v);
    ColorValue foreColor() const { return foreColor_; }
    void setForeColor(ColorValue v);
    bool fieldEnabled() const { return edit_->isEnabled(); }
    void setFieldEnabled(bool v);
    QString editMask() const { return model_.mask; }
    void setEditMask(const QString& v);
    QString charList() const { return model_.charList; }
    void setCharList(const QString& v);
    int alignment() const { return alignment_; }
    void setAlignment(int v);
    int appearance() const { return appearance_; }
    void setAppearance(int v);
    ColorValue backColor() const { return backColor_; }
    void setBackColor(ColorValue v);
    int borderStyle() const { return borderStyle_; }
    void setBorderStyle(int v);
    QString passwordChar() const { return passwordChar_; }
    void setPasswordChar(const QString& v);
    int selStart() const { return caret(); }
    void setSelStart(int v);
    int selLength() const { return selectionLength(); }
    void setSelLength(int v);
    int maxLength() const { return innerMaxLength_; }
    void setMaxLength(int n);
    QString text() const { return edit_->text(); }
    void setText(const QString& v);

    Q_INVOKABLE void Refresh() {
        update();
        edit_->update();
    }

    bool plainMode() const { return model_.plainMode; }
    QString positionClasses() const { return model_.positionClasses; }
    QLineEdit* innerTextBox() const { return edit_; }

    void initProperties() override;
    void readProperties(const tvx::PropertyBag& bag) override;
    void writeProperties(tvx::PropertyBag& bag) const override;

  signals:
    void Click();
    void DblClick();
    void KeyDown(int& KeyCode, int& Shift);
    void KeyPress(int& KeyAscii);
    void KeyUp(int& KeyCode, int& Shift);
    void MouseDown(int& Button, int& Shift, float& X, float& Y);
    void MouseMove(int& Button, int& Shift, float& X, float& Y);
    void MouseUp(int& Button, int& Shift, float& X, float& Y);
    void Change();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void fontChanged() override;

  private:
    // InnerTextBoxOwner
    void innerKeyPress(QKeyEvent* event) override;
    void innerKeyRelease(QKeyEvent* event) override;
    void innerMouse(QMouseEvent* event) override;
    void innerFocus(bool gained) override;
    void innerContextMenu(QContextMenuEvent* event) override;
    void innerInputMethod(QInputMethodEvent* event) override;
    // MaskSurface
    QString shownText() const override { return edit_->text(); }
    void setShownText(const QString& text) override;
    int caret() const override;
    int selectionLength() const override;
    void setCaret(int position) override;
    void select(int start, int length) override;
    int innerMaxLength() const override { return innerMaxLength_; }
    void setInnerMaxLength(int n) override;
    bool concealsText() const override { return !passwordChar_.isEmpty(); }

    void forwardMouse(QMouseEvent* event);
    void plainKeyPress(QKeyEvent* event, int keyCode, int shift, int charCode);
    void maskedKeyPress(QKeyEvent* event, int keyCode, int shift, int charCode);
    void onTextChanged();
    void setInnerBackground(ColorValue color);
    void applyFrame();
    MaskEditor editor() { return MaskEditor(model_, *this); }

    InnerTextBox* edit_;
    std::unique_ptr<QProxyStyle> passwordStyle_;
    MaskModel model_;
    MaskKeyState keyState_;
    ColorValue activeBackColor_ = kSysWindow;
    ColorValue backColor_ = kSysWindow;
    ColorValue foreColor_ = 0;
    int alignment_ = 0;
    int appearance_ = 1;
    int borderStyle_ = 1;
    QString passwordChar_;
    int innerMaxLength_ = 0;

    // A raw edit of the inner text box (its own menu, or a Shift/Alt key it
    // handled itself) is laid onto the text from before it.
    bool rightButtonDown_ = false;
    bool rawKeyEdit_ = false; // a key or mouse event the text box handles itself
    QString rightClickText_;
    bool remasking_ = false;
    bool leftPressInside_ = false;
};

} // namespace kvcontrols
