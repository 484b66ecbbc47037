/*
 * Paints a grey dialog background from three nested rectangles that are computed ahead of
 * painting. adjustPanelToForm derives them from the current size, after taking the parent's size
 * if asked to, and paintEvent only reads them. A change of size or of the AdjustToForm setting
 * must therefore go through it before the next paint, which Refresh and readProperties see to. The
 * style affects only the painting.
 */
#include "controls/panels/KVBackPanel.h"

#include "controls/core/Enums.h"
#include "controls/core/Persist.h"
#include "controls/drawing/Colors.h"

#include <QPainter>

namespace kvcontrols {

namespace {

constexpr quint8 kTextureRows[8] = {0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF};
// These pens and the brush are fixed colours, while the background and the texture take the
// system's button face through colorOf.
const QColor kLightPen(0xFF, 0xFF, 0xFF);
const QColor kDarkPen(0x80, 0x80, 0x80);
const QColor kFaceBrush(0xC0, 0xC0, 0xC0);

// The face texture as a brush image: 0 bits in white (the text colour the
// paint sets), 1 bits in the face colour (the background).
QImage textureImage(const QColor& face) {
    QImage image(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y,
                           KVBackPanel::textureBitSet(x, y) ? face.rgb() : qRgb(255, 255, 255));
    return image;
}

} // namespace

bool KVBackPanel::textureBitSet(int x, int y) {
    // Masking with 7 repeats the pattern every 8 pixels in both directions; x = 0 reads bit 7 and
    // x = 9 reads bit 6.
    return (kTextureRows[y & 7] >> (7 - (x & 7))) & 1;
}

KVBackPanel::KVBackPanel(QWidget* parent) : KVControl(parent) {
    setFocusPolicy(Qt::NoFocus);
    initProperties();
}

void KVBackPanel::initProperties() {
    style_ = 0;
    adjustToForm_ = false;
    adjustPanelToForm();
}

void KVBackPanel::setStyle(int v) {
    style_ = v;
    repaint(); // at once, with the rectangles as they are
    reportChanged(QStringLiteral("Style"));
}

void KVBackPanel::setAdjustToForm(bool v) {
    adjustToForm_ = v;
    Refresh();
    reportChanged(QStringLiteral("AdjustToForm"));
}

void KVBackPanel::Refresh() {
    adjustPanelToForm();
    update();
}

void KVBackPanel::adjustPanelToForm() {
    int bevel = 5;
    if (adjustToForm_) {
        // resize can call resizeEvent before it returns; the flag keeps that call from starting
        // another adjustment halfway through this one.
        adjusting_ = true;
        // Without a parent there is no client area to take: the panel keeps
        // its size and is drawn for it.
        if (QWidget* form = parentWidget())
            resize(form->contentsRect().size());
        adjusting_ = false;
        bevel = 2;
    }
    const int w = width(), h = height();
    outerRect_ = {0, 0, w - 1, h - 1};
    // A 100 by 60 panel gets an inner rectangle from (4, 4) to (95, 55) with bevel 5, and from (1,
    // 1) to (98, 58) with bevel 2.
    innerRect_ = {bevel - 1, bevel - 1, w - bevel, h - bevel};
    faceRect_ = innerRect_.inset(4);
}

void KVBackPanel::resizeEvent(QResizeEvent*) {
    // While AdjustToForm is set, a size given from outside is replaced at once by the parent's.
    if (!adjusting_)
        Refresh();
}

void KVBackPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor face = colorOf(kSysButtonFace);
    painter.fillRect(rect(), face); // the background the platform painted first
    if (adjustToForm_) {
        // Moves only when off the corner, so an ordinary paint causes no move.
        if (pos() != QPoint(0, 0))
            move(0, 0);
        Draw3DFrame(painter, kLightPen, kDarkPen, innerRect_, 0, 2);
    } else {
        Draw3DFrame(painter, kLightPen, kDarkPen, outerRect_, 5, 1);
    }
    if (style_ != NoInnerBevel)
        Draw3DFrame(painter, kLightPen, kDarkPen, faceRect_, 0, 0);
    const int faceWidth = faceRect_.width(), faceHeight = faceRect_.height();
    // One pixel in from the face on each side, so the fill leaves the bevel line visible. A very
    // small panel makes this empty, which the cases below check.
    const QRect inside(faceRect_.left + 1, faceRect_.top + 1, faceWidth - 2, faceHeight - 2);
    switch (style_) {
    case OldQuillbox:
        if (!inside.isEmpty()) {
            QBrush brush(textureImage(face));
            painter.setBrushOrigin(0, 0);
            painter.fillRect(inside, brush);
        }
        break;
    case NoTexture:
        if (!inside.isEmpty())
            painter.fillRect(inside, kFaceBrush);
        break;
    case NoInnerBevel:
        painter.fillRect(QRect(faceRect_.left, faceRect_.top, faceWidth, faceHeight), kFaceBrush);
        break;
    default:
        break; // unknown styles are kept and drawn without a fill
    }
}

void KVBackPanel::writeProperties(tvx::PropertyBag& bag) const {
    persist::putInt(bag, "Style", style_, 0);
    persist::putBool(bag, "AdjustToForm", adjustToForm_, false);
}

void KVBackPanel::readProperties(const tvx::PropertyBag& bag) {
    // Fields are set directly, so loading reports no property change, unlike the setters.
    style_ = persist::getInt(bag, "Style", 0);
    adjustToForm_ = persist::getBool(bag, "AdjustToForm", false);
    adjustPanelToForm();
    update();
}

} // namespace kvcontrols
