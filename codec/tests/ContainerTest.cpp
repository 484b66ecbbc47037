// The page container: directory block sizes and layout, parsing back what was
// written, relocation, and the scrambling step of the JBIG stream.
#include "codec/container/PageDirectory.h"
#include "codec/container/PageParser.h"
#include "codec/mask/MaskScramble.h"
#include "platform/bytes/LittleEndian.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using namespace pvc;

namespace {

// The smallest usual page: a bitonal mask of 1000 bytes, with fore and back layers that carry no
// data. Offsets are left for pageWriteDirectory to fill in.
PageDescriptor maskOnlyPage() {
    PageDescriptor p;
    p.pageIndex = 0;
    p.pageCount = 1;
    p.xResNum = p.yResNum = 300;
    p.mask = LayerRecord{2480, 3508, 1, 34690, 1, 0, 1, 1000};
    p.fore.photometric = p.back.photometric = 1;
    p.fore.samples = p.back.samples = 1;
    return p;
}

} // namespace

TEST(Container, DirectoryBlockSizes) {
    PageDescriptor first = maskOnlyPage();
    // The 8 is the file header and the 16 the two resolution fractions. A directory takes 2 + 12 *
    // entries + 4 bytes, so 186 means 15 entries and 114 means 9. The first page keeps directories
    // for its empty fore and back layers.
    EXPECT_EQ(pageDirectorySize(first, true), 438u); // 8 + 186 + 114 + 114 + 16

    PageDescriptor appended = maskOnlyPage();
    appended.back = LayerRecord{827, 1170, 8, 34692, 2, 0, 3, 500};
    // An appended page has no file header, and its empty fore layer gets no directory, which
    // leaves a single 114 for the back layer.
    EXPECT_EQ(pageDirectorySize(appended, false), 316u); // 186 + 114 + 16

    PageDescriptor noMask = maskOnlyPage();
    noMask.mask.scheme = 0;
    noMask.mask.bytes = 0;
    noMask.back = appended.back;
    // 146 is the 8-byte header plus 138, a first directory of 11 entries: without a mask it has
    // four fewer.
    EXPECT_EQ(pageDirectorySize(noMask, true), 146u + 228u + 16u);

    std::strcpy(first.documentName, "Invoice 42");
    // Ten characters and the closing zero are added; the entry that points to them is already
    // counted.
    EXPECT_EQ(pageDirectorySize(first, true), 438u + 11u);
}

TEST(Container, WrittenBlockParsesBack) {
    PageDescriptor page = maskOnlyPage();
    page.thumb = LayerRecord{69, 98, 8, 34692, 2, 0, 3, 700};
    page.back = LayerRecord{827, 1170, 8, 34693, 2, 0, 3, 5000};
    std::strcpy(page.documentName, "Scan");
    std::strcpy(page.description, "A longer description");
    page.orientation = 6;
    const uint32_t size = pageDirectorySize(page, true);
    // Room for the block and the three layers' data. The data stay zero, since only sizes and
    // offsets are checked.
    std::vector<uint8_t> file(size + 700 + 1000 + 5000, 0);
    // Also writes the computed offsets back into page, which the checks below rely on. Data are
    // laid out as thumb, mask, back.
    pageWriteDirectory(page, file.data(), 0, 0);

    // Every "next" offset points right behind its directory; data follow the block.
    EXPECT_EQ(page.thumb.offset, size);
    EXPECT_EQ(page.mask.offset, size + 700);
    EXPECT_EQ(page.back.offset, size + 700 + 1000);

    PageScan scan;
    // Fills scan, which pageParse then takes as input, so this check has to come first.
    ASSERT_EQ(pageCheck(file.data(), file.size(), 0, scan), kCheckComplete);
    EXPECT_EQ(scan.dirCount, 4); // bit, thm, for, bac
    EXPECT_EQ(scan.nextPage, 0u);
    PageDescriptor parsed;
    ASSERT_EQ(pageParse(file.data(), file.size(), 0, scan, 0, parsed), kCheckComplete);
    EXPECT_EQ(parsed.mask.width, 2480u);
    EXPECT_EQ(parsed.mask.bytes, 1000u);
    EXPECT_EQ(parsed.thumb.offset, page.thumb.offset);
    EXPECT_EQ(parsed.back.scheme, 34693);
    // The empty fore layer still has a directory, counted above, but no data.
    EXPECT_EQ(parsed.fore.bytes, 0u);
    EXPECT_EQ(parsed.orientation, 6);
    EXPECT_STREQ(parsed.documentName, "Scan");
    EXPECT_STREQ(parsed.description, "A longer description");
    EXPECT_EQ(parsed.xResNum, 300u);

    // Cut short anywhere inside the block: wait for more bytes, never refuse.
    for (uint32_t cut = 0; cut < size; cut += 7) {
        // Every seventh length is tried, starting with no bytes at all.
        EXPECT_EQ(pageCheck(file.data(), cut, 0, scan), kCheckMoreBytes) << cut;
    }
}

TEST(Container, PageNumberRules) {
    PageDescriptor page = maskOnlyPage();
    std::vector<uint8_t> file(pageDirectorySize(page, true) + 1000, 0);
    struct Case {
        uint16_t index, count;
        int expected;
    } cases[] = {{2, 2, kCheckInvalid}, {0, 65535, kCheckComplete}, {1, 3, kCheckComplete}};
    // Numbers count from 0, so page 2 of 2 is refused while 1 of 3 passes. pageCheck accepts all
    // three; the rule is applied in pageParse. One buffer serves every case because the numbers do
    // not change the block's size.
    for (const Case& c : cases) {
        page.pageIndex = c.index;
        page.pageCount = c.count;
        pageWriteDirectory(page, file.data(), 0, 0);
        PageScan scan;
        ASSERT_EQ(pageCheck(file.data(), file.size(), 0, scan), kCheckComplete);
        PageDescriptor parsed;
        EXPECT_EQ(pageParse(file.data(), file.size(), 0, scan, 0, parsed), c.expected)
            << c.index << "/" << c.count;
    }
}

TEST(Container, RelocationMovesOffsetsButNotZeroOrInlineValues) {
    PageDescriptor page = maskOnlyPage();
    page.back = LayerRecord{827, 1170, 8, 34692, 2, 0, 3, 500};
    std::strcpy(page.documentName, "Name that is long");
    std::vector<uint8_t> block(pageDirectorySize(page, false));
    // Written as if the block lay at offset 5000 of a file, so its offsets are not zero and a
    // shift is visible.
    pageWriteDirectory(page, block.data(), 5000, 0);
    std::vector<uint8_t> moved = block;
    ASSERT_TRUE(chainRelocate(moved.data(), moved.size(), 12));
    const uint32_t entries = tvx::le::u16(moved.data());
    for (uint32_t i = 0; i < entries; ++i) {
        const uint8_t* before = block.data() + 2 + 12 * i;
        const uint8_t* after = moved.data() + 2 + 12 * i;
        const uint16_t tag = tvx::le::u16(before);
        // These tags hold offsets here: strip data, the two resolutions and the document name,
        // which is too long for the 4 bytes inside an entry. All other entries hold plain values,
        // which a blind shift would damage.
        const bool offset = tag == 273 || tag == 282 || tag == 283 || tag == 269;
        const uint32_t was = tvx::le::u32(before + 8);
        // An offset of 0 means there is nothing to point to, so it must stay 0.
        EXPECT_EQ(tvx::le::u32(after + 8), offset && was != 0 ? was + 12 : was) << tag;
    }
    // The link to the next directory sits right behind the last entry, at byte 182 for 15 entries,
    // and has to move too.
    EXPECT_EQ(tvx::le::u32(moved.data() + 2 + 12 * entries),
              tvx::le::u32(block.data() + 2 + 12 * entries) + 12);
}

TEST(Container, ScramblingTwiceRestoresTheBytes) {
    std::vector<uint8_t> bytes(10000);
    std::mt19937 rng(7);
    for (auto& b : bytes) {
        b = static_cast<uint8_t>(rng());
    }
    std::vector<uint8_t> copy = bytes;
    uint32_t state = maskScrambleSeed(2480, 3508, 300);
    // The state carries across chunks: two pieces scramble like one.
    maskScramble(state, copy.data(), 333);
    maskScramble(state, copy.data() + 333, copy.size() - 333);
    // Guards against a scrambler that does nothing, which would pass the final check.
    EXPECT_NE(copy, bytes);
    // The state has moved on, so it is seeded again with the same numbers. This pass runs in one
    // piece, so it restores the bytes only if the split at 333 made no difference.
    state = maskScrambleSeed(2480, 3508, 300);
    maskScramble(state, copy.data(), copy.size());
    EXPECT_EQ(copy, bytes);
}
