/*
 * Lists printers with their bins and paper sizes into raw byte buffers, and runs a page setup
 * dialog whose outcome is kept in a small settings file. The C entry points draw on the current
 * PrinterCatalog, which asks CUPS unless another catalog was installed; those that take a device
 * name resolve it through findPrinter. Texts leave as code page 1252 bytes in fixed-width,
 * blank-padded fields. The CUPS catalog caches nothing, so a count from one call need not match
 * what the next call finds.
 */
#include "imaging/include/KVPrinters.h"

#include "imaging/include/kvscan.h"
#include "platform/bytes/LittleEndian.h"
#include "platform/codepage/QtCodePage.h"

#include <QByteArray>
#include <QFile>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <cups/cups.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>

namespace tvx::kvscan::controls {

namespace {

constexpr int kCodePage = 1252;
constexpr int kMaxPrinters = 40;
constexpr int kEntryBytes = 384;
constexpr int kFieldBytes = 128;
constexpr int kBinBytes = 28;
constexpr int kPaperBytes = 76;
constexpr int16_t kUnknown = -1;
constexpr uint32_t kUserPaper = 256;

// Copies what it needs from CUPS into Qt values, so the list stays valid after the CUPS memory is
// freed.
class CupsCatalog : public PrinterCatalog {
  public:
    QList<PrinterDescription> printers() override {
        QList<PrinterDescription> list;
        cups_dest_t* dests = nullptr;
        const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        for (int i = 0; i < n; ++i) {
            cups_dest_t* dest = &dests[i];
            PrinterDescription p;
            p.name = QString::fromUtf8(dest->name);
            // Instances of one queue are told apart as "queue/instance"; callers must pass that
            // full form, since findPrinter compares whole names.
            if (dest->instance != nullptr) {
                p.name += QLatin1Char('/') + QString::fromUtf8(dest->instance);
            }
            // A missing option comes back as null, which fromUtf8 turns into an empty string.
            // driverAndPort relies on this to notice a printer without a URI.
            p.makeAndModel = QString::fromUtf8(
                cupsGetOption("printer-make-and-model", dest->num_options, dest->options));
            p.deviceUri =
                QString::fromUtf8(cupsGetOption("device-uri", dest->num_options, dest->options));
            // A printer for which CUPS yields no details is still listed, with empty bins and
            // papers. The attribute found below belongs to info, so its strings are copied before
            // info is freed.
            if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
                if (ipp_attribute_t* sources =
                        cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_SOURCE)) {
                    for (int k = 0; k < ippGetCount(sources); ++k) {
                        p.bins << QString::fromUtf8(ippGetString(sources, k, nullptr));
                    }
                }
                const int media = cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, dest, info, 0);
                for (int k = 0; k < media; ++k) {
                    cups_size_t size;
                    if (cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, dest, info, k, 0, &size)) {
                        // CUPS measures in hundredths of a millimetre: a width of 21590 becomes
                        // 215.9 mm.
                        p.papers << PaperDescription{
                            QString::fromUtf8(size.media),
                            QSizeF(size.width / 100.0, size.length / 100.0)};
                    }
                }
                cupsFreeDestInfo(info);
            }
            // The default printer goes to the front because findPrinter takes the first entry when
            // no name is given.
            if (dest->is_default) {
                list.prepend(p);
            } else {
                list.append(p);
            }
        }
        cupsFreeDests(n, dests);
        return list;
    }
};

std::mutex g_catalogMutex;
std::shared_ptr<PrinterCatalog> g_catalog;

// Null or an empty name selects the first printer in the list; any other name must match exactly,
// including case. The result is a copy, independent of the list it came from.
std::optional<PrinterDescription> findPrinter(const char* device) {
    const QList<PrinterDescription> all = PrinterCatalog::current().printers();
    if (device == nullptr || *device == '\0') {
        if (all.isEmpty()) {
            return std::nullopt;
        }
        return all.front();
    }
    const QString name = codepage::toQString(device, kCodePage);
    for (const PrinterDescription& p : all) {
        if (p.name == name) {
            return p;
        }
    }
    return std::nullopt;
}

// A text into a blank-padded field of `size` bytes without terminator,
// keeping at most `keep` bytes of it.
void putField(uint8_t* field, std::size_t size, std::size_t keep, const QString& text) {
    // Blanks are laid down first and the text is copied over them: a 3-byte text in a 24-byte
    // field leaves 21 blanks. An empty text leaves the field all blank.
    std::memset(field, ' ', size);
    const std::string bytes = codepage::fromQString(text, kCodePage);
    std::memcpy(field, bytes.data(), std::min({bytes.size(), keep, size}));
}

// The settings a printer's setup dialog keeps in its file: a fixed record,
// so a file of any other length is made anew.
constexpr int kSettingsBytes = 48;

// Lengths are stored in tenths of a millimetre with the remainder cut off, so a margin of 12.78 mm
// is written as 127. The offsets must stay in step with applySettings.
QByteArray settingsRecord(const QPrinter& printer) {
    QByteArray out(kSettingsBytes, '\0');
    auto* p = reinterpret_cast<uint8_t*>(out.data());
    std::memcpy(p, "KVDM", 4);
    le::put32(p + 4, 1);
    const QPageLayout layout = printer.pageLayout();
    const QSizeF size = layout.pageSize().size(QPageSize::Millimeter);
    // applySettings does not read this id back; it rebuilds the page from the width and height
    // stored after it.
    le::put32(p + 8, static_cast<uint32_t>(layout.pageSize().windowsId()));
    le::put32(p + 12, static_cast<uint32_t>(size.width() * 10));
    le::put32(p + 16, static_cast<uint32_t>(size.height() * 10));
    le::put32(p + 20, layout.orientation() == QPageLayout::Landscape ? 2 : 1);
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    le::put32(p + 24, static_cast<uint32_t>(m.left() * 10));
    le::put32(p + 28, static_cast<uint32_t>(m.top() * 10));
    le::put32(p + 32, static_cast<uint32_t>(m.right() * 10));
    le::put32(p + 36, static_cast<uint32_t>(m.bottom() * 10));
    le::put32(p + 40, static_cast<uint32_t>(printer.duplex()));
    le::put32(p + 44, static_cast<uint32_t>(printer.copyCount()));
    return out;
}

// The record must hold kSettingsBytes bytes; ShowExtDeviceMode checks the file size before
// calling. A different tag or leading number leaves the printer as it was.
void applySettings(QPrinter& printer, const QByteArray& record) {
    const auto* p = reinterpret_cast<const uint8_t*>(record.constData());
    if (std::memcmp(p, "KVDM", 4) != 0 || le::u32(p + 4) != 1) {
        return;
    }
    const QSizeF size(le::u32(p + 12) / 10.0, le::u32(p + 16) / 10.0);
    // A zero width or height keeps the page size the printer already has.
    if (size.width() > 0 && size.height() > 0) {
        printer.setPageSize(QPageSize(size, QPageSize::Millimeter));
    }
    printer.setPageOrientation(le::u32(p + 20) == 2 ? QPageLayout::Landscape
                                                    : QPageLayout::Portrait);
    // Margins come after size and orientation because Qt checks them against the page layout in
    // force.
    printer.setPageMargins(QMarginsF(le::u32(p + 24) / 10.0, le::u32(p + 28) / 10.0,
                                     le::u32(p + 32) / 10.0, le::u32(p + 36) / 10.0),
                           QPageLayout::Millimeter);
    // Values from the file are forced into range before use: a duplex value of 7 becomes 3, the
    // highest DuplexMode, and a copy count of 0 becomes 1.
    printer.setDuplex(static_cast<QPrinter::DuplexMode>(std::min<uint32_t>(le::u32(p + 40), 3)));
    printer.setCopyCount(static_cast<int>(std::clamp<uint32_t>(le::u32(p + 44), 1, 9999)));
}

} // namespace

PrinterCatalog::~PrinterCatalog() = default;

// The CUPS catalog is created on first use, and again on the next call after install was given a
// null pointer.
PrinterCatalog& PrinterCatalog::current() {
    std::lock_guard lock(g_catalogMutex);
    if (!g_catalog) {
        g_catalog = std::make_shared<CupsCatalog>();
    }
    return *g_catalog;
}

void PrinterCatalog::install(std::shared_ptr<PrinterCatalog> catalog) {
    std::lock_guard lock(g_catalogMutex);
    g_catalog = std::move(catalog);
}

// Answers 1 on success. On failure driver and port keep whatever the caller had in them.
int16_t PrinterCatalog::driverAndPort(const QString& device, QByteArray& driver, QByteArray& port) {
    const std::string name = codepage::fromQString(device, kCodePage);
    const std::optional<PrinterDescription> p = findPrinter(name.c_str());
    // The empty name is refused here because findPrinter would otherwise resolve it to the first
    // printer.
    if (device.isEmpty() || !p || p->deviceUri.isEmpty()) {
        return kUnknown;
    }
    const std::string d = codepage::fromQString(p->makeAndModel, kCodePage);
    const std::string u = codepage::fromQString(p->deviceUri, kCodePage);
    // The cuts count code page bytes, not characters: at most 9 for the driver and 59 for the
    // port.
    driver = QByteArray(d.data(), static_cast<qsizetype>(std::min<std::size_t>(d.size(), 9)));
    port = QByteArray(u.data(), static_cast<qsizetype>(std::min<std::size_t>(u.size(), 59)));
    return 1;
}

} // namespace tvx::kvscan::controls

using tvx::kvscan::controls::findPrinter;
using tvx::kvscan::controls::PrinterCatalog;
using tvx::kvscan::controls::PrinterDescription;

// Answers the number of entries written, unlike the bin and paper calls, which answer the full
// count.
extern "C" int16_t GetPrinterNames2(void* buffer, int16_t capacity) {
    using namespace tvx::kvscan::controls;
    if (buffer == nullptr) {
        return -3;
    }
    const QList<PrinterDescription> all = PrinterCatalog::current().printers();
    // A negative capacity counts as 0. With 60 printers and a capacity of 50, 40 entries are
    // written, filling 40 * 384 = 15360 bytes.
    const int n =
        std::min<int>({static_cast<int>(all.size()), kMaxPrinters, std::max<int>(0, capacity)});
    auto* out = static_cast<uint8_t*>(buffer);
    for (int i = 0; i < n; ++i) {
        uint8_t* e = out + static_cast<std::size_t>(i) * kEntryBytes;
        // Each text keeps at most 127 bytes: a longer one ends in a blank.
        putField(e, kFieldBytes, kFieldBytes - 1, all[i].makeAndModel);
        putField(e + kFieldBytes, kFieldBytes, kFieldBytes - 1, all[i].name);
        putField(e + 2 * kFieldBytes, kFieldBytes, kFieldBytes - 1, all[i].deviceUri);
    }
    return static_cast<int16_t>(n);
}

// A null buffer asks for the count alone, so a caller can size its buffer first. With 5 bins and a
// capacity of 3, three entries are written and 5 is returned.
extern "C" int16_t GetPrinterBins(const char* device, void* buffer, int16_t capacity) {
    using namespace tvx::kvscan::controls;
    const std::optional<PrinterDescription> p = findPrinter(device);
    if (!p) {
        return kUnknown;
    }
    const int n = static_cast<int>(p->bins.size());
    if (buffer != nullptr) {
        auto* out = static_cast<uint8_t*>(buffer);
        for (int i = 0; i < std::min(n, std::max<int>(0, capacity)); ++i) {
            uint8_t* e = out + static_cast<std::size_t>(i) * kBinBytes;
            // Bins are numbered from 1 in list order. The 4-byte number leaves 24 bytes for the
            // name, which may fill them with no blank at the end.
            tvx::le::put32(e, static_cast<uint32_t>(i + 1));
            putField(e + 4, kBinBytes - 4, kBinBytes - 4, p->bins[i]);
        }
    }
    return static_cast<int16_t>(std::min(n, 32767));
}

// Follows the same count and capacity rules as GetPrinterBins. An entry is three 4-byte numbers
// and a 64-byte name.
extern "C" int16_t GetPrinterPapers(const char* device, void* buffer, int16_t capacity) {
    using namespace tvx::kvscan::controls;
    const std::optional<PrinterDescription> p = findPrinter(device);
    if (!p) {
        return kUnknown;
    }
    const int n = static_cast<int>(p->papers.size());
    if (buffer != nullptr) {
        auto* out = static_cast<uint8_t*>(buffer);
        for (int i = 0; i < std::min(n, std::max<int>(0, capacity)); ++i) {
            const PaperDescription& paper = p->papers[i];
            uint8_t* e = out + static_cast<std::size_t>(i) * kPaperBytes;
            // The fuzzy match lets a size slightly off a standard one still find its Windows id; a
            // size without such an id gets kUserPaper.
            const int id =
                QPageSize(paper.sizeMm, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch)
                    .windowsId();
            tvx::le::put32(e, id > 0 ? static_cast<uint32_t>(id) : kUserPaper);
            // Adding 0.5 rounds to the nearest tenth of a millimetre: 215.9 mm gives 2159.5,
            // stored as 2159.
            tvx::le::put32(e + 4, static_cast<uint32_t>(paper.sizeMm.width() * 10 + 0.5));
            tvx::le::put32(e + 8, static_cast<uint32_t>(paper.sizeMm.height() * 10 + 0.5));
            putField(e + 12, kPaperBytes - 12, kPaperBytes - 12, paper.name);
        }
    }
    return static_cast<int16_t>(std::min(n, 32767));
}

// Null or an empty name also answers 1 as long as the catalog lists a printer.
extern "C" int16_t TestExtDeviceMode(const char* device) {
    return findPrinter(device) ? 1 : tvx::kvscan::controls::kUnknown;
}

// Answers 1 only when the dialog was accepted and the whole record was written.
extern "C" int16_t ShowExtDeviceMode(const char* device, const char* settingsFile) {
    using namespace tvx::kvscan::controls;
    const std::optional<PrinterDescription> p = findPrinter(device);
    if (!p || settingsFile == nullptr) {
        return kUnknown;
    }
    QPrinter printer(QPrinter::HighResolution);
    const QPrinterInfo info = QPrinterInfo::printerInfo(p->name);
    // A printer that Qt does not know leaves the QPrinter on its initial choice, and the dialog
    // still opens.
    if (!info.isNull()) {
        printer.setPrinterName(p->name);
    }
    QFile file(QString::fromLocal8Bit(settingsFile));
    if (file.exists() && file.size() == kSettingsBytes && file.open(QIODevice::ReadOnly)) {
        applySettings(printer, file.readAll());
        file.close();
    } else {
        // Opening for writing before the dialog shows early whether the file can be created. It
        // also empties the file, which stays empty if the user then cancels.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return kUnknown;
        }
        file.close();
    }
    QPageSetupDialog dialog(&printer);
    if (dialog.exec() != QDialog::Accepted) {
        return kUnknown;
    }
    // The file is truncated only after acceptance, so cancelling keeps a settings file that was
    // read above.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return kUnknown;
    }
    const QByteArray record = settingsRecord(printer);
    const bool written = file.write(record) == record.size();
    file.close();
    return written ? 1 : kUnknown;
}
