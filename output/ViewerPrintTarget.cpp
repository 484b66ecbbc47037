/*
 * Runs the steps of a print job by setting a command property of the viewer and then reading
 * InternalErrorNr, so the result returned belongs to the command just given. The print mode and
 * the duplex value pass straight through. The viewer is held by reference and must outlive the
 * target.
 */
#include "output/ViewerPrintTarget.h"

#include "imaging/include/KVView.h"

namespace tvx::output {

std::int16_t ViewerPrintTarget::startDoc() {
    viewer_.setStartDoc(1);
    return viewer_.InternalErrorNr();
}

std::int16_t ViewerPrintTarget::printImage(std::int16_t slot) {
    viewer_.setPrintImage(slot);
    return viewer_.InternalErrorNr();
}

std::int16_t ViewerPrintTarget::printEmptyPage() {
    viewer_.setPrintEmptyPage(1);
    return viewer_.InternalErrorNr();
}

std::int16_t ViewerPrintTarget::endDoc() {
    viewer_.setEndDoc(1);
    return viewer_.InternalErrorNr();
}

void ViewerPrintTarget::setPrintMode(std::int16_t mode) {
    viewer_.setPrintMode(mode);
}

std::int16_t ViewerPrintTarget::printerDuplex() const {
    return viewer_.PrinterDuplex();
}

} // namespace tvx::output
