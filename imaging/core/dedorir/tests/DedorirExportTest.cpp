// Pages exported for the Dedorir document system, read back with libtiff and
// its tools: new files and appended pages (both byte orders), the packed
// record, JPEG and embedded-document pages, and failed writes that leave the
// target as it was.

#include "imaging/core/dedorir/DedorirExport.h"
#include "imaging/core/cold/ColdPages.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/tests/CoreTestSupport.h"
#include "imaging/core/tests/StringBytes.h"
#include "imaging/core/tests/TiffCheck.h"
#include "imaging/include/kvscan.h"
#include "platform/bstr/BStr.h"
#include "platform/bytes/LittleEndian.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace tvx::kvscan;
using namespace tvx::kvscan::test;
using tvx::test::TempDir;
namespace fs = std::filesystem;

namespace {

// Fixture for the tests below. Source pages come from the library's own save call on noise-filled
// slots, so each test compares an export with a file it has just made. Sources and targets alike
// lie under the one temporary folder.
class DedorirExport : public SlotTest {
  protected:
    // The prefix also starts with "tvx-dedorir-", which privateTempFolders() counts; that function
    // leaves out exactly this longer name, so the two must change together.
    TempDir dir{"tvx-dedorir-test"};

    // A Group 4 (format 4) or uncompressed (format 1) bilevel page file.
    std::string bilevelPage(const std::string& name, int format, uint32_t seed) {
        // 203 pixels are 25 whole bytes and 3 bits, so each row ends in a partly used byte.
        int16_t slot = makeBilevel(203, 97, 200, 200);
        // EXPECT rather than ASSERT: GoogleTest's ASSERT macros return without a value, which a
        // function returning a string cannot do.
        EXPECT_GT(slot, 0);
        fillNoise(slot, seed);
        std::string path = (dir / name).string();
        EXPECT_EQ(KVSaveImage(nullptr, path.c_str(), slot, static_cast<int16_t>(format)), 1);
        KVUnloadImage(slot);
        return path;
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
};

// Gives the ImageDescription of the directory with this zero-based index. An empty result stands
// for a file that does not open, a directory that is not there or a missing tag alike, so callers
// compare with a text or size they expect.
std::string directoryDescription(const std::string& file, int directory) {
    TiffPtr t = openTiff(file);
    char* text = nullptr;
    if (!t || !TIFFSetDirectory(t.get(), static_cast<tdir_t>(directory)) ||
        !TIFFGetField(t.get(), TIFFTAG_IMAGEDESCRIPTION, &text)) {
        return {};
    }
    // libtiff owns the text; the returned string copies it before `t` goes out of scope and closes
    // the file.
    return text;
}

// Fills a record with the letters 'a' to 'w' over and over. No byte is zero, so the packed form
// can be read back as a C string without ending early, and bytes moved by a few places no longer
// match.
std::vector<uint8_t> record(char marker) {
    std::vector<uint8_t> r(dedorir::kRecordMemoryBytes, 0);
    for (std::size_t i = 0; i < r.size(); ++i) {
        r[i] = static_cast<uint8_t>('a' + i % 23);
    }
    r[0] = static_cast<uint8_t>(marker);
    return r;
}

TEST_F(DedorirExport, NewFileThenAppendedPagesReadByLibtiff) {
    std::string g4 = bilevelPage("g4.tif", 4, 3);
    std::string raw = path("raw.tif");
    // Ten rows a strip cut the 97 rows into ten strips, the last of 7 rows, so this source needs
    // real offset and count arrays; a single strip's values fit into the directory entries
    // themselves.
    ASSERT_EQ(runTool("tiffcp -c none -r 10 '" + bilevelPage("one.tif", 1, 7) + "' '" + raw + "'"),
              0);
    std::string target = path("00000001.TIF");

    // The target does not exist yet, so this call creates it; the later calls with the same name
    // append.
    ASSERT_EQ(DedorirExportFile(g4.c_str(), target.c_str(), nullptr, nullptr), 1);
    std::string bytes = TempDir::read(target);
    // Header block, then the strip: its one offset is inline at 210.
    ASSERT_GE(bytes.size(), 210u);
    // The length is given because the fourth byte is zero and would otherwise end the literal.
    EXPECT_EQ(bytes.substr(0, 4), std::string("II*\0", 4));
    // The directory follows the 8-byte header at once. 8 + 2 + 15 * 12 + 4 + 16 (two resolutions)
    // gives the 210 bytes of the header block.
    EXPECT_EQ(tvx::le::u16(reinterpret_cast<const uint8_t*>(bytes.data()) + 8), 15);
    // Without a record the description is this short fixed text.
    EXPECT_EQ(directoryDescription(target, 0), "KV");

    // A second page with a record, and a third without: each appended at
    // the (even) end and linked from the last directory.
    std::vector<uint8_t> rec = record('R');
    ASSERT_EQ(DedorirExportFile(raw.c_str(), target.c_str(), rec.data(), nullptr), 1);
    ASSERT_EQ(DedorirExportFile(g4.c_str(), target.c_str(), nullptr, nullptr), 1);

    std::string why;
    EXPECT_TRUE(outsideToolsAccept(target, 3, &why)) << why;
    EXPECT_EQ(bilevelRows(target, 0), bilevelRows(g4, 0));
    EXPECT_EQ(bilevelRows(target, 1), bilevelRows(raw, 0));
    EXPECT_EQ(bilevelRows(target, 2), bilevelRows(g4, 0));
    TiffPtr t = openTiff(target);
    ASSERT_TRUE(t);
    EXPECT_EQ(TIFFNumberOfDirectories(t.get()), 3);
    // Directory 1 is the second page, the only one exported with a record.
    ASSERT_TRUE(TIFFSetDirectory(t.get(), 1));
    // The 1,024-byte record directly after the page's 202-byte header part.
    uint64_t directory = TIFFCurrentDirOffset(t.get());
    // TIFF wants directories on even offsets, so an odd file length has to be padded before a page
    // is appended.
    EXPECT_EQ(directory % 2, 0u);
    std::string all = TempDir::read(target);
    uint8_t packed[dedorir::kRecordPackedBytes];
    dedorir::packRecord(rec.data(), packed);
    // Checked first because substr() throws when it starts past the end and returns less when the
    // text runs out. The 202 are the 210 of the header block without the 8-byte file header.
    ASSERT_GE(all.size(), directory + 202 + 1024);
    EXPECT_EQ(all.substr(directory + 202, 1024),
              std::string(reinterpret_cast<const char*>(packed), 1024));
    // Byte 20 of the record in memory lands at 18 when packed, as two padding bytes before it are
    // dropped. Expected here is "uvwa"; a plain copy would show "stuv".
    EXPECT_EQ(all.substr(directory + 202 + 18, 4),
              std::string(reinterpret_cast<char*>(&rec[20]), 4));
    // The array belongs to libtiff and holds 64-bit values whatever type the file stores.
    uint64_t* offsets = nullptr;
    ASSERT_TRUE(TIFFGetField(t.get(), TIFFTAG_STRIPOFFSETS, &offsets));
    uint32_t strips = TIFFNumberOfStrips(t.get());
    EXPECT_EQ(strips, 10u); // the arrays follow the record
    // Offsets widened to LONG, byte counts kept as SHORT like the source's.
    EXPECT_EQ(offsets[0], directory + 202 + 1024 + 4 * strips + 2 * strips);
}

// The source is the same in both rounds; only the target's byte order differs, so for "be.tif" the
// appended directory and its arrays have to be written in the other order.
TEST_F(DedorirExport, AppendKeepsTheTargetsByteOrder) {
    std::string g4 = bilevelPage("g4.tif", 4, 11);
    for (bool big : {false, true}) {
        std::string target = path(big ? "be.tif" : "le.tif");
        ASSERT_EQ(runTool(std::string("tiffcp ") + (big ? "-B" : "-L") + " '" + g4 + "' '" +
                          target + "'"),
                  0);
        ASSERT_EQ(DedorirExportFile(g4.c_str(), target.c_str(), record('x').data(), nullptr), 1);
        TiffPtr t = openTiff(target);
        ASSERT_TRUE(t);
        EXPECT_EQ(TIFFIsBigEndian(t.get()) != 0, big);
        EXPECT_EQ(TIFFNumberOfDirectories(t.get()), 2);
        t.reset();
        std::string why;
        EXPECT_TRUE(outsideToolsAccept(target, 2, &why)) << why;
        EXPECT_EQ(bilevelRows(target, 1), bilevelRows(g4, 0)) << target;
        // The size is that of a C string, so it reaches 1024 only because no byte of the record is
        // zero.
        EXPECT_EQ(directoryDescription(target, 1).size(), 1024u);
    }
}

TEST_F(DedorirExport, FailedAppendLeavesTheTargetAsItWas) {
    // A file-size limit makes the append fail part-way through its strip
    // data, also for root, whom folder permissions do not bind.
    std::string g4 = bilevelPage("g4.tif", 4, 5);
    std::string target = path("00000001.TIF");
    ASSERT_EQ(DedorirExportFile(g4.c_str(), target.c_str(), nullptr, nullptr), 1);
    std::string before = TempDir::read(target);
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process when a write passes the limit; ignored, the write fails
    // with an error that the export can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered, so it can be raised again afterwards. 300 bytes leave room
    // for the 202-byte header part and fewer than 100 bytes of strip data.
    small.rlim_cur = before.size() + 300;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    int16_t appended = DedorirExportFile(g4.c_str(), target.c_str(), nullptr, nullptr);
    // The first export made a file of before.size() bytes from this same source, so a second new
    // file would need as many and runs out 50 bytes short.
    small.rlim_cur = before.size() - 50;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    int16_t created = DedorirExportFile(g4.c_str(), path("00000002.TIF").c_str(), nullptr, nullptr);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    // Results are checked only once the limit and the signal handler are restored, so that the
    // test's own output is not held to the small limit.
    EXPECT_EQ(appended, rc::WriteFailed);
    EXPECT_EQ(created, rc::WriteFailed);
    EXPECT_EQ(TempDir::read(target), before);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        left.push_back(e.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    // Neither a cut-off 00000002.TIF nor a working file may stay behind. The names are sorted
    // above because a directory iterator has no fixed order.
    EXPECT_EQ(left, (std::vector<std::string>{"00000001.TIF", "g4.tif"}));
}

TEST_F(DedorirExport, ReadOnlyFolderReportsAndKeepsTheTarget) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "folder permissions do not bind root";
    }
    std::string g4 = bilevelPage("g4.tif", 4, 5);
    fs::create_directory(dir / "locked");
    std::string target = path("locked/00000001.TIF");
    ASSERT_EQ(DedorirExportFile(g4.c_str(), target.c_str(), nullptr, nullptr), 1);
    std::string before = TempDir::read(target);
    // Only the folder loses its write permission; the target file's own permissions stay as they
    // were. The append is still expected to fail, so it depends on being able to write in the
    // folder.
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    int16_t appended = DedorirExportFile(g4.c_str(), target.c_str(), nullptr, nullptr);
    int16_t created =
        DedorirExportFile(g4.c_str(), path("locked/00000002.TIF").c_str(), nullptr, nullptr);
    // Given back before the checks, since the temporary folder cannot be emptied while this one is
    // locked.
    fs::permissions(dir / "locked", fs::perms::owner_all);
    // The codes differ by case: an existing target that cannot be extended reports WriteFailed, a
    // new one that cannot be made reports CreateFailed.
    EXPECT_EQ(appended, rc::WriteFailed);
    EXPECT_EQ(created, rc::CreateFailed);
    EXPECT_EQ(TempDir::read(target), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "locked"), fs::directory_iterator()), 1);
}

// Each source fails for its own reason: Group 3 compression, big-endian byte order, no such file.
// Big-endian is refused for sources only; AppendKeepsTheTargetsByteOrder appends to such a target.
TEST_F(DedorirExport, RefusedSources) {
    std::string g4 = bilevelPage("g4.tif", 4, 5);
    std::string fax = path("fax.tif");
    std::string big = path("big.tif");
    ASSERT_EQ(runTool("tiffcp -c g3 '" + g4 + "' '" + fax + "'"), 0);
    ASSERT_EQ(runTool("tiffcp -B '" + g4 + "' '" + big + "'"), 0);
    struct Case {
        std::string source;
        std::string target;
        int16_t expected;
    } cases[] = {
        {fax, path("a.TIF"), -502},
        {big, path("b.TIF"), rc::Unsupported},
        {path("missing.tif"), path("c.TIF"), rc::OpenFailed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DedorirExportFile(c.source.c_str(), c.target.c_str(), nullptr, nullptr),
                  c.expected)
            << c.source;
        // A refused source must not leave an empty or partial target.
        EXPECT_FALSE(fs::exists(c.target));
    }
}

TEST_F(DedorirExport, JpegPageIsCopiedBesideTheTarget) {
    int16_t slot = makeColour(64, 48);
    ASSERT_GT(slot, 0);
    fillNoise(slot, 9);
    std::string colour = path("colour.tif");
    ASSERT_EQ(KVSaveImage(nullptr, colour.c_str(), slot, 450), 1);
    KVUnloadImage(slot);
    ASSERT_EQ(DedorirExportFile(colour.c_str(), path("00000001.TIF").c_str(), nullptr, nullptr), 1);
    // The page goes out under the target's name with the extension .JPG, and no TIFF is made.
    EXPECT_FALSE(fs::exists(dir / "00000001.TIF"));
    std::string jpeg = TempDir::read(dir / "00000001.JPG");
    TiffPtr t = openTiff(colour);
    ASSERT_TRUE(t);
    uint64_t* counts = nullptr;
    ASSERT_TRUE(TIFFGetField(t.get(), TIFFTAG_TILEBYTECOUNTS, &counts));
    // The page's first tile holds a complete JPEG stream, so an unchanged copy has exactly that
    // tile's byte count and starts with the JPEG start marker FF D8.
    EXPECT_EQ(jpeg.size(), counts[0]);
    EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");
    // A name ending in "." has no extension to replace, so no name for the JPEG can be formed.
    EXPECT_EQ(DedorirExportFile(colour.c_str(), path("00000002.").c_str(), nullptr, nullptr), -3);

    // Layered and uncompressed colour pages are decoded and saved as JPEG.
    for (int format : {12, 1}) {
        slot = makeColour(64, 48);
        fillNoise(slot, 10);
        std::string page = path("page" + std::to_string(format) + ".tif");
        ASSERT_EQ(KVSaveImage(nullptr, page.c_str(), slot, static_cast<int16_t>(format)), 1);
        KVUnloadImage(slot);
        std::string target = path("x" + std::to_string(format) + ".TIF");
        ASSERT_EQ(DedorirExportFile(page.c_str(), target.c_str(), nullptr, nullptr), 1) << format;
        EXPECT_FALSE(fs::exists(target));
        int16_t loaded =
            KVLoadImage(nullptr, path("x" + std::to_string(format) + ".JPG").c_str(), 1);
        ASSERT_GT(loaded, 0) << format;
        // Loading succeeds on the .JPG name and gives the source's width, which shows a readable
        // picture was saved and not just a file.
        EXPECT_EQ(usedSlot(loaded)->Width, 64);
        KVUnloadImage(loaded);
    }
}

TEST_F(DedorirExport, EmbeddedDocumentsKeptApartInNumberedFolders) {
    std::vector<std::string> eds;
    // The extensions differ so that each written name shows which document it came from; ".text"
    // is longer than the usual three letters and must survive whole.
    for (const char* name : {"report.doc", "report.xls", "notes.text", "memo.doc"}) {
        std::string source =
            dir.write(std::string("in/") + name, std::string(name) + " body").string();
        std::string ed = path(std::string(name) + ".ed");
        ASSERT_EQ(KVArchivED(source.c_str(), ed.c_str()), 1);
        eds.push_back(ed);
    }
    fs::create_directory(dir / "out");
    std::string target = path("out/00000007.TIF");
    // The name is still free, so the document is written beside the target with its own extension.
    ASSERT_EQ(DedorirExportFile(eds[0].c_str(), target.c_str(), nullptr, nullptr), 1);
    EXPECT_EQ(TempDir::read(dir / "out/00000007.doc"), "report.doc body");
    // Now 00000007.doc is taken. The file there becomes number 1 inside a new folder called
    // 00000007.doc, and the new document becomes number 2 with its own extension.
    ASSERT_EQ(DedorirExportFile(eds[1].c_str(), target.c_str(), nullptr, nullptr), 1);
    ASSERT_TRUE(fs::is_directory(dir / "out/00000007.doc"));
    EXPECT_EQ(TempDir::read(dir / "out/00000007.doc/00000001.doc"), "report.doc body");
    EXPECT_EQ(TempDir::read(dir / "out/00000007.doc/00000002.xls"), "report.xls body");
    // The folder exists by now, so nothing is moved and the document just takes the next free
    // number.
    ASSERT_EQ(DedorirExportFile(eds[2].c_str(), target.c_str(), nullptr, nullptr), 1);
    EXPECT_EQ(TempDir::read(dir / "out/00000007.doc/00000003.text"), "notes.text body");

    // With a record the document goes straight to its name; a target
    // ending in three hexadecimal digits never moves what is there.
    ASSERT_EQ(DedorirExportFile(eds[3].c_str(), path("out/00000009.TIF").c_str(),
                                record('r').data(), nullptr),
              1);
    EXPECT_EQ(TempDir::read(dir / "out/00000009.doc"), "memo.doc body");
    std::string g4 = bilevelPage("g4.tif", 4, 2);
    // Without a record a new TIFF moves the document of its name aside.
    ASSERT_EQ(DedorirExportFile(g4.c_str(), path("out/00000009.TIF").c_str(), nullptr, nullptr), 1);
    EXPECT_EQ(TempDir::read(dir / "out/00000009.doc/00000001.doc"), "memo.doc body");
    EXPECT_EQ(bilevelRows(path("out/00000009.TIF"), 0), bilevelRows(g4, 0));
    std::string tiff = TempDir::read(dir / "out/00000009.TIF");
    // Same name up to the dot, but the extension 00A is three hexadecimal digits: the page gets a
    // file of its own, and 00000009.TIF is neither moved nor appended to.
    ASSERT_EQ(DedorirExportFile(g4.c_str(), path("out/00000009.00A").c_str(), nullptr, nullptr), 1);
    EXPECT_EQ(TempDir::read(dir / "out/00000009.TIF"), tiff);
    EXPECT_EQ(bilevelRows(path("out/00000009.00A"), 0), bilevelRows(g4, 0));
}

} // namespace

namespace {

TEST_F(DedorirExport, AppendToPageFileKeepsItsExtraData) {
    std::string g4 = bilevelPage("g4.tif", 4, 21);
    // A page file: the image page, the private tail page and its
    // extra-data block at the end of the file.
    std::string page = TempDir::read(bilevelPage("image.tif", 4, 22));
    // Padded to an even length, because the hand-made directory is put at the end and must start
    // on an even offset.
    if (page.size() % 2 != 0) {
        page += '\0';
    }
    uint32_t first = get32(page, 4);
    // A directory is a 2-byte entry count, 12 bytes an entry and then the link to the next
    // directory. The link must be 0 here, as the tail page is to be hung onto the last directory.
    std::size_t link = first + 2 + 12 * get16(page, first);
    ASSERT_EQ(get32(page, link), 0u);
    const uint32_t tail = static_cast<uint32_t>(page.size());
    put32(page, link, tail);
    // Entry count 2, two entries of 12 bytes, a zero link that ends the chain, and 8 bytes of
    // text: 38 bytes. The first text therefore lies at tail + 30 and the second directly behind,
    // at tail + 38.
    std::string dir2(2 + 24 + 4 + 8, '\0');
    put16(dir2, 0, 2);
    // Entry one: tag 270 (ImageDescription), type 2 (ASCII), 8 bytes at tail + 30.
    put16(dir2, 2, 270);
    put16(dir2, 4, 2);
    put32(dir2, 6, 8);
    put32(dir2, 10, tail + 30);
    // Entry two: tag 305 (Software), also ASCII, 12 bytes at tail + 38. Its count and offset are
    // what the checks below use to find the extra-data block.
    put16(dir2, 14, 305);
    put16(dir2, 16, 2);
    put32(dir2, 18, 12);
    put32(dir2, 22, tail + 38);
    dir2.replace(30, 8, std::string("KV_FPC\0\0", 8));
    page += dir2 + std::string("_KV-IMAGE_\0\0", 12);
    std::string target = dir.write("page.tif", page).string();
    // Storing a text gives the block real content, which has to be readable again after the
    // append.
    ASSERT_EQ(KVUpdateImageOCRText(target.c_str(), "page text", 9), 1);
    std::string before = TempDir::read(target);
    ASSERT_EQ(DedorirExportFile(g4.c_str(), target.c_str(), nullptr, nullptr), 1);

    tvx::BStrPtr text(KVGetImageOCRText(target.c_str()));
    ASSERT_TRUE(text);
    EXPECT_EQ(std::string(text.get(), tvx_bstr_len(text.get())), "page text");
    TiffPtr t = openTiff(target);
    ASSERT_TRUE(t);
    int pages = TIFFNumberOfDirectories(t.get());
    // The new page begins where the block began (the block ended the file).
    const uint32_t blockAt = get32(before, tail + 2 + 12 + 8);
    ASSERT_EQ(before.size(), blockAt + get32(before, tail + 2 + 12 + 4));
    ASSERT_TRUE(TIFFSetDirectory(t.get(), static_cast<tdir_t>(pages - 1)));
    // Rounded up to even: 1001 becomes 1002, 1000 stays. As the new page takes the block's old
    // place, the block has to be written anew elsewhere, and the text read above shows that it
    // was.
    EXPECT_EQ(TIFFCurrentDirOffset(t.get()), (blockAt + 1) / 2 * 2);
    t.reset();
    EXPECT_EQ(bilevelRows(target, 0), bilevelRows(path("image.tif"), 0));
    EXPECT_EQ(bilevelRows(target, pages - 1), bilevelRows(g4, 0));
}

} // namespace

namespace {

// Stands in for the controls' font drawing: a black bar for each line.
int16_t barDrawer(uint8_t* bits, int width, int height, int stride, const uint8_t*,
                  const cold::ColdLine* lines, std::size_t count) {
    // Bars of fixed size, 20 rows high and 12 pixels a character, let the test work out each
    // expected pixel without a font.
    for (std::size_t i = 0; i < count; ++i) {
        for (int y = lines[i].y; y < std::min(height, lines[i].y + 20); ++y) {
            int end = std::min(width, lines[i].x + 12 * static_cast<int>(lines[i].text.size()));
            for (int x = std::max(0, lines[i].x); x < end; ++x) {
                // The leftmost pixel is the highest bit: x = 50 sets 0x20 in byte 6.
                bits[y * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            }
        }
    }
    return 1;
}

// Counts the export's working folders in the system's temporary folder. Other processes may have
// some there too, so the caller compares the counts before and after instead of expecting none.
int privateTempFolders() {
    int n = 0;
    for (const auto& e : fs::directory_iterator(fs::temp_directory_path())) {
        n += e.path().filename().string().rfind("tvx-dedorir-", 0) == 0 &&
                     e.path().filename().string().rfind("tvx-dedorir-test", 0) != 0
                 ? 1
                 : 0;
    }
    return n;
}

TEST_F(DedorirExport, ColdPageIsRenderedIntoAGroup4Page) {
    std::array<uint8_t, cold::kParameterBytes> layout{};
    // 2100 by 2970 is A4 in tenths of a millimetre. At 200 dpi that is 210 / 25.4 * 200 = 1654
    // pixels across and 2339 down, the size checked below.
    tvx::le::put16(layout.data(), 2100);
    tvx::le::put16(layout.data() + 2, 2970);
    tvx::le::put16(layout.data() + 4, 50);
    tvx::le::put16(layout.data() + 6, 60);
    ASSERT_EQ(KVSetCOLD(layout.data()), 1);
    // The drawer is set for the whole process, not for this page. It is taken out again straight
    // after the export, before the result is checked, so a failed check there does not leave it in
    // place for other tests.
    cold::setColdTextDrawer(barDrawer);
    std::string page = path("cold.tif");
    ASSERT_EQ(KVCreateColdImage(page.c_str(), "FIRST LINE\r\nSECOND\r\n", 1), 1);
    int foldersBefore = privateTempFolders();
    int16_t r = DedorirExportFile(page.c_str(), path("00000001.TIF").c_str(), nullptr, nullptr);
    cold::setColdTextDrawer(nullptr);
    ASSERT_EQ(r, 1);
    EXPECT_EQ(privateTempFolders(), foldersBefore); // COLD.TMP went with its folder
    std::string target = path("00000001.TIF");
    TiffPtr t = openTiff(target);
    ASSERT_TRUE(t);
    uint16_t compression = 0;
    uint32_t width = 0;
    TIFFGetField(t.get(), TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(t.get(), TIFFTAG_IMAGEWIDTH, &width);
    EXPECT_EQ(compression, COMPRESSION_CCITTFAX4);
    EXPECT_NEAR(width, 1654, 2); // A4 at 200 dpi
    t.reset();
    // The page as the bars lie: 20 rows from y 60 and 100 (lines 40 rows
    // apart), 12 pixels a character from x 50; nothing else.
    auto rows = bilevelRows(target, 0);
    ASSERT_EQ(rows.size(), 2339u);
    // "FIRST LINE" has 10 characters and covers x 50 to 169; "SECOND" has 6 and covers x 50 to
    // 121.
    auto inked = [](int x, int y) {
        return x >= 50 && ((y >= 60 && y < 80 && x < 50 + 12 * 10) ||
                           (y >= 100 && y < 120 && x < 50 + 12 * 6));
    };
    for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
        for (int x = 0; x < static_cast<int>(width); ++x) {
            const bool black =
                (rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x / 8)] >>
                 (7 - x % 8)) &
                1;
            // ASSERT stops at the first wrong pixel; a shifted page would otherwise report a
            // failure for thousands of them.
            ASSERT_EQ(black, inked(x, y)) << x << "," << y;
        }
    }
}

} // namespace
