/*
 * Checks the chunk coder directly and the wrapping of whole files through the exported KV
 * functions, in a temporary folder. The expected bytes and offsets are written out as numbers, so
 * a change of the stored layout fails here even if writer and reader still agree with each other.
 * Damaged files are made by archiving a good one and patching single fields of a copy, which ties
 * each error code to one cause.
 */
#include "imaging/core/edoc/EmbeddedDocument.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/include/kvscan.h"
#include "platform/bstr/BStr.h"
#include "platform/bytes/LittleEndian.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <vector>

using namespace tvx::kvscan;
using namespace tvx::kvscan::edoc;
using tvx::test::TempDir;

namespace {

// The result keeps the two length bytes in front, so callers skip them to reach the items.
std::vector<uint8_t> code(const std::vector<uint8_t>& block) {
    std::vector<uint8_t> out(kChunkBufferBytes);
    out.resize(compressChunk(block.data(), block.size(), out.data()));
    return out;
}

TEST(EdChunks, RunsAndLiteralsAsStored) {
    // In the last case the run begins at index 1, so the literal before it holds a single byte
    // (0x00, 1); the run of three becomes 0x82, 5, and the two bytes left form the tail.
    struct Case {
        std::vector<uint8_t> block;
        std::vector<uint8_t> items;
    } cases[] = {
        {{1, 2, 3, 4, 5}, {0x02, 1, 2, 3, 0x01, 4, 5}},
        {{7, 7, 7, 7, 7}, {0x84, 7}},
        {{9, 8}, {0x01, 9, 8}},
        {{1, 5, 5, 5, 2, 3}, {0x00, 1, 0x82, 5, 0x01, 2, 3}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> chunk = code(c.block);
        EXPECT_EQ(tvx::le::u16(chunk.data()), chunk.size());
        EXPECT_EQ(std::vector<uint8_t>(chunk.begin() + 2, chunk.end()), c.items);
    }
    std::vector<uint8_t> equal(kBlockBytes, 0x41);
    std::vector<uint8_t> chunk = code(equal);
    // 32,750 equal bytes make 255 runs of 128 and one of 110: 256 items of two bytes and the
    // length field, 514 in all. The last control byte is 109 with the high bit set, 0xED.
    ASSERT_EQ(chunk.size(), 514u);
    EXPECT_EQ(chunk[2], 0xFF);
    EXPECT_EQ(chunk[512], 0xED);
    // Random blocks expand back to themselves and stay under 64 KB.
    std::mt19937 rng(5);
    std::vector<uint8_t> random(kBlockBytes);
    for (auto& b : random) {
        // About a quarter of the bytes are zero, so runs of three turn up among the literals and
        // both kinds of item are used.
        b = static_cast<uint8_t>(rng() % 4 == 0 ? 0 : rng());
    }
    chunk = code(random);
    std::vector<uint8_t> back(kChunkBufferBytes);
    auto n = expandChunk(std::span<const uint8_t>(chunk).subspan(2), back.data(), back.size());
    ASSERT_TRUE(n.has_value());
    back.resize(*n);
    EXPECT_EQ(back, random);
    // Damaged items never run past the chunk or the buffer.
    const uint8_t overrun[] = {0x05, 1, 2};
    EXPECT_FALSE(expandChunk(overrun, back.data(), back.size()).has_value());
    const uint8_t runWithoutByte[] = {0x85};
    EXPECT_FALSE(expandChunk(runWithoutByte, back.data(), back.size()).has_value());
    // A run of 128 is well formed but does not fit the capacity of 100.
    const uint8_t tooLong[] = {0xFF, 1};
    EXPECT_FALSE(expandChunk(tooLong, back.data(), 100).has_value());
}

// Each test gets its own fixture object and with it its own folder.
class EdFiles : public ::testing::Test {
  protected:
    TempDir dir;
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // Every 1000 bytes begin with 300 equal ones and go on with 700 of noise, so the chunks hold
    // long runs and long literals. The same length and seed give the same bytes, which lets a test
    // rebuild the content later for comparison.
    static std::string bytesOf(std::size_t n, uint32_t seed) {
        std::mt19937 rng(seed);
        std::string s(n, '\0');
        for (std::size_t i = 0; i < n; ++i) {
            s[i] = static_cast<char>(i % 1000 < 300 ? 'x' : static_cast<char>(rng()));
        }
        return s;
    }
};

TEST_F(EdFiles, RoundTripsByteForByteWithTheLayoutAsStored) {
    // No chunk, one chunk of a single byte, and four chunks: three full blocks cover 98,250 bytes,
    // and 1,750 remain. Each pass replaces the page file, so the one with 100,000 bytes is left
    // for the cluster check below.
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{100000}}) {
        const std::string content = bytesOf(size, static_cast<uint32_t>(size));
        const std::string source = dir.write("sub/report.doc", content).string();
        ASSERT_EQ(KVArchivED(source.c_str(), path("00000001.TIF").c_str()), 1);
        const std::string ed = TempDir::read(dir / "00000001.TIF");
        const auto* p = reinterpret_cast<const uint8_t*>(ed.data());
        const uint32_t payload = tvx::le::u32(p + 14);
        EXPECT_EQ(payload % 2, 0u);
        EXPECT_EQ(std::string(ed.data() + 56, 6), "KV_FPC");
        EXPECT_EQ(tvx::le::u32(p + 48), 64 + payload); // Software: the extra data
        EXPECT_EQ(ed.substr(64 + payload, 19), "QUILLBOX _KV-IMAGE_");
        // 21 is the 19 characters compared above and two zero bytes.
        EXPECT_EQ(ed.size(), 64 + payload + 21);
        EXPECT_EQ(tvx::le::u32(p + 64 + 10), size);
        EXPECT_EQ(ed.substr(64 + 18, 11), std::string("report.doc\0", 11));
        // Chunks: one per 32,750 bytes.
        uint32_t stored = tvx::le::u32(p + 64 + 14);
        // The first chunk follows the 18 fixed bytes, the ten of "report.doc" and the zero byte.
        std::size_t at = 64 + 19 + 10;
        int chunks = 0;
        // The lengths include their own two bytes, so they must add up to the stored length
        // exactly for the count to reach zero.
        while (stored > 0) {
            const uint16_t length = tvx::le::u16(p + at);
            at += length;
            stored -= length;
            ++chunks;
        }
        EXPECT_EQ(chunks, static_cast<int>((size + kBlockBytes - 1) / kBlockBytes));

        ASSERT_EQ(KVExtractED(path("00000001.TIF").c_str(), path("out.doc").c_str()), 1);
        EXPECT_EQ(TempDir::read(dir / "out.doc"), content);
        EXPECT_TRUE(std::filesystem::exists(dir / "out.doc"));
        tvx::BStrPtr name(KVEDInfo(path("00000001.TIF").c_str()));
        EXPECT_EQ(tvx::bstrBytes(name.get()), "report.doc");
    }
    // A page file of the archive is found in its folder's cluster.
    const std::string page =
        dir.write("00/00/00/00000009.TIF", TempDir::read(dir / "00000001.TIF")).string();
    ASSERT_EQ(KVClusterAppend(dir.path().string().c_str(), page.c_str()), 1);
    // With the loose file gone, the same path has to be answered from the cluster, and the offsets
    // inside the page must still hold there.
    std::filesystem::remove(page);
    ASSERT_EQ(KVExtractED(page.c_str(), path("fromcluster.doc").c_str()), 1);
    EXPECT_EQ(TempDir::read(dir / "fromcluster.doc"), bytesOf(100000, 100000));
}

TEST_F(EdFiles, StoredNamesNeverLeaveOurFolder) {
    // The literal with control characters is split because a hex escape would otherwise take the
    // following 'b' as another digit. "dir\\" ends in a separator, so nothing is left as a last
    // component.
    struct Case {
        const char* stored;
        const char* safe; // null: no usable name
    } cases[] = {
        {"report.doc", "report.doc"},
        {"..\\..\\windows\\evil.exe", "evil.exe"},
        {"../../etc/passwd", "passwd"},
        {"a\x01\x1F"
         "b.txt",
         "ab.txt"},
        {"C:evil.doc", "Cevil.doc"},
        {"..", nullptr},
        {"dir\\", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        auto safe = safeBaseName(c.stored);
        if (c.safe == nullptr) {
            EXPECT_FALSE(safe.has_value()) << c.stored;
        } else {
            EXPECT_EQ(safe.value_or("<none>"), c.safe);
        }
    }
    // A wrapped file named with folders in the ED file itself.
    const std::string source = dir.write("plain.txt", "hello").string();
    ASSERT_EQ(KVArchivED(source.c_str(), path("ed.tif").c_str()), 1);
    std::string ed = TempDir::read(dir / "ed.tif");
    // The new name has eight characters and its own zero byte, which fills the nine places of the
    // old one. Only the name is read afterwards, so the chunk position, now one byte early, does
    // not matter.
    ed.replace(64 + 18, 9, "..\\x.txt\0", 9); // same length as "plain.txt"
    dir.write("evil.tif", ed);
    tvx::BStrPtr name(KVEDInfo(path("evil.tif").c_str()));
    EXPECT_EQ(tvx::bstrBytes(name.get()), "x.txt");
}

TEST_F(EdFiles, DamagedTruncatedAndForeignFiles) {
    // The 70 stretches of noise alone come to about 49,000 bytes, which hardly shrink, so the cut
    // at 40,000 below falls inside the chunks.
    const std::string content = bytesOf(70000, 3);
    const std::string source = dir.write("data.bin", content).string();
    ASSERT_EQ(KVArchivED(source.c_str(), path("ed.tif").c_str()), 1);
    const std::string ed = TempDir::read(dir / "ed.tif");

    // Cut inside the chunks: the file is shorter than its stored size.
    dir.write("cut.tif", ed.substr(0, 40000));
    EXPECT_EQ(KVExtractED(path("cut.tif").c_str(), path("cut.out").c_str()), rc::ReadFailed);
    EXPECT_FALSE(std::filesystem::exists(dir / "cut.out"));

    // A chunk length that runs past the stored size.
    std::string bad = ed;
    // This is the length field of the first chunk, behind the eight characters of "data.bin". The
    // output already exists when it is read, so the missing file afterwards shows that it was
    // deleted.
    tvx::le::put16(reinterpret_cast<uint8_t*>(bad.data()) + 64 + 19 + 8, 0xFFFF);
    dir.write("bad.tif", bad);
    EXPECT_EQ(KVExtractED(path("bad.tif").c_str(), path("bad.out").c_str()), rc::BadFileStructure);
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.out"));

    // A wrapped size that the chunks do not give.
    std::string size = ed;
    // The chunks still give 70,000 bytes, so the difference is noticed only after all of them are
    // written.
    tvx::le::put32(reinterpret_cast<uint8_t*>(size.data()) + 64 + 10, 70001);
    dir.write("size.tif", size);
    EXPECT_EQ(KVExtractED(path("size.tif").c_str(), path("size.out").c_str()),
              rc::BadFileStructure);

    // Version 1: the name at payload offset 14; extraction refuses it.
    std::string v1 = ed;
    v1[64 + 8] = 1;
    // The name now lies over the stored length, a field that version 1 does not have.
    v1.replace(64 + 14, 9, "data.bin\0", 9);
    dir.write("v1.tif", v1);
    tvx::BStrPtr name(KVEDInfo(path("v1.tif").c_str()));
    EXPECT_EQ(tvx::bstrBytes(name.get()), "data.bin");
    EXPECT_EQ(KVExtractED(path("v1.tif").c_str(), path("v1.out").c_str()), rc::BadExtraData);

    // Not an ED file, not a TIFF, no description, missing.
    std::string page = ed;
    // Seven characters are replaced and the eighth byte of the mark stays zero, so the text alone
    // makes the difference.
    page.replace(64, 7, "KV_COLD");
    dir.write("page.tif", page);
    EXPECT_EQ(KVExtractED(path("page.tif").c_str(), path("x").c_str()), rc::BadFileStructure);
    EXPECT_EQ(KVEDInfo(path("page.tif").c_str()), nullptr);
    // The padding takes the file past the eight bytes the reader needs; a shorter one would answer
    // ReadFailed before the byte order is looked at.
    dir.write("mm.tif", "MM\0*\0\0\0\x08" + std::string(40, '\0'));
    EXPECT_EQ(KVExtractED(path("mm.tif").c_str(), path("x").c_str()), rc::BadFileStructure);
    std::string nodesc = ed;
    // The second directory still has its entry 270, so NotFound also shows that the search stays
    // in the first one.
    nodesc[10] = 0x01; // tag 257 in place of 270
    dir.write("nodesc.tif", nodesc);
    EXPECT_EQ(KVExtractED(path("nodesc.tif").c_str(), path("x").c_str()), rc::NotFound);
    EXPECT_EQ(KVExtractED(path("missing.tif").c_str(), path("x").c_str()), rc::OpenFailed);
    EXPECT_EQ(KVArchivED(path("missing.bin").c_str(), path("y.tif").c_str()), rc::OpenFailed);
    // The source opens here, so the code comes from the target: its missing folders are not
    // created.
    EXPECT_EQ(KVArchivED(source.c_str(), path("no/such/folder/y.tif").c_str()), rc::CreateFailed);
}

} // namespace
