/*
 * Draws a framed, vertically centred caption and turns left-button mouse events into Click and
 * DblClick. The setters store a field, report the property name and ask for a repaint, either of
 * the text area through repaintInterior or of the whole label through update. paintEvent works out
 * which of the two is due and passes the answer to paintLabel. initProperties and readProperties
 * fill the fields directly, without the setters and their checks.
 */
#include "controls/label/KVLabel.h"

#include "controls/core/CaptionMarker.h"
#include "controls/core/ControlError.h"
#include "controls/core/Enums.h"
#include "controls/core/Persist.h"
#include "controls/drawing/Frames.h"
#include "controls/drawing/Rounding.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace kvcontrols {

namespace {

const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kGrey(0x80, 0x80, 0x80);

// There are 1440 twips to the inch, so 96 dpi gives 1440 / 96 = 15 and 120 dpi gives 12. A
// resolution of zero or less falls back to 15 instead of dividing by it.
int twipsPerPixel(double dpi) {
    return dpi > 0 ? roundHalfEven(1440.0 / dpi) : 15;
}

} // namespace

KVLabel::KVLabel(QWidget* parent) : KVControl(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    twipsPerPixelX_ = twipsPerPixel(logicalDpiX());
    twipsPerPixelY_ = twipsPerPixel(logicalDpiY());
    // A virtual call in a constructor runs this class's version, not that of a subclass.
    initProperties();
}

void KVLabel::initProperties() {
    foreColor_ = 0x800000;
    backColor_ = kSysButtonFace;
    applyBackColor();
    enabled_ = true;
    resetFont(ambientFontValue());
    alignment_ = ambientTextAlign();
    borderStyle_ = BorderUp;
    caption_ = captionMarker();
    wordBreak_ = true;
}

void KVLabel::setForeColor(ColorValue v) {
    foreColor_ = v;
    reportChanged(QStringLiteral("ForeColor"));
    repaintInterior();
}

void KVLabel::setBackColor(ColorValue v) {
    backColor_ = v;
    reportChanged(QStringLiteral("BackColor"));
    applyBackColor();
    update();
}

// Changes only how the caption is drawn. The widget itself stays enabled in Qt, so mouse events
// still arrive.
void KVLabel::setLabelEnabled(bool v) {
    enabled_ = v;
    reportChanged(QStringLiteral("Enabled"));
    repaintInterior();
}

void KVLabel::setAlignment(int v) {
    alignment_ = v;
    reportChanged(QStringLiteral("Alignment"));
    repaintInterior();
}

void KVLabel::setBorderStyle(int v) {
    if (v != 0 && v != 1)
        throw ControlError::invalidPropertyValue();
    borderStyle_ = v;
    reportChanged(QStringLiteral("Borderstyle"));
    // The frame lies outside the text rectangle, so repaintInterior would not redraw it.
    update();
}

void KVLabel::setCaption(const QString& v) {
    // The same text again draws nothing anew.
    const bool changed = v != caption_;
    caption_ = v;
    reportChanged(QStringLiteral("Caption"));
    if (changed) {
        repaintInterior();
    }
}

void KVLabel::setWordBreak(bool v) {
    wordBreak_ = v;
    reportChanged(QStringLiteral("WordBreak"));
    repaintInterior();
}

void KVLabel::applyBackColor() {
    // The label's own back colour: the host clears the surface with it.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colorOf(backColor_));
    setPalette(pal);
}

// The twips cancel out: a label 100 pixels wide at 15 twips per pixel gives 1500 / 15 - 1 = 99,
// its last column.
int KVLabel::rightEdge() const {
    const double widthTwips = double(width()) * twipsPerPixelX_;
    return roundHalfEven(widthTwips / twipsPerPixelX_) - 1;
}

int KVLabel::bottomEdge() const {
    const double heightTwips = double(height()) * twipsPerPixelY_;
    return roundHalfEven(heightTwips / twipsPerPixelY_) - 1;
}

int KVLabel::textFlags() const {
    int flags = Qt::AlignTop | Qt::TextShowMnemonic;
    if (wordBreak_)
        flags |= Qt::TextWordWrap;
    switch (alignment_) {
    case 1:
        flags |= Qt::AlignRight;
        break;
    case 2:
        flags |= Qt::AlignHCenter;
        break;
    default:
        flags |= Qt::AlignLeft; // values outside the enumeration draw as left
        break;
    }
    return flags;
}

void KVLabel::repaintInterior() {
    // Only the text rectangle: the frame is not drawn again.
    interiorOnly_ = true;
    // QRect takes both corners as inside, so a label 100 pixels wide updates columns 2 to 97.
    // paintEvent builds the same rectangle and the two must stay equal.
    update(QRect(QPoint(2, 2), QPoint(rightEdge() - 2, bottomEdge() - 2)));
}

void KVLabel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect interior(QPoint(2, 2), QPoint(rightEdge() - 2, bottomEdge() - 2));
    // Qt may join several updates into one paint event. If the area reaches beyond the text
    // rectangle, the background fill has wiped part of the frame, so the flag alone is not enough
    // and the frame is drawn too. The flag counts for one paint only.
    const bool interiorOnly = interiorOnly_ && interior.contains(event->rect());
    interiorOnly_ = false;
    paintLabel(painter, interiorOnly);
}

void KVLabel::paintLabel(QPainter& painter, bool interiorOnly) {
    const int right = rightEdge();
    const int bottom = bottomEdge();
    // Style 0 is lit from the top left and looks raised; style 1 swaps the colours and looks
    // sunken. Any other stored value draws no frame.
    if (!interiorOnly && (borderStyle_ == 0 || borderStyle_ == 1)) {
        const QColor& lit = borderStyle_ == 0 ? kWhite : kGrey;
        const QColor& shaded = borderStyle_ == 0 ? kGrey : kWhite;
        strokeLine(painter, lit, {0, 0}, {right, 0});
        strokeLine(painter, lit, {0, 0}, {0, bottom});
        strokeLine(painter, shaded, {0, bottom}, {right + 1, bottom});
        strokeLine(painter, shaded, {right, 0}, {right, bottom + 1});
    }
    // The text rectangle; GDI rectangles leave out their right and bottom.
    const int textRight = right - 2, textBottom = bottom - 2;
    // A side of 4 pixels or less leaves no interior. At 5 the background is filled but the text
    // rectangle below is empty; text needs at least 6.
    if (textRight < 2 || textBottom < 2)
        return;
    painter.fillRect(QRect(QPoint(2, 2), QPoint(textRight, textBottom)), colorOf(backColor_));
    const int flags = textFlags();
    painter.setFont(currentFont());
    const QRect measureIn(QPoint(2, 2), QPoint(textRight - 1, textBottom - 1));
    const int h = painter.boundingRect(measureIn, flags, caption_).height();
    // Centres the measured text: a label 40 high has bottom 39, and text 15 high starts at 19.5 -
    // 7.5 = 12. Text too tall to centre starts at row 2, so its end is cut and not its beginning.
    int top = roundHalfEven(bottom / 2.0 - h / 2.0);
    if (top < 2)
        top = 2;
    const QRect r(QPoint(2, top), QPoint(textRight - 1, textBottom - 1));
    if (r.isEmpty())
        return;
    painter.save();
    if (enabled_) {
        painter.setClipRect(r);
        painter.setPen(colorOf(foreColor_));
        painter.drawText(r, flags, caption_);
    } else {
        // Embossed: a white copy one pixel right and down, grey on top.
        const QRect shadowRect(QPoint(3, top + 1), QPoint(textRight - 1, textBottom - 1));
        painter.setClipRect(shadowRect);
        painter.setPen(kWhite);
        painter.drawText(shadowRect, flags, caption_);
        painter.setClipRect(r);
        painter.setPen(kGrey);
        painter.drawText(r, flags, caption_);
    }
    painter.restore();
}

void KVLabel::showEvent(QShowEvent* event) {
    // A spontaneous show comes from the window system, such as a restored window, and leaves the
    // caption alone. Otherwise a caption still equal to the marker becomes the object name.
    if (!event->spontaneous() && caption_ == captionMarker())
        caption_ = objectName(); // nothing reported: the host gave the name
}

void KVLabel::mousePressEvent(QMouseEvent* event) {
    leftPressed_ = event->button() == Qt::LeftButton;
}

void KVLabel::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs the left button pressed and released on the label; Qt sends the release here
    // even when the pointer has left it.
    const bool click = leftPressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    leftPressed_ = false;
    if (click)
        emit Click();
}

void KVLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    // The release that follows a double click must not count as another Click.
    leftPressed_ = false;
    if (event->button() == Qt::LeftButton)
        emit DblClick();
}

void KVLabel::writeProperties(tvx::PropertyBag& bag) const {
    using namespace persist;
    putColor(bag, "ForeColor", foreColor_, 0x800000);
    putColor(bag, "BackColor", backColor_, kSysButtonFace);
    putBool(bag, "Enabled", enabled_, true);
    putFont(bag, "Font", fontObject()->value(), ambientFontValue());
    putInt(bag, "Alignment", alignment_, ambientTextAlign());
    putInt(bag, "BorderStyle", borderStyle_, 0);
    putString(bag, "Caption", caption_, captionMarker());
    putBool(bag, "WordBreak", wordBreak_, true);
}

void KVLabel::readProperties(const tvx::PropertyBag& bag) {
    using namespace persist;
    foreColor_ = getColor(bag, "ForeColor", 0x800000);
    backColor_ = getColor(bag, "BackColor", kSysButtonFace);
    applyBackColor();
    enabled_ = getBool(bag, "Enabled", true);
    resetFont(getFont(bag, "Font", ambientFontValue()));
    alignment_ = getInt(bag, "Alignment", ambientTextAlign());
    borderStyle_ = getInt(bag, "BorderStyle", 0); // stored as saved, no range check
    caption_ = getString(bag, "Caption", captionMarker());
    wordBreak_ = getBool(bag, "WordBreak", true);
    // Repaints everything, as the frame and back colour may have changed along with the text.
    update();
}

} // namespace kvcontrols
