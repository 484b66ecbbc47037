/*
 * Runs a text field that is either plain or bound to an edit mask, on top of an inner line edit
 * that sends its input here. In plain mode keys go on to the text box after the host has seen
 * them; in masked mode the editor handles them and writes back through setShownText, setCaret and
 * select. Text changes end in onTextChanged, which raises Change and lays raw edits onto the mask
 * again. Three flags steer it: remasking_ silences it, while rawKeyEdit_ and rightButtonDown_ mark
 * edits made by the text box itself. rightClickText_ must hold the text from before such an edit.
 */
#include "controls/maskedtext/KVMaskedText.h"

#include "controls/core/ControlError.h"
#include "controls/core/HostInput.h"
#include "controls/core/Persist.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>

namespace kvcontrols {

namespace {

// Shows a chosen character in place of each character of a password field.
class PasswordCharStyle : public QProxyStyle {
  public:
    // QProxyStyle takes ownership of its base style, so it gets a fresh instance of the
    // application's style; handing over the shared one would delete it along with this object.
    explicit PasswordCharStyle(QChar ch)
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name())), ch_(ch) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return ch_.unicode();
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }

  private:
    QChar ch_;
};

} // namespace

KVMaskedText::KVMaskedText(QWidget* parent)
    : KVControl(parent), edit_(new InnerTextBox(*this, this)) {
    setFocusProxy(edit_);
    setFocusPolicy(Qt::StrongFocus);
    // textChanged also fires for setText calls from code, not just for typing, so code that must
    // stay silent sets remasking_ first.
    connect(edit_, &QLineEdit::textChanged, this, [this] { onTextChanged(); });
    initProperties();
}

KVMaskedText::~KVMaskedText() {
    // The inner text box outlives this body (Qt deletes it with the other
    // children); it must not keep using the password style freed before that.
    edit_->setStyle(nullptr);
}

// Returns the field to its defaults, from the constructor as well. The style is taken off the text
// box before it is freed, and the length limit is lifted before the text is cleared.
void KVMaskedText::initProperties() {
    resetFont(ambientFontValue());
    model_ = MaskModel{};
    passwordChar_.clear();
    edit_->setEchoMode(QLineEdit::Normal);
    edit_->setStyle(nullptr);
    passwordStyle_.reset();
    activeBackColor_ = kSysWindow;
    edit_->setEnabled(true);
    foreColor_ = 0;
    alignment_ = 0;
    appearance_ = 1;
    backColor_ = kSysWindow;
    borderStyle_ = 1;
    setInnerMaxLength(0);
    // Clearing the text is not an edit, so Change is held back.
    remasking_ = true;
    edit_->setText(QString());
    remasking_ = false;
    edit_->setCursorPosition(0);
    edit_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    applyFrame();
    setForeColor(foreColor_);
    setInnerBackground(backColor_);
}

// --- the inner text box as the mask layer's surface -----------------------

void KVMaskedText::setShownText(const QString& text) {
    // If the text differs, onTextChanged runs before this returns.
    edit_->setText(text);
}

// With a selection the cursor may stand at either end, so the start is used: dragging from 2 to 5
// leaves the cursor at 5, but the caret counts as 2.
int KVMaskedText::caret() const {
    return edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
}

int KVMaskedText::selectionLength() const {
    return edit_->hasSelectedText() ? int(edit_->selectionLength()) : 0;
}

// Positions outside the text move to its nearest end. Setting the cursor also drops any selection,
// which setSelLength relies on.
void KVMaskedText::setCaret(int position) {
    edit_->setCursorPosition(std::clamp(position, 0, int(edit_->text().size())));
}

void KVMaskedText::select(int start, int length) {
    edit_->setSelection(start, length);
}

// Keeps the number as given, with 0 for no limit, apart from what the text box is told. A text
// already longer than the new limit is cut by QLineEdit.
void KVMaskedText::setInnerMaxLength(int n) {
    innerMaxLength_ = n;
    // The text box's "no limit" is its largest length.
    edit_->setMaxLength(n > 0 ? n : 32767);
}

// --- properties ----------------------------------------------------------

void KVMaskedText::setActiveBackColor(ColorValue v) {
    // Only stored here; the colour shows when innerFocus next reports that focus was gained.
    activeBackColor_ = v;
    reportChanged(QStringLiteral("ActiveBackColor"));
}

void KVMaskedText::setForeColor(ColorValue v) {
    foreColor_ = v;
    QPalette pal = edit_->palette();
    pal.setColor(QPalette::Text, colorOf(v));
    edit_->setPalette(pal);
    reportChanged(QStringLiteral("ForeColor"));
}

void KVMaskedText::setFieldEnabled(bool v) {
    edit_->setEnabled(v);
    reportChanged(QStringLiteral("Enabled"));
}

// Switches between the two modes. With a mask, the text shown so far is read first, then laid onto
// the new template. An empty mask turns plain mode on, lifts the length limit and leaves the text
// as it stands. Either way the caret goes to the start, so the selection properties are reported
// along with the mask.
void KVMaskedText::setEditMask(const QString& v) {
    const QString before = shownText();
    model_.mask = v;
    if (!v.isEmpty()) {
        model_.plainMode = false;
        buildMaskTemplate(model_, *this);
        setShownText(applyMaskToText(model_, *this, before));
    } else {
        model_.plainMode = true;
        setInnerMaxLength(0);
    }
    setCaret(0);
    for (const char* name : {"MaxLength", "Mask", "Text", "SelStart", "SelLength"})
        reportChanged(QString::fromLatin1(name));
}

// The shown text is not laid onto the mask again here.
void KVMaskedText::setCharList(const QString& v) {
    model_.charList = v;
    reportChanged(QStringLiteral("CharList"));
}

void KVMaskedText::setAlignment(int v) {
    static constexpr Qt::Alignment kAlign[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    if (v < 0 || v > 2)
        throw ControlError::textBoxInvalidValue();
    alignment_ = v;
    // Qt replaces both directions at once, so the vertical centring has to be given again.
    edit_->setAlignment(kAlign[v] | Qt::AlignVCenter);
    reportChanged(QStringLiteral("Alignment"));
}

void KVMaskedText::setAppearance(int v) {
    if (v < 0 || v > 1)
        throw ControlError::textBoxInvalidValue();
    appearance_ = v;
    applyFrame();
    reportChanged(QStringLiteral("Appearance"));
}

void KVMaskedText::setBackColor(ColorValue v) {
    backColor_ = v;
    setInnerBackground(v);
    reportChanged(QStringLiteral("BackColor"));
}

void KVMaskedText::setBorderStyle(int v) {
    if (v < 0 || v > 1)
        throw ControlError::textBoxInvalidValue();
    borderStyle_ = v;
    applyFrame();
    reportChanged(QStringLiteral("BorderStyle"));
}

void KVMaskedText::setPasswordChar(const QString& v) {
    // Only the first character counts; an empty string turns concealment off.
    passwordChar_ = v.left(1);
    if (passwordChar_.isEmpty()) {
        edit_->setEchoMode(QLineEdit::Normal);
        edit_->setStyle(nullptr);
        passwordStyle_.reset();
    } else {
        auto style = std::make_unique<PasswordCharStyle>(passwordChar_.at(0));
        // setStyle does not take ownership, so passwordStyle_ keeps the object alive. The text box
        // moves to the new style before the assignment below frees the old one; the other way
        // round it would point at a deleted style for a moment.
        edit_->setStyle(style.get());
        passwordStyle_ = std::move(style);
        edit_->setEchoMode(QLineEdit::Password);
        applyFrame();
        // The frame and background are applied again under the new style, with the active colour
        // if the field has the focus.
        setInnerBackground(edit_->hasFocus() ? activeBackColor_ : backColor_);
    }
    reportChanged(QStringLiteral("PasswordChar"));
}

void KVMaskedText::setSelStart(int v) {
    setCaret(std::max(0, v));
    reportChanged(QStringLiteral("SelStart"));
}

void KVMaskedText::setSelLength(int v) {
    const int start = caret();
    // The length ends at the end of the text: with 10 characters and the caret at 7, a request for
    // 5 selects 3. Zero or less only drops the selection and leaves the caret at its start.
    const int length = std::clamp(v, 0, int(edit_->text().size()) - start);
    if (length > 0)
        select(start, length);
    else
        setCaret(start);
    reportChanged(QStringLiteral("SelLength"));
}

// Expresses a length as a mask: 4 becomes "****", replacing any mask set before, and 0 clears the
// mask and returns to plain mode. setEditMask does its own reporting for the mask, text and
// selection.
void KVMaskedText::setMaxLength(int n) {
    if (n < 0)
        throw ControlError::textBoxInvalidValue(); // refused before anything changes
    setInnerMaxLength(n);
    if (n != 0) {
        setEditMask(QString(n, u'*'));
        model_.plainMode = false;
    } else {
        setEditMask(QString());
        model_.plainMode = true;
    }
    reportChanged(QStringLiteral("MaxLength"));
}

// Plain mode shows the text as given. Otherwise the template is built again and the text is laid
// onto it, so what is shown can differ from v.
void KVMaskedText::setText(const QString& v) {
    if (model_.plainMode) {
        setShownText(v);
    } else {
        buildMaskTemplate(model_, *this);
        setShownText(applyMaskToText(model_, *this, v));
    }
    setCaret(0);
    for (const char* name : {"Text", "SelStart", "SelLength"})
        reportChanged(QString::fromLatin1(name));
}

// --- look ----------------------------------------------------------------

void KVMaskedText::setInnerBackground(ColorValue color) {
    QPalette pal = edit_->palette();
    pal.setColor(QPalette::Base, colorOf(color));
    edit_->setPalette(pal);
}

// Gives one of three looks: the style's own frame for border 1 with appearance 1, a flat line for
// border 1 with appearance 0, and nothing for border 0, whatever the appearance.
void KVMaskedText::applyFrame() {
    const bool border = borderStyle_ == 1;
    edit_->setFrame(border && appearance_ == 1);
    edit_->setFlatBorder(border && appearance_ == 0, colorOf(0x80000006u)); // window frame
}

void KVMaskedText::fontChanged() {
    edit_->setFont(currentFont());
}

void KVMaskedText::resizeEvent(QResizeEvent*) {
    // No layout manages the text box, so it has to follow the field's size here.
    edit_->setGeometry(0, 0, width(), height());
}

void KVMaskedText::showEvent(QShowEvent* event) {
    // Shows that come from the window system, such as restoring a minimised window, must not lay
    // the text onto the mask again.
    if (event->spontaneous())
        return;
    // Loading sets mask, length and text without a template; the first show
    // builds it and lays the loaded text onto it.
    if (!model_.mask.isEmpty()) {
        const QString before = shownText();
        buildMaskTemplate(model_, *this);
        setShownText(applyMaskToText(model_, *this, before));
    }
    edit_->setToolTip(toolTip());
}

// --- keys ----------------------------------------------------------------

void KVMaskedText::innerKeyPress(QKeyEvent* event) {
    const int keyCode = hostKeyCode(event);
    const int shift = hostShift(event->modifiers());
    const int charCode = hostCharCode(event);
    if (model_.plainMode)
        plainKeyPress(event, keyCode, shift, charCode);
    else
        maskedKeyPress(event, keyCode, shift, charCode);
}

void KVMaskedText::plainKeyPress(QKeyEvent* event, int keyCode, int shift, int charCode) {
    // The host sees the key first and may change or cancel it.
    int code = keyCode;
    int shiftState = shift;
    emit KeyDown(code, shiftState);
    // A key without a host code starts out as 0, so 0 means cancelled only if the code was
    // something else before.
    if (keyCode != 0 && code == 0)
        return;
    int ascii = charCode;
    if (charCode != 0) {
        emit KeyPress(ascii);
        if (ascii == 0)
            return;
    }
    if (concealsText() && (event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Copy)))
        return; // a password field neither copies nor cuts: its text stays where it is
    // An untouched key goes on as the original event. Otherwise a new event carries the host's
    // choice: if it turns character 97 into 65, the text box gets the same key with the text "A".
    if (code == keyCode && ascii == charCode) {
        edit_->textBoxKeyPress(event);
        return;
    }
    const int qtKey = code == keyCode ? event->key() : qtKeyOf(code);
    const QString text = ascii == charCode ? event->text() : QString(QChar(char16_t(ascii)));
    QKeyEvent changed(QEvent::KeyPress, qtKey, event->modifiers(), text, event->isAutoRepeat());
    edit_->textBoxKeyPress(&changed);
    // Qt looks at the original event to decide whether the key goes on to the parent, so the text
    // box's answer is copied back.
    event->setAccepted(changed.isAccepted());
}

void KVMaskedText::maskedKeyPress(QKeyEvent* event, int keyCode, int shift, int charCode) {
    if (editor().keyDown(keyState_, keyCode, shift)) {
        // Shift or Alt with a key the field leaves to the text box: it may
        // move or extend the selection; any text it changes is re-masked.
        QKeyEvent noText(QEvent::KeyPress, event->key(), event->modifiers(), QString(),
                         event->isAutoRepeat());
        // onTextChanged needs both the text from before the edit and the flag. The flag is cleared
        // before the editor's keyPress below, whose own changes must not be laid onto the mask a
        // second time.
        rightClickText_ = shownText();
        rawKeyEdit_ = true;
        edit_->textBoxKeyPress(&noText);
        rawKeyEdit_ = false;
    }
    int code = keyCode;
    int shiftState = shift;
    emit KeyDown(code, shiftState); // a copy: the host cannot change the key
    if (charCode != 0) {
        editor().keyPress(keyState_, charCode);
        // The editor has already handled the character, so the host is told about it but cannot
        // change it.
        int ascii = charCode;
        emit KeyPress(ascii);
    }
    // Enter and Escape go on to the form (default and cancel buttons).
    const bool formKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                         event->key() == Qt::Key_Escape;
    event->setAccepted(!formKey);
}

void KVMaskedText::innerKeyRelease(QKeyEvent* event) {
    const int shift = hostShift(event->modifiers());
    editor().keyUp(keyState_, shift);
    int code = hostKeyCode(event);
    int shiftState = shift;
    emit KeyUp(code, shiftState);
    edit_->textBoxKeyRelease(event);
}

// --- mouse, menu, focus ----------------------------------------------------

void KVMaskedText::forwardMouse(QMouseEvent* event) {
    // What the text box does with the mouse (a middle-button paste of the
    // selection, for one) is laid onto the mask like a menu edit.
    rightClickText_ = rightButtonDown_ ? rightClickText_ : shownText();
    rawKeyEdit_ = true;
    edit_->textBoxMouse(event);
    rawKeyEdit_ = false;
}

// Raises the host's mouse signals around the text box's own handling. On a press or move the host
// hears first; on a release or double click the text box acts first. Click comes last, after
// MouseUp.
void KVMaskedText::innerMouse(QMouseEvent* event) {
    int button = hostButton(event->button());
    int shift = hostShift(event->modifiers());
    const QPointF at = event->position();
    float x = float(at.x());
    float y = float(at.y());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (button == kRightButton) {
            rightButtonDown_ = true;
            rightClickText_ = shownText();
        }
        // A press of any other button clears this, so a left release that follows makes no Click.
        leftPressInside_ = button == kLeftButton;
        emit MouseDown(button, shift, x, y);
        forwardMouse(event);
        break;
    case QEvent::MouseButtonRelease: {
        // Forwarded before rightButtonDown_ is cleared, so an edit made by this release still
        // counts as a right-button edit.
        forwardMouse(event);
        if (button == kRightButton)
            rightButtonDown_ = false;
        emit MouseUp(button, shift, x, y);
        const bool click =
            button == kLeftButton && leftPressInside_ && edit_->rect().contains(at.toPoint());
        leftPressInside_ = false;
        if (click)
            emit Click();
        break;
    }
    case QEvent::MouseMove:
        // A move event names no single button, so the buttons held down are reported instead.
        button = hostButtons(event->buttons());
        emit MouseMove(button, shift, x, y);
        forwardMouse(event);
        break;
    case QEvent::MouseButtonDblClick:
        // Qt sends this event in place of the second press, so no MouseDown is raised for it.
        forwardMouse(event);
        leftPressInside_ = false; // the second release makes no Click
        if (button == kLeftButton)
            emit DblClick();
        break;
    default:
        break;
    }
}

void KVMaskedText::innerContextMenu(QContextMenuEvent* event) {
    // The menu's commands edit the raw text; the change handler re-masks
    // them while the right-button state is set.
    if (!rightButtonDown_) {
        // A menu opened from the keyboard, or after the button is up, has no press in force, so
        // the text is saved here instead of in innerMouse.
        rightButtonDown_ = true;
        rightClickText_ = shownText();
    }
    edit_->textBoxContextMenu(event);
    // The menu takes the button's release: the press ends with the menu.
    rightButtonDown_ = false;
}

void KVMaskedText::innerInputMethod(QInputMethodEvent* event) {
    if (model_.plainMode) {
        edit_->textBoxInputMethod(event);
        return;
    }
    // Text composed by an input method arrives as typed characters: each one
    // is tested and placed like a key press.
    for (QChar ch : event->commitString()) {
        editor().keyPress(keyState_, ch.unicode());
        int ascii = ch.unicode();
        emit KeyPress(ascii);
    }
    event->accept();
}

void KVMaskedText::innerFocus(bool gained) {
    if (!gained) {
        setInnerBackground(backColor_);
        emit LostFocus();
        return;
    }
    setInnerBackground(activeBackColor_);
    // Runs after the text box's own focus handling, so a selection made by tabbing in is left
    // alone, as is the caret in a field with content. Only a blank field gets its caret moved, to
    // the start or to the editor's first position.
    if (selectionLength() == 0 && editor().isBlank()) {
        if (model_.plainMode)
            setCaret(0);
        else
            editor().moveCaret(CaretMove::First);
    }
    emit GotFocus();
}

void KVMaskedText::onTextChanged() {
    if (remasking_)
        return;
    if (!model_.plainMode && (rightButtonDown_ || rawKeyEdit_)) {
        // Each setShownText below fires textChanged and so calls this method again; the flag makes
        // those calls return at once, and the host gets a single Change at the end.
        remasking_ = true;
        QString s = shownText();
        if (!s.isEmpty()) {
            // The saved text goes back first, then the edited text is laid onto the mask.
            setShownText(rightClickText_);
        } else {
            // If everything was deleted, the field is filled with blanks instead: a saved text of
            // 4 characters gives 4 blanks, and the template is built again from there.
            s = QString(rightClickText_.size(), kBlank);
            setShownText(s);
            buildMaskTemplate(model_, *this);
        }
        setShownText(applyMaskToText(model_, *this, s));
        remasking_ = false;
    }
    emit Change();
}

// --- persistence -----------------------------------------------------------

void KVMaskedText::writeProperties(tvx::PropertyBag& bag) const {
    using namespace persist;
    putColor(bag, "ActiveBackColor", activeBackColor_, kSysWindow);
    putBool(bag, "Enabled", edit_->isEnabled(), true);
    putFont(bag, "Font", fontObject()->value(), ambientFontValue());
    putString(bag, "Mask", model_.mask, QString());
    putString(bag, "CharList", model_.charList, QString());
    putColor(bag, "ForeColor", foreColor_, 0);
    putInt(bag, "Alignment", alignment_, 0);
    putInt(bag, "Appearance", appearance_, 1);
    putColor(bag, "BackColor", backColor_, kSysWindow);
    putInt(bag, "BorderStyle", borderStyle_, 1);
    putString(bag, "PasswordChar", passwordChar_, QString());
    putInt(bag, "SelStart", caret(), 0);
    putInt(bag, "SelLength", selectionLength(), 0);
    if (concealsText())
        bag.remove(QStringLiteral("Text")); // a password is never saved with the form
    else
        putString(bag, "Text", shownText(), QString());
    // Uses the field's own number, since the text box itself answers 32767 where there is no
    // limit.
    putInt(bag, "MaxLength", innerMaxLength_, 0);
}

// Loads the values in an order that matters: colours and frame before the password character,
// which applies them again, then the length limit, the text, and last the caret and selection.
void KVMaskedText::readProperties(const tvx::PropertyBag& bag) {
    using namespace persist;
    // Values a damaged form holds outside their range fall back to the default.
    auto inRange = [](int v, int lo, int hi, int def) { return v >= lo && v <= hi ? v : def; };
    setActiveBackColor(getColor(bag, "ActiveBackColor", kSysWindow));
    edit_->setEnabled(getBool(bag, "Enabled", true));
    resetFont(getFont(bag, "Font", ambientFontValue()));
    // Assigned directly instead of through setEditMask, which would build the template and move
    // the caret; showEvent does the building later.
    model_.mask = getString(bag, "Mask", QString());
    model_.charList = getString(bag, "CharList", QString());
    foreColor_ = getColor(bag, "ForeColor", 0);
    setForeColor(foreColor_);
    alignment_ = inRange(getInt(bag, "Alignment", 0), 0, 2, 0);
    static constexpr Qt::Alignment kAlign[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    edit_->setAlignment(kAlign[alignment_] | Qt::AlignVCenter);
    appearance_ = inRange(getInt(bag, "Appearance", 1), 0, 1, 1);
    backColor_ = getColor(bag, "BackColor", kSysWindow);
    borderStyle_ = inRange(getInt(bag, "Borderstyle", 1), 0, 1, 1);
    applyFrame();
    setPasswordChar(getString(bag, "PasswordChar", QString()));
    const int selStart = getInt(bag, "SelStart", 0);
    const int selLength = getInt(bag, "SelLength", 0);
    // Set before the text, because the text box cuts what exceeds its limit: with 4, "abcdef"
    // loads as "abcd". A negative length counts as no limit.
    setInnerMaxLength(std::max(0, getInt(bag, "MaxLength", 0)));
    remasking_ = true; // loading raises no Change
    setShownText(getString(bag, "Text", QString()));
    remasking_ = false;
    setCaret(std::max(0, selStart));
    // Needs the text in place, as both values are bounded by its size: with 6 characters, a start
    // of 4 and a length of 5, only 2 are selected.
    if (selLength > 0)
        select(caret(), std::min(selLength, int(shownText().size()) - caret()));
    setInnerBackground(backColor_);
    // The stored length decides the mode: 0 loads as plain, anything else as masked.
    model_.plainMode = innerMaxLength_ == 0;
}

} // namespace kvcontrols
