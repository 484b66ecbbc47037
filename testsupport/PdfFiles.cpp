/*
 * Sets up printers that write PDF files and reads such files back by running command-line tools.
 * The readers share one helper that returns a tool's standard output; page count is taken from the
 * info text, while rendering goes through a PNG file on disk.
 */
#include "testsupport/PdfFiles.h"

#include <QMarginsF>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

namespace tvx::test {

namespace {

// Waits up to 60 seconds. A timeout gives a null string, and the exit code is not passed on, so
// callers judge success by the output alone.
QString run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000)) {
        p.kill();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

void makePdfPrinter(QPrinter& printer, const QString& file, int dpi) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setResolution(dpi);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

std::unique_ptr<QPrinter> pdfPrinter(const QString& file, int dpi) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    makePdfPrinter(*printer, file, dpi);
    return printer;
}

QString pdfInfo(const QString& file, const QString& field) {
    const QString info = run(QStringLiteral("pdfinfo"), {file});
    // The field name is escaped to match literally; for "Pages", a line "Pages:   3" yields "3".
    const auto m =
        QRegularExpression(QRegularExpression::escape(field) + QStringLiteral(":\\s+([^\\n]*)"))
            .match(info);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

int pdfPages(const QString& file) {
    const QString pages = pdfInfo(file, QStringLiteral("Pages"));
    return pages.isEmpty() ? -1 : pages.toInt();
}

QString pdfText(const QString& file, int page) {
    QStringList arguments{QStringLiteral("-layout")};
    if (page > 0) {
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    }
    // The final "-" sends the text to standard output, where run() collects it.
    arguments << file << QStringLiteral("-");
    return run(QStringLiteral("pdftotext"), arguments);
}

QImage renderPdfPage(const QString& file, int page, const QString& png, int dpi) {
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), QStringLiteral("-f"),
         QString::number(page), QStringLiteral("-l"), QString::number(page),
         QStringLiteral("-singlefile"), file, png});
    // With -singlefile the tool adds only ".png" to the name, no page number.
    return QImage(png + QStringLiteral(".png"));
}

} // namespace tvx::test
