// What the mouse does in the viewer (filled in by the mouse modes).

#include "imaging/controls/view/ViewerInternals.h"

namespace tvx::kvscan::view {

void ViewerInternals::leftDown(int, QPoint) {}
void ViewerInternals::mouseMove(int, QPoint p) {
    s.MouseX = static_cast<int16_t>(p.x());
    s.MouseY = static_cast<int16_t>(p.y());
}
void ViewerInternals::leftUp(int, QPoint p) {
    emit v.MouseUp(lastButton, lastShift, p.x(), p.y());
}
void ViewerInternals::leftDoubleClick(int, QPoint) {}
void ViewerInternals::rightDown(QPoint) {}
void ViewerInternals::rightUp(QPoint) {}
void ViewerInternals::panStep(QPoint) {}
void ViewerInternals::hover(QPoint) {}
void ViewerInternals::finishBand(QPoint, bool&, const std::function<void()>&) {}
void ViewerInternals::postZoneReport(uint32_t) {}
void ViewerInternals::postNoteEdit(uint32_t) {}
void ViewerInternals::reportZone(uint32_t) {}
void ViewerInternals::editNote(uint32_t) {}

} // namespace tvx::kvscan::view
