// Page counts, revisions, private pages, marker pages, the cluster file and
// KVTestTiff, on page files written by the library itself.

#include "imaging/core/extradata/IndexRecord.h"
#include "imaging/core/load/tests/LoadFixtures.h"
#include "imaging/include/kvscan_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace tvx::kvscan;
using namespace tvx::kvscan::test;
using tvx::test::TempDir;

namespace {

class PageCountTest : public SlotTest {
  protected:
    TempDir dir_{"tvx-pages"};
    Bitmap page_ = sample::textPage(300, 200, 9);

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // A page file: the page as Group 4 TIFF, then its thumbnail pages and
    // extra data with an index record.
    std::string pageFile(const std::string& name) {
        const auto p = path(name);
        const int16_t slot = slotOf(page_);
        EXPECT_EQ(KVSaveImage(nullptr, p.c_str(), slot, 4), 1);
        std::vector<uint8_t> record(kIndexRecordBytes, ' ');
        std::memcpy(record.data(), "Torvanex2000 _KV-IMAGE_", 23);
        EXPECT_EQ(KVSetImageIndexData(slot, record.data()), 1);
        EXPECT_EQ(KVUpdateImageMinipic(slot, p.c_str()), 1);
        KVUnloadImage(slot);
        return p;
    }

    // Appends copies of the first directory behind the last one.
    static void appendRevisions(const std::string& file, int count) {
        std::string f = TempDir::read(file);
        const uint32_t first = get32(f, 4);
        const std::size_t entries = get16(f, first);
        const std::string directory = f.substr(first, 2 + 12 * entries) + std::string(4, '\0');
        // Find the last directory's next-offset field.
        uint32_t d = first;
        std::size_t nextAt = 0;
        for (;;) {
            nextAt = d + 2 + 12 * get16(f, d);
            const uint32_t next = get32(f, nextAt);
            if (next == 0) {
                break;
            }
            d = next;
        }
        for (int i = 0; i < count; ++i) {
            const auto at = static_cast<uint32_t>((f.size() + 1) / 2 * 2);
            f.resize(at, '\0');
            put32(f, nextAt, at);
            f += directory;
            nextAt = at + 2 + 12 * entries;
        }
        std::ofstream(file, std::ios::binary | std::ios::trunc) << f;
    }
};

} // namespace

TEST_F(PageCountTest, PageFileHasOnePageAndItsPrivatePagesLoad) {
    const auto file = pageFile("00000001.TIF");
    EXPECT_EQ(KVLoadImage(nullptr, file.c_str(), 0), 1);
    EXPECT_EQ(KVLoadImage(nullptr, file.c_str(), -1), 0);
    const int16_t image = KVLoadImage(nullptr, file.c_str(), 1);
    ASSERT_GT(image, 0);
    EXPECT_TRUE(slotBitmap(image) == page_);
    // Page 2 is the high thumbnail plane, a 112 x 159 bilevel page.
    const int16_t plane = KVLoadImage(nullptr, file.c_str(), 2);
    ASSERT_GT(plane, 0);
    EXPECT_EQ(usedSlot(plane)->Width, 112);
    EXPECT_EQ(usedSlot(plane)->Height, 159);
    EXPECT_EQ(KVLoadImage(nullptr, file.c_str(), 4), -503);
    EXPECT_EQ(KVTestTiff(file.c_str()), 1);
}

TEST_F(PageCountTest, RevisionsFollowThePrivatePages) {
    const auto file = pageFile("00000002.TIF");
    appendRevisions(file, 2);
    EXPECT_EQ(KVLoadImage(nullptr, file.c_str(), -1), 2);
    EXPECT_EQ(KVLoadImage(nullptr, file.c_str(), 0), 1);
    // Revision 2 of the page is page 5.
    const int16_t revision = KVLoadImage(nullptr, file.c_str(), 5);
    ASSERT_GT(revision, 0);
    EXPECT_TRUE(slotBitmap(revision) == page_);
}

TEST_F(PageCountTest, PlainMultiPageTiff) {
    TiffLayout layout;
    layout.width = page_.width;
    layout.height = page_.height;
    ASSERT_TRUE(writeTiff(path("three.tif"), layout, {page_.bits, page_.bits, page_.bits}));
    const auto file = path("three.tif");
    EXPECT_EQ(KVLoadImage(nullptr, file.c_str(), 0), 3);
    EXPECT_EQ(KVLoadImage(nullptr, file.c_str(), -1), 0);
    EXPECT_EQ(KVTestTiff(file.c_str()), 2);
    const int16_t third = KVLoadImage(nullptr, file.c_str(), 3);
    ASSERT_GT(third, 0);
    EXPECT_TRUE(slotBitmap(third) == page_);
}

namespace {

// Read calls the process made so far: the work a walk along a file's
// directory chain costs, whatever the machine's speed.
long long readCalls() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value) {
        if (key == "syscr:") {
            return value;
        }
    }
    return -1;
}

} // namespace

TEST_F(PageCountTest, TestingEveryPageOfALongFileWalksTheChainOnce) {
    constexpr int kPages = 10000;
    TiffLayout layout;
    layout.width = page_.width;
    layout.height = page_.height;
    const auto file = path("long.tif");
    ASSERT_TRUE(writeTiff(file, layout, {page_.bits}));
    appendRevisions(file, kPages - 1);
    ASSERT_EQ(KVLoadImage(nullptr, file.c_str(), 0), kPages);
    if (readCalls() < 0) {
        GTEST_SKIP() << "no read accounting in /proc/self/io";
    }
    // A few reads per page (counting the pages, then testing each): a walk
    // from the first directory for every page would be kPages^2 / 2.
    auto expectOneWalk = [&](int16_t expected) {
        const long long before = readCalls();
        EXPECT_EQ(KVTestTiff(file.c_str()), expected);
        EXPECT_LT(readCalls() - before, 6LL * kPages);
    };
    expectOneWalk(2);
    // The last page's answer still comes from the same single walk.
    std::string bytes = TempDir::read(file);
    const std::size_t entries = get16(bytes, get32(bytes, 4));
    const std::size_t last = bytes.size() - (2 + 12 * entries + 4);
    put16(bytes, entryAt(bytes, last, 259) + 8, 3);
    dir_.write("long.tif", bytes);
    expectOneWalk(-501);
}

TEST_F(PageCountTest, MarkerPages) {
    // A page file whose first directory is one ImageDescription entry.
    auto marker = [&](const std::string& name, const char* text) {
        std::string f(40, '\0');
        f[0] = f[1] = 'I';
        put16(f, 2, 42);
        put32(f, 4, 8);
        put16(f, 8, 1);
        put16(f, 10, 270);
        put16(f, 12, 2);
        put32(f, 14, 8);
        put32(f, 18, 26);
        put32(f, 22, 0);
        f.replace(26, 8, std::string(text, 8));
        return dir_.write(name, f).string();
    };
    const auto edoc = marker("edoc.tif", "KV_EDOC\0");
    EXPECT_EQ(KVLoadImage(nullptr, edoc.c_str(), 1), 32000);
    EXPECT_EQ(usedSlotCount(), 0);
    EXPECT_EQ(KVTestTiff(edoc.c_str()), 2);
    const auto other = marker("other.tif", "SOMETHIN");
    EXPECT_EQ(KVLoadImage(nullptr, other.c_str(), 1), -503);
}

TEST_F(PageCountTest, FileMissingFromItsFolderIsReadFromTheCluster) {
    const auto tree = dir_ / "archive.QBX";
    std::filesystem::create_directories(tree / "00" / "00" / "00");
    const auto file = (tree / "00" / "00" / "00" / "00000007.TIF").string();
    std::filesystem::rename(pageFile("00000007.TIF"), file);
    ASSERT_EQ(KVClusterAppend(tree.string().c_str(), file.c_str()), 1);
    std::filesystem::remove(file);

    EXPECT_EQ(KVLoadImage(nullptr, file.c_str(), 0), 1);
    const int16_t slot = KVLoadImage(nullptr, file.c_str(), 1);
    ASSERT_GT(slot, 0);
    EXPECT_STREQ(usedSlot(slot)->FileName, file.c_str());
    EXPECT_TRUE(slotBitmap(slot) == page_);
    EXPECT_EQ(KVLoadImage(nullptr, (tree / "00/00/00/00000008.TIF").string().c_str(), 1), -100);
}

TEST_F(PageCountTest, NamesAndMissingFiles) {
    const std::string longName(300, 'a');
    EXPECT_EQ(KVLoadImage(nullptr, longName.c_str(), 1), -3);
    EXPECT_EQ(KVLoadImage(nullptr, nullptr, 1), -3);
    EXPECT_EQ(KVLoadImage(nullptr, path("missing.tif").c_str(), 1), -100);
    EXPECT_EQ(KVGetFileType(path("missing.tif").c_str()), -100);
    const auto empty = dir_.write("empty.tif", "").string();
    EXPECT_EQ(KVLoadImage(nullptr, empty.c_str(), 1), -103);
    EXPECT_EQ(KVGetFileType(empty.c_str()), -103);
}

TEST_F(PageCountTest, DescriptionOffsetNearTheTopOfTheRangeIsNotFollowedIntoTheDirectory) {
    const auto file = pageFile("00000002.TIF");
    std::string f = TempDir::read(file);
    // Point every ImageDescription of every directory at 0xFFFFFFFC: added
    // to its length in 32 bits that offset wraps round to a small number.
    int patched = 0;
    for (uint32_t d = get32(f, 4); d != 0 && d + 2 <= f.size();) {
        const std::size_t entries = get16(f, d);
        for (std::size_t i = 0; i < entries; ++i) {
            const std::size_t at = d + 2 + 12 * i;
            if (get16(f, at) == 270 && get32(f, at + 4) >= 5) {
                put32(f, at + 8, 0xFFFFFFFCu);
                ++patched;
            }
        }
        d = get32(f, d + 2 + 12 * entries);
    }
    ASSERT_GT(patched, 0);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << f;
    // Private pages are no longer recognised, but nothing reads outside what
    // was read from the file.
    EXPECT_GE(KVLoadImage(nullptr, file.c_str(), 0), 0);
    EXPECT_GE(KVLoadImage(nullptr, file.c_str(), -1), 0);
    KVTestTiff(file.c_str());
}
