#pragma once
// Page files of the demo archive: text set on a bilevel page and stored as a
// Group 4 page file, or a colour page stored as a JPEG page file, each with
// its thumbnail pages and index record, through the imaging library.

#include <QColor>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace tvx::demo {

struct PageGeometry {
    int width = 1654; // A4 at 200 dpi
    int height = 2339;
    int dpi = 200;
};

struct PageText {
    QString heading;
    QStringList lines;
};

// Writes a page file; the index record (1,592 bytes) is attached when given.
// 1 on success, else the imaging library's code.
std::int16_t writeTextPage(const QString& path, const PageGeometry& geometry, const PageText& text,
                           const std::uint8_t* indexRecord);
std::int16_t writeColourPage(const QString& path, const PageGeometry& geometry,
                             const PageText& text, const QColor& tint,
                             const std::uint8_t* indexRecord);

} // namespace tvx::demo
