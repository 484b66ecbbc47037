// Slots saved as layered pages (KVSaveImage format 12) and loaded back with
// KVLoadImage, with each choice of layers.

#include "imaging/core/extradata/IndexRecord.h"
#include "imaging/core/palvera/PvCompression.h"
#include "imaging/core/palvera/tests/LayeredFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace tvx::kvscan;
using namespace tvx::kvscan::test;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

bool isGreySlot(int16_t slot) {
    const ImageSlot& s = *usedSlot(slot);
    for (int y = 0; y < s.Height; ++y) {
        const uint8_t* row = slotRowFromTop(s, y);
        for (int x = 0; x < s.Width; ++x) {
            if (row[3 * x] != row[3 * x + 1] || row[3 * x] != row[3 * x + 2]) {
                return false;
            }
        }
    }
    return s.BitsPerPixel == 24;
}

// The dark pixels of a loaded page: set bits of a bilevel slot; pixels of
// a colour slot whose samples add up below a quarter of their range.
Bitmap darkPixels(int16_t slot) {
    const ImageSlot& s = *usedSlot(slot);
    if (s.BitsPerPixel == 1) {
        return slotBitmap(slot);
    }
    Bitmap b(s.Width, s.Height);
    for (int y = 0; y < s.Height; ++y) {
        for (int x = 0; x < s.Width; ++x) {
            const uint8_t* p = colourPixel(slot, x, y);
            b.set(x, y, p[0] + p[1] + p[2] < 192);
        }
    }
    return b;
}

// The background layer of a layered page as the file keeps it: the data of
// the directory named "bac" in the codec's chain, which begins at the
// directory the first one names in its ImageDescription.
std::string backgroundLayer(const std::string& f) {
    uint32_t dir = get32(f, entryAt(f, 8, 270) + 8);
    for (int i = 0; i < 8 && dir != 0 && dir + 2 <= f.size(); ++i) {
        const std::size_t name = entryAt(f, dir, 37637);
        if (name != std::string::npos && f.compare(name + 8, 4, std::string("bac\0", 4)) == 0) {
            return f.substr(get32(f, entryAt(f, dir, 273) + 8), get32(f, entryAt(f, dir, 279) + 8));
        }
        dir = get32(f, dir + 2 + 12 * get16(f, dir));
    }
    return {};
}

class LayeredRoundTrip : public LayeredTest {
  protected:
    std::string saved(int16_t slot, const std::string& name) {
        const auto file = path(name);
        EXPECT_EQ(KVSaveImage(nullptr, file.c_str(), slot, 12), 1);
        return file;
    }
};

} // namespace

TEST_F(LayeredRoundTrip, BilevelSlotComesBackBitExactAsBilevelSlot) {
    for (const Bitmap& page : {sample::textPage(1001, 700, 3), sample::ditheredPage(333, 250, 4)}) {
        const int16_t slot = slotOf(page, 300, 300);
        const auto file = saved(slot, "bilevel.tif");
        EXPECT_EQ(KVGetFileType(file.c_str()), 12);
        EXPECT_EQ(KVLoadImage(nullptr, file.c_str(), 0), 1); // the tail is a private page
        const int16_t back = KVLoadImage(nullptr, file.c_str(), 1);
        ASSERT_GT(back, 0);
        // Coded as a grey page without foreground, whose background is the
        // 256 bytes of blank paper that mark a bilevel page.
        const palvera::PVInfo info = pageInfo();
        EXPECT_EQ(info.colourType, 101u);
        EXPECT_EQ(info.maskPresent, -1);
        EXPECT_EQ(info.foregroundPresent, 0);
        EXPECT_EQ(info.backgroundBytes, 256u);
        const ImageSlot& s = *usedSlot(back);
        EXPECT_EQ(s.BitsPerPixel, 1);
        EXPECT_EQ(s.Type, 12);
        EXPECT_EQ(s.TypeAsCreated, 12);
        EXPECT_EQ(s.OutputFile, 0);
        EXPECT_EQ(s.FileBytes, bytesOf(file).size());
        EXPECT_STREQ(s.FileName, file.c_str());
        EXPECT_TRUE(slotBitmap(back) == page);
        KVUnloadImage(back);
        KVUnloadImage(slot);
    }
}

TEST_F(LayeredRoundTrip, ColourSlotKeepsItsChannelsAndDetail) {
    const int16_t slot = makeColourPage(kWidth, kHeight);
    const auto file = saved(slot, "colour.tif");
    const int16_t back = KVLoadImage(nullptr, file.c_str(), 1);
    ASSERT_GT(back, 0);
    ASSERT_EQ(usedSlot(back)->BitsPerPixel, 24);
    ASSERT_EQ(usedSlot(back)->Width, kWidth);
    ASSERT_EQ(usedSlot(back)->Height, kHeight);
    // Hard colour edges cost the layered coding most; the page as a whole
    // and its photo area keep their floors.
    EXPECT_GE(psnr(slot, back), 20.0);
    EXPECT_GE(psnr(slot, back, 170, 130, 310, 230), 27.0);
    // The red heading stays red: blue, green, red in the slot's order.
    const uint8_t* red = colourPixel(back, 14, 15);
    EXPECT_GT(red[2], 150);
    EXPECT_LT(red[0], 90);
    EXPECT_LT(red[1], 90);

    const palvera::PVInfo info = pageInfo();
    EXPECT_EQ(info.colourType, 103u);
    EXPECT_EQ(info.bitsPerSample, 8u);
    EXPECT_GT(info.headerBytes, 8u);
    EXPECT_EQ(info.maskPresent, -1);
    EXPECT_EQ(info.foregroundPresent, -1);
    EXPECT_EQ(info.backgroundPresent, -1);
    EXPECT_EQ(info.thumbnailPresent, -1);
    EXPECT_GT(info.maskBytes, 0u);
    EXPECT_GT(info.foregroundBytes, 0u);
    EXPECT_GT(info.backgroundBytes, 0u);
    EXPECT_GT(info.thumbnailBytes, 0u);
    EXPECT_LT(info.headerBytes + info.maskBytes + info.foregroundBytes + info.backgroundBytes +
                  info.thumbnailBytes,
              bytesOf(file).size());
}

// Every page saved as a layered page must load back: narrow, flat and tiny
// slots of each kind, whose colour layers are too small along one side for
// the factor the library writes with (128 for bilevel slots, 3 otherwise).
// A side gives back its factor f from its layer once it is f * (f - 1)
// pixels long: the widths are every one up to 20, and both sides of the
// multiples of 32 and 128 (where a layer at the factor 128 gains a sample,
// and a width equal to, below and above each height) up to 300.
TEST_F(LayeredRoundTrip, EverySlotShapeLoadsBack) {
    enum class Kind { Bilevel, Grey, Colour };
    std::vector<int> widths;
    for (int w = 1; w <= 20; ++w) {
        widths.push_back(w);
    }
    for (int w :
         {31, 32, 33, 63, 64, 65, 96, 97, 127, 128, 129, 150, 192, 193, 255, 256, 257, 299, 300}) {
        widths.push_back(w);
    }
    for (Kind kind : {Kind::Bilevel, Kind::Grey, Kind::Colour}) {
        for (int height : {1, 2, 5, 64}) {
            for (int width : widths) {
                SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + ": " + std::to_string(width) +
                             " x " + std::to_string(height));
                int16_t slot = 0;
                Bitmap page(width, height);
                if (kind == Kind::Bilevel) {
                    // A frame on every edge and a dotted inside.
                    for (int y = 0; y < height; ++y) {
                        for (int x = 0; x < width; ++x) {
                            page.set(x, y,
                                     x == 0 || y == 0 || x == width - 1 || y == height - 1 ||
                                         (x * 7 + y * 3) % 5 == 0);
                        }
                    }
                    slot = slotOf(page);
                } else {
                    slot = kind == Kind::Grey ? makeGreyPage(width, height)
                                              : makeColourPage(width, height);
                }
                ASSERT_GT(slot, 0);
                const auto file = saved(slot, "shape.tif");
                const int16_t back = KVLoadImage(nullptr, file.c_str(), 1);
                EXPECT_GT(back, 0);
                if (back > 0) {
                    EXPECT_EQ(usedSlot(back)->Width, width);
                    EXPECT_EQ(usedSlot(back)->Height, height);
                    if (kind == Kind::Bilevel) {
                        // Every dark pixel comes back, the edges' too, on
                        // a bilevel page however little paper it has.
                        EXPECT_EQ(usedSlot(back)->BitsPerPixel, 1);
                        EXPECT_TRUE(darkPixels(back) == page);
                    }
                    KVUnloadImage(back);
                }
                KVUnloadImage(slot);
            }
        }
    }
}

// Bilevel pages whose ink touches every edge, at the sizes the codec's own
// round trips use: a text page with a frame, and a page all black.
TEST_F(LayeredRoundTrip, InkOnEveryEdgeComesBack) {
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{1, 1}, Size{13, 7}, Size{200, 150}, Size{1203, 611}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        Bitmap framed = sample::textPage(size.width, size.height, 5);
        Bitmap black(size.width, size.height);
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                const bool edge = x < 2 || y < 2 || x >= size.width - 2 || y >= size.height - 2;
                framed.set(x, y, edge || framed.pixel(x, y));
                black.set(x, y, true);
            }
        }
        for (const Bitmap* page : {&framed, &black}) {
            const int16_t slot = slotOf(*page, 300, 300);
            const auto file = saved(slot, "edges.tif");
            const int16_t back = KVLoadImage(nullptr, file.c_str(), 1);
            ASSERT_GT(back, 0);
            EXPECT_EQ(usedSlot(back)->BitsPerPixel, 1);
            EXPECT_TRUE(darkPixels(back) == *page);
            KVUnloadImage(back);
            KVUnloadImage(slot);
        }
    }
}

TEST_F(LayeredRoundTrip, GreySlotComesBackGrey) {
    const int16_t slot = makeGreyPage(kWidth, kHeight);
    const auto file = saved(slot, "grey.tif");
    const int16_t back = KVLoadImage(nullptr, file.c_str(), 1);
    ASSERT_GT(back, 0);
    EXPECT_EQ(pageInfo().colourType, 101u);
    EXPECT_EQ(usedSlot(back)->RequestedSamplesPerPixel, 1);
    EXPECT_TRUE(isGreySlot(back));
    EXPECT_GE(psnr(slot, back), 20.0);
    EXPECT_GE(psnr(slot, back, 170, 130, 310, 230), 27.0);
}

TEST_F(LayeredRoundTrip, GreyPageWithoutForegroundKeepsItsBackground) {
    // Compression settings without a foreground layer: the picture lives in
    // the background, which decoding composes like any other grey page's.
    palvera::PVCompressionParams p;
    p.foregroundCompression = 0;
    ASSERT_EQ(KVSetPVCompression(p.toBytes().data()), 1);
    const int16_t slot = makeGreyPage(kWidth, kHeight);
    const auto file = saved(slot, "grey-no-fore.tif");
    const int16_t back = KVLoadImage(nullptr, file.c_str(), 1);
    ASSERT_GT(back, 0);
    EXPECT_EQ(pageInfo().foregroundPresent, 0);
    EXPECT_TRUE(isGreySlot(back));
    EXPECT_GE(psnr(slot, back, 170, 130, 310, 230), 27.0);
}

// Each choice of layers of the decompression settings on a colour page.
struct LayerChoice {
    const char* name;
    int bitonal, background, foreground, thumbnail;
    int page;         // 1, or -2 for the reduced picture
    int bitsPerPixel; // of the new slot; 0: the load is refused
};

class LayerChoices : public LayeredRoundTrip, public ::testing::WithParamInterface<LayerChoice> {};

TEST_P(LayerChoices, ComposeWhatWasChosen) {
    const LayerChoice c = GetParam();
    const int16_t slot = makeColourPage(kWidth, kHeight);
    const auto file = saved(slot, "layers.tif");
    ASSERT_EQ(setDecompression(c.bitonal, c.background, c.foreground, c.thumbnail), 1);
    const int slotsBefore = usedSlotCount();
    const int16_t back = KVLoadImage(nullptr, file.c_str(), c.page);
    if (c.bitsPerPixel == 0) {
        EXPECT_EQ(back, -493);
        EXPECT_EQ(usedSlotCount(), slotsBefore);
        return;
    }
    ASSERT_GT(back, 0) << c.name;
    const ImageSlot& s = *usedSlot(back);
    EXPECT_EQ(s.BitsPerPixel, c.bitsPerPixel);
    if (c.thumbnail != 0 || c.page == -2) {
        // The thumbnail fits into the 112 x 159 of the compression settings.
        EXPECT_GT(s.Width, 56);
        EXPECT_LE(s.Width, 112);
        EXPECT_LE(s.Height, 159);
        return;
    }
    ASSERT_EQ(s.Width, kWidth);
    ASSERT_EQ(s.Height, kHeight);
    // A pixel of the dark text and one of the paper beside it.
    const int tx = 9, ty = 48, px = 9, py = 57;
    ASSERT_EQ(colourPagePixel(tx, ty, kWidth, kHeight).b, 90);
    ASSERT_EQ(colourPagePixel(px, py, kWidth, kHeight).r, 250);
    if (c.bitsPerPixel == 1) {
        EXPECT_TRUE(bilevelPixel(back, tx, ty));
        EXPECT_FALSE(bilevelPixel(back, px, py));
        return;
    }
    const uint8_t* text = colourPixel(back, tx, ty);
    const uint8_t* paper = colourPixel(back, px, py);
    EXPECT_GT(paper[1], 200) << "paper";
    if (c.bitonal == 0) {
        EXPECT_GT(text[1], 200) << "the background alone holds no text";
    } else if (c.foreground == 0) {
        EXPECT_LT(text[2] + text[1] + text[0], 30) << "text without its foreground is black";
    } else {
        EXPECT_LT(text[1], 100) << "text in its colour";
        EXPECT_GT(text[0], text[2]) << "dark blue text";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Colour, LayerChoices,
    ::testing::Values(LayerChoice{"all layers", 1, 1, 1, 0, 1, 24},
                      LayerChoice{"mask only", 1, 0, 0, 0, 1, 1},
                      LayerChoice{"mask and background", 1, 1, 0, 0, 1, 24},
                      LayerChoice{"mask and foreground", 1, 0, 1, 0, 1, 24},
                      LayerChoice{"background only", 0, 1, 0, 0, 1, 24},
                      LayerChoice{"foreground without mask", 0, 0, 1, 0, 1, 0},
                      LayerChoice{"no layer", 0, 0, 0, 0, 1, 0},
                      LayerChoice{"thumbnail setting", 1, 1, 1, 1, 1, 24},
                      LayerChoice{"reduced picture (page -2)", 1, 1, 1, 0, -2, 24},
                      LayerChoice{"thumbnail with layers off", 1, 0, 0, 1, 1, 24}),
    [](const ::testing::TestParamInfo<LayerChoice>& info) {
        std::string n = info.param.name;
        for (char& ch : n) {
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return n;
    });

TEST_F(LayeredRoundTrip, BilevelPageThumbnailIsGrey) {
    const int16_t slot = slotOf(sample::textPage(800, 1100, 5), 300, 300);
    const auto file = saved(slot, "thumb.tif");
    const int16_t back = KVLoadImage(nullptr, file.c_str(), -2);
    ASSERT_GT(back, 0);
    EXPECT_TRUE(isGreySlot(back));
    EXPECT_LE(usedSlot(back)->Width, 112);
    EXPECT_LE(usedSlot(back)->Height, 159);
    EXPECT_GT(usedSlot(back)->Height, 100);
}

TEST_F(LayeredRoundTrip, DoubledRowsAreCodedOnceAndComeBackDoubled) {
    // 200 x 100 dpi: every scanned row is held twice.
    const Bitmap page = sample::textPage(600, 1100, 6);
    const int16_t slot = slotOf(page, 200, 100);
    ASSERT_EQ(usedSlot(slot)->Height, 2200);
    const auto file = saved(slot, "fax.tif");
    const std::string f = bytesOf(file);
    EXPECT_EQ(get32(f, entryAt(f, 8, 257) + 8), 1100u);          // lines coded
    EXPECT_EQ(get32(f, get32(f, entryAt(f, 8, 283) + 8)), 100u); // YResolution
    EXPECT_EQ(get32(f, get32(f, entryAt(f, 8, 282) + 8)), 200u); // XResolution
    const int16_t back = KVLoadImage(nullptr, file.c_str(), 1);
    ASSERT_GT(back, 0);
    EXPECT_EQ(usedSlot(back)->Height, 2200);
    EXPECT_EQ(usedSlot(back)->DpiY, 100);
    for (int y = 0; y < 2200; ++y) {
        ASSERT_EQ(std::memcmp(slotRowFromTop(*usedSlot(back), y), page.row(y / 2), page.stride), 0)
            << "row " << y;
    }
    // The thumbnail was coded at half the height (159 / 2 = 79 lines) and
    // comes back with doubled rows too.
    const int16_t thumb = KVLoadImage(nullptr, file.c_str(), -2);
    ASSERT_GT(thumb, 0);
    EXPECT_LE(usedSlot(thumb)->Height, 2 * 79);
    EXPECT_GT(usedSlot(thumb)->Height, 2 * 60);
    EXPECT_EQ(usedSlot(thumb)->Height % 2, 0);
}

TEST_F(LayeredRoundTrip, IndexRecordTravelsInTheTailPage) {
    const int16_t slot = makeColourPage(64, 48);
    std::vector<uint8_t> record(kIndexRecordBytes, ' ');
    std::memcpy(record.data(), "Torvanex2000 _KV-IMAGE_", 23);
    std::memcpy(record.data() + 40, "Invoice 4711", 12);
    ASSERT_EQ(KVSetImageIndexData(slot, record.data()), 1);
    const auto file = saved(slot, "indexed.tif");
    std::vector<uint8_t> read(kIndexRecordBytes, 0);
    ASSERT_EQ(KVGetImageIndexData(file.c_str(), read.data()), 1);
    EXPECT_EQ(read, record);
    EXPECT_EQ(KVTestTiff(file.c_str()), 1);
    const int16_t back = KVLoadImage(nullptr, file.c_str(), 1);
    EXPECT_GT(back, 0);
}

TEST_F(LayeredRoundTrip, SlotCreatedWithTypeTwelveWritesItsPageAsRowsArrive) {
    const auto file = path("streamed.tif");
    const Bitmap page = sample::textPage(500, 300, 8);
    const int16_t slot =
        KVCreateImage(nullptr, page.width, page.height, 300, 300, file.c_str(), 12);
    ASSERT_GT(slot, 0);
    ASSERT_TRUE(palvera::compressionRunning());
    const ImageSlot& s = *usedSlot(slot);
    palvera::CompressionContext& run = palvera::compressionContext();
    for (int y = 0; y < page.height; ++y) {
        std::memcpy(slotRowFromTop(s, y), page.row(y), page.stride);
        ASSERT_EQ(palvera::CompressPVRow(run), 1);
    }
    // Unloading the slot finishes the run and closes the file.
    EXPECT_EQ(KVUnloadImage(slot), 1);
    EXPECT_FALSE(palvera::compressionRunning());
    const int16_t back = KVLoadImage(nullptr, file.c_str(), 1);
    ASSERT_GT(back, 0);
    EXPECT_TRUE(slotBitmap(back) == page);
}

TEST_F(LayeredRoundTrip, UnloadingAnotherLayeredPageLeavesTheRunOpen) {
    const int16_t shown = makeColourPage(64, 48);
    const auto other = saved(shown, "shown.tif");
    const auto file = path("streamed.tif");
    const Bitmap page = sample::textPage(300, 200, 14);
    const int16_t slot =
        KVCreateImage(nullptr, page.width, page.height, 300, 300, file.c_str(), 12);
    ASSERT_GT(slot, 0);
    const ImageSlot& s = *usedSlot(slot);
    for (int y = 0; y < page.height; ++y) {
        std::memcpy(slotRowFromTop(s, y), page.row(y), page.stride);
        ASSERT_EQ(palvera::CompressPVRow(palvera::compressionContext()), 1);
        if (y == page.height / 2) {
            // The viewer drops a layered page it showed meanwhile.
            const int16_t loaded = KVLoadImage(nullptr, other.c_str(), 1);
            ASSERT_GT(loaded, 0);
            ASSERT_EQ(usedSlot(loaded)->Type, 12);
            EXPECT_EQ(KVUnloadImage(loaded), 1);
            EXPECT_TRUE(palvera::compressionRunning(slot));
        }
    }
    EXPECT_EQ(KVUnloadImage(slot), 1);
    const int16_t back = KVLoadImage(nullptr, file.c_str(), 1);
    ASSERT_GT(back, 0);
    EXPECT_TRUE(slotBitmap(back) == page);
}

TEST_F(LayeredRoundTrip, SecondRunFinishesTheFirst) {
    const auto first = path("first.tif");
    const int16_t streamed = KVCreateImage(nullptr, 100, 80, 300, 300, first.c_str(), 12);
    ASSERT_GT(streamed, 0);
    EXPECT_EQ(palvera::CompressPVRow(palvera::compressionContext()), 1);
    // Saving another slot in format 12 ends the open run, whose page never
    // got its rows: its file is no layered page.
    const int16_t other = makeColourPage(64, 48);
    const auto second = saved(other, "second.tif");
    EXPECT_FALSE(palvera::compressionRunning());
    EXPECT_GT(KVLoadImage(nullptr, second.c_str(), 1), 0);
    EXPECT_LT(KVLoadImage(nullptr, first.c_str(), 1), 0);
    EXPECT_EQ(palvera::CompressPVRow(palvera::compressionContext()), -2);
}

// Bilevel pages so dense that the codec finds no paper to average: they come back bilevel, bit for
// bit (their white pixels white), with the blank paper a bilevel page of their size gets as their
// background, whether saved at once or written row by row.
TEST_F(LayeredRoundTrip, DensePagesComeBackBilevelOnBlankPaper) {
    struct Dense {
        const char* name;
        int width, height;
        bool (*dark)(int x, int y);
    };
    const auto all = [](int, int) { return true; };
    const Dense pages[] = {
        {"1 x 1 dark", 1, 1, all},
        {"2 x 2 dark", 2, 2, all},
        {"8 x 8 dark", 8, 8, all},
        {"all black", 700, 500, all},
        {"two dots in three dark", 333, 250, [](int x, int y) { return (x + y) % 3 != 0; }},
    };
    for (const Dense& d : pages) {
        for (const bool streamed : {false, true}) {
            SCOPED_TRACE(std::string(d.name) + (streamed ? ", streamed" : ""));
            Bitmap page(d.width, d.height);
            for (int y = 0; y < d.height; ++y) {
                for (int x = 0; x < d.width; ++x) {
                    page.set(x, y, d.dark(x, y));
                }
            }
            const auto file = path("dense.tif");
            if (streamed) {
                const int16_t slot =
                    KVCreateImage(nullptr, page.width, page.height, 300, 300, file.c_str(), 12);
                ASSERT_GT(slot, 0);
                for (int y = 0; y < page.height; ++y) {
                    std::memcpy(slotRowFromTop(*usedSlot(slot), y), page.row(y), page.stride);
                    ASSERT_EQ(palvera::CompressPVRow(palvera::compressionContext()), 1);
                }
                ASSERT_EQ(KVUnloadImage(slot), 1);
            } else {
                const int16_t slot = slotOf(page, 300, 300);
                saved(slot, "dense.tif");
                KVUnloadImage(slot);
            }
            const int16_t back = KVLoadImage(nullptr, file.c_str(), 1);
            ASSERT_GT(back, 0);
            EXPECT_EQ(pageInfo().backgroundBytes, 256u);
            EXPECT_EQ(usedSlot(back)->BitsPerPixel, 1);
            if (usedSlot(back)->BitsPerPixel == 1) {
                EXPECT_TRUE(slotBitmap(back) == page);
            }
            KVUnloadImage(back);

            const int16_t paper = slotOf(Bitmap(d.width, d.height), 300, 300);
            const auto blank = saved(paper, "blank.tif");
            KVUnloadImage(paper);
            const std::string layer = backgroundLayer(bytesOf(file));
            EXPECT_FALSE(layer.empty());
            EXPECT_EQ(layer, backgroundLayer(bytesOf(blank)));
        }
    }
}
