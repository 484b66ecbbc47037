#include "output/PrintErrors.h"

#include "services/messages/ErrorText.h"

namespace tvx::output {

namespace {

// The descriptions of the results, in the words of the run-time's own
// printer errors.
QString descriptionOf(std::int16_t result) {
    switch (result) {
    case kPrintNoJob:
        return QStringLiteral("No print job");
    case -3:
        return QStringLiteral("Invalid procedure call or argument");
    case kPrintNoImage:
        return QStringLiteral("No image");
    case -100:
        return QStringLiteral("File not found");
    case -101:
        return QStringLiteral("Path/File access error");
    case -200:
    case -201:
        return QStringLiteral("Out of memory");
    case kPrintNoPrinter:
        return QStringLiteral("No printer installed");
    case kPrintUnknownPrinter:
        return QStringLiteral("Printer not found");
    default: // the printer refused the job or a page of it
        return QStringLiteral("Printer error");
    }
}

} // namespace

QString printErrorText(std::int16_t result, const QString& printer) {
    QString text = services::errorText(result, descriptionOf(result));
    if (!printer.isEmpty()) {
        text += QStringLiteral("\r\n") + printer;
    }
    return text;
}

} // namespace tvx::output
