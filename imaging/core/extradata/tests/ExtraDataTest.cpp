/*
 * Exercises the public extra-data calls against small page files built in a temporary directory. A
 * test makes a page from a PageFileSpec, runs one or more updates, then checks the outcome both
 * through the readers and in the raw block bytes. Readers that return a string report their code
 * through the shared last-result word, so it is checked straight after the call. Tests of refused
 * updates also compare the whole file before and after.
 */
#include "imaging/core/tests/PageFileFixture.h"

#include "imaging/core/common/LastResult.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/extradata/IndexRecord.h"
#include "imaging/include/kvscan.h"
#include "platform/bstr/BStr.h"
#include "platform/fileshare/SharedFile.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace tvx::kvscan;
using namespace tvx::kvscan::test;

namespace {

class ExtraDataTest : public ::testing::Test {
  protected:
    // Each test gets its own fixture object and so its own directory, which is why names such as
    // 00000001.TIF can repeat between tests.
    tvx::test::TempDir dir;

    std::string page(const PageFileSpec& spec, const std::string& name = "00000001.TIF") {
        return dir.write(name, makePageFile(spec)).string();
    }
    // Finds the block through the Software entry instead of a fixed position, so it still works
    // after an update has moved the block. In a TIFF entry the count is at byte 4 and the value
    // offset at byte 8.
    std::string blockOf(const std::string& path) {
        std::string f = tvx::test::TempDir::read(path);
        uint32_t offset = get32(f, kFixtureSoftwareEntry + 8);
        uint32_t count = get32(f, kFixtureSoftwareEntry + 4);
        return f.substr(offset, count);
    }
    static std::string take(char* s) {
        tvx::BStrPtr owned(s);
        return owned ? tvx::bstrBytes(owned.get()) : std::string("<none>");
    }
};

// Builds an unpacked record padded with blanks. The padding matters: unpacking fills fields up
// with blanks, so a record built this way can be compared byte for byte after a round trip.
// `field1` starts at 256 and should stay under 256 bytes, since packing keeps at most 255 of them.
std::vector<uint8_t> indexRecord(const std::string& field1) {
    std::vector<uint8_t> r(kIndexRecordBytes, ' ');
    std::memcpy(r.data(), "Torvanex2000 _KV-IMAGE_", 23);
    std::memcpy(r.data() + 256, field1.data(), field1.size());
    r[1536] = 42; // Connect
    r[1582] = 3;  // page number
    return r;
}

TEST_F(ExtraDataTest, IndexRecordRoundTripsThroughThePageFile) {
    std::string path = page({});
    std::vector<uint8_t> out(kIndexRecordBytes);
    // A page written without data holds a block of version 0.
    EXPECT_EQ(KVGetImageIndexData(path.c_str(), out.data()), rc::BadExtraData);
    auto r = indexRecord("Invoice 4711");
    ASSERT_EQ(KVUpdateImageIndexData(path.c_str(), r.data()), 1);
    ASSERT_EQ(KVGetImageIndexData(path.c_str(), out.data()), 1);
    EXPECT_EQ(out, r);
    // A second update replaces the record instead of adding one.
    auto r2 = indexRecord("Invoice 4712");
    ASSERT_EQ(KVUpdateImageIndexData(path.c_str(), r2.data()), 1);
    ASSERT_EQ(KVGetImageIndexData(path.c_str(), out.data()), 1);
    EXPECT_EQ(out, r2);
    // Packed fields are stored as readable text, so a leftover of the first record would show up
    // in this search.
    EXPECT_EQ(blockOf(path).find("4711"), std::string::npos);
}

TEST_F(ExtraDataTest, BadIdentificationLeavesTheFileUntouched) {
    std::string path = page({});
    std::string before = tvx::test::TempDir::read(path);
    auto r = indexRecord("x");
    // The 21 bytes cover the marker but not the last two bytes of the old identification, which
    // becomes "Torvanex2000 IMAGE   E_" and no longer contains "_KV".
    std::memcpy(r.data(), "Torvanex2000 IMAGE   ", 21);
    EXPECT_EQ(KVUpdateImageIndexData(path.c_str(), r.data()), rc::BadArgument);
    EXPECT_EQ(tvx::test::TempDir::read(path), before);
}

// Adding a record to an old block must not lose its index data: the old block becomes, byte for
// byte, the body of an 'I' record in a version 3 block.
TEST_F(ExtraDataTest, VersionTwoBlockBecomesIndexRecordThenCells) {
    // A block of version 2 is a packed index record by itself.
    std::string packed = std::string("OLD _KV-IMAGE_\0\2f1\0\0\0\0\0", 23) + std::string(56, 'T');
    PageFileSpec spec;
    spec.block = packed;
    std::string path = page(spec);
    ASSERT_EQ(KVUpdateImageCellData(path.c_str(), "@12@7@"), 1);
    // The identification "OLD _KV-IMAGE_" is carried over with version 3 behind it, and four zero
    // bytes end the record list.
    std::string expected = std::string("OLD _KV-IMAGE_\0\3", 16) + plainRecord('I', packed) +
                           plainRecord('C', "@12@7@") + std::string(4, '\0');
    EXPECT_EQ(blockOf(path), expected);
    EXPECT_EQ(take(KVGetImageCellData(path.c_str())), "@12@7@");
    std::vector<uint8_t> out(kIndexRecordBytes);
    EXPECT_EQ(KVGetImageIndexData(path.c_str(), out.data()), 1);
    // The first field, "f1", still unpacks to offset 256.
    EXPECT_EQ(out[256], 'f');
}

// An update removes the old record of its kind and adds the new one at the end. The OCR text was
// stored first but is replaced last, so the cell record now stands before it.
TEST_F(ExtraDataTest, UpdatesKeepOtherKindsAndOneRecordPerKind) {
    std::string path = page({});
    ASSERT_EQ(KVUpdateImageOCRText(path.c_str(), "first", 5), 1);
    ASSERT_EQ(KVUpdateImageCellData(path.c_str(), "@1@"), 1);
    ASSERT_EQ(KVUpdateImageOCRText(path.c_str(), "second text", 11), 1);
    std::string expected = std::string("_KV-IMAGE_\0\3", 12) + plainRecord('C', "@1@") +
                           plainRecord('O', "second text") + std::string(4, '\0');
    EXPECT_EQ(blockOf(path), expected);
    EXPECT_EQ(take(KVGetImageOCRText(path.c_str())), "second text");
    EXPECT_EQ(lastResult(), 1);
    EXPECT_EQ(take(KVGetImageAnnoData(path.c_str())), "<none>");
    // The block is valid but has no annotation record, hence NotFound and not the BadExtraData of
    // a page that was never given data.
    EXPECT_EQ(lastResult(), rc::NotFound);
}

TEST_F(ExtraDataTest, ColdTextIsScrambledAndPackedAndPreferredOverOcr) {
    std::string path = page({});
    // 17 + 200 + 12 = 229 bytes. Run-length coding turns the 200 blanks into two bytes and the six
    // zeros into one, so the block is shorter than the text even with the OCR record in it.
    std::string text = "ACCOUNT STATEMENT" + std::string(200, ' ') + "000000123.45";
    ASSERT_EQ(KVUpdateImageOCRText(path.c_str(), "ocr", 3), 1);
    ASSERT_EQ(KVUpdateImageCOLDData(path.c_str(), text.c_str(), 2), 1);
    std::string block = blockOf(path);
    EXPECT_EQ(block.find("ACCOUNT"), std::string::npos);
    EXPECT_LT(block.size(), text.size()); // run-length coded before scrambling

    // The stored text starts with two extra bytes, the second being the COLD kind.
    // KVGetImageOCRText returns them, KVGetImageCOLDData leaves them out.
    std::string withKind = std::string("\1\2", 2) + text;
    EXPECT_EQ(take(KVGetImageOCRText(path.c_str())), withKind);
    std::vector<char> buffer(1000, 'z');
    EXPECT_EQ(KVGetImageCOLDData(path.c_str(), buffer.data(), 1000),
              static_cast<int16_t>(text.size()));
    EXPECT_EQ(std::string(buffer.data(), text.size()), text);
    // A null buffer only asks for the length, here 229 + 2 = 231. The buffer below has exactly
    // that size, with no room for a terminator.
    EXPECT_EQ(KVGetImageOCRTextExt(nullptr, path.c_str()), static_cast<int32_t>(withKind.size()));
    std::vector<char> ext(withKind.size());
    EXPECT_EQ(KVGetImageOCRTextExt(ext.data(), path.c_str()),
              static_cast<int32_t>(withKind.size()));
    EXPECT_EQ(std::string(ext.data(), ext.size()), withKind);

    // A COLD kind other than 1 or 2 is stored as 1; short text stays plain.
    ASSERT_EQ(KVUpdateImageCOLDData(path.c_str(), "ab", 9), 1);
    EXPECT_EQ(take(KVGetImageOCRText(path.c_str())), std::string("\1\1ab", 4));
    std::string plain = page({}, "00000002.TIF");
    EXPECT_EQ(KVGetImageCOLDData(plain.c_str(), buffer.data(), 10), -1);
}

// A null, empty or oversized argument answers BadArgument, while an annotation block with bad
// contents answers BadRecord.
TEST_F(ExtraDataTest, ArgumentChecks) {
    std::string path = page({});
    std::string big(65001, 'o');
    EXPECT_EQ(KVUpdateImageOCRText(path.c_str(), big.c_str(), 65001), rc::BadArgument);
    EXPECT_EQ(KVUpdateImageOCRText(path.c_str(), "x", 0), rc::BadArgument);
    EXPECT_EQ(KVUpdateImageCellData(path.c_str(), ""), rc::BadArgument);
    EXPECT_EQ(KVUpdateImageAnnoData(path.c_str(), nullptr), rc::BadArgument);
    // The first two bytes are the block's length, low byte first, and "ANNO" must follow. Here the
    // length is 0; the next array has a length of 10 but a wrong magic.
    const char zeroLength[10] = {0, 0, 'A', 'N', 'N', 'O', 1, 0, 0, 0};
    EXPECT_EQ(KVUpdateImageAnnoData(path.c_str(), zeroLength), rc::BadRecord);
    const char noMagic[10] = {10, 0, 'A', 'N', 'N', 'X', 1, 0, 0, 0};
    EXPECT_EQ(KVUpdateImageAnnoData(path.c_str(), noMagic), rc::BadRecord);
    // Ten bytes is the whole block, and it reads back complete with its length field.
    const char empty[10] = {10, 0, 'A', 'N', 'N', 'O', 1, 0, 0, 0};
    EXPECT_EQ(KVUpdateImageAnnoData(path.c_str(), empty), 1);
    EXPECT_EQ(take(KVGetImageAnnoData(path.c_str())), std::string(empty, 10));
    EXPECT_EQ(KVUpdateImageCellData((dir / "missing.TIF").string().c_str(), "@1@"), rc::OpenFailed);
}

// A block may grow in place only when nothing follows it. The trailing bytes here begin 12 bytes
// after the block's start, so 500 bytes of text cannot fit and the block must move behind them.
TEST_F(ExtraDataTest, LongerBlockNeverOverwritesDataBehindIt) {
    PageFileSpec spec;
    spec.trailing = "OTHER WRITER'S DATA";
    std::string path = page(spec);
    std::string text(500, 'q');
    ASSERT_EQ(KVUpdateImageOCRText(path.c_str(), text.c_str(), 500), 1);
    std::string f = tvx::test::TempDir::read(path);
    EXPECT_EQ(f.substr(kFixtureBlockOffset + 12, spec.trailing.size()), spec.trailing);
    // The Software entry must point to the new place, past the foreign data and at an even offset.
    uint32_t moved = get32(f, kFixtureSoftwareEntry + 8);
    EXPECT_GE(moved, kFixtureBlockOffset + 12 + spec.trailing.size());
    EXPECT_EQ(moved % 2, 0u);
    EXPECT_EQ(take(KVGetImageOCRText(path.c_str())), text);

    // A block that ends the file grows in place.
    std::string last = page({}, "00000003.TIF");
    ASSERT_EQ(KVUpdateImageOCRText(last.c_str(), text.c_str(), 500), 1);
    EXPECT_EQ(get32(tvx::test::TempDir::read(last), kFixtureSoftwareEntry + 8),
              kFixtureBlockOffset);
}

// With 'F' the given bytes become the whole block, with no record header added. blockOf follows
// the Software entry, so the comparison holds wherever the block was written.
TEST_F(ExtraDataTest, WholeBlockGoesToTheEndOfTheFile) {
    std::string path = page({});
    std::string block = version3Block(plainRecord('O', "replaced"));
    ASSERT_EQ(
        PutImageExtraData(path.c_str(), block.data(), 'F', static_cast<int32_t>(block.size())), 1);
    EXPECT_EQ(blockOf(path), block);
    EXPECT_EQ(take(KVGetImageOCRText(path.c_str())), "replaced");
}

// Each text is acceptable by itself, but 60,000 + 6,000 bytes together pass 64 KB. The limit
// therefore applies to the finished block, and the refusal comes before the file is changed.
TEST_F(ExtraDataTest, BlockThatWouldOutgrowSixtyFourKilobytesIsRefused) {
    std::string path = page({});
    std::string text(60000, 'a');
    ASSERT_EQ(KVUpdateImageOCRText(path.c_str(), text.c_str(), 60000), 1);
    std::string before = tvx::test::TempDir::read(path);
    std::string cells(6000, '@');
    EXPECT_EQ(KVUpdateImageCellData(path.c_str(), cells.c_str()), rc::BadExtraData);
    EXPECT_EQ(tvx::test::TempDir::read(path), before);
}

TEST_F(ExtraDataTest, ClusteredPageIsReadableButNotWritable) {
    tvx::test::TempDir archive;
    std::string source =
        archive
            .write("00012345.TIF",
                   makePageFile({version3Block(plainRecord('O', "from the cluster")),
                                 std::string("KV_FP1\0\0", 8), true, ""}))
            .string();
    ASSERT_EQ(KVClusterAppend(archive.path().string().c_str(), source.c_str()), 1);
    // The directories repeat the leading digits of the name, 00/01/23 for 00012345. The test
    // writes no file there: the reader gets the text from the cluster, while the writer needs a
    // page file it can open.
    std::string missing = (archive / "00" / "01" / "23" / "00012345.TIF").string();
    EXPECT_EQ(take(KVGetImageOCRText(missing.c_str())), "from the cluster");
    EXPECT_EQ(KVUpdateImageOCRText(missing.c_str(), "new", 3), rc::OpenFailed);
}

// Each case damages one thing and names the code the reader must answer, always with a null
// string.
TEST_F(ExtraDataTest, ReadersAnswerCodesForDamagedFiles) {
    struct Case {
        const char* what;
        std::function<std::string()> make;
        int16_t expected;
    };
    auto withBlock = [](const std::string& block) {
        PageFileSpec s;
        s.block = block;
        return makePageFile(s);
    };
    // The hand-made records start with a 4-byte length, low byte first, that counts the whole
    // record, then the kind and an encoding byte. In the run-length cases the decoded length is a
    // 16-bit number just before the code: 0xD3 yields three blanks, so a stated length of 5 is a
    // mismatch.
    const Case cases[] = {
        {"not a TIFF", [] { return std::string("GIF89a....."); }, rc::Unsupported},
        {"too short", [] { return std::string("II*"); }, rc::ReadFailed},
        {"one directory only",
         [] {
             std::string f = makePageFile({});
             // The first directory starts at 8 and has one entry, so its next offset is at 8 + 2 +
             // 12 = 22. Zero there ends the chain before the page that holds the block.
             put32(f, 22, 0);
             return f;
         },
         rc::NotFound},
        {"directory chain loops",
         [] {
             std::string f = makePageFile({});
             put16(f, kFixtureSoftwareEntry, 254); // no Software entry
             // Points the second directory back to the first at offset 8. The walk must end with
             // an error instead of circling.
             put32(f, kFixtureSecondDirectory + 26, 8);
             return f;
         },
         rc::BadFileStructure},
        {"directory beyond the file",
         [] {
             std::string f = makePageFile({});
             put32(f, 22, 100000);
             return f;
         },
         rc::ReadFailed},
        {"block past the end",
         [] {
             std::string f = makePageFile({});
             // The count of 500 is acceptable in itself, so the error appears only when the read
             // runs past the end of the file.
             put32(f, kFixtureSoftwareEntry + 8, 60);
             put32(f, kFixtureSoftwareEntry + 4, 500);
             return f;
         },
         rc::ReadFailed},
        {"huge count",
         [] {
             std::string f = makePageFile({});
             // A count this large is refused as bad data, unlike the short read of the case
             // before.
             put32(f, kFixtureSoftwareEntry + 4, 0x7FFFFFFF);
             return f;
         },
         rc::BadExtraData},
        {"no marker", [&] { return withBlock(std::string("NOTHING\0\3\0\0\0\0", 13)); },
         rc::NotFound},
        {"version 9", [&] { return withBlock(std::string("_KV\0\x09\0\0\0\0", 9)); },
         rc::BadExtraData},
        {"version 0", [&] { return withBlock(std::string("_KV\0\0\0\0\0\0", 9)); },
         rc::BadExtraData},
        {"record past the block",
         [&] { return withBlock(std::string("_KV\0\3\xFF\x00\0\0O\1abc", 13)); }, rc::NotFound},
        {"record of another kind, then one past the block",
         [&] {
             // The intact cell record must be stepped over first. The next one claims 255 bytes,
             // more than the block has left, and the reader treats that as the end of the list.
             return withBlock(std::string("_KV\0\3", 5) + plainRecord('C', "x") +
                              std::string("\xFF\0\0\0O\1abc", 9));
         },
         rc::NotFound},
        {"record shorter than its header",
         [&] { return withBlock(std::string("_KV\0\3\3\0\0\0", 9) + std::string(8, '\0')); },
         rc::BadExtraData},
        {"unknown encoding",
         [&] { return withBlock(std::string("_KV\0\3\x09\0\0\0O\x07xyz\0\0\0\0", 18)); },
         rc::BadExtraData},
        {"run-length of the wrong length",
         [&] { return withBlock(std::string("_KV\0\3\x0B\0\0\0O\2\1\0\x05\0\xD3\0\0\0\0", 20)); },
         rc::RunLengthMismatch},
        {"run-length record without its marker byte",
         [&] { return withBlock(std::string("_KV\0\3\x0B\0\0\0O\2\7\0\x03\0\xD3\0\0\0\0", 20)); },
         rc::BadExtraData},
        {"run-length longer than a record",
         [&] { return withBlock(std::string("_KV\0\3\x0B\0\0\0O\2\1\0\xFF\xFF\xD3\0\0\0\0", 20)); },
         rc::BadExtraData},
        {"no record of the kind", [&] { return withBlock(version3Block(plainRecord('C', "x"))); },
         rc::NotFound},
    };
    // Numbers the files so that no case reuses the file of another.
    int i = 0;
    for (const Case& c : cases) {
        std::string path = dir.write("bad" + std::to_string(i++) + ".TIF", c.make()).string();
        EXPECT_EQ(take(KVGetImageOCRText(path.c_str())), "<none>") << c.what;
        EXPECT_EQ(lastResult(), c.expected) << c.what;
    }
    // An encoded record decodes: "abc" + three blanks, stored run-length coded.
    std::string path =
        dir.write("rle.TIF",
                  withBlock(std::string("_KV\0\3\x0E\0\0\0O\2\1\0\x06\0abc\xD3\0\0\0\0", 23)))
            .string();
    // The record's length is 14: ten bytes of header and four of code, which decode to the stated
    // six bytes.
    EXPECT_EQ(take(KVGetImageOCRText(path.c_str())), "abc   ");
}

// An update that cannot be carried out must leave the file exactly as it was, whatever the reason
// for refusing it.
TEST_F(ExtraDataTest, WriterRefusesFilesItCannotUpdate) {
    struct Case {
        const char* what;
        std::function<std::string()> make;
        int16_t expected;
    };
    const Case cases[] = {
        {"big-endian",
         [] {
             std::string f = makePageFile({});
             // Only the byte-order mark changes, and that is enough for a refusal: unlike
             // updateImageMinipic, this call does not convert the file.
             f[0] = f[1] = 'M';
             return f;
         },
         rc::Unsupported},
        {"second page not private",
         [] {
             PageFileSpec s;
             // The second directory's description must name a private page before its block may be
             // replaced.
             s.description = std::string("SCAN\0\0\0\0", 8);
             return makePageFile(s);
         },
         rc::BadFileStructure},
        {"no Software entry",
         [] {
             PageFileSpec s;
             s.withSoftware = false;
             return makePageFile(s);
         },
         rc::Unsupported},
        {"target block without marker",
         [] {
             PageFileSpec s;
             s.block = std::string("XXXXXXXXXX\0\0", 12);
             return makePageFile(s);
         },
         rc::Refused},
        {"damaged old record",
         [] {
             PageFileSpec s;
             // The reader answers NotFound for these same bytes; the writer, which has to rebuild
             // the record list, reports the damage.
             s.block = std::string("_KV\0\3\xFF\x00\0\0O\1abc", 13);
             return makePageFile(s);
         },
         rc::BadExtraData},
    };
    int i = 0;
    for (const Case& c : cases) {
        std::string path = dir.write("w" + std::to_string(i++) + ".TIF", c.make()).string();
        std::string before = tvx::test::TempDir::read(path);
        EXPECT_EQ(KVUpdateImageCellData(path.c_str(), "@1@"), c.expected) << c.what;
        EXPECT_EQ(tvx::test::TempDir::read(path), before) << c.what;
    }
}

TEST_F(ExtraDataTest, ReadersShareWritersDoNot) {
    std::string path = page({});
    // Stays open until the test ends. Its share mode admits further readers and keeps writers out,
    // so the update below must fail at the open.
    auto holder = tvx::fileshare::SharedFile::open(path, tvx::fileshare::Access::Read,
                                                   tvx::fileshare::Share::DenyWrite,
                                                   tvx::fileshare::Disposition::OpenExisting);
    ASSERT_TRUE(holder);
    EXPECT_EQ(take(KVGetImageCellData(path.c_str())), "<none>");
    // Read although another reader holds it: the page's block (version 0)
    // was reached, not refused at the open.
    EXPECT_EQ(lastResult(), rc::BadExtraData);
    EXPECT_EQ(KVUpdateImageCellData(path.c_str(), "@1@"), rc::OpenFailed);
}

} // namespace
