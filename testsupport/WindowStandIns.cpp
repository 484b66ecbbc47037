#include "testsupport/WindowStandIns.h"

#include <stdexcept>

namespace tvx::test {
namespace {

[[noreturn]] void notStoodIn() {
    throw std::logic_error("not part of this stand-in");
}

} // namespace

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
