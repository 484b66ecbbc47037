// The compression entry points: handles, properties, callbacks and the
// checks of the first line.
#include "CodecFixture.h"
#include "codec/Result.h"

#include <gtest/gtest.h>

using namespace pvctest;

namespace {

// Gives each test a fresh handle with a writer but no properties, so a test chooses what is
// missing. TearDown ends the handle while the file it writes to still exists.
class CompressHandle : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(IPV_Compress_StartProcess(&h, nullptr, nullptr), 0);
        IPV_Compress_SetCallback(h, IPV_Callback_Write,
                                 reinterpret_cast<void*>(&MemoryFile::write));
        IPV_Compress_SetCallback(h, IPV_Callback_WriteUser, &file);
    }
    void TearDown() override { IPV_Compress_EndProcess(h); }
    // Sets the four basic properties; leaving out the line count, for one, makes the first line
    // fail with -7.
    void required(int width, int lines, int type) {
        IPV_Compress_SetProp(h, IPV_Prop_BufferSize, 4096);
        IPV_Compress_SetProp(h, IPV_Prop_Width, width);
        IPV_Compress_SetProp(h, IPV_Prop_Lines, lines);
        IPV_Compress_SetProp(h, IPV_Prop_ColourType, type);
    }
    IPV_CompressProcess* h = nullptr;
    MemoryFile file;
};

int failingAlloc(void** block, size_t, size_t, void*) {
    *block = nullptr;
    // The code 77 appears nowhere else in these tests, so seeing it returned proves that the
    // allocator's own result is passed through.
    return 77;
}

} // namespace

TEST(CompressApi, EveryEntryPointRefusesOtherPointers) {
    // A live handle of the other kind is valid memory, so a null check is not enough: the entry
    // points have to recognise what the pointer leads to.
    IPV_DecompressProcess* d = nullptr;
    ASSERT_EQ(IPV_Decompress_StartProcess(&d, nullptr, nullptr), 0);
    auto* wrong = reinterpret_cast<IPV_CompressProcess*>(d);
    int32_t v = 0;
    uint8_t line[4] = {};
    for (IPV_CompressProcess* bad : {static_cast<IPV_CompressProcess*>(nullptr), wrong}) {
        EXPECT_EQ(IPV_Compress_AppendPage(bad), -5);
        EXPECT_EQ(IPV_Compress_SetProp(bad, 7, 1), -5);
        EXPECT_EQ(IPV_Compress_GetProp(bad, 7, &v), -5);
        EXPECT_EQ(IPV_Compress_SetCallback(bad, 5, nullptr), -5);
        EXPECT_EQ(IPV_Compress_Compress(bad, line, nullptr, 1), -5);
        EXPECT_EQ(IPV_Compress_EndProcess(bad), -5);
    }
    // The refused EndProcess calls above must have left this handle alone, so it is still ended by
    // its own function.
    IPV_Decompress_EndProcess(d);
    EXPECT_EQ(IPV_Compress_StartProcess(nullptr, nullptr, nullptr), -9);
    // Starts as a non-null value so that the check below shows StartProcess clearing it on
    // failure, not just leaving it untouched.
    IPV_CompressProcess* h = reinterpret_cast<IPV_CompressProcess*>(1);
    EXPECT_EQ(IPV_Compress_StartProcess(&h, failingAlloc, nullptr), 77);
    EXPECT_EQ(h, nullptr);
}

TEST_F(CompressHandle, PropertyChecks) {
    struct Case {
        int id;
        int32_t value;
        int expected;
    } cases[] = {
        {IPV_Prop_BackgroundCompression, 34690, -2},
        {IPV_Prop_BackgroundCompression, 34693, 0},
        {IPV_Prop_MaskCompression, 34692, -2},
        {IPV_Prop_MaskCompression, 4, 0},
        {IPV_Prop_BitsPerSample, 16, -3},
        {IPV_Prop_BitsPerSample, 1, 0},
        {IPV_Prop_Lines, 0, -3},
        {IPV_Prop_ColourType, 105, -3},
        {IPV_Prop_ForegroundLevels, 11, -3},
        {IPV_Prop_BackgroundQuality, 61, -3},
        {IPV_Prop_Resolution, 74, -3},
        {IPV_Prop_SegmentationMode, 204, -3},
        {IPV_Prop_Sensitivity, 101, -3},
        {IPV_Prop_Threshold, 256, -3},
        {IPV_Prop_BackgroundFactor, -1, -3},
        {IPV_Prop_BackgroundFactor, 0, 0},
        {IPV_Prop_MaskBytes, 1, -8},
        {IPV_Prop_Started, 1, -8},
        {16, 1, -2},
        {27, 1, -2},
        {35, 1, -2},
        {0, 1, -2},
        {IPV_Prop_LineStride, -5, 0},
    };
    // All cases run on one handle, so accepted values stay in force for the later ones. The
    // results separate unknown ids and unsupported schemes (-2), values out of range (-3) and
    // properties that can only be read (-8). A line stride of -5 is accepted at this stage.
    for (const Case& c : cases) {
        EXPECT_EQ(IPV_Compress_SetProp(h, c.id, c.value), c.expected) << c.id << "=" << c.value;
    }
    int32_t v = 0;
    IPV_Compress_SetProp(h, IPV_Prop_Sensitivity, 30);
    ASSERT_EQ(IPV_Compress_GetProp(h, IPV_Prop_Sensitivity, &v), 0);
    // The value is stored mirrored: 30 reads back as 70, which is 100 - 30.
    EXPECT_EQ(v, 70);
    // A refused value leaves the property as it was.
    IPV_Compress_GetProp(h, IPV_Prop_BitsPerSample, &v);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(IPV_Compress_GetProp(h, IPV_Prop_ForegroundCompression, &v), 0);
    // No case sets this property, so the value read is the handle's default.
    EXPECT_EQ(v, 34692);
    EXPECT_EQ(IPV_Compress_GetProp(h, IPV_Prop_Width, nullptr), -9);
    EXPECT_EQ(IPV_Compress_SetCallback(h, 7, nullptr), -6);
}

TEST_F(CompressHandle, LinesOfZeroLeaveTheRequiredPropertyUnset) {
    IPV_Compress_SetProp(h, IPV_Prop_BufferSize, 4096);
    IPV_Compress_SetProp(h, IPV_Prop_Width, 8);
    IPV_Compress_SetProp(h, IPV_Prop_ColourType, 101);
    // The refused 0 does not count as setting the property, which is why the first line then
    // reports a missing one with -7 and not a bad value.
    EXPECT_EQ(IPV_Compress_SetProp(h, IPV_Prop_Lines, 0), -3);
    uint8_t line[8] = {};
    EXPECT_EQ(IPV_Compress_Compress(h, line, nullptr, 1), -7);
}

TEST_F(CompressHandle, FirstLineChecks) {
    required(16, 4, IPV_Colour_Grey);
    uint8_t lines[64] = {};
    EXPECT_EQ(IPV_Compress_Compress(h, nullptr, nullptr, 1), -9);
    // The page has 4 lines, so 5 are refused as a whole, even on the first call.
    EXPECT_EQ(IPV_Compress_Compress(h, lines, nullptr, 5), -10);
    // One byte less than a grey row of 16. The setter takes it, and the mismatch with the width
    // only shows at the first line. It can still be set here because the two refused calls did not
    // start the page.
    IPV_Compress_SetProp(h, IPV_Prop_LineStride, 15);
    EXPECT_EQ(IPV_Compress_Compress(h, lines, nullptr, 1), -16);
}

TEST(CompressApi, MissingWriterAndZeroFactor) {
    IPV_CompressProcess* h = nullptr;
    IPV_Compress_StartProcess(&h, nullptr, nullptr);
    IPV_Compress_SetProp(h, IPV_Prop_BufferSize, 4096);
    IPV_Compress_SetProp(h, IPV_Prop_Width, 16);
    IPV_Compress_SetProp(h, IPV_Prop_Lines, 4);
    IPV_Compress_SetProp(h, IPV_Prop_ColourType, IPV_Colour_Grey);
    uint8_t lines[64] = {};
    // With all basic properties set, only the writer is missing. The failure leaves the handle
    // usable, so the test goes on with it.
    EXPECT_EQ(IPV_Compress_Compress(h, lines, nullptr, 1), -22);
    MemoryFile file;
    IPV_Compress_SetCallback(h, IPV_Callback_Write, reinterpret_cast<void*>(&MemoryFile::write));
    IPV_Compress_SetCallback(h, IPV_Callback_WriteUser, &file);
    // PropertyChecks shows the setter accepting 0; the first line then refuses it with -3.
    IPV_Compress_SetProp(h, IPV_Prop_BackgroundFactor, 0);
    EXPECT_EQ(IPV_Compress_Compress(h, lines, nullptr, 1), -3);
    IPV_Compress_EndProcess(h);
}

TEST_F(CompressHandle, SettingsFreezeOnceStarted) {
    required(16, 4, IPV_Colour_Bitonal);
    // A 16-pixel bitonal row takes 2 bytes, so this holds the whole page: one white line and three
    // black ones.
    uint8_t lines[8] = {0xFF, 0xFF};
    ASSERT_EQ(IPV_Compress_Compress(h, lines, nullptr, 1), 0);
    // Ids 16 and 99 are in the list on purpose: 16 gives -2 on a fresh handle but -11 here, so the
    // started check comes before the look at the id.
    for (int id : {1, 7, 13, 16, 28, 99}) {
        EXPECT_EQ(IPV_Compress_SetProp(h, id, 1), -11) << id;
    }
    EXPECT_EQ(IPV_Compress_AppendPage(h), -11);
    int32_t v = 0;
    IPV_Compress_GetProp(h, IPV_Prop_Started, &v);
    EXPECT_EQ(v, 1);
    IPV_Compress_GetProp(h, IPV_Prop_SegmentationMode, &v);
    EXPECT_EQ(v, 202);
    IPV_Compress_GetProp(h, IPV_Prop_LinesRemaining, &v);
    EXPECT_EQ(v, 3);
    // One line is used and three remain. Asking for four takes none of them, or the next call with
    // three would fail.
    EXPECT_EQ(IPV_Compress_Compress(h, lines, nullptr, 4), -10);
    ASSERT_EQ(IPV_Compress_Compress(h, lines, nullptr, 3), 0);
    // The page is written: nothing more is expected.
    EXPECT_EQ(IPV_Compress_Compress(h, lines, nullptr, 1), -10);
    // Zero lines are accepted even after the page is complete, unlike one line too many.
    EXPECT_EQ(IPV_Compress_Compress(h, lines, nullptr, 0), 0);
    IPV_Compress_GetProp(h, IPV_Prop_MaskBytes, &v);
    EXPECT_GT(v, 0);
    IPV_Compress_GetProp(h, IPV_Prop_HeaderBytes, &v);
    // The same 438 bytes that DirectoryBlockSizes computes for a first page with only a mask.
    EXPECT_EQ(v, 438);
    EXPECT_FALSE(file.bytes.empty());
}

TEST(CompressApi, MasklessForegroundIsRefused) {
    Image img = greyPage(32, 32, 1);
    MemoryFile file;
    // Only the mask is switched off; the foreground keeps its default compression, and that
    // combination is what gets refused.
    EXPECT_EQ(compress(img, {{IPV_Prop_MaskCompression, 0}}, file), -100);
}
