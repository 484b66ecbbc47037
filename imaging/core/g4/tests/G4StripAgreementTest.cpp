// Whole strips through the strip decoder (rows by steps, by their own lists
// or by masks, painted the quickest way each row allows) against the plain
// row decoder and painter, and against libtiff: the same pixels for every
// page, and for damaged code the same row where the damage is found, the
// same rows before it and the same bits read.

#include "imaging/core/g4/G4Coder.h"
#include "imaging/core/g4/G4Tables.h"
#include "imaging/core/g4/tests/support/LibTiffG4.h"
#include "imaging/core/g4/tests/support/SamplePages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace tvx::g4;
using sample::Bitmap;

namespace {

// A strip decoded row by row: its pixels, the bits read after each row, and
// the first row after which the reader knew the code to be damaged.
struct Decoded {
    Bitmap page;
    std::vector<std::uint64_t> bitOffsets;
    int firstDamagedRow = -1;
};

Decoded decodeWithRowDecoder(std::span<const std::uint8_t> code, int width, int height) {
    Decoded d{Bitmap(width, height), {}, -1};
    std::vector<std::int16_t> current(changeListEntriesFor(width));
    std::vector<std::int16_t> reference(changeListEntriesFor(width));
    presetDecoderReference(reference, width);
    CodeReader reader;
    reader.start(code.data(), code.size());
    for (int y = 0; y < height; ++y) {
        EXPECT_EQ(DecodeG4Row(reader, current, reference, width), 1);
        PaintChangeList(current, d.page.row(y), d.page.stride);
        d.bitOffsets.push_back(reader.bitOffset);
        if (reader.damaged && d.firstDamagedRow < 0) {
            d.firstDamagedRow = y;
        }
        std::swap(current, reference);
    }
    return d;
}

Decoded decodeWithStripDecoder(std::span<const std::uint8_t> code, int width, int height) {
    Decoded d{Bitmap(width, height), {}, -1};
    StripDecoder decoder(width);
    decoder.start(code);
    for (int y = 0; y < height; ++y) {
        decoder.decodeRow(d.page.row(y), d.page.stride);
        d.bitOffsets.push_back(decoder.reader().bitOffset);
        if (decoder.reader().damaged && d.firstDamagedRow < 0) {
            d.firstDamagedRow = y;
        }
    }
    return d;
}

// The strip decoder must find damage where the row decoder does and agree
// with it before that row (a page reader refuses the page there; code stuck
// at one position may fill the lists of the two, which differ in size, at
// other points of the damaged row); code without damage must agree to the
// end.
void expectSameDecoding(std::span<const std::uint8_t> code, int width, int height,
                        const std::string& what) {
    const Decoded plain = decodeWithRowDecoder(code, width, height);
    const Decoded strip = decodeWithStripDecoder(code, width, height);
    ASSERT_EQ(strip.firstDamagedRow, plain.firstDamagedRow) << what;
    const int rows = plain.firstDamagedRow < 0 ? height : plain.firstDamagedRow;
    for (int y = 0; y < rows; ++y) {
        ASSERT_TRUE(
            std::equal(plain.page.row(y), plain.page.row(y) + plain.page.stride, strip.page.row(y)))
            << what << ", row " << y;
        ASSERT_EQ(strip.bitOffsets[static_cast<std::size_t>(y)],
                  plain.bitOffsets[static_cast<std::size_t>(y)])
            << what << ", row " << y;
    }
}

// Rows of one kind each, cycling: black at either edge or both, all black,
// all but the edge pixels, single pixels, random pixels.
Bitmap edgeRows(int width, int height, std::uint32_t seed) {
    Bitmap page(width, height);
    std::mt19937 rng(seed);
    for (int y = 0; y < height; ++y) {
        switch (y % 8) {
        case 0:
            page.set(0, y, true);
            break;
        case 1:
            page.set(width - 1, y, true);
            break;
        case 2:
            page.set(0, y, true);
            page.set(width - 1, y, true);
            break;
        case 3:
            for (int x = 0; x < width; ++x) {
                page.set(x, y, true);
            }
            break;
        case 4:
            for (int x = 1; x < width - 1; ++x) {
                page.set(x, y, true);
            }
            break;
        case 5:
            for (int x = y % 2; x < width; x += 2) {
                page.set(x, y, true);
            }
            break;
        default:
            for (int x = 0; x < width; ++x) {
                page.set(x, y, (rng() & 1) != 0);
            }
            break;
        }
    }
    page.clearPadding();
    return page;
}

// Runs of 64 pixels and more, up to whole rows of a wide page: make-up
// codes, the extended ones past 1,792 and several of them in one run.
Bitmap longRuns(int width, int height) {
    Bitmap page(width, height);
    for (int y = 0; y < height; ++y) {
        const int period = 64 + 97 * y;
        const int black = 1 + (y * 331) % period;
        for (int x = (y * 17) % period; x < width; x += period) {
            for (int t = x; t < std::min(width, x + black); ++t) {
                page.set(t, y, true);
            }
        }
    }
    page.clearPadding();
    return page;
}

// Short black runs that move right by half their period from row to row:
// the run above ends before the one below starts, and pass codes carry
// the decoding over it; every fourth row keeps its place.
Bitmap passes(int width, int height) {
    Bitmap page(width, height);
    for (int y = 0; y < height; ++y) {
        const int shift = (y % 4 == 3) ? 0 : (y % 2) * 8;
        for (int x = shift; x + 2 < width; x += 16) {
            page.set(x, y, true);
            page.set(x + 1, y, true);
            page.set(x + 2, y, true);
        }
    }
    page.clearPadding();
    return page;
}

// Each row of a page three times: a row under its copy is all V0 codes,
// dozens of them in a row, up to and including the one that ends the row.
Bitmap repeatedRows(const Bitmap& rows) {
    Bitmap page(rows.width, rows.height * 3);
    for (int y = 0; y < page.height; ++y) {
        std::copy_n(rows.row(y / 3), page.stride, page.row(y));
    }
    return page;
}

struct PageCase {
    std::string name;
    std::function<Bitmap()> make;
};

std::vector<PageCase> pageCases() {
    std::vector<PageCase> cases = {
        {"text_1001", [] { return sample::textPage(1001, 300, 3); }},
        {"dithered_1723", [] { return sample::ditheredPage(1723, 90, 5); }},
        {"dithered_a4_strip", [] { return sample::ditheredPage(sample::a4Width(300), 40, 2); }},
        {"dithered_a4",
         [] { return sample::ditheredPage(sample::a4Width(300), sample::a4Height(300), 2); }},
        {"photo_1235", [] { return sample::halftonePage(1235, 120, 6); }},
        {"photo_a4_strip", [] { return sample::halftonePage(sample::a4Width(300), 60, 4); }},
        {"noise_999", [] { return sample::noisePage(999, 50, 12); }},
        {"alternating_1727", [] { return sample::alternatingPage(1727, 9); }},
        {"long_runs_6001", [] { return longRuns(6001, 40); }},
        {"passes_999", [] { return passes(999, 40); }},
        {"repeated_noise_203", [] { return repeatedRows(sample::noisePage(203, 20, 13)); }},
        {"repeated_photo_1000", [] { return repeatedRows(sample::halftonePage(1000, 30, 14)); }},
    };
    // Widths just off the multiples of 8, 32 and 64 that the painters and
    // searches work in.
    for (int width : {1, 2, 7, 9, 31, 33, 63, 65, 127, 129, 1025}) {
        cases.push_back({"edges_" + std::to_string(width), [width] {
                             return edgeRows(width, 48, static_cast<std::uint32_t>(width));
                         }});
        cases.push_back({"noise_" + std::to_string(width), [width] {
                             return sample::noisePage(width, 24, static_cast<std::uint32_t>(width));
                         }});
    }
    return cases;
}

} // namespace

TEST(G4StripAgreement, PagesDecodeAsLibTiffAndTheRowDecoderDecodeThem) {
    for (const PageCase& c : pageCases()) {
        const Bitmap page = c.make();
        for (const bool byLibTiff : {true, false}) {
            const auto code =
                byLibTiff ? libtiff::encode(page)
                          : encodePage(page.bits.data(), static_cast<std::ptrdiff_t>(page.stride),
                                       page.width, page.height);
            const std::string what = c.name + (byLibTiff ? ", libtiff's code" : ", our code");
            ASSERT_FALSE(code.empty()) << what;
            const Decoded strip = decodeWithStripDecoder(code, page.width, page.height);
            EXPECT_EQ(strip.firstDamagedRow, -1) << what;
            EXPECT_TRUE(strip.page == page) << what;
            const auto theirs = libtiff::decode(code, page.width, page.height);
            ASSERT_TRUE(theirs.has_value()) << what;
            EXPECT_TRUE(*theirs == page) << what;
            expectSameDecoding(code, page.width, page.height, what);
        }
    }
}

TEST(G4StripAgreement, DamagedCodeIsFoundAtTheSameRow) {
    // Damage of every kind in code of pictures and text: flipped bits, zero
    // bytes (end-of-line and extension codes inside a row), random bytes,
    // and code cut short (read on as 1 bits, which only a page reader that
    // knows the code's length refuses).
    struct Source {
        std::string name;
        Bitmap page;
    };
    const Source sources[] = {
        {"dithered", sample::ditheredPage(701, 48, 31)},
        {"photo", sample::halftonePage(645, 48, 32)},
        {"text", sample::textPage(803, 300, 33)},
        {"noise", sample::noisePage(129, 40, 34)},
        {"long_runs", longRuns(3001, 24)},
    };
    for (const Source& s : sources) {
        const auto good = libtiff::encode(s.page);
        ASSERT_GT(good.size(), 16u) << s.name;
        std::mt19937 rng(static_cast<std::uint32_t>(good.size()));
        for (int round = 0; round < 40; ++round) {
            auto code = good;
            const std::size_t at = rng() % code.size();
            std::string kind;
            switch (round % 4) {
            case 0:
                kind = "flipped bits";
                for (int f = 0; f <= round % 3; ++f) {
                    code[rng() % code.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
                }
                break;
            case 1:
                kind = "zero bytes";
                code.insert(code.begin() + static_cast<std::ptrdiff_t>(at), 2, 0);
                break;
            case 2:
                kind = "random bytes";
                for (std::size_t k = at; k < std::min(code.size(), at + 6); ++k) {
                    code[k] = static_cast<std::uint8_t>(rng());
                }
                break;
            default:
                kind = "cut short";
                code.resize(at);
                break;
            }
            expectSameDecoding(code, s.page.width, s.page.height,
                               s.name + ", " + kind + " at byte " + std::to_string(at));
        }
    }
}

TEST(G4StripAgreement, HorizontalRunsOfNoPixelsInsideARowAreDamage) {
    // Valid code holds a run of no pixels only as the white run before a
    // black first pixel, or after a run that reaches the row's end. One
    // anywhere else would put two changes at one position, and the row
    // below would be decoded against a list that does not say which pixels
    // change; it is damage, found by every decoder at that row.
    struct Case {
        const char* name;
        std::vector<std::uint16_t> codes;
        bool damaged;
    };
    const auto h = HorizontalCode;
    const auto& white = WhiteTerminatingCodes;
    const auto& black = BlackTerminatingCodes;
    const auto v0 = VerticalCodes[3];
    const Case cases[] = {
        // 0-5 black, 5-15 white, 15-40 black.
        {"black first pixel", {h, white[0], black[5], h, white[10], black[25]}, false},
        // White to the row's end, then a black run of nothing.
        {"second run at the end", {h, white[40], black[0]}, false},
        {"first run inside",
         {h, white[3], black[4], h, white[0], black[5], h, white[7], black[21]},
         true},
        {"second run inside", {h, white[3], black[0], h, white[20], black[17]}, true},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> code(64, 0);
        CodeWriter writer;
        writer.start(code.data(), code.size());
        // Two rows of 40 pixels: the codes, then a row of V0 codes.
        for (auto e : c.codes) {
            PutCodeBits(writer, e);
        }
        for (int k = 0; k < 8; ++k) {
            PutCodeBits(writer, v0);
        }
        code.resize(writer.offset + 1);
        const Decoded plain = decodeWithRowDecoder(code, 40, 2);
        EXPECT_EQ(plain.firstDamagedRow, c.damaged ? 0 : -1) << c.name;
        expectSameDecoding(code, 40, 2, c.name);
    }
}
