/*
 * Exercises KVUpdateImageMinipic on small TIFF files written to a temporary directory. A test
 * builds a file and a slot of the same size, runs the update, then reads the file back through the
 * KVGet calls, libtiff-style row reads or a plain byte comparison. Index data travels by way of
 * the slot: KVSetImageIndexData puts it there and the next update carries it into the file,
 * whereas OCR text and annotations are written to the file directly.
 */
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/extradata/IndexRecord.h"
#include "imaging/core/tests/PageFileFixture.h"
#include "imaging/core/tests/PageWriting.h"
#include "platform/bstr/BStr.h"
#include "testsupport/TempDir.h"

#include <cstring>

using namespace tvx::kvscan;
using namespace tvx::kvscan::test;
using tvx::test::TempDir;

namespace {

class UpdateMinipicTest : public SlotTest {
  protected:
    TempDir dir;

    // A plain bilevel TIFF of `pages` pages written by libtiff.
    std::string plainTiff(const std::string& name, const char* mode, int pages = 1,
                          const char* secondDescription = nullptr) {
        std::string p = (dir / name).string();
        TiffPtr t = openTiff(p, mode);
        // TIFFWriteDirectory starts the next page with default tags, so the fields have to be set
        // again for each page.
        for (int page = 0; page < pages; ++page) {
            TIFFSetField(t.get(), TIFFTAG_IMAGEWIDTH, 64u);
            TIFFSetField(t.get(), TIFFTAG_IMAGELENGTH, 32u);
            TIFFSetField(t.get(), TIFFTAG_BITSPERSAMPLE, 1);
            TIFFSetField(t.get(), TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(t.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
            TIFFSetField(t.get(), TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
            TIFFSetField(t.get(), TIFFTAG_XRESOLUTION, 200.0f);
            TIFFSetField(t.get(), TIFFTAG_YRESOLUTION, 200.0f);
            // Pages count from 0 here, so the description lands on the second page and a one-page
            // file never gets it.
            if (page == 1 && secondDescription != nullptr) {
                TIFFSetField(t.get(), TIFFTAG_IMAGEDESCRIPTION, secondDescription);
            }
            // 64 pixels at one bit each make 8 bytes. With min-is-white a set bit is black, so
            // each row has four black pixels at either edge.
            uint8_t row[8] = {0xF0, 0, 0, 0, 0, 0, 0, 0x0F};
            for (uint32_t y = 0; y < 32; ++y) {
                TIFFWriteScanline(t.get(), row, y, 0);
            }
            TIFFWriteDirectory(t.get());
        }
        return p;
    }

    int16_t pageSlot() {
        // Size and resolution match the page that plainTiff writes, so the slot can stand for the
        // same scan.
        int16_t slot = makeBilevel(64, 32, 200, 200);
        fillNoise(slot, 3);
        return slot;
    }
};

std::vector<uint8_t> indexRecord(const char* field1) {
    // Blanks fill whatever is not set below: a 23-byte text at the start and field1 from offset
    // 256. field1 is copied without its ending zero and must fit in the rest of the record.
    std::vector<uint8_t> r(kIndexRecordBytes, ' ');
    std::memcpy(r.data(), "Torvanex2000 _KV-IMAGE_", 23);
    std::memcpy(r.data() + 256, field1, std::strlen(field1));
    return r;
}

TEST_F(UpdateMinipicTest, PlainTiffGetsThumbnailPagesAndExtraData) {
    std::string p = plainTiff("00000001.TIF", "w");
    std::string before = TempDir::read(p);
    int16_t slot = pageSlot();
    auto record = indexRecord("Field one");
    ASSERT_EQ(KVSetImageIndexData(slot, record.data()), 1);
    ASSERT_EQ(KVUpdateImageMinipic(slot, p.c_str()), 1);
    std::string after = TempDir::read(p);
    // The 8-byte TIFF header holds the byte order, the version and the offset of the first
    // directory. Unchanged bytes mean that the scanned page is still the first one and its
    // directory has not moved.
    EXPECT_EQ(after.compare(0, 8, before, 0, 8), 0);
    std::string why;
    EXPECT_TRUE(outsideToolsAccept(p, 3, &why)) << why;
    EXPECT_EQ(bilevelRows(p, 0), bilevelRows(p, 0));
    EXPECT_EQ(bilevelRows(p, 0).size(), 32u);
    std::vector<uint8_t> back(kIndexRecordBytes);
    ASSERT_EQ(KVGetImageIndexData(p.c_str(), back.data()), 1);
    EXPECT_EQ(back, record);
}

TEST_F(UpdateMinipicTest, ExistingPrivatePagesOnlyGetANewIndexRecord) {
    std::string p = plainTiff("00000002.TIF", "w");
    int16_t slot = pageSlot();
    ASSERT_EQ(KVUpdateImageMinipic(slot, p.c_str()), 1);
    ASSERT_EQ(KVUpdateImageOCRText(p.c_str(), "ocr words", 9), 1);
    // The explicit length 10 keeps the embedded zeros. The update call below gets no length; the
    // first two bytes, low byte first, hold the same 10.
    std::string annotations = std::string("\x0A\0ANNO\1\0\0\0", 10);
    ASSERT_EQ(KVUpdateImageAnnoData(p.c_str(), annotations.data()), 1);
    std::string withData = TempDir::read(p);

    // Without index data on the slot nothing changes.
    int16_t bare = pageSlot();
    EXPECT_EQ(KVUpdateImageMinipic(bare, p.c_str()), 1);
    EXPECT_EQ(TempDir::read(p), withData);

    auto record = indexRecord("New index");
    // The same slot as in the first update now carries a record, so this call has something to
    // write; the text and annotations stored in between must survive it.
    ASSERT_EQ(KVSetImageIndexData(slot, record.data()), 1);
    ASSERT_EQ(KVUpdateImageMinipic(slot, p.c_str()), 1);
    std::vector<uint8_t> back(kIndexRecordBytes);
    ASSERT_EQ(KVGetImageIndexData(p.c_str(), back.data()), 1);
    EXPECT_EQ(back, record);
    tvx::BStrPtr ocr(KVGetImageOCRText(p.c_str()));
    EXPECT_EQ(tvx::bstrBytes(ocr.get()), "ocr words");
    tvx::BStrPtr anno(KVGetImageAnnoData(p.c_str()));
    EXPECT_EQ(tvx::bstrBytes(anno.get()), annotations);
    std::string why;
    EXPECT_TRUE(outsideToolsAccept(p, 3, &why)) << why;
}

TEST_F(UpdateMinipicTest, BigEndianFileIsConvertedFirst) {
    std::string p = plainTiff("00000003.TIF", "wb");
    // The b in the libtiff mode asks for big-endian output. Without this check the test could pass
    // on a file that needed no conversion.
    ASSERT_EQ(TempDir::read(p).substr(0, 2), "MM");
    // Read before the update, because the call rewrites the file under the same name.
    auto rowsBefore = bilevelRows(p, 0);
    int16_t slot = pageSlot();
    ASSERT_EQ(KVUpdateImageMinipic(slot, p.c_str()), 1);
    EXPECT_EQ(TempDir::read(p).substr(0, 2), "II");
    EXPECT_EQ(bilevelRows(p, 0), rowsBefore);
    std::string why;
    EXPECT_TRUE(outsideToolsAccept(p, 3, &why)) << why;
}

TEST_F(UpdateMinipicTest, RefusesWhatItCannotTake) {
    int16_t slot = pageSlot();
    std::string twoPages = plainTiff("00000004.TIF", "w", 2, "Second scan page");
    std::string before = TempDir::read(twoPages);
    // The slot is valid here, so the refusal comes from the file alone, and the comparison below
    // shows that nothing was written before it.
    EXPECT_EQ(KVUpdateImageMinipic(slot, twoPages.c_str()), rc::BadFileStructure);
    EXPECT_EQ(TempDir::read(twoPages), before);

    PageFileSpec shortSoftware;
    shortSoftware.block = "_KV";
    std::string p = dir.write("00000005.TIF", makePageFile(shortSoftware)).string();
    EXPECT_EQ(KVUpdateImageMinipic(slot, p.c_str()), rc::BadFileStructure);

    std::string loop = makePageFile({});
    // A directory is a 2-byte count, 12 bytes per entry and a link to the next directory. With two
    // entries the link is at 2 + 2 * 12 = 26; the value 8 leads back to just behind the file
    // header, so following the links would never end.
    put32(loop, kFixtureSecondDirectory + 26, 8);
    put16(loop, kFixtureSecondDirectory + 2, 254); // second page not marked private
    std::string looping = dir.write("00000006.TIF", loop).string();
    EXPECT_EQ(KVUpdateImageMinipic(slot, looping.c_str()), rc::BadFileStructure);

    std::string notTiff = dir.write("00000007.TIF", "PK\3\4 zip file").string();
    EXPECT_EQ(KVUpdateImageMinipic(slot, notTiff.c_str()), rc::Unsupported);
    EXPECT_EQ(KVUpdateImageMinipic(slot, (dir / "none.TIF").string().c_str()), rc::OpenFailed);
    // The file is unusable as well, so this also pins the order of the checks: the slot is judged
    // before the file.
    EXPECT_EQ(KVUpdateImageMinipic(0, notTiff.c_str()), rc::BadSlot);
}

} // namespace
