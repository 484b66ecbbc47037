// The marks kvscan puts into the codec's first directory and their undoing
// for the codec's reads: what the codec reads back is what it wrote.

#include "imaging/core/palvera/tests/LayeredFixtures.h"

#include <gtest/gtest.h>

using namespace tvx::kvscan;
using namespace tvx::kvscan::test;

namespace {

// The reader keeps a reference to the bytes, so the string must outlive it. A read that starts at
// or past the end yields 0, and one that runs over the end is cut short: 8 bytes asked at 20 of a
// 26-byte string give 6.
tvx::kvscan::tiff::ReadAt readerOf(const std::string& bytes) {
    return [&bytes](uint64_t at, void* buffer, std::size_t count) -> int64_t {
        if (at >= bytes.size()) {
            return 0;
        }
        const std::size_t n = std::min<std::size_t>(count, bytes.size() - at);
        std::memcpy(buffer, bytes.data() + at, n);
        return static_cast<int64_t>(n);
    };
}

class PageMarks : public LayeredTest {};

} // namespace

TEST_F(PageMarks, RestorationGivesTheCodecItsOwnBytesBack) {
    CodecPage page{IPV_Colour_Grey, 120, 90, 120, std::vector<uint8_t>(120 * 90, 0xFF)};
    for (int y = 20; y < 60; ++y) {
        std::fill_n(page.lines.begin() + y * 120 + 30, 50, uint8_t{0});
    }
    const auto file = path("codec.tif");
    ASSERT_TRUE(writeCodecPage(file, page, false));
    const std::string original = bytesOf(file);

    palvera::FirstDirectory dir;
    ASSERT_EQ(palvera::readFirstDirectory(readerOf(original), dir), 1);
    // The position is optional and is dereferenced below, so the test stops here without it.
    ASSERT_TRUE(dir.yResolutionAt.has_value());
    const uint32_t tail = palvera::tailPosition(static_cast<uint32_t>(original.size()));
    std::string marked = original;
    // Here codecBytes holds the bytes to write into the file. Each replacement is as long as what
    // it replaces, so no offset in the file moves.
    for (const palvera::ChangedBytes& c : palvera::kvscanMarks(dir, tail, 77u)) {
        ASSERT_NE(c.length, 0);
        marked.replace(c.at, c.length, reinterpret_cast<const char*>(c.codecBytes.data()),
                       c.length);
    }
    EXPECT_EQ(get32(marked, dir.nextFieldAt), tail);
    EXPECT_EQ(get32(marked, *dir.yResolutionAt), 77u);
    EXPECT_NE(marked, original);

    palvera::FirstDirectory seen;
    ASSERT_EQ(palvera::readFirstDirectory(readerOf(marked), seen), 1);
    // The codec's own next-directory value survives in the description's value field. The undo can
    // therefore be worked out from the marked file alone, without dir.
    EXPECT_EQ(seen.descriptionValue, dir.nextValue);
    std::string restored = marked;
    palvera::restoreCodecBytes(reinterpret_cast<uint8_t*>(restored.data()), 0, restored.size(),
                               palvera::codecBytesOf(seen));
    EXPECT_EQ(restored, original);
}

TEST_F(PageMarks, OnlyPagesWithTheFirstDirectoryAtEightAreMarked) {
    palvera::FirstDirectory dir;
    // In turn: big-endian order, a first directory at 16, version 43 instead of 42, and a header
    // cut after four bytes. The explicit lengths keep the embedded zero bytes.
    for (const std::string& head :
         {std::string("MM\0*\0\0\0\x08", 8), std::string("II*\0\x10\0\0\0", 8),
          std::string("II+\0\x08\0\0\0", 8), std::string("II*\0", 4)}) {
        EXPECT_EQ(palvera::readFirstDirectory(readerOf(head), dir), -1);
    }
    // A first directory at 8 without the name entries, or cut short.
    std::string noNames("II*\0\x08\0\0\0\x01\0", 10);
    // One entry (tag 256, type 4, count 1, value 16) and a zero next offset make 26 bytes. Cutting
    // at 20 splits the entry's value, which starts at 18.
    noNames += std::string("\x00\x01\x04\0\x01\0\0\0\x10\0\0\0", 12) + std::string(4, '\0');
    EXPECT_EQ(palvera::readFirstDirectory(readerOf(noNames), dir), -503);
    EXPECT_EQ(palvera::readFirstDirectory(readerOf(noNames.substr(0, 20)), dir), -503);
}

TEST_F(PageMarks, TailPageLayout) {
    // The tail starts at an even offset: an odd file size is rounded up, an even one stays.
    EXPECT_EQ(palvera::tailPosition(1001), 1002u);
    EXPECT_EQ(palvera::tailPosition(1002), 1002u);
    const std::vector<uint8_t> extra = palvera::emptyExtraData();
    ASSERT_EQ(extra.size(), 21u);
    const auto page = palvera::buildTailPage(1002, extra);
    const std::string t(page.begin(), page.end());
    // 30 is the 2-byte entry count, two 12-byte entries and the 4-byte next offset; 8 bytes of
    // description and the extra data follow.
    ASSERT_EQ(t.size(), 30u + 8 + 21);
    EXPECT_EQ(get16(t, 0), 2u);
    // Offsets count from the start of the file, not of the page: 0x0408 is 1032, or 1002 + 30.
    EXPECT_EQ(t.substr(2, 12),
              std::string("\x0e\x01\x02\0\x08\0\0\0", 8) + std::string("\x08\x04\0\0", 4));
    EXPECT_EQ(t.substr(14, 8), std::string("\x31\x01\x02\0\x15\0\0\0", 8));
    EXPECT_EQ(get32(t, 22), 1002u + 38);
    EXPECT_EQ(get32(t, 26), 0u);
    EXPECT_EQ(t.substr(30), std::string("KV_FPC\0\0QUILLBOX _KV-IMAGE_\0\0", 29));
    // Extra data beyond what the format counts, or past 32-bit offsets.
    EXPECT_TRUE(palvera::buildTailPage(1002, std::vector<uint8_t>(65536, 1)).empty());
    // Only 16 bytes remain below 2^32 at this position, too few for the 59-byte page.
    EXPECT_TRUE(palvera::buildTailPage(0xFFFFFFF0u, extra).empty());
}
