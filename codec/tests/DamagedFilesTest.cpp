// Hostile input: damaged page files answer a result code, never crash, never
// loop, and never read outside what the file holds.
#include "CodecFixture.h"
#include "platform/bytes/LittleEndian.h"

#include <gtest/gtest.h>

#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>

using namespace pvctest;

namespace {

// Compresses one 90 x 70 grey page and hands back the file's bytes. The check is EXPECT_EQ because
// the ASSERT macros of gtest return without a value and do not compile in a function that returns
// a vector.
std::vector<uint8_t> layeredFile(int maskScheme) {
    MemoryFile file;
    EXPECT_EQ(compress(greyPage(90, 70, 5),
                       {{IPV_Prop_MaskCompression, maskScheme},
                        {IPV_Prop_ThumbnailCompression, 34692},
                        {IPV_Prop_CompressionRatio, 4}},
                       file),
              0);
    return file.bytes;
}

// Offset of entry `tag` in the directory at `dir`.
size_t entryAt(const std::vector<uint8_t>& f, size_t dir, uint16_t tag) {
    // A TIFF directory is a 2-byte entry count, then 12 bytes per entry: tag at +0, type at +2,
    // count at +4, value or offset at +8. With `dir` at 8, entry 1 starts at 8 + 2 + 12 = 22 and
    // its value is at 30, hence the `+ 8` the callers add. Nothing here checks bounds, so the
    // directory must still be whole when this is called.
    const uint32_t n = tvx::le::u16(f.data() + dir);
    for (uint32_t i = 0; i < n; ++i) {
        if (tvx::le::u16(f.data() + dir + 2 + 12 * i) == tag) {
            return dir + 2 + 12 * i;
        }
    }
    // A missing tag fails the running test without ending it, since the function has to return an
    // offset.
    ADD_FAILURE() << "no tag " << tag;
    return 0;
}

// Offset of the 4-byte link to the next directory, which follows the last entry: a directory at 8
// with 10 entries has it at 8 + 2 + 120 = 130. A link of 0 ends the chain.
size_t nextField(const std::vector<uint8_t>& f, size_t dir) {
    return dir + 2 + 12 * tvx::le::u16(f.data() + dir);
}

// A plain bilevel page coded with Group 4.
std::vector<uint8_t> plainGroup4(int width, int height) {
    // libtiff writes to a named file here, so the page goes through a temporary file that is read
    // back and removed.
    const std::string path = tempPath("plain-damaged.tif");
    TIFF* t = TIFFOpen(path.c_str(), "w");
    EXPECT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 200.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 200.0f);
    // One strip takes all the rows, so the page has a single offset and a single byte count.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, height);
    // One bit per pixel, rounded up to whole bytes: 90 pixels take (90 + 7) / 8 = 12.
    std::vector<uint8_t> row((width + 7) / 8);
    for (int y = 0; y < height; ++y) {
        for (size_t i = 0; i < row.size(); ++i) {
            // Every third row carries black runs and the others are white, so the coded data has
            // both changing and blank rows.
            row[i] = static_cast<uint8_t>(y % 3 == 0 ? 0x3C : 0x00);
        }
        TIFFWriteScanline(t, row.data(), y, 0);
    }
    // Closing writes out what libtiff still holds, the directory included, so it has to come
    // before the file is read.
    TIFFClose(t);
    std::vector<uint8_t> bytes = readFile(path);
    std::remove(path.c_str());
    return bytes;
}

// The codec's memory, each request above `limit` refused.
struct Budget {
    // Bytes allowed in a single request; the sum of all live blocks is not tracked.
    size_t limit = 0;
    // Largest request seen, refused ones included, so a test can tell that a big block was never
    // even asked for.
    size_t largest = 0;
};

int budgetAlloc(void** block, size_t count, size_t size, void* user) {
    auto* b = static_cast<Budget*>(user);
    const size_t bytes = count * size;
    // Recorded before the limit is applied, so that a refused request counts too.
    b->largest = std::max(b->largest, bytes);
    *block = bytes <= b->limit ? std::malloc(bytes == 0 ? 1 : bytes) : nullptr;
    // A request of zero bytes was turned into one byte above, so a null block here means refusal
    // or exhausted memory, never an empty request.
    return *block == nullptr ? -100 : 0;
}

int budgetRealloc(void** block, size_t count, size_t size, void* user) {
    auto* b = static_cast<Budget*>(user);
    const size_t bytes = count * size;
    b->largest = std::max(b->largest, bytes);
    // Asking for at least one byte keeps realloc from being called with size 0, where it may free
    // the block.
    void* grown = bytes <= b->limit ? std::realloc(*block, bytes == 0 ? 1 : bytes) : nullptr;
    if (grown == nullptr) {
        // On refusal `*block` is left as it was: the old block is still valid and still belongs to
        // the caller.
        return -100;
    }
    *block = grown;
    return 0;
}

// One way to spoil a good file. `apply` edits the bytes in place and computes its offsets from the
// still intact directories, so each damage needs a fresh copy.
struct Damage {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> apply;
    int expected; // result of the whole decode
};

} // namespace

TEST(DamagedFiles, EachDamageAnswersItsCode) {
    const Damage damages[] = {
        {"empty file", [](auto& f) { f.clear(); }, -13},
        {"header only", [](auto& f) { f.resize(8); }, -13},
        {"cut inside the directories", [](auto& f) { f.resize(100); }, -13},
        {"cut inside the mask",
         [](auto& f) {
             // The offset of the mask data is read while the directory is whole; the cut then
             // leaves just three bytes of the mask.
             const size_t mask = tvx::le::u32(f.data() + entryAt(f, 8, 273) + 8);
             f.resize(mask + 3);
         },
         -13},
        {"cut inside the background", [](auto& f) { f.resize(f.size() - 5); }, -13},
        {"not a TIFF", [](auto& f) { f[0] = 'M'; }, -13},
        {"first directory before the header end", [](auto& f) { tvx::le::put32(f.data() + 4, 4); },
         -13},
        {"directory with too many entries", [](auto& f) { tvx::le::put16(f.data() + 8, 0xFFFF); },
         -13},
        {"page width of zero",
         [](auto& f) { tvx::le::put32(f.data() + entryAt(f, 8, 256) + 8, 0); }, -13},
        {"page height of zero",
         [](auto& f) { tvx::le::put32(f.data() + entryAt(f, 8, 257) + 8, 0); }, -13},
        {"mask bytes beyond the file",
         [](auto& f) { tvx::le::put32(f.data() + entryAt(f, 8, 279) + 8, 0x7FFFFFF0); }, -13},
        {"mask one byte short",
         [](auto& f) {
             // `e` addresses the value itself, so the stored byte count is read, lowered by one
             // and written back in place.
             const size_t e = entryAt(f, 8, 279) + 8;
             tvx::le::put32(f.data() + e, tvx::le::u32(f.data() + e) - 1);
         },
         -13},
        {"mask scrambled differently",
         [](auto& f) {
             const size_t mask = tvx::le::u32(f.data() + entryAt(f, 8, 273) + 8);
             // XOR with a non-zero value is certain to change the byte, whatever it held.
             f[mask + 2] ^= 0x55;
         },
         -13},
        {"chain loops back to the first page",
         [](auto& f) {
             // Follows the links from the first directory to the one whose link is 0, then points
             // that link back at offset 8. A reader that only waits for a 0 link would never
             // finish.
             size_t dir = 8;
             while (tvx::le::u32(f.data() + nextField(f, dir)) != 0) {
                 dir = tvx::le::u32(f.data() + nextField(f, dir));
             }
             tvx::le::put32(f.data() + nextField(f, dir), 8);
         },
         -13},
        {"page number past the count",
         [](auto& f) { tvx::le::put16(f.data() + entryAt(f, 8, 297) + 8, 7); }, -13},
        {"resolution denominator of zero",
         [](auto& f) {
             // A resolution is a rational, too big for the entry, so the value field holds an
             // offset to the numerator with the denominator four bytes after it.
             const uint32_t at = tvx::le::u32(f.data() + entryAt(f, 8, 282) + 8);
             tvx::le::put32(f.data() + at + 4, 0);
         },
         -13},
        {"background wider than the page",
         [](auto& f) {
             size_t dir = 8;
             // Three links on from the first directory lies the fourth, which describes the
             // background.
             for (int i = 0; i < 3; ++i)
                 dir = tvx::le::u32(f.data() + nextField(f, dir));
             tvx::le::put32(f.data() + entryAt(f, dir, 256) + 8, 100000);
         },
         -13},
        {"background stream damaged",
         [](auto& f) {
             size_t dir = 8;
             for (int i = 0; i < 3; ++i)
                 dir = tvx::le::u32(f.data() + nextField(f, dir));
             // Here the first byte of the background's own data is changed, while its directory
             // stays correct.
             const uint32_t at = tvx::le::u32(f.data() + entryAt(f, dir, 273) + 8);
             f[at] = 'X';
         },
         -13},
        {"foreground of a wrong scheme",
         [](auto& f) {
             // Two links on from the first directory is the third, the foreground. The inner call
             // reads the first link, the outer one the second.
             size_t dir =
                 tvx::le::u32(f.data() + nextField(f, tvx::le::u32(f.data() + nextField(f, 8))));
             tvx::le::put16(f.data() + entryAt(f, dir, 259) + 8, 7);
         },
         -13},
    };
    const std::vector<uint8_t> good = layeredFile(IPV_Scheme_Jbig);
    // The undamaged file has to decode, or the codes below would say nothing about the damage.
    ASSERT_EQ(decode(good).result, 0);
    for (const Damage& d : damages) {
        std::vector<uint8_t> f = good;
        d.apply(f);
        Decoded out = decode(f);
        // EXPECT lets the loop go on, so one run reports each damage that gives another code.
        EXPECT_EQ(out.result, d.expected) << d.name;
    }
}

// A page that declares more rows than its Group 4 data can hold (every row
// costs at least a bit) is refused before its mask plane is allocated: the
// work and memory stay those of the few bytes it has.
TEST(DamagedFiles, APageHigherThanItsMaskDataCanFillIsRefusedWithoutItsPlane) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {{"layered page", layeredFile(IPV_Scheme_Group4)},
                          {"plain Group 4 page", plainGroup4(90, 70)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The height that decodes, and one of 16 million rows: a plane of
        // 192 MB from a file of a few hundred bytes.
        for (const uint32_t height : {70u, 16000000u}) {
            std::vector<uint8_t> f = c.bytes;
            // The directory offset comes from the header at byte 4, not from a fixed 8, because
            // libtiff puts the directory of the plain file after its image data.
            tvx::le::put32(f.data() + entryAt(f, tvx::le::u32(f.data() + 4), 257) + 8, height);
            MemoryFile file{f};
            // 8 MiB is ample for the page of 70 rows but far below the 16,000,000 x 12 =
            // 192,000,000 bytes of the tall plane.
            Budget budget{8u << 20};
            IPV_DecompressProcess* h = nullptr;
            ASSERT_EQ(IPV_Decompress_StartProcess(&h, &budgetAlloc, &budget), 0);
            IPV_Decompress_SetCallback(h, IPV_Callback_Realloc,
                                       reinterpret_cast<void*>(&budgetRealloc));
            IPV_Decompress_SetCallback(h, IPV_Callback_Read,
                                       reinterpret_cast<void*>(&MemoryFile::read));
            IPV_Decompress_SetCallback(h, IPV_Callback_ReadUser, &file);
            int status = 0;
            int rc = IPV_Decompress_SetPage(h, 0, &status);
            int32_t layers = 0;
            // Layers are asked for only once the page was accepted; otherwise `rc` keeps the code
            // of SetPage and `layers` stays 0.
            if (rc == 0) {
                rc = IPV_Decompress_GetLayers(h, &layers);
            }
            // The handle is ended before the checks, which need only `rc`, `layers` and the
            // budget's record.
            IPV_Decompress_EndProcess(h);
            if (height == 70u) {
                EXPECT_EQ(rc, 0);
                EXPECT_NE(layers & IPV_Layer_Mask, 0);
            } else {
                // The refusal may come from either call as -13, or show as a page without its mask
                // layer.
                EXPECT_TRUE(rc == -13 || (layers & IPV_Layer_Mask) == 0)
                    << rc << ", layers " << layers;
                // As refused requests are recorded too, staying below 1 MiB shows that the plane
                // was not requested, not merely that it was denied.
                EXPECT_LT(budget.largest, 1u << 20);
            }
        }
    }
}

TEST(DamagedFiles, RandomDamageNeverCrashes) {
    for (int scheme : {IPV_Scheme_Jbig, IPV_Scheme_Group4}) {
        const std::vector<uint8_t> good = layeredFile(scheme);
        // The fixed seed gives the same number sequence on each run, so a failure can be repeated.
        std::mt19937 rng(2024 + scheme);
        for (int round = 0; round < 150; ++round) {
            std::vector<uint8_t> f = good;
            // One to eight bytes are overwritten; a new value may happen to equal the old one.
            const int flips = 1 + static_cast<int>(rng() % 8);
            for (int i = 0; i < flips; ++i) {
                // Mostly the directory block, where offsets and counts live.
                const size_t at =
                    rng() % 3 != 0 ? rng() % std::min<size_t>(f.size(), 700) : rng() % f.size();
                f[at] = static_cast<uint8_t>(rng());
            }
            // One round in five on average also cuts the file, to anything from 0 bytes to one
            // less than its size.
            if (rng() % 5 == 0) {
                f.resize(rng() % f.size());
            }
            Decoded out = decode(f, static_cast<int>(rng() % 2), static_cast<int>(100 + rng() % 5));
            // Some damage changes nothing that matters, so 0 is as good an answer as a negative
            // code; only a positive result is wrong.
            EXPECT_LE(out.result, 0);
        }
    }
}

TEST(DamagedFiles, AppendingToADamagedFileLeavesItAlone) {
    std::vector<uint8_t> good;
    {
        MemoryFile file;
        ASSERT_EQ(compress(bitonalPage(40, 30, 1), {}, file), 0);
        ASSERT_EQ(compress(bitonalPage(40, 30, 2), {}, file, true), 0);
        good = file.bytes;
    }
    // `expected` is here the result of the append, not of a decode.
    const Damage damages[] = {
        {"not a TIFF", [](auto& f) { f[1] = 'M'; }, -100},
        {"first directory inside the header", [](auto& f) { tvx::le::put32(f.data() + 4, 2); },
         -100},
        {"chain loops",
         [](auto& f) {
             // The same walk as in the decode test, here over a chain of two pages.
             size_t dir = 8;
             while (tvx::le::u32(f.data() + nextField(f, dir)) != 0) {
                 dir = tvx::le::u32(f.data() + nextField(f, dir));
             }
             tvx::le::put32(f.data() + nextField(f, dir), 8);
         },
         -100},
        {"page numbers out of order",
         [](auto& f) { tvx::le::put16(f.data() + entryAt(f, 8, 297) + 8, 1); }, -100},
        {"directory cut short", [](auto& f) { f.resize(60); }, -100},
        {"entry of an unknown type",
         [](auto& f) { tvx::le::put16(f.data() + entryAt(f, 8, 256) + 2, 99); }, -100},
    };
    for (const Damage& d : damages) {
        MemoryFile file{good};
        d.apply(file.bytes);
        // Taken after the damage, so the comparison below shows that the refused append wrote
        // nothing into the damaged file.
        const std::vector<uint8_t> before = file.bytes;
        EXPECT_EQ(compress(bitonalPage(16, 8, 3), {}, file, true), d.expected) << d.name;
        EXPECT_EQ(file.bytes, before) << d.name;
    }
    // The good file takes the page: page counts become 3, the new page is (2, 3).
    MemoryFile file{good};
    ASSERT_EQ(compress(bitonalPage(16, 8, 3), {}, file, true), 0);
    // Pages count from 0, so index 2 is the one just appended.
    Decoded third = decode(file.bytes, 2);
    EXPECT_EQ(third.result, 0);
    EXPECT_EQ(third.width, 16);
    // The page number entry holds two 16-bit values, the number at +8 and the count at +10.
    // Reading 3 in the first directory shows that an append also updates the pages already there.
    EXPECT_EQ(tvx::le::u16(file.bytes.data() + entryAt(file.bytes, 8, 297) + 10), 3);
}
