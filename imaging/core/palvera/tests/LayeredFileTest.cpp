// The layered page file as kvscan leaves it: the codec's page with the
// marks in its first directory and the KV_FPC tail page; what the outside
// TIFF tools make of it; pages of other layouts the codec writes.

#include "imaging/core/palvera/tests/LayeredFixtures.h"
#include "imaging/core/tests/TiffCheck.h"

#include "codec/include/pvcodec.h"

#include <gtest/gtest.h>

using namespace tvx::kvscan;
using namespace tvx::kvscan::test;

namespace {

// The directory entry of a tag: type, count, value field.
struct EntryView {
    uint32_t type = 0;
    uint32_t count = 0;
    uint32_t value = 0;
};
EntryView entryOf(const std::string& f, std::size_t dir, uint16_t tag) {
    const std::size_t at = entryAt(f, dir, tag);
    if (at == std::string::npos) {
        return {};
    }
    return {get16(f, at + 2), get32(f, at + 4), get32(f, at + 8)};
}

// What the outside tools said beyond warnings, with the one complaint the
// archive's tail page earns from tiffinfo left out: its two-entry
// directory (ImageDescription and Software) is the page file format's own
// and carries no image fields.
std::string toolComplaints(const std::string& errors) {
    std::string out;
    for (std::size_t at = 0; at < errors.size();) {
        const std::size_t end = std::min(errors.find('\n', at), errors.size());
        const std::string line = errors.substr(at, end - at);
        if (!line.empty() && line.find("Warning") == std::string::npos &&
            line.find("MissingRequired") == std::string::npos) {
            out += line + "\n";
        }
        at = end + 1;
    }
    return out;
}

class LayeredFile : public LayeredTest {};

} // namespace

TEST_F(LayeredFile, FirstDirectoryCarriesTheMarksAndLinksTheTail) {
    const int16_t slot = makeColourPage(160, 120);
    const auto file = path("page.tif");
    ASSERT_EQ(KVSaveImage(nullptr, file.c_str(), slot, 12), 1);
    const std::string f = bytesOf(file);
    ASSERT_EQ(f.substr(0, 4), std::string("II*\0", 4));
    ASSERT_EQ(get32(f, 4), 8u);

    const EntryView name = entryOf(f, 8, 269);
    EXPECT_EQ(name.type, 2u);
    EXPECT_EQ(name.count, 4u);
    EXPECT_EQ(f.substr(entryAt(f, 8, 269) + 8, 4), std::string("QPV\0", 4));
    // ImageDescription keeps the codec's link to its second directory,
    // which follows the first back to back.
    const uint32_t entries = get16(f, 8);
    const uint32_t nextField = 8 + 2 + 12 * entries;
    const EntryView description = entryOf(f, 8, 270);
    EXPECT_EQ(description.count, 4u);
    EXPECT_EQ(description.value, nextField + 4);
    EXPECT_EQ(f.substr(entryAt(f, description.value, 37637) + 8, 4), std::string("thm\0", 4));

    // The tail page on an even offset right after the codec's data.
    const uint32_t tail = get32(f, nextField);
    EXPECT_EQ(tail % 2, 0u);
    ASSERT_EQ(f.size(), tail + 30 + 8 + 21);
    EXPECT_EQ(get16(f, tail), 2u);
    const EntryView tailName = entryOf(f, tail, 270);
    EXPECT_EQ(tailName.type, 2u);
    EXPECT_EQ(tailName.count, 8u);
    EXPECT_EQ(tailName.value, tail + 30);
    const EntryView software = entryOf(f, tail, 305);
    EXPECT_EQ(software.count, 21u);
    EXPECT_EQ(software.value, tail + 38);
    EXPECT_EQ(get32(f, tail + 26), 0u);
    EXPECT_EQ(f.substr(tail + 30), std::string("KV_FPC\0\0QUILLBOX _KV-IMAGE_\0\0", 29));
    EXPECT_EQ(usedSlot(slot)->OutputFile, 0);
}

TEST_F(LayeredFile, OutsideToolsReadThePageAndDecodeItsMask) {
    const Bitmap page = sample::textPage(500, 400, 11);
    const int16_t slot = slotOf(page, 300, 300);
    const auto file = path("bilevel.tif");
    ASSERT_EQ(KVSaveImage(nullptr, file.c_str(), slot, 12), 1);
    std::string errors;
    EXPECT_EQ(runTool("tiffdump '" + file + "'", &errors), 0) << errors;
    EXPECT_EQ(toolComplaints(errors), "");
    runTool("tiffinfo -D '" + file + "'", &errors);
    EXPECT_EQ(toolComplaints(errors), "");
    // The mask of a page saved with the default settings is a Group 4
    // strip that libtiff decodes to the page.
    const auto rows = bilevelRows(file, 0);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(page.height));
    int differing = 0;
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            differing += (((rows[y][x >> 3] >> (7 - (x & 7))) & 1) != 0) != page.pixel(x, y);
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(LayeredFile, MaskOnlyPageLoadsAsBilevelSlotWithBlackAsSetBits) {
    // The codec delivers a mask-only page as 1-bit lines with a set bit
    // for white; the slot holds 1 for black.
    const Bitmap page = sample::textPage(203, 150, 12);
    std::vector<uint8_t> lines(page.bits.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        lines[i] = static_cast<uint8_t>(~page.bits[i]); // the codec's bitonal input: set bit white
    }
    const auto file = path("mask-only.tif");
    CodecPage codec{IPV_Colour_Bitonal, page.width, page.height, static_cast<int>(page.stride),
                    lines};
    ASSERT_TRUE(writeCodecPage(file, codec, true));
    const int16_t back = KVLoadImage(nullptr, file.c_str(), 1);
    ASSERT_GT(back, 0);
    EXPECT_EQ(pageInfo().colourType, 100u);
    EXPECT_EQ(usedSlot(back)->BitsPerPixel, 1);
    EXPECT_TRUE(slotBitmap(back) == page);
}

TEST_F(LayeredFile, CompressionSettingsShapeThePage) {
    palvera::PVCompressionParams p;
    p.maskCompression = 34690; // JBIG
    p.thumbnailWidth = 40;
    p.thumbnailHeight = 60;
    ASSERT_EQ(KVSetPVCompression(p.toBytes().data()), 1);
    const Bitmap page = sample::textPage(400, 300, 13);
    const int16_t slot = slotOf(page, 300, 300);
    const auto file = path("jbig.tif");
    ASSERT_EQ(KVSaveImage(nullptr, file.c_str(), slot, 12), 1);
    const std::string f = bytesOf(file);
    EXPECT_EQ(entryOf(f, 8, 259).value & 0xFFFF, 34690u);
    std::string errors;
    EXPECT_EQ(runTool("tiffdump '" + file + "'", &errors), 0) << errors;
    EXPECT_EQ(toolComplaints(errors), "");

    const int16_t back = KVLoadImage(nullptr, file.c_str(), 1);
    ASSERT_GT(back, 0);
    EXPECT_TRUE(slotBitmap(back) == page);
    const int16_t thumb = KVLoadImage(nullptr, file.c_str(), -2);
    ASSERT_GT(thumb, 0);
    EXPECT_LE(usedSlot(thumb)->Width, 40);
    EXPECT_LE(usedSlot(thumb)->Height, 60);
}
