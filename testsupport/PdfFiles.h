#pragma once
// PDF files that a test printed, read back with the poppler tools: page
// count and page size (pdfinfo), the text of a page (pdftotext, laid out
// as printed) and a page rendered as a picture (pdftoppm).

#include <QImage>
#include <QString>

#include <memory>

class QPrinter;

namespace tvx::test {

// A printer that writes `file` as PDF at `dpi`, on letter paper without
// margins (so printed positions are exact).
std::unique_ptr<QPrinter> pdfPrinter(const QString& file, int dpi = 300);
// Points an existing printer at a PDF file in the same way.
void makePdfPrinter(QPrinter& printer, const QString& file, int dpi = 300);

// The page count; -1 when the file is no readable PDF.
int pdfPages(const QString& file);
// A field of pdfinfo ("Page size", "Title" ...); empty when missing.
QString pdfInfo(const QString& file, const QString& field);
// The text of page `page` (from 1), or of all pages for 0.
QString pdfText(const QString& file, int page = 0);
// Page `page` rendered at `dpi` as PNG into `png` (a path without ".png");
// the picture, null when it failed.
QImage renderPdfPage(const QString& file, int page, const QString& png, int dpi = 50);

} // namespace tvx::test
