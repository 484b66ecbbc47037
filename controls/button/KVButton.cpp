/*
 * Turns mouse, keyboard and shortcut input into a button's value and events, and paints the
 * result. A press changes pressState_ but not value_; completePress makes it a new value through
 * setGroupValue, which also releases the other members of the group on the same form. Painting
 * derives the look from both, composes picture and caption on faceSurface_ and copies them into
 * the frame on frameSurface_, which paintEvent puts on screen. The button keeps enabled_ and
 * hasFocus_ apart from Qt's own states, so the input handlers test enabled_ themselves.
 */
#include "controls/button/KVButton.h"

#include "controls/core/CaptionMarker.h"
#include "controls/core/HostInput.h"
#include "controls/core/Persist.h"
#include "controls/drawing/Emboss.h"
#include "controls/drawing/Rounding.h"

#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>

#include <cmath>

namespace kvcontrols {

namespace {

// The form a control sits on: the top-level window, or the widget an MDI
// child window shows.
QWidget* parentForm(QWidget* control) {
    // The walk stops at the widget inside an MDI child, because the child is no window itself;
    // going on would reach the main window and let equal group numbers in two children release
    // each other.
    QWidget* w = control->parentWidget();
    while (w && !w->isWindow()) {
        if (qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            return w;
        w = w->parentWidget();
    }
    return w;
}

int pixels(double v) {
    return int(std::floor(v + 0.5));
} // halves up

} // namespace

KVButton::KVButton(QWidget* parent) : KVControl(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    initProperties();
    createButtonBitmaps();
}

void KVButton::initProperties() {
    caption_ = captionMarker();
    value_ = false;
    groupNumber_ = 0;
    style_ = 0;
    enabled_ = true;
    setFocusPolicy(Qt::StrongFocus);
    foreColor_ = kSysButtonText;
    resetFont(ambientFontValue());
    mechanicalAction_ = 0;
    pictureUp_ = pictureDown_ = pictureDisabled_ = QPixmap();
    allowAllUp_ = false;
    setAccessKey();
}

// --- properties ------------------------------------------------------------

void KVButton::setGroupNumber(int v) {
    // Stored first, because setMechanicalAction looks at groupNumber_. Going back to 0 leaves the
    // toggle mechanism in place.
    groupNumber_ = v;
    reportChanged(QStringLiteral("GroupNumber"));
    if (v > 0)
        setMechanicalAction(1);
}

void KVButton::setPictureDisabled(const QPixmap& v) {
    pictureDisabled_ = v;
    if (!enabled_ && style_ == 1)
        update();
    reportChanged(QStringLiteral("PictureDisabled"));
}

void KVButton::setPictureDown(const QPixmap& v) {
    pictureDown_ = v;
    if (value_ && style_ == 1)
        update();
    reportChanged(QStringLiteral("PictureDown"));
}

void KVButton::setPictureUp(const QPixmap& v) {
    pictureUp_ = v;
    if (!value_ && style_ == 1)
        update();
    reportChanged(QStringLiteral("PictureUp"));
}

void KVButton::setStyle(int v) {
    style_ = v;
    update();
    reportChanged(QStringLiteral("Style"));
}

void KVButton::setValue(bool v) {
    // ButtonState counts the other way round from Value: 0 is down, 1 is up. On a push button the
    // value stays as it is, yet Click follows; the same holds for a group member that may not go
    // up.
    setButtonState(v ? 0 : 1);
    if (enabled_) // a disabled button raises no events
        emit Click();
}

void KVButton::setCaption(const QString& v) {
    caption_ = v;
    setAccessKey();
    update();
    reportChanged(QStringLiteral("Caption"));
}

void KVButton::setButtonEnabled(bool v) {
    // The same state again draws nothing anew: the windows set their
    // buttons after every record.
    if (v != enabled_) {
        enabled_ = v;
        setFocusPolicy(v ? Qt::StrongFocus : Qt::NoFocus); // the host's tab stop
        update();
    }
    reportChanged(QStringLiteral("Enabled"));
}

void KVButton::setForeColor(ColorValue v) {
    foreColor_ = v;
    update();
    reportChanged(QStringLiteral("ForeColor"));
}

void KVButton::setMechanicalAction(int v) {
    if (groupNumber_ == 0) {
        mechanicalAction_ = v;
        // Changing to a push button lets the button up and drops a press in progress, without a
        // Click.
        if (v == 0) {
            value_ = false;
            pressState_ = Idle;
            update();
            reportChanged(QStringLiteral("Value"));
        }
    } else {
        mechanicalAction_ = 1; // a group member is always a toggle
    }
    reportChanged(QStringLiteral("MechanicalAction"));
}

void KVButton::setButtonState(int v) {
    if (isSwitch())
        setGroupValue(v == 0);
    reportChanged(QStringLiteral("ButtonState"));
    reportChanged(QStringLiteral("Value"));
}

void KVButton::setAllowAllUp(bool v) {
    allowAllUp_ = v;
    reportChanged(QStringLiteral("AllowAllUp"));
}

void KVButton::Refresh() {
    createButtonBitmaps();
    update();
}

void KVButton::ButtonUp() {
    // The loop in setGroupValue reaches its own caller too; releasingGroup_ keeps that member
    // down. The value is written directly, so AllowAllUp does not hold a sibling down.
    if (releasingGroup_ || !value_)
        return;
    value_ = false;
    pressState_ = Idle;
    update();
    reportChanged(QStringLiteral("Value"));
}

// --- value and presses --------------------------------------------------------

void KVButton::setGroupValue(bool newValue) {
    // Outside a group this is a plain assignment. In a group with A down and B up, setting B puts
    // it down and then calls ButtonUp on both: B skips it, A goes up.
    if (newValue == value_)
        return;
    if (groupNumber_ == 0) {
        value_ = newValue;
        update();
        return;
    }
    if (!allowAllUp_ && value_)
        return; // a down member of a group cannot be released
    value_ = newValue;
    update();
    releasingGroup_ = true;
    if (QWidget* form = parentForm(this)) {
        // The search covers nested containers, so members in different panels of the form share a
        // group. The direct call returns only after the member has changed, before releasingGroup_
        // is cleared.
        for (KVButton* member : form->findChildren<KVButton*>()) {
            if (member->groupNumber() == groupNumber_)
                QMetaObject::invokeMethod(member, "ButtonUp", Qt::DirectConnection);
        }
    }
    releasingGroup_ = false;
}

void KVButton::pressButton() {
    // Sets the focus flag ahead of a focus event that has not come yet, so one repaint shows both
    // outline and press; focusInEvent then skips its own.
    if (!hasFocus_) {
        hasFocus_ = true;
        focusByPress_ = true;
    } else {
        focusByPress_ = false;
    }
    // A down member of a group without AllowAllUp enters no press state, so moves and the release
    // leave its look and value alone.
    if (!value_) {
        pressState_ = PressedFromUp;
        update();
    } else if (groupNumber_ == 0 || allowAllUp_) {
        pressState_ = PressedFromDown;
        update();
    }
}

void KVButton::completePress() {
    // Only a press that ends inside changes a toggle. The state returns to Idle first, so that the
    // repaint follows the new value. A push button merely springs back.
    if (isSwitch()) {
        if (pressState_ == PressedFromUp) {
            pressState_ = Idle;
            setGroupValue(true);
        } else if (pressState_ == PressedFromDown) {
            pressState_ = Idle;
            setGroupValue(false);
        }
    } else if (pressState_ == PressedFromUp) {
        pressState_ = Idle;
        update();
    }
    if (pressState_ != Idle) {
        pressState_ = Idle; // released outside: the look already matches Value
        update();
    }
}

KVButton::Look KVButton::look() const {
    // During a press the look departs from the value only while the pointer is inside: a button
    // pressed from up shows Down, and Up again once the pointer has left.
    switch (pressState_) {
    case PressedFromUp:
        return Look::Down;
    case PressedFromUpOutside:
        return Look::Up;
    case PressedFromDown:
        return Look::DownPressed;
    case PressedFromDownOutside:
        return Look::Down;
    default:
        return value_ ? Look::Down : Look::Up;
    }
}

// --- input -------------------------------------------------------------------

void KVButton::mousePressEvent(QMouseEvent* event) {
    if (!enabled_)
        return;
    if (event->button() == Qt::LeftButton) {
        pressButton();
        nonLeftPress_ = false;
        // Armed here and not in pressButton, which the double-click path also calls and which must
        // lead to no Click.
        clickArmed_ = true;
    } else {
        nonLeftPress_ = true;
    }
    int button = hostButton(event->button()), shift = hostShift(event->modifiers());
    float x = float(event->position().x()), y = float(event->position().y());
    emit MouseDown(button, shift, x, y);
}

void KVButton::mouseMoveEvent(QMouseEvent* event) {
    if (!enabled_)
        return;
    const QPointF at = event->position();
    // Dragging out and back switches between the inside and outside form of the same press, so the
    // value it began from is not lost. With a width of 100, x from 0 to 99 counts as inside.
    if (pressState_ > Idle) {
        const bool inside = at.x() >= clientRect_.left && at.x() <= clientRect_.right &&
                            at.y() >= clientRect_.top && at.y() <= clientRect_.bottom;
        const int before = pressState_;
        if (!inside && pressState_ == PressedFromUp)
            pressState_ = PressedFromUpOutside;
        else if (!inside && pressState_ == PressedFromDown)
            pressState_ = PressedFromDownOutside;
        else if (inside && pressState_ == PressedFromUpOutside)
            pressState_ = PressedFromUp;
        else if (inside && pressState_ == PressedFromDownOutside)
            pressState_ = PressedFromDown;
        if (pressState_ != before)
            update();
    }
    int button = hostButtons(event->buttons()), shift = hostShift(event->modifiers());
    float x = float(at.x()), y = float(at.y());
    emit MouseMove(button, shift, x, y);
}

void KVButton::mouseReleaseEvent(QMouseEvent* event) {
    if (!enabled_)
        return;
    const bool left = event->button() == Qt::LeftButton;
    // The value changes before MouseUp and Click, so their handlers read the new one.
    if (left)
        completePress();
    int button = hostButton(event->button()), shift = hostShift(event->modifiers());
    float x = float(event->position().x()), y = float(event->position().y());
    emit MouseUp(button, shift, x, y);
    // The host's click: a left press and release over the control.
    const bool click = left && clickArmed_ && rect().contains(event->position().toPoint());
    // Cleared before Click is raised, since a handler may open a dialog and let further events in.
    if (left)
        clickArmed_ = false;
    if (click)
        emit Click();
}

void KVButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double-click: a press like the first, but the
    // release that follows makes no Click.
    if (!enabled_)
        return;
    // On an ungrouped toggle that starts up, the first click puts it down and raises Click; this
    // press and its release let it up again and raise none.
    clickArmed_ = false;
    if (!nonLeftPress_ && event->button() == Qt::LeftButton)
        pressButton();
}

void KVButton::keyPressEvent(QKeyEvent* event) {
    if (!enabled_)
        return;
    // Repeats of a held Space do not restart the press, since the state has left Idle, but they
    // still raise KeyDown.
    if (event->key() == Qt::Key_Space && pressState_ == Idle) {
        if (!value_) {
            pressState_ = PressedFromUp;
            update();
        } else if (groupNumber_ == 0 || allowAllUp_) {
            pressState_ = PressedFromDown;
            update();
        }
    }
    int code = hostKeyCode(event), shift = hostShift(event->modifiers());
    emit KeyDown(code, shift);
    if (int ascii = hostCharCode(event); ascii != 0)
        emit KeyPress(ascii);
}

void KVButton::keyReleaseEvent(QKeyEvent* event) {
    if (!enabled_ || event->isAutoRepeat())
        return; // a held key repeats its press, not its release
    if (event->key() == Qt::Key_Space) {
        // Click comes before KeyUp here, whereas the mouse path raises MouseUp first.
        completePress();
        pressState_ = Idle;
        emit Click();
    }
    int code = hostKeyCode(event), shift = hostShift(event->modifiers());
    emit KeyUp(code, shift);
}

void KVButton::focusInEvent(QFocusEvent*) {
    if (enabled_) {
        hasFocus_ = true;
        if (!focusByPress_)
            update();
    }
    focusByPress_ = false;
    emit GotFocus();
}

void KVButton::focusOutEvent(QFocusEvent*) {
    hasFocus_ = false;
    // With the state Idle, a later release finds nothing to complete and the value stays.
    pressState_ = Idle; // a press in progress is dropped
    update();
    emit LostFocus();
}

void KVButton::accessKeyPressed() {
    if (!enabled_)
        return;
    // No press state is involved: the value flips at once. A down group member that may not be
    // released stays down, but Click is raised all the same.
    if (isSwitch())
        setGroupValue(!value_);
    emit Click();
}

bool KVButton::event(QEvent* event) {
    if (event->type() == QEvent::Shortcut) {
        const int id = static_cast<QShortcutEvent*>(event)->shortcutId();
        // An id of 0 means that no shortcut is held, so it must not match the unused fields. A
        // disabled button still consumes its shortcut.
        if (id != 0 && (id == accessShortcut_ || id == enterShortcut_ || id == returnShortcut_ ||
                        id == escapeShortcut_)) {
            accessKeyPressed();
            return true;
        }
    }
    return KVControl::event(event);
}

// --- access key ----------------------------------------------------------------

QChar KVButton::accessKeyOf(const QString& caption) {
    // The first single '&' decides: in "Save && &Exit" the pair at 5 and 6 is skipped and the
    // marker at 8 gives 'e'.
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) != u'&')
            continue;
        if (i + 1 >= caption.size())
            return {}; // '&' as the last character marks nothing
        if (caption.at(i + 1) == u'&') {
            ++i; // "&&" is a literal ampersand
            continue;
        }
        return caption.at(i + 1).toLower();
    }
    return {};
}

void KVButton::setAccessKey() {
    accessKey_ = accessKeyOf(caption_);
    grabShortcuts();
}

void KVButton::setDefaultButton(bool on) {
    defaultButton_ = on;
    grabShortcuts();
}

void KVButton::setCancelButton(bool on) {
    cancelButton_ = on;
    grabShortcuts();
}

void KVButton::grabShortcuts() {
    // Held shortcuts are released before new ones are grabbed; otherwise an old access key would
    // stay active and a key registered twice would arrive as ambiguous.
    for (int* id : {&accessShortcut_, &enterShortcut_, &returnShortcut_, &escapeShortcut_}) {
        if (*id != 0)
            releaseShortcut(*id);
        *id = 0;
    }
    if (!accessKey_.isNull())
        accessShortcut_ = grabShortcut(QKeySequence(QStringLiteral("Alt+") + accessKey_.toUpper()));
    if (defaultButton_) {
        returnShortcut_ = grabShortcut(QKeySequence(Qt::Key_Return));
        enterShortcut_ = grabShortcut(QKeySequence(Qt::Key_Enter));
    }
    if (cancelButton_)
        escapeShortcut_ = grabShortcut(QKeySequence(Qt::Key_Escape));
}

// --- drawing -------------------------------------------------------------------

void KVButton::createButtonBitmaps() {
    // An image without width or height is null and cannot be painted on, hence at least one pixel.
    // clientRect_ keeps the true size with inclusive edges: a width of 100 gives right = 99.
    const int w = std::max(1, width()), h = std::max(1, height());
    clientRect_ = {0, 0, width() - 1, height() - 1};
    // The surfaces take the widget's resolution so that point-sized fonts come out at their screen
    // size; 96 dpi gives 3780 dots per metre.
    const int dpm = int(std::lround(logicalDpiX() / 0.0254));
    for (QImage* surface : {&frameSurface_, &faceSurface_}) {
        *surface = QImage(w, h, QImage::Format_RGB32);
        surface->setDotsPerMeterX(dpm);
        surface->setDotsPerMeterY(dpm);
    }
}

void KVButton::paintButton() {
    const int W = width(), H = height();
    // Has to run before the painters open, because it replaces the images they paint on.
    if (frameSurface_.size() != QSize(std::max(1, W), std::max(1, H)))
        createButtonBitmaps();
    QPainter frame(&frameSurface_);
    FrameRect r = clientRect_;
    int f = 0;
    if (hasFocus_) {
        DrawRectOutline(frame, QColor(0, 0, 0), r);
        r = r.inset(1);
        f = 1;
    }
    const Look lk = look();
    // The look moves the content right and down by 0, 1 or 2 pixels. For a width of 100 without
    // focus, left is 2, 3 or 4 while right stays 97, so contentWidth is 96, 95 or 94.
    const int s = lk == Look::Up ? 0 : lk == Look::Down ? 1 : 2;
    const int left = r.left + 2 + s, top = r.top + 2 + s;
    const int right = r.right - 2, bottom = r.bottom - 2;
    const int contentWidth = right - left + 1, contentHeight = bottom - top + 1;
    drawPushButtonFrame(frame, r, lk != Look::Up);

    QPainter face(&faceSurface_);
    face.fillRect(faceSurface_.rect(), colorOf(kSysButtonFace));
    const QColor highlight = colorOf(kSysButtonHighlight);
    const QColor shadow = colorOf(kSysButtonShadow);

    // Without PictureUp neither of the other pictures is drawn. A missing PictureDown falls back
    // to it, a missing PictureDisabled to its embossed form.
    if (style_ == 1 && !pictureUp_.isNull()) {
        const QPixmap* picture = &pictureUp_;
        bool embossed = false;
        if (!enabled_) {
            if (!pictureDisabled_.isNull())
                picture = &pictureDisabled_;
            else
                embossed = true;
        } else if (lk != Look::Up && !pictureDown_.isNull()) {
            picture = &pictureDown_;
        }
        const double ratio = picture->devicePixelRatio();
        const int pw = pixels(picture->width() / ratio), ph = pixels(picture->height() / ratio);
        const QPoint at((W - pw) / 2, (H - ph) / 2);
        if (embossed)
            drawEmbossedPicture(face, at, picture->toImage().scaled(pw, ph), highlight, shadow);
        else
            face.drawPixmap(QRect(at, QSize(pw, ph)), *picture);
    }

    face.setFont(currentFont());
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic;
    const QRect measureIn(QPoint(clientRect_.left, clientRect_.top + 1),
                          QPoint(clientRect_.right - 1, clientRect_.bottom - 3));
    const QRect measured = face.boundingRect(measureIn, flags, caption_);
    // A width of 100 and a measured text width of 40 give tw = 41 and a left edge of 29; a text
    // too wide starts at 3 and is cut at the right.
    const int tw = measured.width() + 1; // right - left + 1 of the measured rectangle
    const int th = measured.height();
    // Drawn at its own size: the rectangle only places it (the copy below clips).
    const QRect textRect(std::max((W - tw) / 2, 3), (H - th) / 2 - 2, tw + W, th + H);
    if (enabled_) {
        face.setPen(colorOf(foreColor_));
        face.drawText(textRect, flags, caption_);
    } else {
        drawEmbossedText(face, textRect, flags, caption_, highlight, shadow);
    }
    face.end();

    // The face is laid out in coordinates of the whole control, so source and target differ only
    // by s: a press shifts the content, the focus outline does not.
    if (contentWidth > 0 && contentHeight > 0)
        frame.drawImage(QPoint(left, top), faceSurface_,
                        QRect(2 + f, 2 + f, contentWidth, contentHeight));
}

void KVButton::paintEvent(QPaintEvent*) {
    paintButton();
    QPainter painter(this);
    painter.drawImage(0, 0, frameSurface_);
}

void KVButton::resizeEvent(QResizeEvent*) {
    Refresh();
}

void KVButton::showEvent(QShowEvent* event) {
    // Spontaneous show events come from the window system, as when a minimized window is restored.
    if (!event->spontaneous() && caption_ == captionMarker())
        setCaption(objectName());
}

// --- persistence ------------------------------------------------------------------

void KVButton::writeProperties(tvx::PropertyBag& bag) const {
    using namespace persist;
    // Names and defaults have to match those in readProperties, or a property the bag lacks would
    // load with another value.
    putBool(bag, "Value", value_, false);
    putInt(bag, "GroupNumber", groupNumber_, 0);
    putInt(bag, "Style", style_, 0);
    putString(bag, "Caption", caption_, captionMarker());
    putBool(bag, "Enabled", enabled_, true);
    putColor(bag, "ForeColor", foreColor_, kSysButtonText);
    putInt(bag, "MechanicalAction", mechanicalAction_, 0);
    putPicture(bag, "PictureDisabled", pictureDisabled_);
    putPicture(bag, "PictureDown", pictureDown_);
    putPicture(bag, "PictureUp", pictureUp_);
    putFont(bag, "Font", fontObject()->value(), ambientFontValue());
    putBool(bag, "AllowAllUp", allowAllUp_, false);
}

void KVButton::readProperties(const tvx::PropertyBag& bag) {
    using namespace persist;
    // Stored directly: no group release, no forcing of the mechanism.
    value_ = getBool(bag, "Value", false);
    // Through the setters, a mechanism of 0 would clear the loaded Value, and setting Value would
    // raise Click in the middle of loading.
    groupNumber_ = getInt(bag, "GroupNumber", 0);
    style_ = getInt(bag, "Style", 0);
    caption_ = getString(bag, "Caption", captionMarker());
    enabled_ = getBool(bag, "Enabled", true);
    setFocusPolicy(enabled_ ? Qt::StrongFocus : Qt::NoFocus);
    foreColor_ = getColor(bag, "ForeColor", kSysButtonText);
    mechanicalAction_ = getInt(bag, "MechanicalAction", 0);
    pictureDisabled_ = getPicture(bag, "PictureDisabled");
    pictureDown_ = getPicture(bag, "PictureDown");
    pictureUp_ = getPicture(bag, "PictureUp");
    resetFont(getFont(bag, "Font", ambientFontValue()));
    allowAllUp_ = getBool(bag, "AllowAllUp", false);
    setAccessKey();
    update();
}

} // namespace kvcontrols
