/*
 * Paints a flat button-face background and, if Border is set, a frame along its edge. The frame
 * rectangle is stored, so Refresh must recompute it whenever the size changes, as resizeEvent
 * does.
 */
#include "controls/panels/KVContainer.h"

#include "controls/core/Persist.h"
#include "controls/drawing/Colors.h"

#include <QPainter>

namespace kvcontrols {

KVContainer::KVContainer(QWidget* parent) : KVControl(parent) {
    setFocusPolicy(Qt::NoFocus);
    initProperties();
}

void KVContainer::initProperties() {
    border_ = false;
    Refresh();
}

void KVContainer::setBorder(bool v) {
    border_ = v;
    Refresh();
    reportChanged(QStringLiteral("Border"));
}

void KVContainer::Refresh() {
    // Right and bottom are the last pixels inside the widget, hence the minus one.
    frameRect_ = {0, 0, width() - 1, height() - 1};
    update();
}

void KVContainer::resizeEvent(QResizeEvent*) {
    Refresh();
}

void KVContainer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), colorOf(kSysButtonFace));
    if (border_)
        Draw3DFrame(painter, QColor(0xFF, 0xFF, 0xFF), QColor(0x80, 0x80, 0x80), frameRect_, 0, 0);
}

void KVContainer::writeProperties(tvx::PropertyBag& bag) const {
    persist::putBool(bag, "Border", border_, false);
}

void KVContainer::readProperties(const tvx::PropertyBag& bag) {
    // Bypasses setBorder, so loading does not report a change.
    border_ = persist::getBool(bag, "Border", false);
    Refresh();
}

} // namespace kvcontrols
