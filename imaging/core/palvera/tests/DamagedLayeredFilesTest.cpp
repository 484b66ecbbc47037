// Layered page files are read as hostile: damaged ones answer a code, leave
// no slot behind and never crash. Failed compressions answer the codec's
// code minus 400 and leave no file behind.

#include "imaging/core/palvera/PvCompression.h"
#include "imaging/core/palvera/tests/LayeredFixtures.h"
#include "platform/bytes/LittleEndian.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tvx::kvscan;
using namespace tvx::kvscan::test;

namespace {

class DamagedLayeredFiles : public LayeredTest {
  protected:
    void SetUp() override {
        LayeredTest::SetUp();
        const int16_t slot = makeColourPage(64, 48);
        const auto file = path("good.tif");
        ASSERT_EQ(KVSaveImage(nullptr, file.c_str(), slot, 12), 1);
        KVUnloadImage(slot);
        good_ = bytesOf(file);
        entries_ = get16(good_, 8);
        tail_ = get32(good_, 8 + 2 + 12 * entries_);
    }

    // Loads the page composed and as its reduced picture (and with the
    // thumbnail setting, unless `quick`); the first result of a load that
    // was refused, or 1 when all loaded.
    int16_t loadAll(const std::string& bytes, bool quick = false) {
        const auto file = dir_.write("damaged.tif", bytes).string();
        const int before = usedSlotCount();
        int16_t refused = 1;
        for (int thumbnail : {0, 1}) {
            if (quick && thumbnail == 1) {
                break;
            }
            setDecompression(1, 1, 1, thumbnail);
            for (int page : {1, -2}) {
                const int16_t r = KVLoadImage(nullptr, file.c_str(), page);
                if (r > 0) {
                    KVUnloadImage(r);
                } else if (refused == 1) {
                    refused = r;
                }
                EXPECT_EQ(usedSlotCount(), before) << "a refused load left a slot";
            }
        }
        setDecompression(1, 1, 1, 0);
        return refused;
    }

    std::string good_;
    uint32_t entries_ = 0;
    uint32_t tail_ = 0;
};

// A change to the good file and what loading it must answer.
struct Damage {
    const char* name;
    std::function<void(std::string&, uint32_t tail)> apply;
    int16_t expected; // 0: any code or a slot, as long as nothing breaks
};

std::size_t valueOf(const std::string& f, uint16_t tag) {
    return entryAt(f, 8, tag) + 8;
}

} // namespace

TEST_F(DamagedLayeredFiles, GoodFileLoadsEveryWay) {
    EXPECT_EQ(loadAll(good_), 1);
}

TEST_F(DamagedLayeredFiles, EachDamageAnswersItsCode) {
    const Damage damages[] = {
        {"cut inside the first directory", [](std::string& f, uint32_t) { f.resize(40); }, -501},
        {"cut inside the layer data", [](std::string& f, uint32_t tail) { f.resize(tail / 2); },
         -493},
        {"cut before the last layer ends",
         [](std::string& f, uint32_t tail) { f.resize(tail - 40); }, -493},
        {"tail page missing", [](std::string& f, uint32_t tail) { f.resize(tail); }, 1},
        {"tail link inside the first directory",
         [](std::string& f, uint32_t) { put32(f, 8 + 2 + 12 * get16(f, 8), 12); }, -503},
        {"tail link beyond the file",
         [](std::string& f, uint32_t) { put32(f, 8 + 2 + 12 * get16(f, 8), 0x7FFFFFF0); }, 1},
        {"second directory far beyond the file",
         [](std::string& f, uint32_t) { put32(f, valueOf(f, 270), 0xFFFFFF00); }, -493},
        {"second directory is the first",
         [](std::string& f, uint32_t) { put32(f, valueOf(f, 270), 8); }, 0},
        {"second directory at the tail",
         [](std::string& f, uint32_t tail) { put32(f, valueOf(f, 270), tail); }, 0},
        {"mask strip beyond the file",
         [](std::string& f, uint32_t) { put32(f, valueOf(f, 273), 0x10000000); }, -493},
        {"mask strip of 4 GB",
         [](std::string& f, uint32_t) { put32(f, valueOf(f, 279), 0xFFFFFFFF); }, -493},
        {"page width 0", [](std::string& f, uint32_t) { put32(f, valueOf(f, 256), 0); }, -493},
        {"page width 60,000", [](std::string& f, uint32_t) { put32(f, valueOf(f, 256), 60000); },
         0},
        {"page height 0", [](std::string& f, uint32_t) { put32(f, valueOf(f, 257), 0); }, -493},
        {"first directory not at offset 8",
         [](std::string& f, uint32_t) {
             // The same directory copied behind the file, the header pointing there.
             const std::size_t bytes = 2 + 12 * get16(f, 8) + 4;
             const std::size_t copy = f.size() + (f.size() & 1);
             f.resize(copy);
             f += f.substr(8, bytes);
             put32(f, 4, static_cast<uint32_t>(copy));
         },
         -1},
    };
    for (const Damage& d : damages) {
        std::string f = good_;
        d.apply(f, tail_);
        const int16_t r = loadAll(f);
        if (d.expected != 0) {
            EXPECT_EQ(r, d.expected) << d.name;
        } else {
            EXPECT_TRUE(r == 1 || r < 0) << d.name << ": " << r;
        }
    }
}

TEST_F(DamagedLayeredFiles, FlippedBytesNeverBreakTheLoader) {
    // Every byte of the header and the first directory, a spread of the
    // other directories and of the layer data.
    const std::size_t firstDirectoryEnd = 8 + 2 + 12 * entries_ + 4;
    for (std::size_t at = 0; at < good_.size(); at += at < firstDirectoryEnd ? 1 : 23) {
        std::string f = good_;
        f[at] = static_cast<char>(f[at] ^ (at % 2 == 0 ? 0xFF : 0x41));
        const int16_t r = loadAll(f, true);
        EXPECT_TRUE(r == 1 || r < 0) << "byte " << at << ": " << r;
    }
}

TEST_F(DamagedLayeredFiles, ReadsStopAtTheTailDirectory) {
    // The codec's data end at the tail: a read across it comes back short,
    // one past it empty, and the marks read as the codec wrote them.
    const auto file = dir_.write("page.tif", good_);
    auto source = openPageForReading(file.c_str(), nullptr);
    ASSERT_TRUE(source.has_value());
    palvera::FirstDirectory dir;
    ASSERT_EQ(
        palvera::readFirstDirectory(
            [&source](uint64_t at, void* b, std::size_t n) { return source->readAt(at, b, n); },
            dir),
        1);
    palvera::PageInput in;
    in.page = &*source;
    in.dataSize = tail_;
    in.restoration = palvera::codecBytesOf(dir);
    std::vector<uint8_t> buffer(100, 0xAA);
    EXPECT_EQ(palvera::PVReadPage(buffer.data(), tail_ - 10, 100, &in), 10);
    EXPECT_EQ(buffer[10], 0xAA);
    EXPECT_EQ(palvera::PVReadPage(buffer.data(), tail_, 100, &in), 0);
    // The next-directory field, read from its middle on, shows the codec's
    // link (the ImageDescription value) again.
    uint8_t link[2] = {};
    ASSERT_EQ(palvera::PVReadPage(link, dir.nextFieldAt + 2, 2, &in), 2);
    EXPECT_EQ(tvx::le::u16(link), dir.descriptionValue >> 16);
    uint8_t name[8] = {};
    ASSERT_EQ(palvera::PVReadPage(name, dir.nameEntryAt + 4, 8, &in), 8);
    EXPECT_EQ(tvx::le::u32(name), 1u);
    EXPECT_EQ(tvx::le::u32(name + 4), 0u);
    EXPECT_EQ(palvera::PVReadPage(name, 0, 8, nullptr), 0);
}

TEST_F(DamagedLayeredFiles, RefusedCompressionIsTheCodecCodeMinus400AndLeavesNoFile) {
    // A reduction factor of 0 passes the settings but no layer can be built
    // with it: the codec refuses it at the first line with -3.
    palvera::PVCompressionParams p;
    p.backgroundFactor = 0;
    ASSERT_EQ(KVSetPVCompression(p.toBytes().data()), 1);
    const int16_t slot = makeColourPage(64, 48);
    const auto file = path("refused.tif");
    EXPECT_EQ(KVSaveImage(nullptr, file.c_str(), slot, 12), -403);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(palvera::compressionRunning());
}

TEST_F(DamagedLayeredFiles, FailedWriteLeavesNoFile) {
    const auto file = path("full.tif");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{2048, 2048};
        setrlimit(RLIMIT_FSIZE, &limit);
        const int16_t slot = makeColourPage(400, 300);
        const int16_t r = KVSaveImage(nullptr, file.c_str(), slot, 12);
        _exit(r < 0 && !std::filesystem::exists(file) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(DamagedLayeredFiles, RowsBeyondTheSlotAreRefused) {
    const auto file = path("rows.tif");
    const int16_t slot = KVCreateImage(nullptr, 40, 3, 300, 300, file.c_str(), 12);
    ASSERT_GT(slot, 0);
    palvera::CompressionContext& run = palvera::compressionContext();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(palvera::CompressPVRow(run), 1);
    }
    EXPECT_EQ(palvera::CompressPVRow(run), -410);
    EXPECT_EQ(palvera::FinishPVCompression(run), 1);
    EXPECT_EQ(palvera::CompressPVRow(run), -2);
    KVUnloadImage(slot);
    EXPECT_GT(KVLoadImage(nullptr, file.c_str(), 1), 0);
}
