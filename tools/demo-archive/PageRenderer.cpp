/*
 * Turns a heading and lines of text into a page file. Qt draws the page into a QImage, its pixels
 * are copied into a slot of the imaging library, and the library saves that slot. Both writers
 * take this path through render, fillRows and finish, and differ in pixel format, row conversion
 * and file format. Once created, a slot has to be unloaded on each way out: finish does so, or the
 * writer itself when filling fails. Result codes are passed up unchanged, with 1 for success.
 */
#include "tools/demo-archive/PageRenderer.h"

#include "imaging/include/kvscan.h"
#include "platform/bytes/LittleEndian.h"
#include "services/text/AnsiText.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>

namespace tvx::demo {

namespace {

// The JPEG page file of quality 80.
constexpr std::int32_t kJpegPageFormat = 480;
constexpr std::int32_t kGroup4Format = 4;

// Sets the page on a white image: a heading, a rule and the lines.
QImage render(const PageGeometry& g, const PageText& text, QImage::Format format,
              const QColor& tint) {
    QImage image(g.width, g.height, format);
    image.fill(Qt::white);
    QPainter p(&image);
    // Grey images are later cut to black or white at a threshold, where smoothed glyph edges would
    // turn ragged, so only colour pages get smoothing.
    p.setRenderHint(QPainter::TextAntialiasing, format != QImage::Format_Grayscale8);
    const int margin = g.width / 12;
    QFont headingFont(QStringLiteral("DejaVu Sans"));
    // Converts points to pixels: 18 points at 200 dpi are 50 pixels, and the 10 point body text
    // below gets 27. The lower bounds keep the sizes positive at a very low dpi.
    headingFont.setPixelSize(std::max(8, g.dpi * 18 / 72));
    headingFont.setBold(true);
    QFont bodyFont(QStringLiteral("DejaVu Sans Mono"));
    bodyFont.setPixelSize(std::max(6, g.dpi * 10 / 72));
    if (format != QImage::Format_Grayscale8) {
        // Painted before the text, which would otherwise be covered. At the default geometry the
        // band is 259 rows high; the heading's baseline at 167 and the rule at 192 fall inside it,
        // the first body line at 292 below it.
        p.fillRect(QRect(0, 0, g.width, g.height / 9), tint);
    }
    p.setPen(Qt::black);
    p.setFont(headingFont);
    int y = g.height / 14;
    p.drawText(QPoint(margin, y), text.heading);
    y += headingFont.pixelSize() / 2;
    p.fillRect(QRect(margin, y, g.width - 2 * margin, std::max(1, g.dpi / 100)), Qt::black);
    y += headingFont.pixelSize() * 2;
    p.setFont(bodyFont);
    const int step = bodyFont.pixelSize() * 3 / 2;
    for (const QString& line : text.lines) {
        // y is a baseline. The default page has room for 48 lines, from 292 in steps of 40 up to
        // the limit of 2202; further lines are dropped silently. Long lines are not wrapped.
        if (y > g.height - margin) {
            break;
        }
        p.drawText(QPoint(margin, y), line);
        y += step;
    }
    p.end();
    return image;
}

// Hands every row of the slot, counted from the top of the page, to
// fill(y, row). The library keeps the bottom row first. 1, or its code when
// the rows cannot be had.
template <typename Fill> std::int16_t fillRows(std::int16_t slot, Fill fill) {
    void* pixels = nullptr;
    const void* info = nullptr;
    const std::int16_t rc = KVRecLockImgPtr(slot, &pixels, &info);
    if (rc != 1) {
        return rc;
    }
    const auto* record = static_cast<const std::uint8_t*>(info);
    // Height and row stride are taken from the slot's own info record. The callbacks use y to
    // index the QImage too, so slot and image must be created with the same height.
    const std::uint32_t height = le::u32(record + 4);
    const std::uint32_t stride = le::u32(record + 16);
    auto* bottom = static_cast<std::uint8_t*>(pixels);
    for (std::uint32_t y = 0; y < height; ++y) {
        // With 100 rows, y = 0 addresses the last row in memory and y = 99 the first. Widening
        // before the multiplication keeps large offsets from wrapping at 32 bits.
        fill(static_cast<int>(y), bottom + static_cast<std::size_t>(height - 1 - y) * stride);
    }
    KVRecUnlockImgPtr(slot);
    return 1;
}

// Takes over the slot and unloads it whether or not the steps succeed, so callers must not touch
// it afterwards. Each step runs only if the one before returned 1; the first other code is the
// result.
std::int16_t finish(const QString& path, std::int16_t slot, std::int32_t format,
                    const std::uint8_t* indexRecord) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    const std::string file = services::pathBytes(path);
    std::int16_t rc = KVSaveImage(nullptr, file.c_str(), slot, format);
    if (rc == 1 && indexRecord != nullptr) {
        rc = KVSetImageIndexData(slot, indexRecord);
    }
    if (rc == 1) {
        rc = KVUpdateImageMinipic(slot, file.c_str());
    }
    KVUnloadImage(slot);
    return rc;
}

} // namespace

std::int16_t writeTextPage(const QString& path, const PageGeometry& g, const PageText& text,
                           const std::uint8_t* indexRecord) {
    const QImage image = render(g, text, QImage::Format_Grayscale8, Qt::white);
    const std::int16_t slot = KVCreateImage(nullptr, g.width, g.height, g.dpi, g.dpi, nullptr, 0);
    if (slot < 1) {
        return slot;
    }
    const std::int16_t filled = fillRows(slot, [&](int y, std::uint8_t* row) {
        const uchar* grey = image.constScanLine(y);
        for (int x = 0; x < g.width; ++x) {
            if (grey[x] < 128) {
                // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. Bits are only
                // ever set here, so light pixels keep what the new slot held.
                row[x / 8] = static_cast<std::uint8_t>(row[x / 8] | (0x80 >> (x % 8)));
            }
        }
    });
    if (filled != 1) {
        KVUnloadImage(slot);
        return filled;
    }
    return finish(path, slot, kGroup4Format, indexRecord);
}

std::int16_t writeColourPage(const QString& path, const PageGeometry& g, const PageText& text,
                             const QColor& tint, const std::uint8_t* indexRecord) {
    const QImage image = render(g, text, QImage::Format_RGB888, tint);
    const std::int16_t slot =
        KVCreateImage_Ext(nullptr, g.width, g.height, g.dpi, g.dpi, nullptr, 0, 8, 3);
    if (slot < 1) {
        return slot;
    }
    const std::int16_t filled = fillRows(slot, [&](int y, std::uint8_t* row) {
        const uchar* rgb = image.constScanLine(y);
        for (int x = 0; x < g.width; ++x) {
            row[3 * x] = rgb[3 * x + 2]; // the slot keeps blue, green, red
            row[3 * x + 1] = rgb[3 * x + 1];
            row[3 * x + 2] = rgb[3 * x];
        }
    });
    if (filled != 1) {
        KVUnloadImage(slot);
        return filled;
    }
    return finish(path, slot, kJpegPageFormat, indexRecord);
}

} // namespace tvx::demo
