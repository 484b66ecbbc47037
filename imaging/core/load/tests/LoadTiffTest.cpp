// Loading TIFF files: every decoding the loader offers, against the pixels
// the file was made from, and the damaged files it must refuse.

#include "imaging/core/load/tests/LoadFixtures.h"
#include "imaging/include/kvscan_io.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tvx::kvscan;
using namespace tvx::kvscan::test;
using tvx::test::TempDir;

namespace {

// Writes small TIFF files through libtiff into a temporary folder, loads them with KVLoadImage and
// compares the slot's rows with the pixels the file was made from. Bilevel pages go through
// bilevelFile, which makes the stored bytes agree with the photometric setting, so that one source
// bitmap can serve as the expected result for every layout. Grey and colour pages are built as
// byte arrays and read back pixel by pixel. The damage test works on the bytes of good files: it
// edits a copy, writes it again and expects a fixed code and no used slot. Loops that load several
// files unload each slot before the next one.
class LoadTiffTest : public SlotTest {
  protected:
    TempDir dir_{"tvx-load"};

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // A bilevel page written with `layout`; answers the file.
    std::string bilevelFile(const std::string& name, TiffLayout layout, const Bitmap& page) {
        // The size comes from the page, whatever the caller's layout held, so a test case sets
        // only what makes it different.
        layout.width = page.width;
        layout.height = page.height;
        auto bytes = page.bits;
        // Bitmaps hold black as 1 and writeTiff stores bytes as given, so a black-is-zero file
        // needs the complement: 0xF0 is written as 0x0F and still shows the same picture. The
        // padding bits flip too, which does no harm because slotBitmap clears them before the
        // comparison.
        if (layout.photometric == PHOTOMETRIC_MINISBLACK) {
            for (auto& b : bytes) {
                b = static_cast<uint8_t>(~b);
            }
        }
        // EXPECT and not ASSERT: gtest's ASSERT macros return without a value and cannot be used
        // in a function that answers a string.
        EXPECT_TRUE(writeTiff(path(name), layout, {bytes}));
        return path(name);
    }
};

// One row of the decoding table: `setup` changes a default layout (Group 4, white-is-zero, one
// strip) and `imageType` is the Type the slot must then have.
struct BilevelCase {
    const char* name;
    std::function<void(TiffLayout&)> setup;
    int imageType;
};

} // namespace

TEST_F(LoadTiffTest, BilevelDecodingsGiveThePagesPixels) {
    // The odd size reaches the edges: 517 pixels leave 3 padding bits in a 65-byte row, and 301
    // rows leave a short last strip in every striped case, for example 5 rows after eight strips
    // of 37.
    const Bitmap page = sample::textPage(517, 301, 4);
    const BilevelCase cases[] = {
        {"g4_one_strip", [](TiffLayout&) {}, 4},
        {"g4_strips", [](TiffLayout& s) { s.rowsPerStrip = 37; }, 4},
        {"g4_fill_order_2", [](TiffLayout& s) { s.fillOrder = FILLORDER_LSB2MSB; }, 4},
        {"g4_big_endian",
         [](TiffLayout& s) {
             s.bigEndian = true;
             s.rowsPerStrip = 64;
         },
         4},
        {"raw_black_is_zero",
         [](TiffLayout& s) {
             s.compression = COMPRESSION_NONE;
             s.photometric = PHOTOMETRIC_MINISBLACK;
         },
         1},
        {"raw_strips",
         [](TiffLayout& s) {
             s.compression = COMPRESSION_NONE;
             s.rowsPerStrip = 10;
         },
         1},
        {"packbits",
         [](TiffLayout& s) {
             s.compression = COMPRESSION_PACKBITS;
             s.rowsPerStrip = 50;
         },
         11},
    };
    for (const auto& c : cases) {
        TiffLayout layout;
        c.setup(layout);
        const auto file = bilevelFile(std::string(c.name) + ".tif", layout, page);
        const int16_t slot = KVLoadImage(nullptr, file.c_str(), 1);
        ASSERT_GT(slot, 0) << c.name;
        const ImageSlot& s = *usedSlot(slot);
        EXPECT_EQ(s.Type, c.imageType) << c.name;
        EXPECT_EQ(s.RowsAppended, 301) << c.name;
        EXPECT_EQ(s.OutputFile, 0);
        EXPECT_STREQ(s.FileName, file.c_str());
        EXPECT_TRUE(slotBitmap(slot) == page) << c.name;
        // The Group 4 change lists are not kept.
        EXPECT_EQ(s.CurrentChangeList, nullptr);
        // Without this the slots of earlier cases would still be counted by the check after the
        // loop.
        KVUnloadImage(slot);
    }
    EXPECT_EQ(usedSlotCount(), 0);
}

TEST_F(LoadTiffTest, HalfVerticalResolutionHoldsEveryRowTwice) {
    const Bitmap page = sample::noisePage(64, 20);
    TiffLayout layout;
    layout.xdpi = 200;
    layout.ydpi = 100;
    // 20 rows make strips of 7, 7 and 6, so the second strip starts at row 14 of the slot, not at
    // row 7.
    layout.rowsPerStrip = 7; // strips count the rows of the file
    const auto file = bilevelFile("fax.tif", layout, page);
    const int16_t slot = KVLoadImage(nullptr, file.c_str(), 1);
    ASSERT_GT(slot, 0);
    const Bitmap held = slotBitmap(slot);
    ASSERT_EQ(held.height, 40);
    for (int y = 0; y < 40; ++y) {
        // Slot rows 2k and 2k + 1 both come from file row k: rows 6 and 7 must equal row 3.
        EXPECT_TRUE(std::equal(held.row(y), held.row(y) + held.stride, page.row(y / 2))) << y;
    }
    // The slot keeps the resolutions of the file, although its 40 rows are twice what the file
    // holds.
    EXPECT_EQ(usedSlot(slot)->DpiX, 200);
    EXPECT_EQ(usedSlot(slot)->DpiY, 100);
}

TEST_F(LoadTiffTest, ColourAndGreyPagesBecome24BitSlots) {
    const int w = 33, h = 21;
    std::vector<uint8_t> grey(w * h), rgb(3 * w * h), indexes(w * h);
    for (int i = 0; i < w * h; ++i) {
        grey[i] = static_cast<uint8_t>(i * 7);
        // Each channel follows its own formula, so swapped channels show up. The casts wrap at
        // 256: pixel 141, checked below, is 141, 167, 114.
        rgb[3 * i] = static_cast<uint8_t>(i);
        rgb[3 * i + 1] = static_cast<uint8_t>(i * 3);
        rgb[3 * i + 2] = static_cast<uint8_t>(255 - i);
        // Only indexes 0 to 3 occur, and the first four pixels of row 0 have the indexes 0, 1, 2,
        // 3. The palette checks rely on that.
        indexes[i] = static_cast<uint8_t>(i % 4);
    }
    TiffLayout g;
    g.width = w;
    g.height = h;
    g.bitsPerSample = 8;
    g.compression = COMPRESSION_NONE;
    g.photometric = PHOTOMETRIC_MINISBLACK;
    ASSERT_TRUE(writeTiff(path("grey.tif"), g, {grey}));
    TiffLayout c = g;
    c.samples = 3;
    c.photometric = PHOTOMETRIC_RGB;
    c.compression = COMPRESSION_PACKBITS;
    ASSERT_TRUE(writeTiff(path("rgb.tif"), c, {rgb}));
    TiffLayout p = g;
    p.photometric = PHOTOMETRIC_PALETTE;
    // The map is 256 reds, then 256 greens, then 256 blues, which is how writeTiff hands it to
    // libtiff.
    p.colourMap.assign(768, 0);
    // Map entries have 16 bits and the slot has 8 per channel, so 0x8000 must come back as 128.
    const uint16_t colours[4][3] = {
        {0xFFFF, 0, 0}, {0, 0xFFFF, 0}, {0, 0, 0xFFFF}, {0x8000, 0x8000, 0}};
    for (int i = 0; i < 4; ++i) {
        for (int ch = 0; ch < 3; ++ch) {
            p.colourMap[256 * ch + i] = colours[i][ch];
        }
    }
    ASSERT_TRUE(writeTiff(path("palette.tif"), p, {indexes}));
    TiffLayout pg = p;
    for (int i = 0; i < 256; ++i) {
        // Multiplying by 257 repeats the byte in both halves: 3 becomes 0x0303 and 255 becomes
        // 0xFFFF. With equal red, green and blue the page is grey, and the slot must say one
        // sample instead of three.
        pg.colourMap[i] = pg.colourMap[256 + i] = pg.colourMap[512 + i] =
            static_cast<uint16_t>(i * 257);
    }
    ASSERT_TRUE(writeTiff(path("greymap.tif"), pg, {indexes}));

    auto pixel = [](int16_t slot, int x, int y) {
        const uint8_t* r = slotRowFromTop(*usedSlot(slot), y) + 3 * x;
        return std::array<int, 3>{r[2], r[1], r[0]}; // red, green, blue
    };
    const int16_t gs = KVLoadImage(nullptr, path("grey.tif").c_str(), 1);
    ASSERT_GT(gs, 0);
    EXPECT_EQ(usedSlot(gs)->BitsPerPixel, 24);
    // Pixel 5 of row 2 is number 71, and 71 x 7 = 497 wraps to 241 in all three channels.
    EXPECT_EQ((pixel(gs, 5, 2)),
              (std::array<int, 3>{grey[2 * w + 5], grey[2 * w + 5], grey[2 * w + 5]}));

    const int16_t cs = KVLoadImage(nullptr, path("rgb.tif").c_str(), 1);
    ASSERT_GT(cs, 0);
    EXPECT_EQ(usedSlot(cs)->Type, 11);
    const int i = 4 * w + 9;
    EXPECT_EQ((pixel(cs, 9, 4)), (std::array<int, 3>{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]}));

    const int16_t ps = KVLoadImage(nullptr, path("palette.tif").c_str(), 1);
    ASSERT_GT(ps, 0);
    EXPECT_EQ((pixel(ps, 1, 0)), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ((pixel(ps, 3, 0)), (std::array<int, 3>{128, 128, 0}));
    EXPECT_EQ(usedSlot(ps)->RequestedSamplesPerPixel, 3);

    const int16_t gm = KVLoadImage(nullptr, path("greymap.tif").c_str(), 1);
    ASSERT_GT(gm, 0);
    EXPECT_EQ(usedSlot(gm)->RequestedSamplesPerPixel, 1);
    // Still three bytes per pixel in the slot, although the requested sample count is 1.
    EXPECT_EQ((pixel(gm, 3, 0)), (std::array<int, 3>{3, 3, 3}));
}

// Pages whose pixels the loader would get wrong must not load as something
// else: samples in separate planes are refused; an 8-bit grey page without
// PhotometricInterpretation is black-is-zero like every grey image, and only
// an explicit white-is-zero inverts (bilevel pages keep white-is-zero).
TEST_F(LoadTiffTest, PlanarColourIsRefusedAndGreyInvertsOnlyWhenMarked) {
    const int w = 9, h = 4;
    std::vector<uint8_t> grey(w * h), planes(3 * w * h);
    for (int i = 0; i < w * h; ++i) {
        // The values run from 20 to 195 without wrapping. The pixel checked below is number 23,
        // with value 135, or 120 when inverted, so the two outcomes cannot be confused.
        grey[i] = static_cast<uint8_t>(20 + i * 5);
        planes[i] = 200;            // red plane
        planes[w * h + i] = 10;     // green plane
        planes[2 * w * h + i] = 90; // blue plane
    }
    TiffLayout g;
    g.width = w;
    g.height = h;
    g.bitsPerSample = 8;
    g.compression = COMPRESSION_NONE;
    g.photometric = PHOTOMETRIC_MINISBLACK;
    auto file = [&](const std::string& name, const TiffLayout& layout,
                    const std::vector<uint8_t>& pixels, bool dropPhotometric) {
        EXPECT_TRUE(writeTiff(path(name), layout, {pixels}));
        if (dropPhotometric) {
            // Tag 263 (unused by the loader) keeps the entries in order.
            std::string bytes = TempDir::read(path(name));
            // entryAt and get32 read little-endian, which is what writeTiff produces unless
            // bigEndian is set. Bytes 4 to 7 of the header give the first directory.
            const std::size_t entry = entryAt(bytes, get32(bytes, 4), 262);
            put16(bytes, entry, 263);
            dir_.write(name, bytes);
        }
        return path(name);
    };
    TiffLayout planar = g;
    planar.samples = 3;
    planar.photometric = PHOTOMETRIC_RGB;
    planar.planar = true;
    TiffLayout planarPacked = planar;
    planarPacked.compression = COMPRESSION_PACKBITS;
    TiffLayout whiteIsZero = g;
    whiteIsZero.photometric = PHOTOMETRIC_MINISWHITE;

    // In `loads`, 0 is only a mark for a page that loads; the call itself then answers a slot
    // number above 0.
    struct Case {
        std::string file;
        int16_t loads; // -501, or 0 for a page that loads
        bool inverted;
    };
    const std::vector<Case> cases = {
        {file("planar.tif", planar, planes, false), -501, false},
        {file("planar-packbits.tif", planarPacked, planes, false), -501, false},
        {file("grey-unmarked.tif", g, grey, true), 0, false},
        {file("grey-black-is-zero.tif", g, grey, false), 0, false},
        {file("grey-white-is-zero.tif", whiteIsZero, grey, false), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const int16_t slot = KVLoadImage(nullptr, c.file.c_str(), 1);
        if (c.loads != 0) {
            EXPECT_EQ(slot, c.loads);
            // The test-only walk must refuse the page with the same code as a real load.
            EXPECT_EQ(KVTestTiff(c.file.c_str()), c.loads);
            EXPECT_EQ(usedSlotCount(), 0);
            // A page accepted by mistake is released here, so that it does not also fail the slot
            // count of the next refused case.
            if (slot > 0) {
                KVUnloadImage(slot);
            }
            continue;
        }
        ASSERT_GT(slot, 0);
        const uint8_t* row = slotRowFromTop(*usedSlot(slot), 2);
        const int expected = c.inverted ? 255 - grey[2 * w + 5] : grey[2 * w + 5];
        // Bytes 0 and 2 of the pixel are blue and red; a grey page must fill both with the same
        // value.
        EXPECT_EQ(row[3 * 5], expected);
        EXPECT_EQ(row[3 * 5 + 2], expected);
        KVUnloadImage(slot);
    }

    // A bilevel page without the tag is still a fax page: a 1 bit is black.
    const Bitmap page = sample::textPage(64, 20);
    TiffLayout raw;
    raw.compression = COMPRESSION_NONE;
    raw.width = page.width;
    raw.height = page.height;
    const int16_t bilevel =
        KVLoadImage(nullptr, file("bilevel-unmarked.tif", raw, page.bits, true).c_str(), 1);
    ASSERT_GT(bilevel, 0);
    EXPECT_TRUE(slotBitmap(bilevel) == page);
}

TEST_F(LoadTiffTest, DamagedFilesAnswerTheirCodesAndLeaveNoSlot) {
    const Bitmap page = sample::textPage(200, 80);
    TiffLayout raw;
    raw.compression = COMPRESSION_NONE;
    const std::string plain = TempDir::read(bilevelFile("plain.tif", raw, page));
    TiffLayout strips;
    // 80 rows in strips of 20 give four strips, so offsets and byte counts are arrays outside
    // their directory entries.
    strips.rowsPerStrip = 20;
    const std::string striped = TempDir::read(bilevelFile("striped.tif", strips, page));
    const uint32_t dir = get32(plain, 4);
    const uint32_t sdir = get32(striped, 4);

    struct Damage {
        const char* name;
        std::string bytes;
        int page;
        int16_t expected;
    };
    std::vector<Damage> cases;
    // Each case changes its own copy, so the base files stay intact and the order of the cases
    // does not matter.
    auto edit = [&](const char* name, const std::string& base, int pageNumber, int16_t expected,
                    const std::function<void(std::string&)>& change) {
        std::string f = base;
        change(f);
        cases.push_back({name, f, pageNumber, expected});
    };
    const uint32_t sdirOf = sdir;
    edit("no_compression_tag", plain, 1, -501,
         [&](std::string& f) { put16(f, entryAt(f, dir, 259), 65000); });
    // An entry has 12 bytes: tag (2), type (2), count (4), then the value or its offset. Hence the
    // + 8 here and in the edits below.
    edit("group3", plain, 1, -501, [&](std::string& f) { put16(f, entryAt(f, dir, 259) + 8, 3); });
    // The offset of the next directory follows the 2-byte count and the entries. Pointing it back
    // at the same directory must not make page 1 answer as page 2.
    edit("loop", plain, 2, -503,
         [&](std::string& f) { put32(f, dir + 2 + 12 * get16(f, dir), dir); });
    edit("past_last", plain, 2, -503, [](std::string&) {});
    edit("too_wide", plain, 1, -505,
         [&](std::string& f) { put32(f, entryAt(f, dir, 256) + 8, 40000); });
    // Byte 2 holds 42 in a classic TIFF file; 43 marks BigTIFF.
    edit("not_tiff", plain, 1, -501, [](std::string& f) { f[2] = 43; });
    edit("unfinished", plain, 1, -1, [](std::string& f) { f[0] = f[1] = '\xFF'; });
    // A resolution is a rational stored elsewhere, so this field is an offset. 0xFFFF lies behind
    // the end of this small file, whose pixels take 80 x 25 = 2000 bytes.
    edit("resolution_never_written", plain, 1, -503,
         [&](std::string& f) { put32(f, entryAt(f, dir, 282) + 8, 0xFFFF); });
    // Only the fourth strip is moved out of the file, so the load fails after three readable
    // strips and must still leave no slot.
    edit("strip_past_end", striped, 1, -103, [&](std::string& f) {
        const uint32_t offsets = get32(f, entryAt(f, sdirOf, 273) + 8);
        put32(f, offsets + 4 * 3, static_cast<uint32_t>(f.size() + 100));
    });
    edit("strip_arrays_missing", striped, 1, -503,
         [&](std::string& f) { put16(f, entryAt(f, sdirOf, 279), 65001); });
    edit("first_directory_outside", plain, 1, -503,
         [](std::string& f) { put32(f, 4, 0x7FFFFFF0); });
    // Group 4 code that no page holds, and rows that run past the end of
    // their strip's code: a damaged page, not stripes or copies of a row.
    TiffLayout g4;
    // Two strips are needed: with one, offset and byte count would sit in the entries themselves,
    // and the double look-ups below would read the wrong place.
    g4.rowsPerStrip = 40;
    const std::string coded =
        TempDir::read(bilevelFile("coded.tif", g4, sample::textPage(200, 80)));
    const uint32_t cdir = get32(coded, 4);
    const uint32_t firstStrip = get32(coded, get32(coded, entryAt(coded, cdir, 273) + 8));
    const uint32_t countsAt = get32(coded, entryAt(coded, cdir, 279) + 8);
    // The first 20 bytes of code stay good, so decoding starts normally and meets the damage
    // inside the strip. The strip's code must be longer than 44 bytes, or the edit would spill
    // over its end.
    edit("g4_code_damaged", coded, 1, -503, [&](std::string& f) {
        for (uint32_t i = 0; i < 24; ++i) {
            f[firstStrip + 20 + i] = static_cast<char>(0x01 ^ (i * 37));
        }
    });
    // The code itself is still in the file; only the declared count shrinks to a third. The reader
    // must stop at that count instead of decoding the bytes behind it.
    edit("g4_strip_cut_short", coded, 1, -503,
         [&](std::string& f) { put32(f, countsAt, get32(f, countsAt) / 3); });

    for (const auto& c : cases) {
        const auto file = dir_.write(std::string(c.name) + ".tif", c.bytes).string();
        EXPECT_EQ(KVLoadImage(nullptr, file.c_str(), c.page), c.expected) << c.name;
        EXPECT_EQ(usedSlotCount(), 0) << c.name;
    }
}
