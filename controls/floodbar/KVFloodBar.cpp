/*
 * Keeps value, percentage and fill fraction in step and paints the bar from the fraction alone.
 * Setting Value or Percentage derives the other two, reports both properties and schedules a
 * repaint of the bar area; changes that affect the layout or the style repaint the whole control.
 * A paint first recomputes the rectangles and the bitmap from the current size, then draws frame,
 * bar and text, so drawBar depends on createBarBitmap having run. Input events are converted to
 * host codes and passed on as signals.
 */
#include "controls/floodbar/KVFloodBar.h"

#include "controls/core/HostInput.h"
#include "controls/core/Persist.h"
#include "controls/drawing/Ellipse.h"
#include "controls/drawing/Rounding.h"
#include "controls/floodbar/FloodGeometry.h"

#include <QMouseEvent>
#include <QPainter>

namespace kvcontrols {

namespace {

// The argument is a copy, so the caller's font value keeps its weight.
tvx::FontValue bold(tvx::FontValue v) {
    v.weight = 700;
    return v;
}

} // namespace

KVFloodBar::KVFloodBar(QWidget* parent) : KVControl(parent) {
    setFocusPolicy(Qt::NoFocus);
    // A virtual call made in a constructor runs this class's version, even while a derived object
    // is being built.
    initProperties();
}

// Assigns the fields directly, because the setters would report changes and derive Value and
// Percentage from one another.
void KVFloodBar::initProperties() {
    resetFont(bold(ambientFontValue()));
    paintStyle_ = 0;
    value_ = 0;
    min_ = 0;
    max_ = 100;
    percentage_ = 0;
    fraction_ = 0;
    textColor_ = 0xFFFFFF;
    toolTipText_.clear();
    fillColor_ = kSysHighlight;
    showPercentage_ = true;
    border_ = true;
}

// --- values ------------------------------------------------------------------

void KVFloodBar::setValue(float v) {
    value_ = v; // kept as given, not clamped
    // Only the local copy is clamped. With Min 0 and Max 200, Value 50 gives fraction 0.25 and 25
    // percent; Value 250 stays 250 but gives fraction 1.
    const double c = v > max_ ? double(max_) : std::max(double(v), double(min_));
    // An empty range counts as full, which also avoids a division by zero.
    fraction_ = max_ > min_ ? float((c - min_) / (double(max_) - min_)) : 1.0f;
    percentage_ = float(double(fraction_) * 100.0);
    reportChanged(QStringLiteral("Value"));
    reportChanged(QStringLiteral("Percentage"));
    paintBar();
}

// The inverse of setValue, clamped to 0 to 100: with Min 20 and Max 120, 25 percent gives fraction
// 0.25 and Value 45.
void KVFloodBar::setPercentage(float p) {
    percentage_ = p <= 0 ? 0.0f : p >= 100 ? 100.0f : p;
    fraction_ = float(double(percentage_) / 100.0);
    value_ = float((double(max_) - min_) * fraction_ + min_);
    reportChanged(QStringLiteral("Percentage"));
    reportChanged(QStringLiteral("Value"));
    paintBar();
}

void KVFloodBar::setMinimum(float m) {
    // A negative minimum is taken as it is, even above the maximum.
    min_ = m < 0 ? m : (m <= max_ ? m : max_);
    reportChanged(QStringLiteral("Min"));
    paintBar(); // the fill stays until Value or Percentage is set again
}

// Max cannot be set below Min, and a non-negative Min is held to Max, so the order of calls
// matters: to move from 0-100 to 200-300, set Max first, or Min stops at 100.
void KVFloodBar::setMaximum(float m) {
    max_ = m > min_ ? m : min_;
    reportChanged(QStringLiteral("Max"));
    paintBar();
}

void KVFloodBar::setFillColor(ColorValue v) {
    fillColor_ = v;
    reportChanged(QStringLiteral("FillColor"));
    paintBar();
}

void KVFloodBar::setTextColor(ColorValue v) {
    textColor_ = v;
    reportChanged(QStringLiteral("TextColor"));
    paintBar();
}

// Stored without a range check; floodFill paints nothing for a style it does not know.
void KVFloodBar::setPaintStyle(int v) {
    paintStyle_ = v;
    reportChanged(QStringLiteral("PaintStyle"));
    update();
}

void KVFloodBar::setToolTipText(const QString& v) {
    toolTipText_ = v;
    reportChanged(QStringLiteral("ToolTipText"));
}

void KVFloodBar::setShowPercentage(bool v) {
    showPercentage_ = v;
    reportChanged(QStringLiteral("ShowPercentage"));
    paintBar();
}

// Needs a full repaint, since the border moves the bar rectangle by four pixels on each side.
void KVFloodBar::setBorder(bool v) {
    border_ = v;
    reportChanged(QStringLiteral("Border"));
    update();
}

void KVFloodBar::setScaleMode(int mode) {
    scale_.setMode(mode, width(), height(), logicalDpiX(), logicalDpiY());
    reportChanged(QStringLiteral("ScaleMode"));
}

// --- drawing -------------------------------------------------------------------

void KVFloodBar::createBarBitmap() {
    // In pixel mode the scale width and height equal the widget's size, replacing the scale held
    // before.
    setScaleMode(3);
    // The - 1 is there because FrameRect edges are inclusive. A bordered control of 340 by 43 gets
    // outer 0-339 by 0-42, border 4-335 by 4-38 and bar 5-334 by 5-37, which is 330 by 33 pixels.
    outerRect_ = {0, 0, roundHalfEven(scale_.width() - 1), roundHalfEven(scale_.height() - 1)};
    borderRect_ = border_ ? outerRect_.inset(4) : outerRect_;
    barRect_ = borderRect_.inset(1);
    // At least one pixel each way keeps the image valid when the control is too small for a bar;
    // drawBar returns early in that case.
    barBitmap_ =
        QImage(std::max(1, barRect_.width()), std::max(1, barRect_.height()), QImage::Format_RGB32);
}

// Uses the rectangle of the last paint. Before the first one it is empty and nothing is scheduled,
// which does no harm as the first paint draws everything.
void KVFloodBar::paintBar() {
    // Only the bar: no erasing of the rest of the control.
    update(QRect(barRect_.left, barRect_.top, barRect_.width(), barRect_.height()));
}

void KVFloodBar::drawBar(QPainter& painter) {
    const int w = barRect_.width(), h = barRect_.height();
    if (w <= 0 || h <= 0)
        return;
    const QColor fill = colorOf(fillColor_);
    barBitmap_.fill(colorOf(kSysButtonFace));
    {
        // The enclosing block ends this painter before barBitmap_ is drawn from below.
        QPainter bar(&barBitmap_);
        const FloodFill f = floodFill(paintStyle_, fraction_, w, h);
        if (f.circle)
            fillCircle(bar, fill, f.circleLeft, f.circleTop, f.diameter);
        else if (!f.rect.isEmpty())
            bar.fillRect(f.rect, fill);
    }
    painter.drawImage(barRect_.left, barRect_.top, barBitmap_);
    if (!showPercentage_)
        return;
    const QString text = percentText(fraction_);
    painter.setFont(currentFont());
    const int flags = Qt::AlignHCenter | Qt::AlignTop;
    // Measured with the font set just above, as the vertical centring depends on the real text
    // height.
    const int th = painter.boundingRect(QRect(0, 0, w - 1, h - 1), flags, text).height();
    // Centres on the whole control, not on the bar: height 43 and text height 15 give 21 - 7 = 14.
    const int top = roundHalfEven(scale_.height()) / 2 - th / 2;
    const QRect r(QPoint(barRect_.left, top), QPoint(barRect_.right - 1, barRect_.bottom - 1));
    // Happens when the bar is too small to leave a row or column for the text.
    if (r.isEmpty())
        return;
    painter.save();
    painter.setClipRect(r);
    painter.setPen(colorOf(textColor_));
    painter.drawText(r, flags, text);
    painter.restore();
}

void KVFloodBar::paintEvent(QPaintEvent*) {
    // The whole control is drawn whatever area was asked for; Qt clips the output to the area
    // being updated, so a bar-only update leaves the frame alone.
    QPainter painter(this);
    painter.fillRect(rect(), colorOf(kSysButtonFace)); // the host clears with the back colour
    createBarBitmap();
    // Inset 5 puts the inner bevel four pixels in, exactly on borderRect_ and one pixel outside
    // the bar.
    if (border_)
        Draw3DFrame(painter, QColor(0xFF, 0xFF, 0xFF), QColor(0x80, 0x80, 0x80), outerRect_, 5, 1);
    drawBar(painter);
}

// --- events --------------------------------------------------------------------

void KVFloodBar::mousePressEvent(QMouseEvent* event) {
    // The signal takes references, so named variables are needed; what a handler writes into them
    // is not used afterwards.
    int button = hostButton(event->button()), shift = hostShift(event->modifiers());
    float x = float(event->position().x()), y = float(event->position().y());
    emit MouseDown(button, shift, x, y);
}

void KVFloodBar::mouseReleaseEvent(QMouseEvent* event) {
    int button = hostButton(event->button()), shift = hostShift(event->modifiers());
    float x = float(event->position().x()), y = float(event->position().y());
    emit MouseUp(button, shift, x, y);
}

// Qt delivers the second press of a double click here, so the host gets DblClick in place of a
// second MouseDown; the MouseUp still follows.
void KVFloodBar::mouseDoubleClickEvent(QMouseEvent*) {
    emit DblClick();
}

void KVFloodBar::keyPressEvent(QKeyEvent* event) {
    int code = hostKeyCode(event), shift = hostShift(event->modifiers());
    emit KeyDown(code, shift);
    // KeyPress comes after KeyDown and only for keys that yield a character code.
    if (int ascii = hostCharCode(event); ascii != 0)
        emit KeyPress(ascii);
}

void KVFloodBar::keyReleaseEvent(QKeyEvent* event) {
    int code = hostKeyCode(event), shift = hostShift(event->modifiers());
    emit KeyUp(code, shift);
}

// --- persistence -----------------------------------------------------------------

void KVFloodBar::writeProperties(tvx::PropertyBag& bag) const {
    using namespace persist;
    // Loading defaults to the plain ambient font, so the bold font of a new
    // bar is written.
    putFont(bag, "Font", fontObject()->value(), ambientFontValue());
    // The defaults from here on equal those in readProperties and must change together, or a value
    // left out as default would load as something else.
    putColor(bag, "FillColor", fillColor_, kSysHighlight);
    putSingle(bag, "ScaleWidth", float(scale_.width()), 5100);
    putSingle(bag, "ScaleTop", float(scale_.top()), 0);
    putInt(bag, "ScaleMode", scale_.mode(), 1);
    putSingle(bag, "ScaleLeft", float(scale_.left()), 0);
    putSingle(bag, "ScaleHeight", float(scale_.height()), 645);
    putInt(bag, "PaintStyle", paintStyle_, 0);
    putSingle(bag, "Value", value_, 0);
    putSingle(bag, "Min", min_, 0);
    putSingle(bag, "Max", max_, 100);
    putSingle(bag, "Percentage", percentage_, 0);
    putColor(bag, "TextColor", textColor_, 0xFFFFFF);
    putString(bag, "ToolTipText", toolTipText_, QString());
    putBool(bag, "ShowPercentage", showPercentage_, true);
    putBool(bag, "Border", border_, true);
}

// Fields are set directly, without the clamping and change reports of the setters.
void KVFloodBar::readProperties(const tvx::PropertyBag& bag) {
    using namespace persist;
    resetFont(getFont(bag, "Font", ambientFontValue()));
    // Each scale value is applied to the coordinate system as it is read.
    scale_.setWidth(getSingle(bag, "ScaleWidth", 5100));
    scale_.setTop(getSingle(bag, "ScaleTop", 0));
    // A mode from 1 to 7 recomputes the extent from the pixel size and zeroes left and top, so the
    // width and top just read last only for other modes. The two setters after it switch the mode
    // to 0.
    scale_.setMode(getInt(bag, "ScaleMode", 1), width(), height(), logicalDpiX(), logicalDpiY());
    scale_.setLeft(getSingle(bag, "ScaleLeft", 0));
    scale_.setHeight(getSingle(bag, "ScaleHeight", 645));
    paintStyle_ = getInt(bag, "PaintStyle", 0);
    value_ = getSingle(bag, "Value", 0);
    min_ = getSingle(bag, "Min", 0);
    max_ = getSingle(bag, "Max", 100);
    percentage_ = getSingle(bag, "Percentage", 0);
    textColor_ = getColor(bag, "TextColor", 0xFFFFFF);
    fillColor_ = getColor(bag, "FillColor", kSysHighlight);
    toolTipText_ = getString(bag, "ToolTipText", QString());
    showPercentage_ = getBool(bag, "ShowPercentage", true);
    border_ = getBool(bag, "Border", true);
    // The fill follows the stored Percentage, not Value; the two are loaded independently.
    fraction_ = float(double(percentage_) / 100.0);
    update();
}

} // namespace kvcontrols
