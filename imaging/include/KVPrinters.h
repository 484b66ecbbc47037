#pragma once
// The printers kvscan lists and queries (GetPrinterNames2, GetPrinterBins,
// GetPrinterPapers, TestExtDeviceMode, ShowExtDeviceMode and the
// viewer's PrintDevice): the system's print queues, each with its model,
// its device address, its paper sources and its paper sizes. The catalog
// is CUPS; a caller may install another (a test, a host without CUPS).

#include "imaging/include/kvscan_widgets_api.h"

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace tvx::kvscan::controls {

struct PaperDescription {
    QString name;
    QSizeF sizeMm; // width, length in millimetres
};

struct PrinterDescription {
    QString name;         // the queue's name: the device name callers use
    QString makeAndModel; // stands for the driver
    QString deviceUri;    // stands for the port
    QStringList bins;     // paper sources, numbered from 1
    QList<PaperDescription> papers;
};

class KVSCAN_WIDGET PrinterCatalog {
  public:
    virtual ~PrinterCatalog();
    // Every printer, the default one first.
    virtual QList<PrinterDescription> printers() = 0;

    // The catalog in use (CUPS unless another was installed); installing
    // null puts CUPS back.
    static PrinterCatalog& current();
    static void install(std::shared_ptr<PrinterCatalog> catalog);

    // Driver (at most 9 bytes) and port (at most 59 bytes) of a printer by
    // name, for the viewer's PrintDevice. 1, or -1 when the printer is
    // unknown or has no port.
    static int16_t driverAndPort(const QString& device, QByteArray& driver, QByteArray& port);
};

} // namespace tvx::kvscan::controls
