#pragma once
// A page viewer's own print job as the target of a page print: the
// viewer's command properties, their results read from InternalErrorNr.

#include "output/PrintTarget.h"

class KVView;

namespace tvx::output {

class ViewerPrintTarget : public PrintTarget {
  public:
    explicit ViewerPrintTarget(KVView& viewer) : viewer_(viewer) {}

    std::int16_t startDoc() override;
    std::int16_t printImage(std::int16_t slot) override;
    std::int16_t printEmptyPage() override;
    std::int16_t endDoc() override;
    void setPrintMode(std::int16_t mode) override;
    std::int16_t printerDuplex() const override;

  private:
    KVView& viewer_;
};

} // namespace tvx::output
