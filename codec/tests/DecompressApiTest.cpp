// The decompression entry points: handles and arguments, properties, push and
// pull mode, several pages, plain bitonal TIFF pages, thumbnails, rotation.
#include "CodecFixture.h"
#include "codec/Result.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tiffio.h>

using namespace pvctest;

namespace {

std::vector<uint8_t> bitonalFile(int width, int height, Settings settings = {}) {
    MemoryFile file;
    EXPECT_EQ(compress(bitonalPage(width, height, 9), settings, file), 0);
    return file.bytes;
}

// `settings` is taken by value, so the ratio added here does not reach the caller's list.
std::vector<uint8_t> greyFile(int width, int height, Settings settings = {}) {
    MemoryFile file;
    settings.push_back({IPV_Prop_CompressionRatio, 4});
    EXPECT_EQ(compress(greyPage(width, height, 9), settings, file), 0);
    return file.bytes;
}

// Gathers what the output callback receives. `bytes` joins all buffers in order, whatever their
// size, while `calls` counts buffers, not lines: 18 lines of 25 bytes sent through a 450-byte
// buffer are one call.
struct Lines {
    std::vector<uint8_t> bytes;
    int calls = 0;
};

// Output callback: appends the buffer to the `Lines` passed as user value and returns 0 to let the
// output go on.
int collect(const void* buffer, int32_t count, void* user) {
    auto* l = static_cast<Lines*>(user);
    const auto* p = static_cast<const uint8_t*>(buffer);
    l->bytes.insert(l->bytes.end(), p, p + count);
    ++l->calls;
    return 0;
}

// A decompression handle in push or pull mode over a file in memory.
class Session {
  public:
    // Registers the addresses of the members `file` and `lines` with the handle, so a Session must
    // stay where it was built and must not be copied. With `pull` false no read callback is set,
    // and the test has to push `file.bytes` itself.
    explicit Session(const std::vector<uint8_t>& bytes, bool pull = true) : file{bytes} {
        IPV_Decompress_StartProcess(&h, nullptr, nullptr);
        if (pull) {
            IPV_Decompress_SetCallback(h, IPV_Callback_Read,
                                       reinterpret_cast<void*>(&MemoryFile::read));
            IPV_Decompress_SetCallback(h, IPV_Callback_ReadUser, &file);
        }
        IPV_Decompress_SetCallback(h, IPV_Callback_Output, reinterpret_cast<void*>(&collect));
        IPV_Decompress_SetCallback(h, IPV_Callback_OutputUser, &lines);
    }
    // Runs before the members are destroyed, so the handle is gone before the file and lines its
    // callbacks point to.
    ~Session() { IPV_Decompress_EndProcess(h); }
    int32_t prop(int id) {
        // A value no test expects: if the call writes nothing, -77 comes back and the comparison
        // fails visibly. The return code and status are dropped, so tests that need them call
        // GetProp directly.
        int32_t v = -77;
        int status = 0;
        IPV_Decompress_GetProp(h, id, &v, &status);
        return v;
    }
    // Returns the result code and drops the status.
    int set(int id, int32_t value) {
        int status = 0;
        return IPV_Decompress_SetProp(h, id, value, &status);
    }
    // Merges with all three layers. The rectangle of zeros stands for the whole page, and the call
    // fills in the real extent, so a test that wants to see it passes its own `r`.
    int mergeAll(int num = 1, int den = 1, IPV_Rect* r = nullptr) {
        IPV_Rect whole{0, 0, 0, 0};
        int status = 0;
        int32_t flags = 0;
        // The three ones ask for mask, foreground and background, in that order; `num` / `den` is
        // the scale, so 1 and 2 give half size.
        return IPV_Decompress_Merge(h, 1, 1, 1, num, den, r != nullptr ? r : &whole, &status,
                                    &flags);
    }
    IPV_DecompressProcess* h = nullptr;
    MemoryFile file;
    Lines lines;
};

// Fails each request with a code of its own, so a test can tell whether the allocator's answer is
// passed on unchanged.
int neverAlloc(void** block, size_t, size_t, void*) {
    *block = nullptr;
    return 55;
}

// Asks to stop at the very first poll.
int stopNow(void*) {
    return 1;
}

} // namespace

// Runs each entry point with a null handle and with a live handle of the other kind. The second
// case shows that a handle is recognised by more than being non-null.
TEST(DecompressApi, EveryEntryPointRefusesOtherPointers) {
    IPV_CompressProcess* c = nullptr;
    IPV_Compress_StartProcess(&c, nullptr, nullptr);
    for (IPV_DecompressProcess* bad : {static_cast<IPV_DecompressProcess*>(nullptr),
                                       reinterpret_cast<IPV_DecompressProcess*>(c)}) {
        int status = 0;
        int32_t v = 0;
        // Valid places for the results, so the handle is the only bad argument in these calls.
        IPV_Rect r{};
        uint8_t b[4] = {};
        auto expectBad = [&](int rc) { EXPECT_EQ(rc, -5); };
        // Cleared before the call, so the 3 read afterwards must have been written by it, although
        // the handle was refused.
        status = 0;
        expectBad(IPV_Decompress_SetProp(bad, 7, 1, &status));
        EXPECT_EQ(status, 3);
        status = 0;
        expectBad(IPV_Decompress_GetProp(bad, 7, &v, &status));
        EXPECT_EQ(status, 3);
        expectBad(IPV_Decompress_SetCallback(bad, 7, nullptr));
        expectBad(IPV_Decompress_Decompress(bad, b, 4));
        expectBad(IPV_Decompress_GetNumberPages(bad, &v, &status));
        expectBad(IPV_Decompress_SetPage(bad, 0, &status));
        expectBad(IPV_Decompress_GetLayers(bad, &v));
        expectBad(IPV_Decompress_Merge(bad, 1, 1, 1, 1, 1, &r, &status, &v));
        expectBad(IPV_Decompress_Rotation(bad, 0, &status));
        expectBad(IPV_Decompress_CommitChanges(bad, &status));
        expectBad(IPV_Decompress_Thumbnail(bad, &status));
        expectBad(IPV_Decompress_NoTempFile(bad));
        expectBad(IPV_Decompress_EndProcess(bad));
    }
    // The refused EndProcess above must have left the compression handle alone, as it is ended
    // here by its own function.
    IPV_Compress_EndProcess(c);
    EXPECT_EQ(IPV_Decompress_StartProcess(nullptr, nullptr, nullptr), -9);
    IPV_DecompressProcess* h = nullptr;
    // The allocator's 55 comes through as the result, and the handle stays null.
    EXPECT_EQ(IPV_Decompress_StartProcess(&h, neverAlloc, nullptr), 55);
    EXPECT_EQ(h, nullptr);
}

// Follows one push handle from before its header to after it: a property that is not known yet is
// no error but result 0 with status 2.
TEST(DecompressApi, PropertiesBeforeAndAfterTheHeader) {
    Session s(bitonalFile(100, 50), false);
    int32_t v = 1234;
    int status = 0;
    EXPECT_EQ(IPV_Decompress_GetProp(s.h, IPV_Prop_Width, &v, &status), 0);
    EXPECT_EQ(status, 2);
    // The value is left untouched while the header is missing, so a caller has to look at the
    // status before using it.
    EXPECT_EQ(v, 1234);
    EXPECT_EQ(IPV_Decompress_GetProp(s.h, IPV_Prop_Width, nullptr, &status), -9);
    // Push the file, then select its page.
    ASSERT_EQ(IPV_Decompress_Decompress(s.h, s.file.bytes.data(),
                                        static_cast<int32_t>(s.file.bytes.size())),
              0);
    ASSERT_EQ(IPV_Decompress_SetPage(s.h, 0, &status), 0);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(s.prop(IPV_Prop_Width), 100);
    EXPECT_EQ(s.prop(IPV_Prop_Lines), 50);
    EXPECT_EQ(s.prop(IPV_Prop_ColourType), 100);
    EXPECT_EQ(s.prop(IPV_Prop_BitsPerSample), 1);
    EXPECT_EQ(s.prop(IPV_Prop_HeaderBytes), 438);
    EXPECT_EQ(s.prop(IPV_Prop_MaskCompression), 34690);
    // The default stride is one packed bilevel line: (100 + 7) / 8 = 13 bytes.
    EXPECT_EQ(s.prop(IPV_Prop_LineStride), 13);
    // Set to 0 so that the -1 below is known to come from the failing call, which does write the
    // value here.
    v = 0;
    EXPECT_EQ(IPV_Decompress_GetProp(s.h, IPV_Prop_SegmentationMode, &v, &status), -12);
    EXPECT_EQ(v, -1);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(IPV_Decompress_GetProp(s.h, 27, &v, &status), -2);
    // The cases run in order on one handle and build on each other: once the stride is 400, a
    // buffer of 100 is refused and one of 400 accepted, since the buffer has to hold at least one
    // stride. Width can be read but not set and answers -2, as the unknown id 27 did.
    struct Case {
        int id;
        int32_t value;
        int expected;
    } cases[] = {{IPV_Prop_BitsPerSample, 16, 0}, {IPV_Prop_BitsPerSample, 1, -3},
                 {IPV_Prop_ColourType, 99, -3},   {IPV_Prop_LineStride, 0, -3},
                 {IPV_Prop_LineStride, 400, 0},   {IPV_Prop_BufferSize, 100, -3},
                 {IPV_Prop_BufferSize, 400, 0},   {IPV_Prop_Width, 5, -2}};
    for (const Case& c : cases) {
        EXPECT_EQ(s.set(c.id, c.value), c.expected) << c.id;
    }
    // A null pointer with a non-zero count is refused.
    EXPECT_EQ(IPV_Decompress_Decompress(s.h, nullptr, 4), -9);
}

TEST(DecompressApi, ReadCallbackPairSwitchesToPullMode) {
    std::vector<uint8_t> bytes = bitonalFile(40, 20);
    MemoryFile file{bytes};
    IPV_DecompressProcess* h = nullptr;
    IPV_Decompress_StartProcess(&h, nullptr, nullptr);
    // This callback alone already puts the handle in pull mode, which is why the push below
    // answers -6.
    IPV_Decompress_SetCallback(h, IPV_Callback_Read, reinterpret_cast<void*>(&MemoryFile::read));
    // Only the callback: its user value is null, so reads see no file at all.
    int status = 0;
    EXPECT_EQ(IPV_Decompress_SetPage(h, 0, &status), -13);
    EXPECT_EQ(IPV_Decompress_Decompress(h, bytes.data(), 4), -6);
    // The user value may come later: the same handle then reads its page, in spite of the failed
    // attempt before.
    IPV_Decompress_SetCallback(h, IPV_Callback_ReadUser, &file);
    EXPECT_EQ(IPV_Decompress_SetPage(h, 0, &status), 0);
    EXPECT_EQ(status, 0);
    IPV_Decompress_EndProcess(h);
}

// Feeds the file in the smallest possible pieces, so that each header field, directory and layer
// is split between calls, and compares the pixels with those of `decode`.
TEST(DecompressApi, PushingOneByteAtATimeGivesTheSamePage) {
    std::vector<uint8_t> bytes = greyFile(120, 90);
    Decoded whole = decode(bytes);
    ASSERT_EQ(whole.result, 0);
    Session s(bytes, false);
    int status = 0;
    int32_t pages = 0;
    EXPECT_EQ(IPV_Decompress_GetNumberPages(s.h, &pages, &status), 0);
    // Before any byte has arrived, the page count is answered with result 0 and status 2.
    EXPECT_EQ(status, 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        ASSERT_EQ(IPV_Decompress_Decompress(s.h, &bytes[i], 1), 0) << i;
    }
    ASSERT_EQ(IPV_Decompress_SetPage(s.h, 0, &status), 0);
    ASSERT_EQ(status, 0);
    int32_t flags = 0;
    ASSERT_EQ(IPV_Decompress_GetLayers(s.h, &flags), 0);
    // 0x1E keeps bits 1 to 4 and drops bit 0, which this test leaves open.
    EXPECT_EQ(flags & 0x1E, IPV_Layer_Mask | IPV_Layer_Foreground | IPV_Layer_Background |
                                IPV_Layer_PageComplete);
    s.set(IPV_Prop_LineStride, whole.lineBytes);
    // Seven lines per buffer do not divide the 90 lines evenly, so the last buffer is a partial
    // one. The grouping does not affect the comparison, because `collect` joins the buffers.
    s.set(IPV_Prop_BufferSize, whole.lineBytes * 7);
    ASSERT_EQ(s.mergeAll(), 0);
    EXPECT_EQ(s.lines.bytes, whole.pixels);
}

// Stops the input half way and continues on the same handle: a merge that lacks data answers 0
// with status 2 and may simply be called again.
TEST(DecompressApi, PushModeWaitsForMissingBytes) {
    std::vector<uint8_t> bytes = greyFile(64, 48);
    Session s(bytes, false);
    int status = 0;
    const int32_t half = static_cast<int32_t>(bytes.size() / 2);
    ASSERT_EQ(IPV_Decompress_Decompress(s.h, bytes.data(), half), 0);
    ASSERT_EQ(IPV_Decompress_SetPage(s.h, 0, &status), 0);
    // Half of the file is enough to select the page, though not to merge it.
    EXPECT_EQ(status, 0);
    s.set(IPV_Prop_LineStride, 64);
    s.set(IPV_Prop_BufferSize, 64);
    IPV_Rect whole{0, 0, 0, 0};
    int32_t flags = 0;
    EXPECT_EQ(IPV_Decompress_Merge(s.h, 1, 1, 1, 1, 1, &whole, &status, &flags), 0);
    EXPECT_EQ(status, 2);
    // Pushes start at the first byte not yet given; taking the size minus `half` also covers an
    // odd size.
    ASSERT_EQ(IPV_Decompress_Decompress(s.h, bytes.data() + half,
                                        static_cast<int32_t>(bytes.size()) - half),
              0);
    EXPECT_EQ(IPV_Decompress_Merge(s.h, 1, 1, 1, 1, 1, &whole, &status, &flags), 0);
    EXPECT_EQ(status, 0);
    // One stride per buffer: one line per output call.
    EXPECT_EQ(s.lines.calls, 48);
}

// Builds a file of three pages with different sizes and kinds, so that a wrongly selected page
// shows in its width.
TEST(DecompressApi, AppendedPagesAreCountedAndSelected) {
    MemoryFile file;
    ASSERT_EQ(compress(bitonalPage(64, 40, 1), {}, file), 0);
    const std::vector<uint8_t> first = file.bytes;
    ASSERT_EQ(compress(greyPage(50, 30, 2), {{IPV_Prop_CompressionRatio, 4}}, file, true), 0);
    ASSERT_EQ(compress(bitonalPage(33, 21, 3), {{IPV_Prop_MaskCompression, 4}}, file, true), 0);
    // Both input modes have to give the same count and the same pages.
    for (bool pull : {true, false}) {
        Session s(file.bytes, pull);
        int status = 0;
        int32_t pages = 0;
        // In pull mode the handle fetches the bytes itself, so only the push session is fed.
        if (!pull) {
            IPV_Decompress_Decompress(s.h, file.bytes.data(),
                                      static_cast<int32_t>(file.bytes.size()));
        }
        ASSERT_EQ(IPV_Decompress_GetNumberPages(s.h, &pages, &status), 0);
        EXPECT_EQ(pages, 3);
        // Indexed by page number, not by the order of the visits.
        const int widths[3] = {64, 50, 33};
        // The order goes back as well as forward, so pages already passed must still be reachable,
        // even those that were pushed.
        for (int page : {2, 0, 1}) {
            ASSERT_EQ(IPV_Decompress_SetPage(s.h, page, &status), 0) << page;
            ASSERT_EQ(status, 0);
            EXPECT_EQ(s.prop(IPV_Prop_Width), widths[page]);
        }
    }
    Decoded third = decode(file.bytes, 2);
    ASSERT_EQ(third.result, 0);
    EXPECT_EQ(third.width, 33);
    // Every page and directory starts on a word boundary.
    Decoded second = decode(file.bytes, 1, IPV_Colour_Grey);
    EXPECT_EQ(second.result, 0);
    EXPECT_EQ(second.width, 50);
}

// Makes an append fail part way through its output and checks that the pages already in the file
// survive.
TEST(DecompressApi, FailedAppendLeavesTheOldFileIntact) {
    MemoryFile file;
    ASSERT_EQ(compress(greyPage(80, 60, 1), {{IPV_Prop_CompressionRatio, 4}}, file), 0);
    const std::vector<uint8_t> before = file.bytes;
    // Writes from this offset on fail. It lies 600 bytes past the old end, so the failure comes
    // after the new page may have been partly written.
    file.failWritesFrom = static_cast<int64_t>(before.size()) + 600;
    EXPECT_EQ(compress(greyPage(80, 60, 2), {{IPV_Prop_CompressionRatio, 4}}, file, true), -100);
    // Cuts off whatever part of the new page was written, leaving the old range to compare. Equal
    // bytes mean that the old page's directory has no lasting link to the unfinished one.
    file.bytes.resize(before.size());
    EXPECT_EQ(file.bytes, before);
    Decoded d = decode(file.bytes);
    EXPECT_EQ(d.result, 0);
}

TEST(DecompressApi, NoTempFileMeansPushedPagesCannotBeReadBack) {
    MemoryFile file;
    ASSERT_EQ(compress(bitonalPage(64, 40, 1), {}, file), 0);
    ASSERT_EQ(compress(bitonalPage(32, 20, 2), {}, file, true), 0);
    Session s(file.bytes, false);
    int status = 0;
    int32_t pages = 0;
    IPV_Decompress_GetNumberPages(s.h, &pages, &status);
    // Called before any byte is pushed, so the handle knows from the start not to keep what goes
    // by.
    IPV_Decompress_NoTempFile(s.h);
    IPV_Decompress_Decompress(s.h, file.bytes.data(), static_cast<int32_t>(file.bytes.size()));
    IPV_Decompress_GetNumberPages(s.h, &pages, &status);
    // Pages are still counted, since the directories pass through the handle as they are pushed.
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(IPV_Decompress_SetPage(s.h, 1, &status), 0);
    // The page exists but its bytes are gone, so selecting it succeeds with status 2, the same
    // answer as for data that has not arrived.
    EXPECT_EQ(status, 2);
}

// A bilevel TIFF written by libtiff, without the codec's layers, has to decode as a page with a
// mask and nothing else, in pull and in push mode.
TEST(DecompressApi, PlainGroup4TiffIsAMaskOnlyPage) {
    const std::string path = tempPath("plain.tif");
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(t, nullptr);
    const int w = 90, h = 40;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 80.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 80.0f);
    // The unit is centimetres on purpose, to check the conversion to dots per inch further down.
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_CENTIMETER);
    // Puts the whole image in one strip.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
    std::vector<uint8_t> row((w + 7) / 8);
    for (int y = 0; y < h; ++y) {
        for (size_t i = 0; i < row.size(); ++i) {
            row[i] = static_cast<uint8_t>(y % 5 == 0 ? 0xF0 : 0x00); // 1 is black here
        }
        TIFFWriteScanline(t, row.data(), y, 0);
    }
    // The directory is complete on disk only after this call.
    TIFFClose(t);
    std::vector<uint8_t> bytes = readFile(path);
    std::remove(path.c_str());

    // Grey output has one byte per pixel, so an index into `pixels` within a line is the x
    // position, and `lineBytes` leads to the next line.
    Decoded d = decode(bytes, 0, IPV_Colour_Grey);
    ASSERT_EQ(d.result, 0);
    EXPECT_EQ(d.width, w);
    EXPECT_EQ(d.pixels[0], 0);             // black
    EXPECT_EQ(d.pixels[4], 255);           // white
    EXPECT_EQ(d.pixels[d.lineBytes], 255); // line 1 is white
    Session s(bytes, false);
    int status = 0;
    const int32_t half = static_cast<int32_t>(bytes.size() / 2);
    IPV_Decompress_Decompress(s.h, bytes.data(), half);
    int32_t flags = 0;
    // The outcome is not checked here: libtiff writes the directory after the image data, so half
    // of the file need not contain all of it. The call after the second push has to succeed.
    IPV_Decompress_SetPage(s.h, 0, &status);
    IPV_Decompress_Decompress(s.h, bytes.data() + half, static_cast<int32_t>(bytes.size()) - half);
    IPV_Decompress_SetPage(s.h, 0, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(IPV_Decompress_GetLayers(s.h, &flags), 0);
    // Compared without a bit mask, so a foreground or background flag would fail the test.
    EXPECT_EQ(flags, IPV_Layer_Mask | IPV_Layer_PageComplete);
    EXPECT_EQ(s.prop(IPV_Prop_MaskCompression), 4);
    // 80 x 2.54 = 203.2, reported as 203.
    EXPECT_EQ(s.prop(IPV_Prop_Resolution), 203); // 80 per cm
    // Size of the plain bitmap over size of the file, in integer division: 90 x 40 = 3600 bits, so
    // a file of 200 bytes would give 3600 / 1600 = 2.
    EXPECT_EQ(s.prop(IPV_Prop_CompressionRatio), w * h / (8 * static_cast<int>(bytes.size())));
}

// A valid TIFF of a kind the decoder does not take. After the refusal the handle has to behave as
// if no header had been read.
TEST(DecompressApi, EightBitTiffIsRefusedAndTheHandleResets) {
    const std::string path = tempPath("grey.tif");
    TIFF* t = TIFFOpen(path.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 8);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 2);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    uint8_t row[8] = {};
    TIFFWriteScanline(t, row, 0, 0);
    TIFFWriteScanline(t, row, 1, 0);
    TIFFClose(t);
    std::vector<uint8_t> bytes = readFile(path);
    std::remove(path.c_str());
    Session s(bytes);
    int status = 0;
    EXPECT_EQ(IPV_Decompress_SetPage(s.h, 0, &status), -13);
    int32_t v = 0;
    IPV_Decompress_GetProp(s.h, IPV_Prop_Width, &v, &status);
    // Status 2 is also what a new handle answers, so nothing of the refused page is left to read.
    EXPECT_EQ(status, 2);
}

TEST(DecompressApi, ThumbnailOutputAndItsErrors) {
    std::vector<uint8_t> noThumb = bitonalFile(60, 40);
    Session a(noThumb);
    int status = 0;
    // The page is selected first, so the -17 below is about the absent thumbnail and not about an
    // absent page.
    IPV_Decompress_SetPage(a.h, 0, &status);
    EXPECT_EQ(IPV_Decompress_Thumbnail(a.h, &status), -17);

    MemoryFile file;
    // The thumbnail is limited to 25 x 25 for a page of 250 x 350, so the height decides the
    // reduction.
    ASSERT_EQ(compress(greyPage(250, 350, 4),
                       {{IPV_Prop_ThumbnailCompression, 34692},
                        {IPV_Prop_ThumbnailWidth, 25},
                        {IPV_Prop_ThumbnailHeight, 25},
                        {IPV_Prop_ThumbnailBytes, 4000},
                        {IPV_Prop_ThumbnailQuality, 60},
                        {IPV_Prop_CompressionRatio, 4}},
                       file),
              0);
    Session s(file.bytes);
    ASSERT_EQ(IPV_Decompress_SetPage(s.h, 0, &status), 0);
    // F = max(ceil(250/25), ceil(350/25)) = 14: 18 x 25.
    EXPECT_EQ(s.prop(IPV_Prop_ThumbnailWidth), 18);
    // Both sides are divided by the same factor and rounded up: 250 / 14 gives 18 and 350 / 14 is
    // exactly 25.
    EXPECT_EQ(s.prop(IPV_Prop_ThumbnailHeight), 25);
    s.set(IPV_Prop_ColourType, IPV_Colour_Grey);
    // A grey line of the thumbnail takes 18 bytes, so a stride of 10 can be set but is refused
    // with -16 once output is asked for.
    s.set(IPV_Prop_LineStride, 10);
    s.set(IPV_Prop_BufferSize, 10);
    EXPECT_EQ(IPV_Decompress_Thumbnail(s.h, &status), -16);
    s.set(IPV_Prop_LineStride, 18);
    s.set(IPV_Prop_BufferSize, 18);
    ASSERT_EQ(IPV_Decompress_Thumbnail(s.h, &status), 0);
    EXPECT_EQ(status, 0);
    // The buffer holds one stride, so each line is a call of its own.
    EXPECT_EQ(s.lines.calls, 25);
    EXPECT_EQ(s.lines.bytes.size(), 18u * 25u);

    // A quarter turn: 25 lines become 18 lines of 25 pixels.
    ASSERT_EQ(IPV_Decompress_Rotation(s.h, 0, &status), 0);
    EXPECT_EQ(s.prop(IPV_Prop_ThumbnailWidth), 25);
    // Clears the first thumbnail's lines and count, which would otherwise be added to.
    s.lines = Lines{};
    s.set(IPV_Prop_LineStride, 25);
    // Room for all 18 turned lines at once, which is why a single call follows.
    s.set(IPV_Prop_BufferSize, 25 * 18);
    ASSERT_EQ(IPV_Decompress_Thumbnail(s.h, &status), 0);
    EXPECT_EQ(s.lines.calls, 1);
    EXPECT_EQ(s.lines.bytes.size(), 25u * 18u);
}

TEST(DecompressApi, RotationCyclesAndTurnsTheMergedPage) {
    std::vector<uint8_t> bytes = bitonalFile(40, 24);
    Session s(bytes);
    int status = 0;
    ASSERT_EQ(IPV_Decompress_SetPage(s.h, 0, &status), 0);
    // Refused before anything is turned; the four turns that follow still end at the original
    // width.
    EXPECT_EQ(IPV_Decompress_Rotation(s.h, 3, &status), -3);
    // Four quarter turns in the same direction make a full circle, so the width has to be 40
    // again.
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(IPV_Decompress_Rotation(s.h, 0, &status), 0);
    }
    EXPECT_EQ(s.prop(IPV_Prop_Width), 40);
    // Modes 0 and 2 both swap width and height, so the width goes from 40 to 24, back to 40 and
    // then to 24 with the second mode 2. The page stays turned for the merge and the commit below.
    IPV_Decompress_Rotation(s.h, 0, &status);
    IPV_Decompress_Rotation(s.h, 2, &status);
    EXPECT_EQ(s.prop(IPV_Prop_Width), 40);
    IPV_Decompress_Rotation(s.h, 2, &status);
    EXPECT_EQ(s.prop(IPV_Prop_Width), 24);
    EXPECT_EQ(s.prop(IPV_Prop_Lines), 40);
    // 24 bilevel pixels fill exactly 3 bytes, and 300 bytes have room for more than the 40 lines.
    s.set(IPV_Prop_LineStride, 3);
    s.set(IPV_Prop_BufferSize, 300);
    IPV_Rect r{0, 0, 0, 0};
    ASSERT_EQ(s.mergeAll(1, 1, &r), 0);
    // The rectangle of zeros comes back holding the extent of the turned page, not of the stored
    // one.
    EXPECT_EQ(r.right, 24);
    EXPECT_EQ(r.bottom, 40);

    // Committing writes the turned page; it reads back turned.
    MemoryFile out{bytes};
    // The target is a copy of the input and separate from the session's own file, so the source
    // being read does not change, and parts the commit does not write are present already.
    IPV_Decompress_SetCallback(s.h, IPV_Callback_Write,
                               reinterpret_cast<void*>(&MemoryFile::write));
    IPV_Decompress_SetCallback(s.h, IPV_Callback_WriteUser, &out);
    ASSERT_EQ(IPV_Decompress_CommitChanges(s.h, &status), 0);
    EXPECT_EQ(status, 0);
    // A new handle without any rotation call: the width of 24 can only come from the file itself.
    Session again(out.bytes);
    IPV_Decompress_SetPage(again.h, 0, &status);
    EXPECT_EQ(again.prop(IPV_Prop_Width), 24);
}

// The handle has a reader but no write callback, so a commit answers -25 with status 3.
TEST(DecompressApi, CommitNeedsAWriter) {
    Session s(bitonalFile(16, 16));
    int status = 0;
    EXPECT_EQ(IPV_Decompress_CommitChanges(s.h, &status), -25);
    EXPECT_EQ(status, 3);
}

// Tries one bad argument at a time on a single handle, with valid merges in between possible
// because a refused call leaves the handle usable.
TEST(DecompressApi, MergeArgumentsAndAbort) {
    Session s(greyFile(64, 40));
    int status = 0;
    int32_t flags = 0;
    ASSERT_EQ(IPV_Decompress_SetPage(s.h, 0, &status), 0);
    s.set(IPV_Prop_LineStride, 64);
    s.set(IPV_Prop_BufferSize, 64 * 4);
    IPV_Rect r{0, 0, 0, 0};
    // A scale with numerator 0 is refused.
    EXPECT_EQ(IPV_Decompress_Merge(s.h, 1, 1, 1, 0, 1, &r, &status, &flags), -13);
    EXPECT_EQ(IPV_Decompress_Merge(s.h, 1, 1, 1, 1, 1, nullptr, &status, &flags), -100);
    // At least one of the three layers has to be asked for.
    EXPECT_EQ(IPV_Decompress_Merge(s.h, 0, 0, 0, 1, 1, &r, &status, &flags), -13);
    EXPECT_EQ(IPV_Decompress_Merge(s.h, 0, 1, 1, 1, 1, &r, &status, &flags),
              -13); // foreground without mask
    // The page is 64 pixels wide, so a right edge of 65 is one too far.
    IPV_Rect outside{0, 0, 65, 10};
    EXPECT_EQ(IPV_Decompress_Merge(s.h, 1, 1, 1, 1, 1, &outside, &status, &flags), -13);
    IPV_Rect part{10, 8, 40, 20};
    ASSERT_EQ(IPV_Decompress_Merge(s.h, 1, 0, 1, 1, 1, &part, &status, &flags), 0);
    // The foreground was not asked for, so its flag is missing although the file has that layer.
    EXPECT_EQ(flags & 0xF, IPV_Layer_Mask | IPV_Layer_Background);
    // 640 bytes are 10 strides of 64, matching the span 20 - 10 between the last and first values
    // of `part`. Each line takes a whole stride even though the rectangle is narrower than the
    // page.
    EXPECT_EQ(s.lines.bytes.size(), 64u * 10u);
    s.set(IPV_Prop_BufferSize, 64);
    s.set(IPV_Prop_LineStride, 65);
    s.set(IPV_Prop_LineStride, 64);
    s.set(IPV_Prop_ColourType, IPV_Colour_RGB);
    // An RGB line takes 64 x 3 = 192 bytes, more than the stride of 64, hence -16.
    EXPECT_EQ(IPV_Decompress_Merge(s.h, 1, 1, 1, 1, 1, &r, &status, &flags), -16);
    // Now the stride fits the line but the buffer of 64 bytes cannot hold one stride, which gives
    // the other code, -15.
    s.set(IPV_Prop_LineStride, 192);
    EXPECT_EQ(IPV_Decompress_Merge(s.h, 1, 1, 1, 1, 1, &r, &status, &flags), -15);
    // With stride and buffer both valid, the abort callback is the only thing left that can stop
    // the merge.
    s.set(IPV_Prop_BufferSize, 192);
    IPV_Decompress_SetCallback(s.h, IPV_Callback_Abort, reinterpret_cast<void*>(&stopNow));
    s.lines = Lines{};
    EXPECT_EQ(IPV_Decompress_Merge(s.h, 1, 1, 1, 1, 1, &r, &status, &flags), -26);
    EXPECT_EQ(status, 3);
    // A stopped merge reports no layer as delivered.
    EXPECT_EQ(flags, 0);
}

// Lines sit a stride apart in the output buffer; what lies past a line's own
// bytes is zero in every hand-over, also after a wider merge at the same
// stride, and a wide stride changes no line.
TEST(DecompressApi, BytesPastEachLineStayZeroAtAWideStride) {
    Session s(greyFile(64, 40));
    int status = 0;
    ASSERT_EQ(IPV_Decompress_SetPage(s.h, 0, &status), 0);
    // Sets up one output format, merges the page and returns a copy of all bytes received. It
    // reuses the session, so what an earlier merge left in its buffers could show up in a later
    // one.
    auto mergeAt = [&](int type, int stride, int num, int den) {
        s.set(IPV_Prop_ColourType, type);
        // The buffer is made large before the stride changes and cut to three strides afterwards,
        // so it is never set below the stride in force.
        s.set(IPV_Prop_BufferSize, 1 << 16);
        s.set(IPV_Prop_LineStride, stride);
        // Three lines per buffer make the 40 lines of the page take several hand-overs, so padding
        // is also checked in a buffer that is used again.
        s.set(IPV_Prop_BufferSize, stride * 3);
        s.lines = Lines{};
        EXPECT_EQ(s.mergeAll(num, den), 0);
        return s.lines.bytes;
    };
    struct Case {
        int type;
        int num;
        int den;
        // Bytes a line really needs: 64 x 3 for RGB, 64 for grey, and for bilevel at half size 32
        // pixels / 8 = 4.
        int lineBytes;
    };
    // The widest format comes first. Its lines fill 192 bytes of the wide stride, so in the grey
    // merge bytes 64 to 191 are where remains would appear.
    const Case cases[] = {
        {IPV_Colour_RGB, 1, 1, 192},
        {IPV_Colour_Grey, 1, 1, 64},
        {IPV_Colour_Bitonal, 1, 2, 4},
    };
    // Wider than each of the lines above, and not a multiple of 4, so padding also works at an
    // uneven stride.
    constexpr int kWide = 250;
    for (const Case& c : cases) {
        const std::vector<uint8_t> tight = mergeAt(c.type, c.lineBytes, c.num, c.den);
        const std::vector<uint8_t> wide = mergeAt(c.type, kWide, c.num, c.den);
        // The tight merge has no padding, so its size gives the number of lines: 40 at full size,
        // 20 at half.
        const std::size_t lines = tight.size() / static_cast<std::size_t>(c.lineBytes);
        // Without any lines the loops below would pass without checking anything.
        ASSERT_GT(lines, 0u) << c.type;
        // The last line is padded to the full stride as well.
        ASSERT_EQ(wide.size(), lines * kWide) << c.type;
        for (std::size_t j = 0; j < lines; ++j) {
            const uint8_t* line = wide.data() + j * kWide;
            ASSERT_EQ(std::memcmp(line, tight.data() + j * c.lineBytes,
                                  static_cast<std::size_t>(c.lineBytes)),
                      0)
                << c.type << " line " << j;
            for (int k = c.lineBytes; k < kWide; ++k) {
                ASSERT_EQ(line[k], 0) << c.type << " line " << j << " byte " << k;
            }
        }
    }
}

namespace {

// Shared by a test and its abort callback: `calls` counts the polls, `stopAt` is the poll that
// answers stop.
struct Countdown {
    int calls = 0;
    int stopAt = 0;
};

// Stops at exactly one poll. The count moves on at each call, so the decode that resumes
// afterwards is not stopped again.
int stopOnce(void* user) {
    auto* c = static_cast<Countdown*>(user);
    return ++c->calls == c->stopAt ? 1 : 0;
}

} // namespace

// Stops a mask decode in the middle and lets a later call finish it. The number of polls, one per
// row, shows how many rows were decoded in all.
TEST(DecompressApi, AbortDuringTheMaskResumesWhereItStopped) {
    MemoryFile file;
    ASSERT_EQ(compress(bitonalPage(200, 300, 8), {{IPV_Prop_MaskCompression, 4}}, file), 0);
    Decoded whole = decode(file.bytes);
    ASSERT_EQ(whole.result, 0);
    Session s(file.bytes);
    // `calls` starts at 0 and the 100th poll stops, a third of the way through the 300 rows.
    Countdown countdown{0, 100};
    IPV_Decompress_SetCallback(s.h, IPV_Callback_Abort, reinterpret_cast<void*>(&stopOnce));
    IPV_Decompress_SetCallback(s.h, IPV_Callback_AbortUser, &countdown);
    int status = 0;
    int32_t flags = 0;
    // The header arrives with the mask, whose decode stops at row 100.
    ASSERT_EQ(IPV_Decompress_SetPage(s.h, 0, &status), 0);
    // The stop does not make selecting the page fail, as the header is already known.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(countdown.calls, 100);
    // Asking for the layers continues the unfinished mask. Starting over would bring the count to
    // 100 + 300 = 400 instead of 300.
    ASSERT_EQ(IPV_Decompress_GetLayers(s.h, &flags), 0);
    EXPECT_EQ(flags, IPV_Layer_Mask | IPV_Layer_PageComplete);
    // The rows after the stop were decoded once, not again from the top.
    EXPECT_EQ(countdown.calls, 300);
    // The polls have been checked, so the callback is taken out before the merge.
    IPV_Decompress_SetCallback(s.h, IPV_Callback_Abort, nullptr);
    s.set(IPV_Prop_LineStride, whole.lineBytes);
    s.set(IPV_Prop_BufferSize, whole.lineBytes * 7);
    ASSERT_EQ(s.mergeAll(), 0);
    // Equal pixels show that the decoder's state at row 100 survived the stop, as Group 4 codes
    // each row relative to the one above.
    EXPECT_EQ(s.lines.bytes, whole.pixels);
}

TEST(CompressPaths, OverridePlaneAppendToEmptyAndBaselineLayers) {
    // An override plane of all non-zero bytes keeps every pixel out of the
    // mask: the mask is all white and all colour goes into the background.
    Image img = greyPage(64, 48, 6);
    // One byte per pixel of the 64 x 48 page. `override` is a keyword only in certain places, so
    // it can name a variable.
    std::vector<uint8_t> override(64 * 48, 1);
    MemoryFile file;
    ASSERT_EQ(compress(img, {{IPV_Prop_CompressionRatio, 2}}, file, false, override.data()), 0);
    // Decodes with the mask alone, the other two layers switched off, so that only the mask
    // decides the pixels.
    Decoded maskOnly = decode(file.bytes, 0, IPV_Colour_Grey, true, false, false);
    ASSERT_EQ(maskOnly.result, 0);
    for (size_t i = 0; i < maskOnly.pixels.size(); ++i) {
        ASSERT_EQ(maskOnly.pixels[i], 255) << i;
    }

    // Appending to an empty file writes a first page with the file header.
    MemoryFile empty;
    // Append is requested although there is no file to append to.
    ASSERT_EQ(compress(bitonalPage(40, 30, 1), {}, empty, true), 0);
    // A little-endian TIFF starts with the letters II.
    EXPECT_EQ(empty.bytes[0], 'I');
    EXPECT_EQ(decode(empty.bytes).result, 0);

    // A layer of 1 MB or more is coded strip by strip whatever was asked.
    MemoryFile big;
    // 1024 x 1024 grey pixels are 1,048,576 bytes, exactly 1 MB. The background factor of 1 below
    // keeps the layer at full size, so it reaches the limit.
    Image large = greyPage(1024, 1024, 2);
    ASSERT_EQ(compress(large,
                       {{IPV_Prop_SegmentationMode, 203},
                        {IPV_Prop_BackgroundFactor, 1},
                        {IPV_Prop_CompressionRatio, 40}},
                       big),
              0);
    Session s(big.bytes);
    int status = 0;
    ASSERT_EQ(IPV_Decompress_SetPage(s.h, 0, &status), 0);
    EXPECT_EQ(s.prop(IPV_Prop_BackgroundCompression), 34693);
    // In this segmentation mode the page has a background only, and the compression of the other
    // two layers reads as 0.
    EXPECT_EQ(s.prop(IPV_Prop_MaskCompression), 0);
    EXPECT_EQ(s.prop(IPV_Prop_ForegroundCompression), 0);
}

// Each case compresses and decodes the same page with a value at the edge of its range; the page
// must keep its width of 64.
TEST(CompressPaths, ExtremeButValidSettings) {
    // A reduction factor beyond the page gives a one-block layer; a very high
    // resolution a wide classification window; both make readable pages.
    struct Case {
        const char* name;
        Settings settings;
    } cases[] = {
        {"factor beyond the page",
         {{IPV_Prop_BackgroundFactor, 100000}, {IPV_Prop_ForegroundFactor, 7777}}},
        {"very high resolution",
         {{IPV_Prop_Resolution, 2000000000}, {IPV_Prop_SegmentationMode, 200}}},
        {"one level asked", {{IPV_Prop_BackgroundLevels, 1}, {IPV_Prop_ForegroundLevels, 2}}},
        {"tiny thumbnail",
         {{IPV_Prop_ThumbnailCompression, 34693},
          {IPV_Prop_ThumbnailWidth, 1},
          {IPV_Prop_ThumbnailHeight, 1}}},
    };
    for (const Case& c : cases) {
        MemoryFile file;
        // The case is const, so the ratio is added to a copy of its settings.
        Settings s = c.settings;
        s.push_back({IPV_Prop_CompressionRatio, 4});
        // ASSERT ends the test here, since without a file there is nothing to decode; the checks
        // after it only report.
        ASSERT_EQ(compress(greyPage(64, 48, 3), s, file), 0) << c.name;
        Decoded d = decode(file.bytes, 0, IPV_Colour_Grey);
        EXPECT_EQ(d.result, 0) << c.name;
        EXPECT_EQ(d.width, 64) << c.name;
    }
}
