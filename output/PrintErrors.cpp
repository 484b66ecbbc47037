#include "output/PrintErrors.h"

#include "services/text/TextLookup.h"

#include <QPrinterInfo>

namespace tvx::output {

namespace {

constexpr std::int16_t kTextErrorOpeningFile = 89;
constexpr std::int16_t kTextDiskWriteError = 12859;
constexpr std::int16_t kTextNoPrinter = 173;
constexpr std::int16_t kTextPrinterNotFound = 174;
constexpr std::int16_t kTextPrinterRefused = 175;
constexpr std::int16_t kTextNoImage = 176;
constexpr std::int16_t kTextOutOfMemory = 177;

// The text number that tells `result`, 0 for nothing to tell.
std::int16_t textOf(std::int16_t result) {
    switch (result) {
    case kPrintNoImage:
        return kTextNoImage;
    case -100: // the file to print could not be opened
        return kTextErrorOpeningFile;
    case -101: // the print file could not be made
        return kTextDiskWriteError;
    case -200:
    case -201:
        return kTextOutOfMemory;
    case kPrintNoPrinter:
        // With a printer to print on, the job was not started because the
        // user cancelled the print dialog.
        return QPrinterInfo::defaultPrinter().isNull() ? kTextNoPrinter : 0;
    case kPrintUnknownPrinter:
        return kTextPrinterNotFound;
    default: // no job, a bad argument, the printer refused the job or a page of it
        return kTextPrinterRefused;
    }
}

} // namespace

QString printErrorText(std::int16_t result, const QString& printer) {
    const std::int16_t number = textOf(result);
    if (number == 0) {
        return QString();
    }
    QString text = services::Get_Text(number);
    if (!printer.isEmpty()) {
        text += QStringLiteral("\r\n") + printer;
    }
    return text;
}

void tellPrintResult(services::Notices& notices, std::int16_t result, const QString& printer) {
    const QString text = printErrorText(result, printer);
    if (!text.isEmpty()) {
        notices.push_back(services::Notice::warning(text));
    }
}

} // namespace tvx::output
