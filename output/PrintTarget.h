#pragma once
// The print job that a page print runs on: the print members of a page
// viewer (StartDoc, PrintImage, PrintEmptyPage, EndDoc, PrintMode,
// PrinterDuplex). Results are the imaging library's codes: 1 done, -301 no
// printer (or the dialog was cancelled), -302 unknown printer, -303 the
// printer refused the job, -11 a slot not in use.

#include <cstdint>

namespace tvx::output {

class PrintTarget {
  public:
    virtual ~PrintTarget() = default;
    virtual std::int16_t startDoc() = 0;
    // Prints a loaded slot with the print data attached to it.
    virtual std::int16_t printImage(std::int16_t slot) = 0;
    virtual std::int16_t printEmptyPage() = 0;
    // Prints the trailer page, pads a duplex job and ends it.
    virtual std::int16_t endDoc() = 0;
    // 0 fits the page to the paper, 1 prints it at its true size.
    virtual void setPrintMode(std::int16_t mode) = 0;
    // The duplex value of the printer of the running job: 1 simplex, 2 and
    // 3 duplex, 0 when no job was started.
    virtual std::int16_t printerDuplex() const = 0;
};

} // namespace tvx::output
