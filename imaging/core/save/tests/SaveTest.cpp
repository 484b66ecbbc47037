// KVSaveImage and KVImportJPEG: files read back by the library and by the
// outside tools (tiffinfo, tiffdump, djpeg, ImageMagick's identify).

#include "imaging/core/g4/tests/support/LibTiffG4.h"
#include "imaging/core/load/tests/LoadFixtures.h"
#include "imaging/core/save/BilevelWriters.h"
#include "imaging/include/kvscan_io.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tvx::kvscan;
using namespace tvx::kvscan::test;
using tvx::test::TempDir;

namespace {

// Gives each test a folder of its own and the means to check a saved file from outside the
// library: run() for the tools, tileOf() and bytes() for the raw content.
class SaveTest : public SlotTest {
  protected:
    TempDir dir_{"tvx-save"};
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Runs a tool; its exit status and what it printed.
    std::pair<int, std::string> run(const std::string& command) const {
        // Every call overwrites the same log, so the text returned belongs to this command alone.
        // Standard error goes into it too, because the tools report trouble there. The status is
        // the raw result of std::system(), so compare it only with 0. Paths are not quoted and
        // must hold no spaces.
        const auto log = dir_ / "tool.log";
        const int status = std::system((command + " >" + log.string() + " 2>&1").c_str());
        return {status, TempDir::read(log)};
    }
    // The JPEG tile of a JPEG page file.
    static std::string tileOf(const std::string& file) {
        const std::string f = TempDir::read(file);
        // Bytes 4 to 7 of a TIFF header give the position of the first directory.
        const uint32_t dir = get32(f, 4);
        // Tags 324 and 325 are the tile offsets and tile byte counts. The value field is 8 bytes
        // into a 12-byte entry and holds the number itself only when there is a single one, so
        // this works for a page of one tile.
        const uint32_t tile = get32(f, entryAt(f, dir, 324) + 8);
        const uint32_t tileBytes = get32(f, entryAt(f, dir, 325) + 8);
        EXPECT_LE(static_cast<std::size_t>(tile) + tileBytes, f.size());
        // substr() throws when the start lies behind the end of the string. An offset that is too
        // large gives an empty string instead, and the caller's comparison fails normally.
        return tile < f.size() ? f.substr(tile, tileBytes) : std::string();
    }
    std::vector<uint8_t> bytes(const std::string& file) const {
        const std::string s = TempDir::read(file);
        return {s.begin(), s.end()};
    }
};

} // namespace

TEST_F(SaveTest, Group4AndUncompressedTiffsLoadBackAndPassTheTiffTools) {
    // 1001 is no multiple of 8: a row takes 126 bytes, of which the last holds a single pixel, so
    // the handling of a partly used byte is tested as well.
    const Bitmap page = sample::textPage(1001, 700, 3);
    const int16_t slot = slotOf(page, 300, 300);
    for (int format : {1, 4}) {
        const auto file = path("page" + std::to_string(format) + ".tif");
        ASSERT_EQ(KVSaveImage(nullptr, file.c_str(), slot, format), 1);
        EXPECT_EQ(TempDir::read(file).substr(0, 2), "II");
        // With -D tiffinfo also decodes the image data, not just the directory.
        const auto [infoStatus, info] = run("tiffinfo -D " + file);
        EXPECT_EQ(infoStatus, 0) << info;
        // The missing first letter lets the search find both "Error" and "error". It catches
        // messages that leave the exit status at 0.
        EXPECT_EQ(info.find("rror"), std::string::npos) << info;
        const auto [dumpStatus, dump] = run("tiffdump " + file);
        EXPECT_EQ(dumpStatus, 0) << dump;
        // libtiff and the library read the same pixels.
        const auto pixels = tvx::g4::libtiff::readTiff(bytes(file));
        ASSERT_TRUE(pixels.has_value());
        EXPECT_TRUE(*pixels == page);
        const int16_t back = KVLoadImage(nullptr, file.c_str(), 1);
        ASSERT_GT(back, 0);
        EXPECT_EQ(usedSlot(back)->Type, format);
        EXPECT_TRUE(slotBitmap(back) == page);
        KVUnloadImage(back);
    }
}

TEST_F(SaveTest, RowDoubledSlotTiffHoldsHalfTheRowsBmpAllOfThem) {
    const Bitmap page = sample::noisePage(64, 30);
    // 200 is twice 100, so the slot holds every row twice: 30 page rows become 60. The TIFF must
    // give back the 30, while the BMP keeps the 60.
    const int16_t slot = slotOf(page, 200, 100);
    ASSERT_EQ(usedSlot(slot)->Height, 60);
    const auto tif = path("fax.tif");
    const auto bmp = path("fax.bmp");
    ASSERT_EQ(KVSaveImage(nullptr, tif.c_str(), slot, 4), 1);
    ASSERT_EQ(KVSaveImage(nullptr, bmp.c_str(), slot, 8), 1);
    const auto pixels = tvx::g4::libtiff::readTiff(bytes(tif));
    ASSERT_TRUE(pixels.has_value());
    EXPECT_TRUE(*pixels == page);
    // The format contains no line break, so the output can be compared whole.
    const auto [status, text] = run("identify -format '%w %h' " + bmp);
    EXPECT_EQ(status, 0) << text;
    EXPECT_EQ(text, "64 60");
}

TEST_F(SaveTest, BmpCarriesTheResolutionInPixelsPerMetre) {
    const Bitmap page = sample::textPage(100, 50);
    const int16_t slot = slotOf(page, 300, 300);
    const auto bmp = path("page.bmp");
    ASSERT_EQ(KVSaveImage(nullptr, bmp.c_str(), slot, 8), 1);
    const std::string f = TempDir::read(bmp);
    // 14 bytes of file header, 40 of BITMAPINFOHEADER and two palette entries of 4 bytes make 62.
    // The fixed offsets read below all lie within them.
    ASSERT_GE(f.size(), 62u);
    EXPECT_EQ(f.substr(0, 2), "BM");
    // The horizontal resolution is 24 bytes into the info header: 300 dpi / 0.0254 m = 11811.02,
    // stored as 11811.
    EXPECT_EQ(get32(f, 14 + 24), 11811u);
    EXPECT_EQ(get32(f, 2), f.size());
    // Palette entry 1 is black: the slot's 1 bits are black pixels.
    EXPECT_EQ(get32(f, 54), 0x00FFFFFFu);
    EXPECT_EQ(get32(f, 58), 0u);
    const auto [status, text] = run("identify " + bmp);
    EXPECT_EQ(status, 0) << text;
}

TEST_F(SaveTest, PcxRowsOfOddByteCountArePadded) {
    // 9 pixels: two bytes a row; 17 pixels: three, padded to four.
    for (auto [width, lineBytes] : {std::pair{9, 2}, std::pair{17, 4}}) {
        Bitmap page(width, 3); // white
        const int16_t slot = slotOf(page, 200, 200);
        const auto file = path(std::string("w").append(std::to_string(width)).append(".pcx"));
        ASSERT_EQ(KVSaveImage(nullptr, file.c_str(), slot, 5), 1);
        const std::string f = TempDir::read(file);
        // In a PCX header the word at 66 is the bytes per line, which must be even, and the word
        // at 8 is the last column, so it is one less than the width.
        EXPECT_EQ(get16(f, 66), static_cast<uint32_t>(lineBytes));
        EXPECT_EQ(get16(f, 8), static_cast<uint32_t>(width - 1));
        // A white row is 0xFF bytes in the file: one run, then the pad byte
        // when the byte count is odd.
        const std::string row =
            width == 9 ? std::string("\xC2\xFF", 2) : std::string("\xC3\xFF\x00", 3);
        // The rows begin right behind the 128-byte header.
        EXPECT_EQ(f.substr(128, row.size()), row);
        const auto [status, text] = run("identify " + file);
        EXPECT_EQ(status, 0) << text;
    }
}

TEST_F(SaveTest, FittedPcxSizes) {
    // 2303 * 1548 / 1728 = 2063.1, cut to 2063: the height follows the width down to 1548.
    EXPECT_EQ(save::fittedFaxSize(1728, 2303).width, 1548);
    EXPECT_EQ(save::fittedFaxSize(1728, 2303).height, 2063);
    EXPECT_EQ(save::fittedFaxSize(1728, 4000).height, 3583); // not a listed size: no limit
    // Here the height limit decides. Fitting the width alone gives 4953 * 1548 / 3296 = 2326 rows,
    // more than 2216, so the width shrinks once more to 1548 * 2216 / 2326 = 1474.
    EXPECT_EQ(save::fittedFaxSize(3296, 4953).height, 2216);
    EXPECT_EQ(save::fittedFaxSize(3296, 4953).width, 1548 * 2216 / 2326);

    const Bitmap page = sample::textPage(1728, 2303);
    const int16_t slot = slotOf(page, 200, 200);
    const auto file = path("fax.pcx");
    ASSERT_EQ(KVSaveImage(nullptr, file.c_str(), slot, 7), 1);
    const int16_t back = KVLoadImage(nullptr, file.c_str(), 1);
    ASSERT_GT(back, 0);
    EXPECT_EQ(usedSlot(back)->Width, 1548);
    EXPECT_EQ(usedSlot(back)->Height, 2063);
}

TEST_F(SaveTest, FormatsThatDoNotFitTheSlotAreRefusedWithoutAFile) {
    const int16_t colour = KVCreateImage_Ext(nullptr, 20, 20, 300, 300, nullptr, 0, 8, 3);
    const int16_t bilevel = KVCreateImage(nullptr, 20, 20, 300, 300, nullptr, 0);
    struct Case {
        int16_t slot;
        int format;
    };
    // Formats 4, 5 and 8 are accepted for bilevel slots and 9 for colour slots in the other tests,
    // so in those cases it is the pairing that is refused, not the number.
    for (const Case& c :
         {Case{colour, 4}, Case{colour, 5}, Case{colour, 8}, Case{bilevel, 9}, Case{bilevel, 450},
          Case{bilevel, 2}, Case{colour, 3}, Case{colour, 501}}) {
        const auto file = path("refused.tif");
        EXPECT_EQ(KVSaveImage(nullptr, file.c_str(), c.slot, c.format), -501) << c.format;
        // All cases share one file name, so a file left by one of them would make the later ones
        // fail as well.
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    // Slots run from 1 to 32; 0 and 33 are the nearest numbers outside on either side.
    EXPECT_EQ(KVSaveImage(nullptr, path("x").c_str(), 0, 4), -11);
    EXPECT_EQ(KVSaveImage(nullptr, path("x").c_str(), 33, 4), -11);
    EXPECT_EQ(
        KVSaveImage(nullptr, (dir_ / "no" / "such" / "folder.tif").string().c_str(), bilevel, 4),
        -101);
}

TEST_F(SaveTest, SlotBeingWrittenAsPageFileIsRefused) {
    const auto pageFile = path("00000001.TIF");
    // A slot created with a page file name is still being written to that file; nothing here
    // finishes it before the save is tried.
    const int16_t slot = KVCreateImage(nullptr, 100, 100, 300, 300, pageFile.c_str(), 260);
    ASSERT_GT(slot, 0);
    EXPECT_EQ(KVSaveImage(nullptr, path("copy.tif").c_str(), slot, 4), -2);
}

TEST_F(SaveTest, FailedWriteLeavesNoFile) {
    // In a child process whose files may not grow past 4 KB, a large save
    // fails with -104 and removes its partial file.
    const auto file = path("big.bmp");
    // The limit is set in a child because a lowered hard limit cannot normally be raised again and
    // would spoil the tests that follow.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default SIGXFSZ ends the process. Once it is ignored, the write itself fails and
        // KVSaveImage can return its code.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        // 2000 pixels take 250 bytes, padded to 252, so the bitmap needs 504,000 bytes and must
        // run into the limit of 4096.
        const int16_t slot = KVCreateImage(nullptr, 2000, 2000, 300, 300, nullptr, 0);
        const int16_t r = KVSaveImage(nullptr, file.c_str(), slot, 8);
        // _exit() skips destructors and exit handlers, so the copied fixture and test runner are
        // not wound up a second time. A failed EXPECT in the child would not reach the parent; the
        // exit code does.
        _exit(r == -104 && !std::filesystem::exists(file) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal has no valid exit status, hence the first check.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(SaveTest, ColourSlotAsJpegFileAndJpegPageFile) {
    const int16_t colour = KVCreateImage_Ext(nullptr, 120, 90, 150, 150, nullptr, 0, 8, 3);
    const ImageSlot& s = *usedSlot(colour);
    for (int y = 0; y < s.Height; ++y) {
        uint8_t* row = slotRowFromTop(s, y);
        // x counts samples, not pixels: a row has 360 of them. The values wrap at 256.
        for (int x = 0; x < 3 * s.Width; ++x) {
            row[x] = static_cast<uint8_t>(x + y);
        }
    }
    const auto jpg = path("photo.jpg");
    ASSERT_EQ(KVSaveImage(nullptr, jpg.c_str(), colour, 9), 1);
    EXPECT_EQ(run("djpeg -outfile /dev/null " + jpg).first, 0);

    // A JPEG page file: its tile is a JPEG stream that djpeg reads.
    const auto page = path("00000002.TIF");
    ASSERT_EQ(KVSaveImage(nullptr, page.c_str(), colour, 475), 1);
    const auto [dumpStatus, dump] = run("tiffdump " + page);
    EXPECT_EQ(dumpStatus, 0) << dump;
    // djpeg reads a bare JPEG stream, not a TIFF, so the tile is cut out into its own file.
    const auto tileFile = dir_.write("tile.jpg", tileOf(page)).string();
    EXPECT_EQ(run("djpeg -outfile /dev/null " + tileFile).first, 0);
    const int16_t back = KVLoadImage(nullptr, page.c_str(), 1);
    ASSERT_GT(back, 0);
    // The page comes back as type 10 although it was saved with format 475. Pixels are not
    // compared, because JPEG is lossy.
    EXPECT_EQ(usedSlot(back)->Type, 10);
    EXPECT_EQ(usedSlot(back)->Width, 120);
}

TEST_F(SaveTest, ImportedJpegIsStoredUnchangedInAPageFile) {
    const int16_t colour = KVCreateImage_Ext(nullptr, 64, 48, 96, 96, nullptr, 0, 8, 3);
    const auto jpg = path("scan.jpg");
    ASSERT_EQ(KVSaveImage(nullptr, jpg.c_str(), colour, 9), 1);
    // With the colour slot gone, the count of 0 below shows that the import leaves no slot behind.
    KVUnloadImage(colour);
    const auto page = path("00000003.TIF");
    ASSERT_EQ(KVImportJPEG(nullptr, jpg.c_str(), page.c_str()), 1);
    EXPECT_EQ(usedSlotCount(), 0);
    EXPECT_EQ(TempDir::read(page).substr(0, 2), "II");
    // Equality byte for byte rules out that the picture was decoded and coded again.
    EXPECT_EQ(tileOf(page), TempDir::read(jpg));
    const int16_t back = KVLoadImage(nullptr, page.c_str(), 1);
    ASSERT_GT(back, 0);
    EXPECT_EQ(usedSlot(back)->Type, 10);
    // Not a JPEG file: nothing to store unchanged.
    const Bitmap bits = sample::noisePage(16, 16);
    const int16_t bilevel = slotOf(bits);
    const auto tif = path("bits.tif");
    ASSERT_EQ(KVSaveImage(nullptr, tif.c_str(), bilevel, 4), 1);
    EXPECT_EQ(KVImportJPEG(nullptr, tif.c_str(), path("00000004.TIF").c_str()), -501);
    // A missing file has its own code, distinct from that of a file with the wrong content.
    EXPECT_EQ(KVImportJPEG(nullptr, path("missing.jpg").c_str(), page.c_str()), -100);
}
