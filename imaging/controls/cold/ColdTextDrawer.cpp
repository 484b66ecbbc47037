#include "imaging/controls/cold/ColdTextDrawer.h"

#include "platform/bytes/LittleEndian.h"
#include "platform/codepage/QtCodePage.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace tvx::kvscan::cold {

namespace {

constexpr int16_t kFontFailed = -330;
constexpr int16_t kBitmapFailed = -331;

// The font of a 60-byte font description: i32 height (negative: the
// character height in pixels, positive: the cell height), i32 width, two
// angles, i32 weight, italic, underline, strike-out, character set, four
// precision bytes, 32-byte face name.
QFont fontOf(const uint8_t* lf) {
    const int32_t height = le::i32(lf);
    const int32_t weight = le::i32(lf + 16);
    const char* face = reinterpret_cast<const char*>(lf + 28);
    const QString family = codepage::toQString(std::string_view(face, strnlen(face, 32)), 1252);
    QFont font(family.isEmpty() ? QStringLiteral("DejaVu Sans Mono") : family);
    if (family.isEmpty()) {
        font.setStyleHint(QFont::TypeWriter);
    }
    int pixels = height < 0 ? -height : height * 4 / 5;
    font.setPixelSize(pixels > 0 ? pixels : 16);
    if (weight > 0 && weight <= 1000) {
        font.setWeight(static_cast<QFont::Weight>(weight));
    }
    font.setItalic(lf[20] != 0);
    font.setUnderline(lf[21] != 0);
    font.setStrikeOut(lf[22] != 0);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

const bool g_registered = [] {
    registerColdTextDrawer();
    return true;
}();

} // namespace

int16_t drawColdText(uint8_t* bits, int width, int height, int stride, const uint8_t* logFont,
                     const ColdLine* lines, std::size_t count) {
    // Fonts need the application's font database.
    if (QGuiApplication::instance() == nullptr || logFont == nullptr) {
        return kFontFailed;
    }
    // Drawn straight into the caller's bilevel canvas: one bit a pixel,
    // colour 1 black, so that the largest layout needs no bigger picture.
    QImage canvas(bits, width, height, stride, QImage::Format_Mono);
    if (canvas.isNull()) {
        return kBitmapFailed;
    }
    canvas.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    QPainter painter(&canvas);
    if (!painter.isActive()) {
        return kBitmapFailed;
    }
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QFont font = fontOf(logFont);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetrics metrics(font);
    for (std::size_t i = 0; i < count; ++i) {
        // The line's top-left corner: the baseline lies one ascent below.
        painter.drawText(QPoint(lines[i].x, lines[i].y + metrics.ascent()),
                         codepage::toQString(lines[i].text, 1252));
    }
    return 1;
}

void registerColdTextDrawer() {
    (void)g_registered;
    setColdTextDrawer(&drawColdText);
}

} // namespace tvx::kvscan::cold
