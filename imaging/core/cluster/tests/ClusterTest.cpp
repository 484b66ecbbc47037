/*
 * Tests the cluster through the public append and extract calls and through the path, lookup and
 * page-reading functions beneath them. Each test gets two temporary folders: one holds the
 * cluster, the other the source files to be appended. Many checks read the cluster back as a
 * string and compare fields at fixed offsets, so they pin the stored layout as well as the
 * behaviour. The damage cases alter such a string and write it back before looking a page up.
 */
#include "imaging/core/cluster/ClusterFile.h"
#include "imaging/core/cluster/PageSource.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/tests/PageFileFixture.h"
#include "imaging/include/kvscan.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tvx::kvscan;
using namespace tvx::kvscan::cluster;
using tvx::kvscan::test::get32;
using tvx::kvscan::test::put32;
using tvx::test::TempDir;

namespace {

class ClusterTest : public ::testing::Test {
  protected:
    TempDir base;
    std::string cdx() const { return (base / "CLUSTER.CDX").string(); }
    // Number 12345 gives 00/01/23/00012345.TIF under the base. The tests create no file there, so
    // opening this path has to go through the cluster.
    std::string pagePath(uint32_t number) const {
        char name[32];
        std::snprintf(name, sizeof name, "%02u/%02u/%02u/%08u.TIF", number / 1000000,
                      number / 10000 % 100, number / 100 % 100, number);
        return (base / name).string();
    }
    // Appends a file of `bytes` under `number` from a scratch folder.
    int16_t append(uint32_t number, const std::string& bytes) {
        char name[16];
        std::snprintf(name, sizeof name, "%08u.TIF", number);
        std::string source = scratch.write(name, bytes).string();
        return KVClusterAppend(base.path().string().c_str(), source.c_str());
    }
    // A failed open comes back as text holding the code, so one string comparison covers both
    // contents and errors.
    std::string readPage(uint32_t number) {
        int16_t error = 0;
        auto src = openPageForReading(pagePath(number).c_str(), &error);
        if (!src) {
            return "<error " + std::to_string(error) + ">";
        }
        std::string out(src->size(), '\0');
        src->readAt(0, out.data(), out.size());
        return out;
    }
    // Kept apart from the base so that an appended source file cannot be found at its page path
    // and read in place of the record.
    TempDir scratch;
};

TEST_F(ClusterTest, ClusterPathAndNumberOfAPagePath) {
    std::string cluster;
    uint32_t number = 0;
    ASSERT_EQ(ClusterPathOf(cluster, "/arc/A.QBX/00/01/23/00012345.TIF", number), 1);
    EXPECT_EQ(cluster, "/arc/A.QBX/CLUSTER.CDX");
    EXPECT_EQ(number, 12345u);
    ASSERT_EQ(ClusterPathOf(cluster, "C:\\ARC\\A.QBX\\00\\01\\23\\00012345.TIF", number), 1);
    EXPECT_EQ(cluster, "C:\\ARC\\A.QBX\\CLUSTER.CDX");
    // A letter among the eight digits refuses the path, though its length and folders are right.
    EXPECT_EQ(ClusterPathOf(cluster, "/a/00/01/23/0001X345.TIF", number), rc::BadArgument);
    EXPECT_EQ(ClusterPathOf(cluster, "/00/01/00012345.TIF", number), rc::BadArgument); // 19 chars
    EXPECT_EQ(ClusterPathOf(cluster, std::string(300, 'a').c_str(), number), rc::BadArgument);
}

TEST_F(ClusterTest, RecordsAreAlignedAndReadBack) {
    std::string first(1001, 'a');
    ASSERT_EQ(append(7, first), 1);
    std::string f = TempDir::read(cdx());
    // Index block at 0, record of 32 + 1,001 bytes right behind it.
    ASSERT_EQ(f.size(), 131072u + 32u + 1001u);
    EXPECT_EQ(f.substr(0, 4), "QBDX");
    EXPECT_EQ(get32(f, 12), 32756u);
    EXPECT_EQ(get32(f, 32 + 4 * 7), 131072u);
    EXPECT_EQ(f.substr(131072, 4), "IHDR");
    // The record header repeats the page number at 8, the data size at 12 and the record's own
    // offset at 16.
    EXPECT_EQ(get32(f, 131072 + 8), 7u);
    EXPECT_EQ(get32(f, 131072 + 12), 1001u);
    EXPECT_EQ(get32(f, 131072 + 16), 131072u);
    EXPECT_EQ(get32(f, 131072 + 20), get32(f, 20)); // the cluster's stamp

    ASSERT_EQ(append(8, "bb"), 1);
    f = TempDir::read(cdx());
    // The record ended 9 bytes past a multiple of 16: 7 zero bytes follow.
    EXPECT_EQ(get32(f, 32 + 4 * 8), 131072u + 1040u);
    EXPECT_EQ(f.substr(131072 + 1033, 7), std::string(7, '\0'));
    EXPECT_EQ(readPage(7), first);
    EXPECT_EQ(readPage(8), "bb");
    // Number 9 lies inside the block's range but has no entry. The reader reports the general open
    // failure, not the lookup's own code.
    EXPECT_EQ(readPage(9), "<error -100>");
}

TEST_F(ClusterTest, SameNumberTwiceIsRefusedAndChangesNothing) {
    ASSERT_EQ(append(12345, "page"), 1);
    std::string before = TempDir::read(cdx());
    EXPECT_EQ(append(12345, "other"), rc::Refused);
    // Comparing the whole file shows that the refusal leaves behind neither padding nor a changed
    // entry.
    EXPECT_EQ(TempDir::read(cdx()), before);
}

TEST_F(ClusterTest, NumberBeyondTheFirstBlockChainsANewBlock) {
    // 32,757 is the first number the first block does not cover. The second block covers as many
    // again, up to 32,757 + 32,756 = 65,513, and its entry 0 belongs to this number.
    ASSERT_EQ(append(32757, "late"), 1);
    std::string f = TempDir::read(cdx());
    EXPECT_EQ(get32(f, 16), 131072u); // next block right after the first
    EXPECT_EQ(f.substr(131072, 4), "QBDX");
    EXPECT_EQ(get32(f, 131072 + 8), 32757u);
    EXPECT_EQ(get32(f, 131072 + 12), 65513u);
    EXPECT_EQ(get32(f, 131072 + 20), get32(f, 20));
    // The record comes after both blocks, at 2 * 131,072.
    EXPECT_EQ(get32(f, 131072 + 32), 262144u);
    EXPECT_EQ(readPage(32757), "late");
    // The third block ends at 98,270, so 100,000 falls into the fourth. The earlier page is read
    // again to show that lengthening the chain left its entry usable.
    ASSERT_EQ(append(100000, "far"), 1); // two more blocks
    EXPECT_EQ(readPage(100000), "far");
    EXPECT_EQ(readPage(32757), "late");
}

TEST_F(ClusterTest, ExtractCopiesPlainOrClusteredFiles) {
    ASSERT_EQ(append(12345, "clustered bytes"), 1);
    std::string target = (base / "out.tif").string();
    ASSERT_EQ(KVExtractImage(pagePath(12345).c_str(), target.c_str()), 1);
    EXPECT_EQ(TempDir::read(target), "clustered bytes");

    std::string plain = scratch.write("plain.tif", "plain bytes").string();
    // The target already exists from the first extraction, so this also checks that its contents
    // are replaced.
    ASSERT_EQ(KVExtractImage(plain.c_str(), target.c_str()), 1);
    EXPECT_EQ(TempDir::read(target), "plain bytes");

    std::string empty = scratch.write("empty.tif", "").string();
    // An empty source is answered with a code, not with an empty copy.
    EXPECT_EQ(KVExtractImage(empty.c_str(), target.c_str()), rc::SeekFailed);
    EXPECT_EQ(KVExtractImage(pagePath(99).c_str(), target.c_str()), rc::OpenFailed);
}

TEST_F(ClusterTest, ArgumentChecksOfAppend) {
    std::string source = scratch.write("notdigit.tif", "x").string();
    // The name has eight characters before the dot, but they are not digits.
    EXPECT_EQ(KVClusterAppend(base.path().string().c_str(), source.c_str()), rc::BadArgument);
    std::string missing = (scratch / "00000001.TIF").string();
    EXPECT_EQ(KVClusterAppend(base.path().string().c_str(), missing.c_str()), rc::OpenFailed);
    std::string good = scratch.write("00000002.TIF", "x").string();
    // 101 characters is one more than the directory name may have; the source file itself is
    // acceptable.
    EXPECT_EQ(KVClusterAppend(std::string(101, 'd').c_str(), good.c_str()), rc::BadArgument);
}

TEST_F(ClusterTest, BusyClusterIsNeverRecreated) {
    ASSERT_EQ(append(1, "kept"), 1);
    // The holder lets others read but not write, so the append cannot get the cluster for writing.
    // Reading page 1 afterwards shows that the failed open was not taken for a missing cluster.
    auto holder = tvx::fileshare::SharedFile::open(cdx(), tvx::fileshare::Access::Read,
                                                   tvx::fileshare::Share::DenyWrite,
                                                   tvx::fileshare::Disposition::OpenExisting);
    ASSERT_TRUE(holder);
    EXPECT_EQ(append(2, "new"), rc::OpenFailed);
    holder->close();
    EXPECT_EQ(readPage(1), "kept");
}

TEST_F(ClusterTest, DamagedClustersAnswerCodes) {
    ASSERT_EQ(append(5, "five"), 1);
    // 40,000 lies in the second block's range, so the cluster has a link to damage as well as
    // entries.
    ASSERT_EQ(append(40000, "forty thousand"), 1);
    std::string good = TempDir::read(cdx());
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        uint32_t number;
        int16_t expected;
    };
    // Each case damages a fresh copy of the good cluster. With the first block's last number
    // raised to 0xFFFFFFFF, 40,000 seems to belong there, but index 40,000 is past the 32,759
    // entries read. Offset 64 falls among the block's unused entries, where no "IHDR" stands.
    const Case cases[] = {
        {"magic", [](std::string& f) { f[0] = 'X'; }, 5, rc::BadFileStructure},
        {"short block", [](std::string& f) { f.resize(1000); }, 5, rc::ReadFailed},
        {"chain loops",
         [](std::string& f) {
             uint32_t second = get32(f, 16);
             put32(f, second + 16, second); // the second block names itself
             // The range now ends at 39,999, so the search must leave the second block by its link
             // to itself. Without this the number would be found and the link never followed.
             put32(f, second + 12, 40000 - 1);
         },
         40000, rc::BadFileStructure},
        {"number beyond the last block", [](std::string& f) { put32(f, 16, 0); }, 40000,
         rc::NotFound},
        {"block wider than its entries", [](std::string& f) { put32(f, 12, 0xFFFFFFFF); }, 40000,
         rc::BadFileStructure},
        {"entry not at a record", [](std::string& f) { put32(f, 32 + 4 * 5, 64); }, 5,
         rc::BadRecord},
        {"entry past the end", [](std::string& f) { put32(f, 32 + 4 * 5, 0x7FFFFFF0); }, 5,
         rc::ReadFailed},
    };
    for (const Case& c : cases) {
        std::string f = good;
        c.damage(f);
        base.write("CLUSTER.CDX", f);
        OpenFile file;
        uint64_t offset = 0;
        uint32_t size = 0;
        EXPECT_EQ(LocateInCluster(pagePath(c.number).c_str(), file, offset, size), c.expected)
            << c.what;
    }
    // A record whose size runs past the cluster is read short, never beyond.
    std::string f = good;
    // The entry of page 5 gives its record, whose size field is raised to 268,435,456 bytes, far
    // more than the cluster holds.
    uint32_t record = get32(f, 32 + 4 * 5);
    put32(f, record + 12, 0x10000000);
    base.write("CLUSTER.CDX", f);
    std::string target = (scratch / "copy.tif").string();
    EXPECT_EQ(KVExtractImage(pagePath(5).c_str(), target.c_str()), rc::ReadFailed);
    // The part copied before the read ran short must not remain as a file.
    EXPECT_FALSE(std::filesystem::exists(target));
}

} // namespace
