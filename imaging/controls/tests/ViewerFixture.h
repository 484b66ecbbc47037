/*
 * Gives viewer tests a shown KVView, image slots filled from per-pixel callbacks, and a separate
 * calculation of the colours the view should paint. The page helpers write straight into a slot's
 * rows and return its number for the test to display. For the expected colour, a zoomed pixel is
 * traced back to its cell of source columns and rows, the black bits there are counted, and the
 * count picks a gray. Slots sit in a table outside the fixture, so teardown has to empty it
 * between tests.
 */
#pragma once
// A viewer on the offscreen platform (Fusion style, 96 dpi) and pages made
// in memory, with the pixels a test expects computed from the page itself.

#include "imaging/controls/viewstate/ViewerState.h"
#include "imaging/core/display/DisplayTables.h"
#include "imaging/core/display/ScaleSlotRegion.h"
#include "imaging/core/pagefile/CreateImage.h"
#include "imaging/core/slots/SlotTable.h"
#include "imaging/include/KVView.h"
#include "testsupport/OffscreenApp.h"

#include <QApplication>
#include <QImage>
#include <QStyleFactory>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace tvx::kvscan::test {

// Runs during static initialisation, so the variables are set before a test creates the
// application, which is when Qt reads the font dpi. Being inline, it exists once however many
// tests include the header.
inline const bool kFixedDpi = [] {
    qputenv("QT_FONT_DPI", "96");
    qputenv("TVX_NO_MODAL", "1");
    return true;
}();

class ViewerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Styles and widgets need an application object, so this comes first.
        tvx::test::ensureOffscreenApp();
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        view = std::make_unique<KVView>();
        view->resize(400, 300);
        view->show();
        // Delivers the pending show and resize events, so a test starts with a view already laid
        // out at 400 x 300.
        QApplication::processEvents();
    }
    void TearDown() override {
        // The view goes before the slots, so it cannot paint from a page that has been freed.
        view.reset();
        QApplication::processEvents();
        for (int i = 1; i <= 32; ++i) {
            // Unused numbers give null and are skipped; a slot that names an owner is not freed
            // directly here.
            if (const ImageSlot* s = usedSlot(i); s != nullptr && s->OwnerSlot == 0) {
                FreeImageSlot(i, false);
            }
        }
    }

    // A bilevel page whose pixel (x, y) is black when black(x, y).
    int16_t bilevelPage(int width, int height, const std::function<bool(int, int)>& black,
                        void* window = nullptr) {
        const int16_t slot = createImage(window, width, height, 300, 300, nullptr, 4);
        EXPECT_GT(slot, 0);
        ImageSlot* s = usedSlot(slot);
        for (int y = 0; y < height; ++y) {
            uint8_t* row = slotRowFromTop(*s, y);
            for (int x = 0; x < width; ++x) {
                if (black(x, y)) {
                    // Leftmost pixel in the highest bit: x = 10 is byte 1, mask 0x20. White pixels
                    // are not written and keep what createImage left.
                    row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
                }
            }
        }
        // The rows were filled in directly, so the count is set by hand; it is 16 bits wide, which
        // limits height to 65535.
        s->RowsAppended = static_cast<uint16_t>(height);
        return slot;
    }

    int16_t colourPage(int width, int height, const std::function<QRgb(int, int)>& colour) {
        const int16_t slot = createImage(nullptr, width, height, 200, 200, nullptr, 409, 8, 3);
        EXPECT_GT(slot, 0);
        ImageSlot* s = usedSlot(slot);
        for (int y = 0; y < height; ++y) {
            uint8_t* row = slotRowFromTop(*s, y);
            for (int x = 0; x < width; ++x) {
                const QRgb c = colour(x, y);
                // Bytes run blue, green, red: pixel 2 occupies bytes 6 to 8. Alpha is dropped.
                row[3 * x] = static_cast<uint8_t>(qBlue(c));
                row[3 * x + 1] = static_cast<uint8_t>(qGreen(c));
                row[3 * x + 2] = static_cast<uint8_t>(qRed(c));
            }
        }
        s->RowsAppended = static_cast<uint16_t>(height);
        return slot;
    }

    static bool pageBit(int slot, int x, int y) {
        const ImageSlot* s = usedSlot(slot);
        return (slotRowFromTop(*s, y)[x >> 3] & (0x80 >> (x & 7))) != 0;
    }

    // The cells of source columns (rows) each target column (row) of a page
    // shown at `zoomed` pixels takes, by the scaler's stepping.
    static std::vector<std::pair<int, int>> columnCells(int page, int zoomed) {
        const ColumnStepping stepping = columnStepping(page, zoomed, 8);
        std::vector<std::pair<int, int>> cells;
        int32_t error = 0;
        int column = 0;
        for (int i = 0; i < zoomed; ++i) {
            const int w = static_cast<int>(stepping.nextCell(error));
            // Each pair is first column and count. The clamp stops a cell at the page edge, so a
            // cell starting past it gets a count of zero or less.
            cells.emplace_back(column, std::min(w, page - column));
            column += w;
        }
        return cells;
    }
    static std::vector<std::pair<int, int>> rowCells(int page, int zoomed) {
        std::vector<std::pair<int, int>> cells;
        int64_t error = 0;
        int row = 0;
        for (int i = 0; i < zoomed; ++i) {
            // Keeps error between 0 and zoomed - 1 after each row, which spreads the remainder
            // evenly. For 5 rows shown as 3 the cells are (0,2), (2,2) and (4,1).
            error -= page;
            int n = 0;
            while (error < 0) {
                error += zoomed;
                ++n;
            }
            cells.emplace_back(row, std::min(n, page - row));
            row += n;
        }
        return cells;
    }
    // What a bilevel page shows at zoomedWidth x zoomedHeight (mode 0, a
    // mild reduction), computed from its bits; pixel (x, y) of the zoomed
    // page.
    static QRgb expectedBilevel(int slot, int zoomedWidth, int zoomedHeight, int x, int y) {
        // Indexed by gray level from white to black; levels 3 and 4 are both black.
        static constexpr QRgb kColours[] = {0xFFFFFFFF, 0xFFAAAAAA, 0xFF555555, 0xFF000000,
                                            0xFF000000};
        const ImageSlot* s = usedSlot(slot);
        const auto cols = columnCells(s->Width, zoomedWidth)[static_cast<std::size_t>(x)];
        const auto rows = rowCells(s->Height, zoomedHeight)[static_cast<std::size_t>(y)];
        if (cols.second <= 0 || rows.second <= 0) {
            return kColours[3]; // outside the page
        }
        int black = 0;
        for (int r = rows.first; r < rows.first + rows.second; ++r) {
            for (int c = cols.first; c < cols.first + cols.second; ++c) {
                black += pageBit(slot, c, r);
            }
        }
        // A cell without black bits is white without asking grayLevel; a 2 x 2 cell with one black
        // bit asks for grayLevel(4, 1).
        return kColours[black == 0 ? 0 : grayLevel(cols.second * rows.second, black)];
    }

    // RGB32 reads back with alpha 0xFF, so pixels compare directly with expectedBilevel.
    QImage picture() { return view->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Saves the picture into the build folder for a person to look at.
    static void keepScreenshot(const QImage& image, const char* name) {
        const std::filesystem::path dir = std::filesystem::path(TVX_BINARY_DIR) / "screenshots";
        std::filesystem::create_directories(dir);
        image.save(QString::fromStdString((dir / name).string()));
    }

    std::unique_ptr<KVView> view;
};

} // namespace tvx::kvscan::test
