// Our coder against libtiff's: our strips decode with libtiff to the same
// bitmap, libtiff's strips decode with ours, and a TIFF file around our
// strip passes libtiff's own tools.

#include "imaging/core/g4/G4Coder.h"
#include "imaging/core/g4/tests/support/LibTiffG4.h"
#include "imaging/core/g4/tests/support/SamplePages.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

using namespace tvx::g4;
using sample::Bitmap;

namespace {

// One page of the parameter list. The name becomes part of the test's name, so it must be unique
// and hold only letters, digits and underscores. The page is built by make inside each test, so
// listing the cases draws no bitmaps.
struct PageCase {
    const char* name;
    std::function<Bitmap()> make;
};

// Rows that switch between many changes and few: pictures beside margins,
// black at both edges, runs of one pixel and lines crossing word
// boundaries, so that rows are decoded and painted now one way, now the
// other.
Bitmap mixedRows(int width, int height) {
    // The page starts white, so the cases below set black pixels only and the default case leaves
    // its row as it is.
    Bitmap page(width, height);
    const Bitmap noise = sample::noisePage(width, height, 8);
    for (int y = 0; y < height; ++y) {
        // The seven patterns repeat down the page, so each is coded against the one before it: row
        // 1 is dense under dense, row 2 sparse under dense, and row 7 dense again under the white
        // row 6.
        switch (y % 7) {
        case 0:
        case 1: // dense
            std::copy_n(noise.row(y), page.stride, page.row(y));
            break;
        case 2: // the edges only
            page.set(0, y, true);
            page.set(width - 1, y, true);
            break;
        case 3: // short runs across the words of 64 pixels
            // Each run covers 9 pixels from 4 before a 64-pixel boundary, such as 60 to 68. At
            // width 1217 the last run starts at 1212 and would end at 1220, four pixels past the
            // row.
            for (int x = 60; x < width; x += 64) {
                for (int t = 0; t < 9; ++t) {
                    page.set(x + t, y, true);
                }
            }
            break;
        case 4: // single pixels every other, then white
            // Only odd positions in the left half turn black, so changes lie one pixel apart there
            // and the right half has none.
            for (int x = 1; x < width / 2; x += 2) {
                page.set(x, y, true);
            }
            break;
        case 5: // black from the first to the last pixel but one
            // The last pixel stays white, which puts a change at width - 1 instead of letting the
            // run end with the row.
            for (int x = 0; x < width - 1; ++x) {
                page.set(x, y, true);
            }
            break;
        default: // white
            break;
        }
    }
    // Bits behind the last pixel are not part of the picture, and the short runs of case 3 or the
    // copied rows must leave nothing there.
    page.clearPadding();
    return page;
}

std::vector<PageCase> pageCases() {
    return {
        {"noise_width_64", [] { return sample::noisePage(64, 80, 5); }},
        {"noise_width_1024", [] { return sample::noisePage(1024, 60, 6); }},
        {"dithered_width_1025", [] { return sample::ditheredPage(1025, 120, 7); }},
        {"halftone_width_2048", [] { return sample::halftonePage(2048, 64, 9); }},
        {"mixed_rows_1000", [] { return mixedRows(1000, 140); }},
        {"mixed_rows_1217", [] { return mixedRows(1217, 140); }},
        {"text_a4_200dpi",
         [] { return sample::textPage(sample::a4Width(200), sample::a4Height(200)); }},
        {"text_odd_width", [] { return sample::textPage(1001, 300, 5); }},
        {"dithered_300x400", [] { return sample::ditheredPage(300, 400); }},
        {"dithered_odd_width", [] { return sample::ditheredPage(1723, 200, 9); }},
        {"halftone_odd_width", [] { return sample::halftonePage(1235, 300); }},
        {"noise_513", [] { return sample::noisePage(513, 200); }},
        {"noise_wide", [] { return sample::noisePage(5000, 40, 4); }},
        {"alternating_1728", [] { return sample::alternatingPage(1728, 60); }},
        {"alternating_odd", [] { return sample::alternatingPage(1727, 61); }},
        {"black_page",
         [] {
             // A row of 777 pixels takes 97 whole bytes and one bit. Filling whole bytes also sets
             // the padding bits behind that pixel, so they have to be cleared before the page is
             // compared with a decoded one.
             Bitmap b(777, 20);
             std::fill(b.bits.begin(), b.bits.end(), 0xFF);
             b.clearPadding();
             return b;
         }},
        {"white_page", [] { return Bitmap(2480, 50); }},
    };
}

// GoogleTest finds this by argument lookup, so it must stay in the namespace of PageCase. Without
// it a failure would print the bytes of the struct.
void PrintTo(const PageCase& c, std::ostream* os) {
    *os << c.name;
}

class G4AgainstLibTiff : public ::testing::TestWithParam<PageCase> {};

std::vector<std::uint8_t> ours(const Bitmap& page) {
    return encodePage(page.bits.data(), static_cast<std::ptrdiff_t>(page.stride), page.width,
                      page.height);
}

// The outcome of decodeStrip is not passed on. Callers learn of a bad decode by comparing the
// returned page with the one they coded.
Bitmap decodeOurs(std::span<const std::uint8_t> code, int width, int height) {
    Bitmap page(width, height);
    decodeStrip(code, width, height, page.bits.data(), static_cast<std::ptrdiff_t>(page.stride));
    return page;
}

} // namespace

TEST_P(G4AgainstLibTiff, OurStripDecodesWithLibTiff) {
    const Bitmap page = GetParam().make();
    const auto code = ours(page);
    const auto decoded = libtiff::decode(code, page.width, page.height);
    // Stops here when libtiff gives no bitmap, because the next line dereferences the optional.
    ASSERT_TRUE(decoded.has_value());
    // Comparing inside EXPECT_TRUE keeps a failure message short, as the two bitmaps are not
    // printed.
    EXPECT_TRUE(*decoded == page);
}

TEST_P(G4AgainstLibTiff, LibTiffStripDecodesWithOurs) {
    const Bitmap page = GetParam().make();
    const auto code = libtiff::encode(page);
    ASSERT_FALSE(code.empty());
    EXPECT_TRUE(decodeOurs(code, page.width, page.height) == page);
}

// A mistake that our encoder and decoder share would pass here; the two tests above catch it by
// putting libtiff on one side.
TEST_P(G4AgainstLibTiff, OurStripRoundTrips) {
    const Bitmap page = GetParam().make();
    EXPECT_TRUE(decodeOurs(ours(page), page.width, page.height) == page);
}

INSTANTIATE_TEST_SUITE_P(Pages, G4AgainstLibTiff, ::testing::ValuesIn(pageCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(G4LibTiffTools, TiffAroundOurStripPassesTiffinfoAndTiffcp) {
    tvx::test::TempDir dir("tvx-g4");
    const Bitmap page = sample::textPage(1700, 2200);
    const auto tiff = libtiff::wrapStrip(ours(page), page.width, page.height);
    const auto file = dir.write("page.tif", std::string(tiff.begin(), tiff.end()));
    const auto log = dir / "log.txt";

    // Both output streams go to the log, which each command overwrites, so the text is read back
    // before the next command runs.
    auto run = [&](const std::string& command) {
        const int status = std::system((command + " >" + log.string() + " 2>&1").c_str());
        return std::pair{status, tvx::test::TempDir::read(log)};
    };
    const auto [infoStatus, infoText] = run("tiffinfo -D " + file.string());
    EXPECT_EQ(infoStatus, 0) << infoText;
    // Searching for "rror" matches both "Error" and "error", so a reported error fails the test
    // even when the tool exits with 0.
    EXPECT_EQ(infoText.find("rror"), std::string::npos) << infoText;
    EXPECT_NE(infoText.find("CCITT Group 4"), std::string::npos) << infoText;

    const auto copy = dir / "copy.tif";
    // To write an uncompressed copy, tiffcp has to decode our strip, so the copy carries libtiff's
    // reading of it.
    const auto [cpStatus, cpText] = run("tiffcp -c none " + file.string() + " " + copy.string());
    EXPECT_EQ(cpStatus, 0) << cpText;
    EXPECT_EQ(cpText.find("rror"), std::string::npos) << cpText;

    // The uncoded copy holds the same pixels.
    const auto copied = tvx::test::TempDir::read(copy);
    // The span only refers to the bytes in copied, which must therefore outlive this call.
    const auto pixels = libtiff::readTiff(
        std::span(reinterpret_cast<const std::uint8_t*>(copied.data()), copied.size()));
    ASSERT_TRUE(pixels.has_value());
    EXPECT_TRUE(*pixels == page);
}
