// Bitonal pages: the mask is lossless, so a page comes back bit for bit, in
// both mask schemes and at several sizes; outside tools read what we write.
#include "CodecFixture.h"
#include "codec/mask/MaskScramble.h"
#include "platform/bytes/LittleEndian.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <tiffio.h>

using namespace pvctest;

namespace {

// One page size of the parameter grid below; each is paired with both mask schemes.
struct Size {
    int width;
    int height;
};

// The merged lines, cut to the image's own row length.
std::vector<uint8_t> rows(const Decoded& d, int rowBytes) {
    // Steps by the decoder's stride but copies only rowBytes, so the result can be compared with
    // Image::pixels directly. rowBytes must not exceed lineBytes, or the last row would be read
    // past its end.
    std::vector<uint8_t> out;
    for (int y = 0; y < d.height; ++y) {
        const uint8_t* p = d.pixels.data() + static_cast<size_t>(y) * d.lineBytes;
        out.insert(out.end(), p, p + rowBytes);
    }
    return out;
}

// Row padding bits carry no pixels.
std::vector<uint8_t> clearPadding(std::vector<uint8_t> rowsIn, int width, int height) {
    const int rowBytes = (width + 7) / 8;
    if (width % 8 != 0) {
        // Pixels fill a byte from the top bit, so the last byte keeps its upper width % 8 bits.
        // Width 13 leaves 5 pixels there: 0xFF << 3, cut to a byte, is 0xF8. A width such as 200
        // has no padding and must skip this, because a shift by 8 would wipe eight real pixels.
        const uint8_t keep = static_cast<uint8_t>(0xFF << (8 - width % 8));
        for (int y = 0; y < height; ++y) {
            rowsIn[static_cast<size_t>(y) * rowBytes + rowBytes - 1] &= keep;
        }
    }
    return rowsIn;
}

bool haveTool(const char* name) {
    // The shell that run starts answers this itself and exits with 0 only if it finds the name.
    return run(std::string("command -v ") + name) == 0;
}

} // namespace

class BitonalRoundTrip : public ::testing::TestWithParam<std::tuple<int, Size>> {};

TEST_P(BitonalRoundTrip, ComesBackBitForBit) {
    const auto [scheme, size] = GetParam();
    Image img = bitonalPage(size.width, size.height, 11);
    MemoryFile file;
    ASSERT_EQ(compress(img, {{IPV_Prop_MaskCompression, scheme}, {IPV_Prop_Resolution, 300}}, file),
              0);
    Decoded d = decode(file.bytes);
    ASSERT_EQ(d.result, 0);
    ASSERT_EQ(d.status, 0);
    // An exact comparison, not a bit test: a bitonal page that also reported another layer would
    // fail here.
    EXPECT_EQ(d.flags, IPV_Layer_Mask | IPV_Layer_PageComplete);
    ASSERT_EQ(d.width, size.width);
    ASSERT_EQ(d.height, size.height);
    // bitonalPage leaves its padding bits set, while the decoder may fill them otherwise, so both
    // sides are cleared before comparing.
    const int rowBytes = img.stride();
    EXPECT_EQ(clearPadding(rows(d, rowBytes), size.width, size.height),
              clearPadding(img.pixels, size.width, size.height));
}

// Two schemes times four sizes give eight cases. Widths 1, 13 and 1203 end in a partly used byte
// (1, 5 and 3 pixels), while 200 ends on a byte border.
INSTANTIATE_TEST_SUITE_P(Schemes, BitonalRoundTrip,
                         ::testing::Combine(::testing::Values(IPV_Scheme_Jbig, IPV_Scheme_Group4),
                                            ::testing::Values(Size{1, 1}, Size{13, 7},
                                                              Size{200, 150}, Size{1203, 611})));

TEST(BitonalPage, EmptyPageDecodesToWhite) {
    Image img = bitonalPage(77, 40, 1);
    // Overwrites the strokes as well, so the seed has no effect and every pixel is white.
    std::fill(img.pixels.begin(), img.pixels.end(), 0xFF);
    for (int scheme : {IPV_Scheme_Jbig, IPV_Scheme_Group4}) {
        MemoryFile file;
        ASSERT_EQ(compress(img, {{IPV_Prop_MaskCompression, scheme}}, file), 0);
        // Grey output gives one byte per pixel, which lets the loop below index by x without
        // unpacking bits.
        Decoded d = decode(file.bytes, 0, IPV_Colour_Grey);
        ASSERT_EQ(d.result, 0);
        for (int y = 0; y < d.height; ++y) {
            for (int x = 0; x < d.width; ++x) {
                ASSERT_EQ(d.pixels[static_cast<size_t>(y) * d.lineBytes + x], 255);
            }
        }
    }
}

TEST(BitonalPage, OutsideToolsReadTheFile) {
    if (!haveTool("tiffinfo") || !haveTool("tiffcp") || !haveTool("jbgtopbm")) {
        GTEST_SKIP() << "libtiff-tools and jbigkit-bin are needed";
    }
    Image img = bitonalPage(300, 120, 5);
    for (int scheme : {IPV_Scheme_Group4, IPV_Scheme_Jbig}) {
        MemoryFile file;
        ASSERT_EQ(
            compress(img, {{IPV_Prop_MaskCompression, scheme}, {IPV_Prop_Resolution, 200}}, file),
            0);
        const std::string path = tempPath("page" + std::to_string(scheme) + ".tif");
        writeFile(path, file.bytes);
        std::string out;
        EXPECT_EQ(run("tiffdump " + path, &out), 0) << out;
        EXPECT_NE(out.find("37637"), std::string::npos);
        // The verdict rests on the text rather than the exit code; run merges the error stream
        // into it, so messages printed there are searched too.
        run("tiffinfo " + path, &out);
        EXPECT_EQ(out.find("Error"), std::string::npos) << out;
        EXPECT_NE(out.find("Image Width: 300"), std::string::npos) << out;

        // The mask strip as the outside tools see it.
        const uint8_t* bit = file.bytes.data() + 8;
        uint32_t offset = 0;
        uint32_t bytes = 0;
        // A TIFF directory is a 16-bit entry count followed by 12-byte entries, with the tag at
        // byte 0 and the value at byte 8. Entry 3 thus starts at 8 + 2 + 36 = 46 in the file. Tags
        // 273 and 279 are the strip's offset and byte count, read here as values held in the entry
        // itself.
        for (uint32_t i = 0; i < tvx::le::u16(bit); ++i) {
            const uint8_t* e = bit + 2 + 12 * i;
            if (tvx::le::u16(e) == 273)
                offset = tvx::le::u32(e + 8);
            if (tvx::le::u16(e) == 279)
                bytes = tvx::le::u32(e + 8);
        }
        // Also proves that the loop found tag 279, since bytes starts at 0.
        ASSERT_GT(bytes, 0u);
        if (scheme == IPV_Scheme_Group4) {
            const std::string plain = tempPath("mask.tif");
            // The suffix ",0" picks the first directory, the mask, and "-c none" makes tiffcp
            // unpack the Group 4 data, so the pixels compared below come from a foreign decoder.
            ASSERT_EQ(run("tiffcp -c none " + path + ",0 " + plain, &out), 0) << out;
            TIFF* t = TIFFOpen(plain.c_str(), "r");
            ASSERT_NE(t, nullptr);
            uint16_t photometric = 0;
            TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
            // Photometric 1 means that 0 is black, the same sense as in bitonalPage, so the planes
            // compare without inverting.
            EXPECT_EQ(photometric, 1);
            std::vector<uint8_t> plane(img.pixels.size());
            for (int y = 0; y < 120; ++y) {
                ASSERT_EQ(
                    TIFFReadScanline(t, plane.data() + static_cast<size_t>(y) * img.stride(), y, 0),
                    1);
            }
            TIFFClose(t);
            EXPECT_EQ(clearPadding(plane, 300, 120), clearPadding(img.pixels, 300, 120));
            std::remove(plain.c_str());
        } else {
            std::vector<uint8_t> stream(file.bytes.begin() + offset,
                                        file.bytes.begin() + offset + bytes);
            // The seed needs the same width, height and resolution the page was compressed with;
            // 200 repeats the property set above. Scrambling is its own inverse, so this pass
            // leaves the JBIG stream that jbgtopbm can read.
            uint32_t state = pvc::maskScrambleSeed(300, 120, 200);
            pvc::maskScramble(state, stream.data(), stream.size());
            const std::string jbg = tempPath("mask.jbg");
            const std::string pbm = tempPath("mask.pbm");
            writeFile(jbg, stream);
            ASSERT_EQ(run("jbgtopbm " + jbg + " " + pbm, &out), 0) << out;
            std::vector<uint8_t> p = readFile(pbm);
            // "P4", width and height (padded by the tool), one white space.
            unsigned long w = 0;
            unsigned long h = 0;
            int used = 0;
            ASSERT_EQ(
                std::sscanf(reinterpret_cast<const char*>(p.data()), "P4 %lu %lu%n", &w, &h, &used),
                2);
            EXPECT_EQ(w, 300u);
            EXPECT_EQ(h, 120u);
            // %n stores the characters consumed and does not count towards the result of 2. A
            // header of "P4", newline, "300 120" gives used = 10, and the one white space behind
            // it puts the raster at 11.
            const size_t start = static_cast<size_t>(used) + 1;
            // Exactly one raster must follow: 38 bytes per row times 120 rows, 4560 bytes.
            ASSERT_EQ(p.size(), start + img.pixels.size());
            // PBM's 1 is the JBIG foreground; the plane keeps 1 for white.
            std::vector<uint8_t> plane(p.begin() + static_cast<std::ptrdiff_t>(start), p.end());
            EXPECT_EQ(clearPadding(plane, 300, 120), clearPadding(img.pixels, 300, 120));
            std::remove(jbg.c_str());
            std::remove(pbm.c_str());
        }
        std::remove(path.c_str());
    }
}
