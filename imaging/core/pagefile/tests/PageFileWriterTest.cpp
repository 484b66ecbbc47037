/*
 * Runs page files through the slot calls, from creating an image through coded data, RenderMinipic
 * and FinishPageFile, and then checks the bytes left on disk. Bilevel pages are expected to hold
 * three TIFF directories (page, KV_FP1, KV_FP0), colour pages end in KV_FPS and KV_FPD, and the
 * two direct savers write a single directory. Many checks read fixed offsets: the first directory
 * starts at 8, has a 2-byte count and 12 bytes per entry, and an entry's value sits 8 bytes into
 * it. Others decode the result with libtiff or command line tools. The JPEG slot writer is one
 * shared setting, so a test that exchanges it puts the real one back.
 */
#include "imaging/core/pagefile/PageFileWriter.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/display/RenderMinipic.h"
#include "imaging/core/extradata/IndexRecord.h"
#include "imaging/core/jpeg/JpegWriter.h"
#include "imaging/core/pagefile/JpegSlotWriter.h"
#include "imaging/core/pagefile/PrivatePages.h"
#include "imaging/core/tests/PageFileFixture.h"
#include "imaging/core/tests/PageWriting.h"
#include "testsupport/TempDir.h"

#include <cstring>

using namespace tvx::kvscan;
using namespace tvx::kvscan::test;
using tvx::test::TempDir;

namespace {

class PageFileWriterTest : public SlotTest {
  protected:
    // GoogleTest builds a new fixture object for each test, so every test gets its own directory
    // and the files it names cannot meet those of another test.
    TempDir dir;
    std::string path(const std::string& name) { return (dir / name).string(); }
};

TEST_F(PageFileWriterTest, BilevelLayoutOfTheDocumentedExample) {
    std::string name = path("00000001.TIF");
    int16_t slot = KVCreateImage(nullptr, 1728, 2200, 200, 200, name.c_str(), 4);
    ASSERT_GT(slot, 0);
    // Only the number of these bytes matters to the offsets checked below; nothing in this test
    // decodes them.
    appendCodedData(slot, std::vector<uint8_t>(30000, 0x55));
    ASSERT_EQ(RenderMinipic(slot), 1);
    ASSERT_EQ(FinishPageFile(slot, true), 1);
    // 198 bytes of header, directory and resolutions, 30000 of data, 2396 for KV_FP1, 2384 for
    // KV_FP0 and 12 for the closing string make 34990.
    EXPECT_EQ(usedSlot(slot)->FileBytes, 34990u);
    KVUnloadImage(slot);

    std::string f = TempDir::read(name);
    ASSERT_EQ(f.size(), 34990u);
    EXPECT_EQ(f.substr(0, 2), "II");
    EXPECT_EQ(get32(f, 4), 8u);
    EXPECT_EQ(get16(f, 8), 14u);
    // The link follows the 14 entries: 8 + 2 + 14 * 12 = 178. With its 4 bytes and two 8-byte
    // resolutions the data starts at 198, so the next directory lies at 198 + 30000 = 30198.
    EXPECT_EQ(get32(f, 178), 30198u);                 // next directory: KV_FP1
    EXPECT_EQ(get32(f, 8 + 2 + 12 * 10 + 8), 30000u); // StripByteCounts
    EXPECT_EQ(get32(f, 8 + 2 + 12 * 9 + 8), 2200u);   // RowsPerStrip
    EXPECT_EQ(get16(f, 30198), 13u);
    EXPECT_EQ(f.substr(30198 + 162, 8), std::string("KV_FP1\0\0", 8));
    // 13 entries put the link at 2 + 13 * 12 = 158 and the name at 162. After the 8 name bytes
    // come 2226 plane bytes: 30198 + 170 + 2226 = 32594.
    EXPECT_EQ(get32(f, 30198 + 158), 32594u); // KV_FP0
    // With 12 entries the name moves to 2 + 12 * 12 + 4 = 150. The plane then ends at 32594 + 158
    // + 2226 = 34978, where the Software string begins.
    EXPECT_EQ(f.substr(32594 + 150, 8), std::string("KV_FP0\0\0", 8));
    EXPECT_EQ(get32(f, 30198 + 2 + 12 * 12 + 4), 12u);    // Software count
    EXPECT_EQ(get32(f, 30198 + 2 + 12 * 12 + 8), 34978u); // Software offset
    EXPECT_EQ(f.substr(34978), std::string("_KV-IMAGE_\0\0", 12));
}

TEST_F(PageFileWriterTest, Group4PageFileReadsBackThroughLibtiffAndTools) {
    std::string name = path("00000002.TIF");
    int16_t slot = KVCreateImage(nullptr, 300, 200, 300, 300, name.c_str(), 4);
    ASSERT_GT(slot, 0);
    fillNoise(slot, 11);
    for (int x = 0; x < 300; ++x) { // a black frame row
        setBilevelPixel(slot, x, 0, true);
    }
    // The data must be real Group 4 here, because libtiff decodes it again below and compares it
    // with the slot's pixels.
    appendCodedData(slot, libtiffGroup4(slot, path("scratch.tif")));
    std::vector<uint8_t> record(kIndexRecordBytes, ' ');
    // 15 characters are copied over the blanks without a terminating zero, so the rest of the
    // record stays spaces and the whole record can be compared later.
    std::memcpy(record.data(), "Test _KV-IMAGE_", 15);
    ASSERT_EQ(KVSetImageIndexData(slot, record.data()), 1);
    ASSERT_EQ(RenderMinipic(slot), 1);
    ASSERT_EQ(FinishPageFile(slot, true), 1);
    // The rows are copied out while the slot still exists; after KVUnloadImage they could no
    // longer be read from it.
    std::vector<uint8_t> expected = packedRows(slot);
    KVUnloadImage(slot);

    std::string why;
    EXPECT_TRUE(outsideToolsAccept(name, 3, &why)) << why;
    auto rows = bilevelRows(name, 0);
    ASSERT_EQ(rows.size(), 200u);
    for (std::size_t y = 0; y < rows.size(); ++y) {
        // A row of 300 pixels packs into 38 bytes (37.5 rounded up), which is also the step
        // between rows in the expected data.
        ASSERT_EQ(0, std::memcmp(rows[y].data(), expected.data() + y * 38, 38)) << y;
    }
    // Each thumbnail plane is 159 rows of 14 bytes, or 112 pixels, which gives the 2226 bytes seen
    // in the layout test.
    EXPECT_EQ(bilevelRows(name, 1).size(), 159u);
    EXPECT_EQ(bilevelRows(name, 2).size(), 159u);
    std::vector<uint8_t> back(kIndexRecordBytes);
    EXPECT_EQ(KVGetImageIndexData(name.c_str(), back.data()), 1);
    EXPECT_EQ(back, record);
}

TEST_F(PageFileWriterTest, DoubledRowsAreStoredOnceAndThumbnailKeepsAspect) {
    std::string name = path("00000003.TIF");
    // A fax page 1,728 wide with 1,100 scanned rows at 200 x 100 dpi.
    int16_t slot = KVCreateImage(nullptr, 1728, 1100, 200, 100, name.c_str(), 257);
    ASSERT_GT(slot, 0);
    // The slot holds each scanned row twice to make the pixels square, so 1100 rows become 2200 in
    // memory. The file has to state 1100 again.
    ASSERT_EQ(usedSlot(slot)->Height, 2200);
    appendCodedData(slot, packedRows(slot));
    ASSERT_EQ(RenderMinipic(slot), 1);
    ASSERT_EQ(FinishPageFile(slot, true), 1);
    KVUnloadImage(slot);
    std::string f = TempDir::read(name);
    EXPECT_EQ(get32(f, 8 + 2 + 12 * 2 + 8), 1100u); // ImageLength
    EXPECT_EQ(get32(f, 8 + 2 + 12 * 9 + 8), 1100u); // RowsPerStrip
    // The two resolutions follow the link at 178: the horizontal one at 182, the vertical
    // numerator at 190.
    EXPECT_EQ(get32(f, 190), 100u);                 // YResolution as scanned
    std::string why;
    EXPECT_TRUE(outsideToolsAccept(name, 3, &why)) << why;
}

TEST_F(PageFileWriterTest, WidePageThumbnailPlanesShowLightGrayBelow) {
    std::string name = path("00000004.TIF");
    int16_t slot = KVCreateImage(nullptr, 900, 300, 300, 300, name.c_str(), 257);
    ASSERT_GT(slot, 0);
    appendCodedData(slot, packedRows(slot)); // an all-white page
    ASSERT_EQ(RenderMinipic(slot), 1);
    // 300 rows scaled by 112 / 900 give 37.3, cut to 37. The page therefore fills thumbnail rows 0
    // to 36, and row 36 is its black border.
    EXPECT_EQ(usedSlot(usedSlot(slot)->ThumbnailSlot)->ZoomedHeight, 37);
    ASSERT_EQ(FinishPageFile(slot, true), 1);
    KVUnloadImage(slot);
    // Directory 1 holds the high bit of each thumbnail pixel and directory 2 the low bit; both
    // have to be read together to tell the gray levels apart.
    auto high = bilevelRows(name, 1);
    auto low = bilevelRows(name, 2);
    ASSERT_EQ(high.size(), 159u);
    // Inside the page: white; its last column and row: black (both bits);
    // below the page: light gray (low bit only).
    EXPECT_EQ(high[10][0], 0x00);
    EXPECT_EQ(low[10][0], 0x00);
    // Byte 13 is the last of the 14 in a row, and its lowest bit is pixel 111, the right edge of
    // the thumbnail.
    EXPECT_EQ(high[10][13] & 1, 1);
    EXPECT_EQ(low[10][13] & 1, 1);
    EXPECT_EQ(high[36][5], 0xFF);
    EXPECT_EQ(low[36][5], 0xFF);
    // Row 100 lies well below the 37 rows of the page, so it shows the fill and not the scan.
    EXPECT_EQ(high[100][5], 0x00);
    EXPECT_EQ(low[100][5], 0xFF);
}

TEST_F(PageFileWriterTest, NearlyBlackThumbnailCellsStayBlackInThePlanes) {
    // A black page reduced strongly gives level 4 cells.
    int16_t slot = KVCreateImage(nullptr, 2480, 3508, 300, 300, path("b.TIF").c_str(), 257);
    ASSERT_GT(slot, 0);
    std::memset(slotPixels(*usedSlot(slot)), 0xFF,
                static_cast<std::size_t>(usedSlot(slot)->Stride) * 3508);
    // The pixels were set directly and not through appendCodedData, so the count of filled rows
    // has to be set by hand before the thumbnail is rendered.
    usedSlot(slot)->RowsAppended = 3508;
    ASSERT_EQ(RenderMinipic(slot), 1);
    EXPECT_EQ(slotRowFromTop(*usedSlot(usedSlot(slot)->ThumbnailSlot), 5)[5], 4);
    uint8_t plane[kPlaneBytes];
    ASSERT_EQ(WriteThumbnailPlane(plane, slot, true), 2226);
    // Offset 5 * 14 is the first byte of thumbnail row 5, that is pixels 0 to 7. Both planes must
    // read 0xFF, since a bit missing from either would turn black into a gray.
    EXPECT_EQ(plane[5 * 14], 0xFF);
    ASSERT_EQ(WriteThumbnailPlane(plane, slot, false), 2226);
    EXPECT_EQ(plane[5 * 14], 0xFF);
}

TEST_F(PageFileWriterTest, FinishWithoutOutputFileAndPlaneErrors) {
    // This slot has neither an output file nor a rendered thumbnail: the first makes
    // FinishPageFile refuse, the second makes the plane writer return BadRecord.
    int16_t slot = makeBilevel(100, 100);
    EXPECT_EQ(FinishPageFile(slot, true), rc::Refused);
    uint8_t plane[kPlaneBytes];
    EXPECT_EQ(WriteThumbnailPlane(plane, slot, true), rc::BadRecord);
    EXPECT_EQ(WriteThumbnailPlane(plane, 0, true), rc::BadSlot);
}

TEST_F(PageFileWriterTest, RgbPageFileHasOneDirectoryAndTheRows) {
    int16_t slot = makeColour(5, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            uint8_t* p = colourPixel(slot, x, y);
            // The slot keeps blue, green, red. Each sample follows its own formula, so an
            // exchanged channel, column or row shows up in the values read back.
            p[0] = static_cast<uint8_t>(10 * x);      // blue
            p[1] = static_cast<uint8_t>(50 * y);      // green
            p[2] = static_cast<uint8_t>(200 + x + y); // red
        }
    }
    std::string name = path("rgb.tif");
    auto file = createFile(name);
    ASSERT_TRUE(file);
    ASSERT_EQ(SaveRgbPageFile(*file, slot), 1);
    file->close();
    std::string f = TempDir::read(name);
    // 216 bytes come before the pixels, followed by 3 rows of 5 * 3 = 15 bytes without padding.
    ASSERT_EQ(f.size(), 216u + 45u);
    // After 15 entries the link is at 8 + 2 + 15 * 12 = 190; zero there ends the chain after one
    // directory.
    EXPECT_EQ(get32(f, 190), 0u);
    std::string why;
    EXPECT_TRUE(outsideToolsAccept(name, 1, &why)) << why;
    TiffPtr t = openTiff(name);
    std::vector<uint8_t> row(15);
    ASSERT_GE(TIFFReadScanline(t.get(), row.data(), 2, 0), 0);
    // For x = 4 and y = 2 the formulas give red 200 + 4 + 2 = 206, green 50 * 2 = 100 and blue 10
    // * 4 = 40, now in red, green, blue order.
    EXPECT_EQ(row[3 * 4 + 0], 206); // red of (4, 2)
    EXPECT_EQ(row[3 * 4 + 1], 100);
    EXPECT_EQ(row[3 * 4 + 2], 40);

    // Any handle in this field marks the slot as writing a page already. The slot never opened
    // file 5, so the field is set back to 0 afterwards.
    usedSlot(slot)->OutputFile = 5;
    EXPECT_EQ(SaveRgbPageFile(*file, slot), rc::AlreadyWriting);
    usedSlot(slot)->OutputFile = 0;
}

// The quality goes into the text, so a test can tell from the file which quality the thumbnail was
// asked for.
int16_t fakeJpeg(OpenFile& file, int, int quality) {
    // Stands for the JPEG binding: a recognisable odd-length stream.
    std::string bytes = "\xFF\xD8 fake jpeg q" + std::to_string(quality) + "\xFF\xD9";
    return file.write(bytes.data(), bytes.size()) ? 1 : -104;
}

TEST_F(PageFileWriterTest, ColourPrivatePagesLayout) {
    setJpegSlotWriter(&fakeJpeg);
    std::string name = path("00000005.TIF");
    int16_t slot = KVCreateImage_Ext(nullptr, 40, 30, 150, 150, name.c_str(), 1, 8, 3);
    ASSERT_GT(slot, 0);
    std::vector<uint8_t> data(3 * 40 * 30 + 1, 0x80); // odd length: pad before KV_FPS
    appendCodedData(slot, data);
    // When the page is finished this field has to hold the length of the coded data, so it is
    // filled in by hand here.
    usedSlot(slot)->DataOffset = static_cast<uint32_t>(data.size());
    ASSERT_EQ(RenderMinipic(slot), 1);
    ASSERT_EQ(FinishPageFile(slot, true), 1);
    KVUnloadImage(slot);
    setJpegSlotWriter(&jpeg::WriteSlotAsJpeg);

    std::string f = TempDir::read(name);
    // The data ends at 216 + 3601 = 3817, which is odd; one pad byte moves the directory to 3818,
    // as TIFF wants directories on even offsets.
    const uint32_t q = 216 + 3601 + 1;
    EXPECT_EQ(get32(f, 190), q);
    EXPECT_EQ(get16(f, q), 15u);
    EXPECT_EQ(f.substr(q + 192, 8), std::string("KV_FPS\0\0", 8));
    std::string thumb = "\xFF\xD8 fake jpeg q75\xFF\xD9";
    EXPECT_EQ(f.substr(q + 200, thumb.size()), thumb);
    // Rounds up to the next even offset. The stream for quality 75 has 18 bytes, so 3818 + 200 +
    // 18 = 4036 is even already and stays.
    const uint32_t d = (q + 200 + static_cast<uint32_t>(thumb.size()) + 1) / 2 * 2;
    EXPECT_EQ(get32(f, q + 2 + 12 * 15), d);
    EXPECT_EQ(get32(f, q + 2 + 12 * 13 + 8), static_cast<uint32_t>(thumb.size())); // TileByteCounts
    EXPECT_EQ(get16(f, d), 11u);
    EXPECT_EQ(f.substr(d + 140, 8), std::string("KV_FPD\0\0", 8));
    EXPECT_EQ(f.substr(d + 148), std::string("_KV-IMAGE_\0\0", 12));
    std::string why;
    EXPECT_TRUE(runTool("tiffdump '" + name + "'", &why) == 0 && why.empty()) << why;
}

// djpeg decodes the JPEG data that starts at `offset` and is `length` long.
bool djpegDecodes(const TempDir& dir, const std::string& file, uint32_t offset, uint32_t length) {
    // The stream is cut out into a file of its own, so a wrong offset or length from the directory
    // makes the decoding fail.
    std::string bytes = TempDir::read(file).substr(offset, length);
    std::string jpeg = dir.write("part.jpg", bytes).string();
    std::string errors;
    // An exit code of 0 is not enough: any message that was collected counts as a failure too.
    return runTool("djpeg '" + jpeg + "'", &errors) == 0 && errors.empty();
}

TEST_F(PageFileWriterTest, JpegPageFileWithThumbnailDecodes) {
    std::string name = path("00000006.TIF");
    int16_t slot = KVCreateImage_Ext(nullptr, 120, 90, 150, 150, name.c_str(), 480, 8, 3);
    ASSERT_GT(slot, 0);
    ASSERT_EQ(KVTestpatternFill(slot, 1, 0), 1);
    // The test pattern fills pixels without appending rows, so the row count is set to the full
    // height by hand.
    usedSlot(slot)->RowsAppended = 90;
    OpenFile* file = openFileOf(usedSlot(slot)->OutputFile);
    ASSERT_EQ(writeSlotAsJpeg(*file, slot, 80), 1);
    // Turns the field from the start of the coded data into its length, which is what finishing
    // the page expects.
    usedSlot(slot)->DataOffset = static_cast<uint32_t>(file->size()) - usedSlot(slot)->DataOffset;
    ASSERT_EQ(RenderMinipic(slot), 1);
    ASSERT_EQ(FinishPageFile(slot, true), 1);
    KVUnloadImage(slot);

    std::string f = TempDir::read(name);
    std::string why;
    EXPECT_TRUE(runTool("tiffdump '" + name + "'", &why) == 0 && complaints(why).empty()) << why;
    EXPECT_TRUE(runTool("tiffinfo '" + name + "'", &why) == 0 && complaints(why).empty()) << why;
    const uint32_t tileBytes = get32(f, 8 + 2 + 12 * 14 + 8);
    EXPECT_EQ(get32(f, 8 + 2 + 12 * 13 + 8), 228u);
    EXPECT_TRUE(djpegDecodes(dir, name, 228, tileBytes));
    // With 16 entries the link is at 8 + 2 + 16 * 12 = 202, and the JPEG data starts at 228.
    const uint32_t q = get32(f, 202);
    // The directory follows the data on the next even offset: 1001 tile bytes would end at 1229
    // and put it at 1230.
    EXPECT_EQ(q, (228 + tileBytes + 1) / 2 * 2);
    EXPECT_TRUE(
        djpegDecodes(dir, name, get32(f, q + 2 + 12 * 12 + 8), get32(f, q + 2 + 12 * 13 + 8)));
}

TEST_F(PageFileWriterTest, JpegSaverWritesASingleDirectory) {
    int16_t slot = makeColour(33, 17);
    ASSERT_EQ(KVTestpatternFill(slot, 1, 0), 1);
    std::string name = path("j.tif");
    auto file = createFile(name);
    ASSERT_EQ(SaveJpegPageFile(*file, slot, 90), 1);
    file->close();
    EXPECT_EQ(usedSlot(slot)->Type, 490);
    std::string f = TempDir::read(name);
    EXPECT_EQ(get32(f, 202), 0u);
    // Nothing may follow the JPEG data: the file is the 228 leading bytes and the tile.
    EXPECT_EQ(f.size(), 228u + get32(f, 8 + 2 + 12 * 14 + 8));
    EXPECT_TRUE(djpegDecodes(dir, name, 228, static_cast<uint32_t>(f.size() - 228)));

    setJpegSlotWriter(nullptr);
    auto other = createFile(path("k.tif"));
    // Cleared so that the result comes from the missing JPEG writer and not from a slot that
    // counts as already writing.
    usedSlot(slot)->OutputFile = 0;
    EXPECT_EQ(SaveJpegPageFile(*other, slot, 80), rc::Unsupported);
    setJpegSlotWriter(&jpeg::WriteSlotAsJpeg);
}

} // namespace
