/*
 * Checks that thumbnails from temporary page files and cache files come back as the expected cell
 * pixels, and that damaged input gives the documented result codes. The page tests write a page
 * file through the imaging code, in some cases change its bytes, then run the reader and the
 * matching painter over one buffer. The cache tests build the file from chosen entries, so index,
 * check byte and run codes are known. Files have to lie in the folders that the readers derive
 * from the item number, or the open fails.
 */
#include "imaging/core/thumbs/ThumbSources.h"
#include "imaging/core/display/RenderMinipic.h"
#include "imaging/core/tests/CoreTestSupport.h"
#include "imaging/core/tests/StringBytes.h"
#include "imaging/core/tests/ThumbFixtures.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tvx::kvscan::test {
namespace {

namespace th = tvx::kvscan::thumbs;
using tvx::test::TempDir;

// The readers join path and item folders without a separator, so the slash has to be part of the
// path.
std::string folderOf(const TempDir& dir) {
    return dir.path().string() + "/";
}

// Light grey border of four pixels around the 112 x 159 area.
void expectBorder(const th::Cell& cell) {
    for (int y = 0; y < th::kCellHeight; ++y) {
        for (int x = 0; x < th::kCellWidth; ++x) {
            // The area ends at 4 + 159 = 163 and 4 + 112 = 116. A failed ASSERT leaves this
            // helper, not the calling test.
            const bool border = y < 4 || y >= 163 || x < 4 || x >= 116;
            if (border) {
                ASSERT_EQ(cell.row(y)[x], th::LightGrey) << x << "," << y;
            }
        }
    }
}

// The folder is a member, so each test starts with an empty one and item numbers may repeat
// between tests.
class PageThumbnailTest : public SlotTest {
  protected:
    TempDir dir{"tvx-thumbs"};
};

// Both planes come back as the four levels the page's thumbnail had.
TEST_F(PageThumbnailTest, BilevelPageShowsItsFourLevelThumbnail) {
    // Four bands of 400 pixels, about 28 of the 112 thumbnail columns each. (x + y) % 4 blackens a
    // quarter of the pixels and % 2 half of them, which gives the two middle levels.
    auto black = [](int x, int y) {
        if (x < 400) {
            return false; // white
        }
        if (x < 800) {
            return (x + y) % 4 == 0; // light
        }
        if (x < 1200) {
            return (x + y) % 2 == 0; // darker
        }
        return true;
    };
    const auto file = thumbPagePath(dir.path(), 1234567);
    ASSERT_EQ(writeBilevelPageFile(file, 1600, 2200, black), 1);

    th::CellBuffer buffer;
    // Both flags start true, so the checks below prove that the reader clears them.
    bool colour = true;
    bool revision = true;
    ASSERT_EQ(th::readPageThumbnail(folderOf(dir), 1234567, buffer, colour, revision), 1);
    EXPECT_FALSE(colour);
    EXPECT_FALSE(revision);
    th::Cell cell;
    // Paints from the first 5,000 bytes alone, the part a cache keeps, to show that both planes
    // lie inside it.
    ASSERT_EQ(th::paintBilevelCell(buffer.data(), th::kBilevelSourceBytes, cell), 1);
    expectBorder(cell);

    // What the page file's writer made the planes from.
    const int16_t page = KVLoadImage(nullptr, file.string().c_str(), 1);
    ASSERT_GT(page, 0);
    // The reference is rendered from the full page, so it does not depend on the stored planes.
    ASSERT_EQ(RenderMinipic(page), 1);
    const ImageSlot& thumb = *usedSlot(usedSlot(page)->ThumbnailSlot);
    int levels[4] = {};
    for (int y = 0; y < th::kAreaHeight; ++y) {
        const uint8_t* want = slotRowFromTop(thumb, y);
        for (int x = 0; x < th::kAreaWidth; ++x) {
            // Level 4 (nearly all black) is stored as black.
            ASSERT_EQ(cell.row(4 + y)[4 + x], std::min<uint8_t>(want[x], 3)) << x << "," << y;
            ++levels[want[x] & 3];
        }
    }
    // Two blank pictures would also compare equal; these counts make sure that white, black and a
    // middle level occurred.
    EXPECT_GT(levels[0], 0);
    EXPECT_GT(levels[3], 0);
    EXPECT_GT(levels[1] + levels[2], 0);
}

// Changing a page file's bytes: one plane alone, a further directory, the
// COLD marker.
TEST_F(PageThumbnailTest, PlaneVariantsFollowTheDirectoryChain) {
    const auto file = thumbPagePath(dir.path(), 42);
    ASSERT_EQ(writeBilevelPageFile(file, 800, 1000,
                                   [](int x, int y) { return (x / 8 + y / 8) % 3 == 0; }),
              1);
    const std::string original = TempDir::read(file);
    // The explicit length of 7 keeps the terminating zero in the search string. Later replacements
    // are six characters for six, so the file's offsets stay valid.
    const std::size_t fp0 = original.find(std::string("KV_FP0\0", 7));
    const std::size_t fp1 = original.find(std::string("KV_FP1\0", 7));
    ASSERT_NE(fp0, std::string::npos);
    ASSERT_NE(fp1, std::string::npos);

    th::CellBuffer buffer;
    bool colour = false;
    bool revision = false;

    // Only the high plane: black and white.
    std::string onlyHigh = original;
    // KV_FPX is no plane name, so the painter steps over that directory and raises level 2 to 3.
    onlyHigh.replace(fp0, 6, "KV_FPX");
    dir.write(file.lexically_relative(dir.path()), onlyHigh);
    ASSERT_EQ(th::readPageThumbnail(folderOf(dir), 42, buffer, colour, revision), 1);
    th::Cell cell;
    ASSERT_EQ(th::paintBilevelCell(buffer.data(), buffer.size(), cell), 1);
    for (int y = 4; y < 163; ++y) {
        for (int x = 4; x < 116; ++x) {
            const uint8_t v = cell.row(y)[x];
            ASSERT_TRUE(v == th::White || v == th::Black) << int(v);
        }
    }

    // A COLD page's private page.
    std::string cold = original;
    // The reader does not look at this description and still answers 1; the painter stops at
    // KV_FPC.
    cold.replace(fp1, 6, "KV_FPC");
    dir.write(file.lexically_relative(dir.path()), cold);
    ASSERT_EQ(th::readPageThumbnail(folderOf(dir), 42, buffer, colour, revision), 1);
    EXPECT_EQ(th::paintBilevelCell(buffer.data(), buffer.size(), cell), 5);

    // Both planes and a directory after them: the revision mark. The
    // low plane's next-directory field is set to point back at itself.
    std::string withRevision = original;
    const uint32_t fp0Directory = [&] {
        // The directory whose description string is at fp0: scan the
        // chain from the header.
        uint32_t at = get32(original, 4);
        // The walk ends at the directory whose next offset is zero, which is the low plane's in
        // the file as written.
        uint32_t last = 0;
        while (at != 0 && at + 2 < original.size()) {
            last = at;
            const uint16_t n = get16(original, at);
            const uint32_t next = get32(original, at + 2 + 12u * n);
            if (next == 0) {
                break;
            }
            at = next;
        }
        return last;
    }();
    const uint16_t n = get16(original, fp0Directory);
    // This makes no endless loop: with both planes seen, the painter stops before following the
    // offset and answers 2.
    put32(withRevision, fp0Directory + 2 + 12u * n, fp0Directory);
    dir.write(file.lexically_relative(dir.path()), withRevision);
    ASSERT_EQ(th::readPageThumbnail(folderOf(dir), 42, buffer, colour, revision), 1);
    EXPECT_EQ(th::paintBilevelCell(buffer.data(), buffer.size(), cell), 2);
}

TEST_F(PageThumbnailTest, ColourPageGivesAFinishedColourCell) {
    const auto file = thumbPagePath(dir.path(), 7);
    ASSERT_EQ(writeColourPageFile(file, 300, 400, 200, 30, 40), 1);
    th::CellBuffer buffer;
    bool colour = false;
    bool revision = true;
    ASSERT_EQ(th::readPageThumbnail(folderOf(dir), 7, buffer, colour, revision), 1);
    EXPECT_TRUE(colour);
    th::Cell cell(true);
    ASSERT_EQ(th::colourCellFromBuffer(buffer.data(), buffer.size(), cell), 1);
    // Grey 160 around, the page's colour inside (JPEG: near enough).
    EXPECT_EQ(cell.row(0)[0], 160);
    // Byte 359 is the last of the 120 * 3 in a row, so the two checks take opposite corners,
    // outside the picture area.
    EXPECT_EQ(cell.row(166)[359], 160);
    // Pixel 30 of row 40 is well inside the picture. Its bytes are blue, green, red, so the page's
    // red of 200 is at index 2.
    const uint8_t* inside = cell.row(40) + 3 * 30;
    EXPECT_NEAR(inside[2], 200, 12);
    EXPECT_NEAR(inside[1], 30, 12);
    EXPECT_NEAR(inside[0], 40, 12);
    // The page was loaded into a slot to be drawn, and the renderer has to give it back.
    EXPECT_EQ(usedSlotCount(), 0);
}

// A layered page shows its reduced picture on grey with a black right and
// bottom edge.
TEST_F(PageThumbnailTest, LayeredPageShowsItsReducedPicture) {
    const auto file = thumbPagePath(dir.path(), 8);
    std::filesystem::create_directories(file.parent_path());
    const int16_t slot = KVCreateImage_Ext(nullptr, 600, 800, 100, 100, nullptr, 0, 8, 3);
    ASSERT_GT(slot, 0);
    for (int y = 0; y < 800; ++y) {
        uint8_t* row = slotRowFromTop(*usedSlot(slot), y);
        for (int x = 0; x < 600; ++x) {
            // Light in each channel, so that the black edge stands out when it is searched for
            // below.
            row[3 * x] = 250; // a light page
            row[3 * x + 1] = 240;
            row[3 * x + 2] = 230;
        }
    }
    const int16_t saved = KVSaveImage(nullptr, file.string().c_str(), slot, 12);
    KVUnloadImage(slot);
    // Without a writer for this format there is nothing to read back, so the test is skipped
    // instead of failing.
    if (saved != 1) {
        GTEST_SKIP() << "no layered page writer here: " << saved;
    }
    th::CellBuffer buffer;
    bool colour = false;
    bool revision = true;
    ASSERT_EQ(th::readPageThumbnail(folderOf(dir), 8, buffer, colour, revision), 1);
    EXPECT_TRUE(colour);
    th::Cell cell(true);
    ASSERT_EQ(th::colourCellFromBuffer(buffer.data(), buffer.size(), cell), 1);
    // Find the picture's right edge on row 20: a black pixel with grey after it.
    int edge = -1;
    // Stops at 117, so that edge + 1 is still a pixel of the row.
    for (int x = 5; x < 118; ++x) {
        const uint8_t* p = cell.row(20) + 3 * x;
        if (p[0] == 0 && p[1] == 0 && p[2] == 0) {
            edge = x;
            break;
        }
    }
    ASSERT_GT(edge, 4);
    EXPECT_EQ(cell.row(20)[3 * (edge + 1)], 160);
    EXPECT_GT(cell.row(20)[3 * (edge - 2)], 200); // the page itself
    EXPECT_EQ(cell.row(2)[3 * 50], 160);          // grey above
    EXPECT_EQ(usedSlotCount(), 0);
}

// Every size and offset of the thumbnail pages is checked against what was
// read: damaged directories answer -503 and nothing is read past the buffer.
TEST_F(PageThumbnailTest, DamagedDirectoriesAnswerBadStructure) {
    const auto file = thumbPagePath(dir.path(), 9);
    ASSERT_EQ(writeBilevelPageFile(file, 400, 600, [](int x, int) { return x % 3 == 0; }), 1);
    const std::string original = TempDir::read(file);
    const std::size_t fp1 = original.find(std::string("KV_FP1\0", 7));
    ASSERT_NE(fp1, std::string::npos);
    th::CellBuffer buffer;
    bool colour = false;
    bool revision = false;
    // One good read supplies the source, its base and its entry count; each damage is then applied
    // to a fresh copy.
    ASSERT_EQ(th::readPageThumbnail(folderOf(dir), 9, buffer, colour, revision), 1);
    const uint32_t base = le::u32(buffer.data());
    const uint16_t count = le::u16(buffer.data() + 4);

    // `apply` changes a source in place. The base takes four bytes, so the entry count is at 4 and
    // entries start at 6, 12 bytes each with the value at + 8.
    struct Damage {
        const char* what;
        std::function<void(th::CellBuffer&)> apply;
    };
    const Damage damages[] = {
        {"entry count past the buffer", [](th::CellBuffer& b) { le::put16(b.data() + 4, 0xFFFF); }},
        {"strip offset past the buffer",
         [&](th::CellBuffer& b) {
             for (int i = 0; i < count; ++i) {
                 uint8_t* e = b.data() + 6 + 12 * i;
                 if (le::u16(e) == 273) {
                     // The copy holds 4,996 bytes behind the base. Offset 4990 is still inside,
                     // but a 14-byte row from there is not, so this reaches the length check and
                     // not just the position check.
                     le::put32(e + 8, base + 4990);
                 }
             }
         }},
        {"strip offset before the directory",
         [&](th::CellBuffer& b) {
             for (int i = 0; i < count; ++i) {
                 uint8_t* e = b.data() + 6 + 12 * i;
                 if (le::u16(e) == 273) {
                     // One byte ahead of the base, the nearest offset that the buffer does not
                     // hold.
                     le::put32(e + 8, base - 1);
                 }
             }
         }},
        {"description offset past the buffer",
         [&](th::CellBuffer& b) {
             for (int i = 0; i < count; ++i) {
                 uint8_t* e = b.data() + 6 + 12 * i;
                 if (le::u16(e) == 270) {
                     le::put32(e + 8, 0xFFFFFFF0u);
                 }
             }
         }},
        {"next directory far away",
         [&](th::CellBuffer& b) { le::put32(b.data() + 6 + 12 * count, base + 58501); }},
        {"next directory back at itself",
         [&](th::CellBuffer& b) { le::put32(b.data() + 6 + 12 * count, base); }},
    };
    for (const Damage& d : damages) {
        // Cut to the 5,000 bytes kept of a bilevel source, so that the painter has to go by the
        // given size and not by the full buffer.
        th::CellBuffer copy(buffer.begin(), buffer.begin() + th::kBilevelSourceBytes);
        d.apply(copy);
        th::Cell cell;
        EXPECT_EQ(th::paintBilevelCell(copy.data(), copy.size(), cell), -503) << d.what;
    }

    // The file itself: no second directory, a first directory past the end.
    std::string noSecond = original;
    const uint32_t first = get32(original, 4);
    // The next offset follows the entries, 2 + 12 * n behind the directory's start. Zero there
    // means that no thumbnail directory exists.
    put32(noSecond, first + 2 + 12u * get16(original, first), 0);
    dir.write(file.lexically_relative(dir.path()), noSecond);
    EXPECT_EQ(th::readPageThumbnail(folderOf(dir), 9, buffer, colour, revision), -503);
    std::string farFirst = original;
    // The directory is read at its own offset, so one past the file's end is a failed read, -103,
    // and not a bad structure.
    put32(farFirst, 4, 0x7FFFFFF0u);
    dir.write(file.lexically_relative(dir.path()), farFirst);
    EXPECT_EQ(th::readPageThumbnail(folderOf(dir), 9, buffer, colour, revision), -103);
    EXPECT_EQ(th::readPageThumbnail(folderOf(dir), 10, buffer, colour, revision), -100);
}

TEST(ThumbNames, PageAndCacheFilesOfAnItem) {
    // The same item number is used for the three names to show which digit pairs each keeps. The
    // cache name stops at the folder, the page name adds all eight digits.
    EXPECT_EQ(th::pageFileName("C:\\ARC\\", 12345678), "C:\\ARC\\12\\34\\56\\12345678.TIF");
    EXPECT_EQ(th::pageFileName("", 1), "00\\00\\00\\00000001.TIF");
    EXPECT_EQ(th::zavoDuvName("A\\", 12345678), "A\\12\\34\\56\\ZAVODUV.DAT");
    // (12345678 - 1) / 500 = 24691, so a block name may be longer than four digits. Item 501 is
    // the first of block 0001, since 500 / 500 = 1.
    EXPECT_EQ(th::zavoDuvFallbackName("A\\", 12345678), "A\\12\\34\\24691\\ZAVODUV.DAT");
    EXPECT_EQ(th::zavoDuvFallbackName("A\\", 501), "A\\00\\00\\0001\\ZAVODUV.DAT");
}

// ---- ZAVODUV.DAT ---------------------------------------------------------------

// 288 stored rows of 24 bytes: a black left half.
std::string rawRows() {
    // Each row comes out as F0, eleven bytes 00, 0F and eleven bytes FF: the black half becomes
    // zeros and starts at bit 4.
    std::string rows;
    for (int k = 0; k < 288; ++k) {
        std::string row(24, '\0');
        // Pixel row: black pixels 0..95 (bits 1). Stored row = pixel row
        // inverted and rotated right by 4 bits.
        uint8_t pixel[24];
        for (int i = 0; i < 24; ++i) {
            pixel[i] = i < 12 ? 0xFF : 0x00;
        }
        // Adding 192 keeps the index from going negative for stored bits 0 to 3, which take pixels
        // 188 to 191.
        for (int bit = 0; bit < 192; ++bit) {
            const int from = (bit + 192 - 4) % 192; // stored bit b = pixel bit b - 4
            const int v = ((pixel[from / 8] >> (7 - from % 8)) & 1) ^ 1;
            if (v) {
                row[bit / 8] = static_cast<char>(row[bit / 8] | (0x80 >> (bit % 8)));
            }
        }
        rows += row;
    }
    return rows;
}

// The cache reader uses no image slots, so a plain test fixture is enough.
class ZavoDuvTest : public ::testing::Test {
  protected:
    TempDir dir{"tvx-zavoduv"};
    void writeCache(const std::string& folder, const std::string& bytes) {
        dir.write(folder + "/ZAVODUV.DAT", bytes);
    }
    // Also paints the buffer when a cell is given, which proves that the directory built by the
    // reader is one the painter accepts.
    int16_t read(uint32_t item, th::Cell* cell = nullptr) {
        th::CellBuffer buffer;
        const int16_t rc = th::readZavoDuv(folderOf(dir), item, buffer);
        if (rc == 1 && cell != nullptr) {
            EXPECT_EQ(th::paintBilevelCell(buffer.data(), buffer.size(), *cell), 1);
        }
        return rc;
    }
};

TEST_F(ZavoDuvTest, EntriesAreFoundByIndexAndCheckByte) {
    const std::string white = zavoDuvEntry(18, 1, "\xA1\xD8"); // 6,912 zero bytes
    // Kind 17 holds raw rows. Item 500 reads index 499 and expects 500 mod 256 = 244 as its check
    // byte.
    const std::string half = zavoDuvEntry(17, 244, rawRows());
    // Items 1..500 share the block folder 0000; 10,000 lies in block 0019.
    writeCache("00/00/0000", zavoDuvBytes(0, {{0, white}, {499, half}}));
    writeCache("00/01/0019", zavoDuvBytes(0, {{0, white}, {499, half}}));

    th::Cell cell;
    ASSERT_EQ(read(1, &cell), 1);
    for (int y = 4; y < 163; ++y) {
        for (int x = 4; x < 116; ++x) {
            ASSERT_EQ(cell.row(y)[x], th::White);
        }
    }
    ASSERT_EQ(read(500, &cell), 1);
    // Left half black, right half white (the reduction takes source pixel 1
    // for target 0 and steps 192/112).
    EXPECT_EQ(cell.row(50)[4], th::Black);
    // Target 50 takes source pixel 87 and target 60 takes 104, one on each side of the change at
    // 96.
    EXPECT_EQ(cell.row(50)[4 + 50], th::Black);
    EXPECT_EQ(cell.row(50)[4 + 60], th::White);
    EXPECT_EQ(cell.row(50)[115], th::White);
    expectBorder(cell);

    // Item 10,000 reads entry 0 and fails its check byte.
    EXPECT_EQ(read(10000), -504);
}

TEST_F(ZavoDuvTest, VersionOneAndTheBlockFolder) {
    writeCache("00/00/0000", zavoDuvBytes(1, {{23, zavoDuvEntry(18, 124, "\xA1\xD8")}}));
    EXPECT_EQ(read(123), 1);    // index 23, check (123 + 1) mod 256 from the fallback folder
    // Item 124 reads index 24, whose length is zero, so it is refused before a check byte is
    // looked at.
    EXPECT_EQ(read(124), -503); // empty entry
}

// Every header field, length and offset of the file is checked.
TEST_F(ZavoDuvTest, DamagedFilesAreRefused) {
    // A well-formed file for item 1; the damaged ones below differ from it in one field each.
    const std::string good = zavoDuvBytes(0, {{0, zavoDuvEntry(18, 1, "\xA1\xD8")}});
    struct Case {
        const char* what;
        std::string bytes;
        int16_t expected;
    };
    std::string badMagic = good;
    badMagic[0] = 'X';
    std::string badVersion = good;
    badVersion[4] = 2;
    std::string longHeader = good;
    // One over the largest header accepted, 996 bytes.
    put16(longHeader, 2, 997);
    std::string badKind = good;
    // With a 2-byte header the first entry starts at 1004 + 2, and its first byte is the kind.
    badKind[1004 + 2] = 19;
    std::string longEntry = good;
    // The length table starts at 4 + 2 = 6, so this is entry 0's length, one over the limit.
    put16(longEntry, 6, 16001);
    std::string pastEnd = good;
    // 3,000 is an allowed length and the entry's start lies in the file, so it is the read that
    // fails.
    put16(pastEnd, 6, 3000);
    // A1 10 gives 32 * 16 = 512 of the 6,912 bytes needed. The last two cases are accepted, since
    // both a missing version and 0xFF count as version 0.
    const Case cases[] = {
        {"bad magic", badMagic, -501},
        {"version 2", badVersion, -501},
        {"header over 996 bytes", longHeader, -503},
        {"kind 19", badKind, -503},
        {"entry over 16,000 bytes", longEntry, -503},
        {"entry past the file's end", pastEnd, -103},
        {"short file", good.substr(0, 600), -503},
        {"code ends early", zavoDuvBytes(0, {{0, zavoDuvEntry(18, 1, "\xA1\x10")}}), -503},
        {"code ends inside a pair", zavoDuvBytes(0, {{0, zavoDuvEntry(18, 1, "\xA1")}}), -503},
        {"raw rows too short", zavoDuvBytes(0, {{0, zavoDuvEntry(17, 1, "abc")}}), -503},
        {"no version byte", zavoDuvBytes(0, {{0, zavoDuvEntry(18, 1, "\xA1\xD8")}}, 0), 1},
        {"version 0xFF", zavoDuvBytes(0xFF, {{0, zavoDuvEntry(18, 1, "\xA1\xD8")}}), 1},
    };
    for (const Case& c : cases) {
        // The folder of the item's page file, which is tried before the block folder. Each case
        // overwrites the file of the one before.
        writeCache("00/00/00", c.bytes);
        EXPECT_EQ(read(1), c.expected) << c.what;
    }
    // With the tree gone neither name can be opened.
    std::filesystem::remove_all(dir.path() / "00");
    EXPECT_EQ(read(1), -100);
}

TEST(CellGlyphs, WordsAndFrames) {
    th::Cell cell;
    th::drawGlyph(cell, 5);
    // "COLD": C's second row 0x3C at columns 44..51 of cell row 21.
    EXPECT_EQ(cell.row(21)[44 + 2], th::Black);
    // 0x3C is 00111100, so column 45 stays white and 46 is the first black one.
    EXPECT_EQ(cell.row(21)[44 + 1], th::White);
    EXPECT_EQ(cell.row(2)[50], th::LightGrey);
    // Drawn over the word on purpose: the frame may change just the outer four pixels, so column
    // 118 turns red and the letter stays.
    th::drawGlyph(cell, 3);
    EXPECT_EQ(cell.row(0)[60], th::Red);
    EXPECT_EQ(cell.row(80)[118], th::Red);
    EXPECT_EQ(cell.row(21)[46], th::Black); // inside kept
    th::drawGlyph(cell, 1);
    // The error pattern is two white and two black columns from column 4 on, so 4 is white and 6
    // black.
    EXPECT_EQ(cell.row(10)[4], th::White);
    EXPECT_EQ(cell.row(10)[6], th::Black);
    th::Cell colour(true);
    th::drawGlyph(colour, 3);
    // In a colour cell the frame's red is byte 2 of the pixel, behind blue and green.
    EXPECT_EQ(colour.row(0)[2], 255);
    EXPECT_EQ(colour.row(0)[1], 0);
    th::drawGlyph(cell, 9); // nothing
}

} // namespace
} // namespace tvx::kvscan::test
