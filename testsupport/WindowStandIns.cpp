#include "testsupport/WindowStandIns.h"

#include <QMdiSubWindow>

#include <stdexcept>

namespace tvx::test {
namespace {

[[noreturn]] void notStoodIn() {
    throw std::logic_error("not part of this stand-in");
}

} // namespace

MainStandIn::MainStandIn() {
    setCentralWidget(&mdi);
}

QWidget* MainStandIn::ActiveForm() {
    QMdiSubWindow* frame = mdi.activeSubWindow();
    return frame != nullptr ? frame->widget() : nullptr;
}

kvcontrols::KVLabel& MainStandIn::lblImage() {
    notStoodIn();
}

kvcontrols::KVButton& MainStandIn::cmd1(std::int16_t) {
    notStoodIn();
}

kvcontrols::KVButton& MainStandIn::cmd2(std::int16_t) {
    notStoodIn();
}

QWidget& SearchStandIn::feldsuch(std::int16_t) {
    notStoodIn();
}

QMenu& PopupStandIn::men_hitlist() {
    notStoodIn();
}

QMenu& PopupStandIn::men_image() {
    notStoodIn();
}

QMenu& PopupStandIn::men_zavoduvs() {
    notStoodIn();
}

QMenu& PopupStandIn::men_cold() {
    notStoodIn();
}

} // namespace tvx::test
