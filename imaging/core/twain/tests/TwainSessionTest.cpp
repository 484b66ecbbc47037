/*
 * Drives the TWAIN exports through whole acquisitions against a SANE test device: connect, set
 * capabilities, poll, take the page, free it. The connection, default source and chooser are
 * shared by the process, so the fixture resets them around each test. A scan is polled while it
 * answers 4; 1 means a page is ready, and -3 means the batch has ended. The page then comes out as
 * a 32-byte header carrying a bitmap handle, which the test must free itself.
 */
#include "imaging/core/twain/TwainSession.h"
#include "imaging/include/kvscan.h"
#include "platform/bytes/LittleEndian.h"
#include "platform/twain/SaneSource.h"
#include "platform/twain/tests/SaneTestDevice.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using namespace tvx::kvscan::twain;
using tvx::twain::SourceInfo;
using tvx::twain::SourceManager;

namespace {

class TwainTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tvx::twain::test::useSaneTestDevice();
        SourceManager::setDefaultSource("");
        SourceManager::setChooser(nullptr);
    }
    // Runs even when an ASSERT has cut the test short, so a half-finished scan cannot leak into
    // the next test. The chooser must go too: one test installs a lambda that refers to its own
    // local variable.
    void TearDown() override {
        TWAIN_Leave(0);
        SourceManager::setDefaultSource("");
        SourceManager::setChooser(nullptr);
    }

    // Polls until the scan answers something other than 4.
    static int16_t scanUntilDone(int* polls = nullptr) {
        // The bound turns a scan that never finishes into a failed comparison with 4 instead of a
        // hanging test run.
        for (int i = 0; i < 10000; ++i) {
            int16_t r = TWAIN_Scan(0);
            if (polls != nullptr) {
                ++*polls;
            }
            if (r != 4) {
                return r;
            }
        }
        return 4;
    }

    // Takes the ready page over and answers its bitmap handle.
    static uint32_t takePage() {
        // Asks for all 32 bytes at once, so the first read is also the last and answers 4, not 1.
        // The handle sits unaligned at bytes 26 to 29, and ownership passes to the caller.
        std::array<uint8_t, 32> header{};
        EXPECT_EQ(TWAIN_Read_ImageData(32, header.data()), 4);
        return tvx::le::u32(header.data() + 26);
    }

    // A failed ASSERT here leaves only this helper, not the calling test, which carries on. The
    // low resolution keeps the pages small.
    static void enterSmall() {
        ASSERT_EQ(TWAIN_Enter(1), 1);
        ASSERT_EQ(TWAIN_SetCap(cap::XResolution, 25), 25);
    }
};

TEST_F(TwainTest, ConnectionNeedsANonZeroValueAndOpensOnce) {
    EXPECT_EQ(TWAIN_Enter(0), -1);
    EXPECT_EQ(TWAIN_Scan(0), 0); // nothing was opened
    EXPECT_EQ(TWAIN_Enter(7), 1);
    EXPECT_EQ(TWAIN_Enter(7), 1);
    EXPECT_EQ(TWAIN_Leave(0), 1);
    EXPECT_EQ(TWAIN_Scan(0), 0);
}

TEST_F(TwainTest, FlatbedPageInBilevelWithHeaderAndBitmap) {
    enterSmall();
    ASSERT_EQ(TWAIN_SetCap(cap::PixelType, 0), 0);
    // The bit depth is never set here; it follows from choosing pixel type 0.
    EXPECT_EQ(TWAIN_GetCap(cap::BitDepth), 1);
    int polls = 0;
    ASSERT_EQ(scanUntilDone(&polls), 1);
    EXPECT_GE(polls, 4);         // enable, start, flavour, information, transfer
    EXPECT_EQ(TWAIN_Scan(0), 1); // still ready until read

    std::array<uint8_t, 42> window{};
    window[36] = 0x5A;
    ASSERT_EQ(TWAIN_GetWindow(window.data()), 1);
    const uint16_t width = tvx::le::u16(window.data() + 8);
    const uint16_t length = tvx::le::u16(window.data() + 10);
    EXPECT_EQ(tvx::le::u16(window.data()), 25);
    EXPECT_GT(width, 10);
    EXPECT_GT(length, 10);
    EXPECT_EQ(window[36], 0x5A); // left as the caller had it
    EXPECT_EQ(tvx::le::u16(window.data() + 38), 1);
    EXPECT_EQ(tvx::le::u16(window.data() + 40), 0);

    std::array<uint8_t, 32> header{};
    // Counts wrap at 65536, so 0 and 65536 both deliver nothing and leave the read position alone.
    // The header then goes out as 16 + 16 bytes: the first half answers 1, the second answers 4,
    // and a further read answers -1.
    EXPECT_EQ(TWAIN_Read_ImageData(0, header.data()), 1);
    EXPECT_EQ(TWAIN_GetDatasize(), 0);
    EXPECT_EQ(TWAIN_Read_ImageData(65536, header.data()), 1); // modulo 65536
    EXPECT_EQ(TWAIN_Read_ImageData(16, header.data()), 1);
    EXPECT_EQ(TWAIN_GetDatasize(), 16);
    EXPECT_EQ(TWAIN_Read_ImageData(16 + 65536, header.data() + 16), 4);
    EXPECT_EQ(TWAIN_Read_ImageData(16, header.data()), -1);
    // The explicit length matters, because the data starts with a zero byte that would end a
    // string comparison at once.
    EXPECT_EQ(
        std::memcmp(header.data(), "\x00\x01\xFF\xFEQHDR\xFE\xDC\xBA\x98\x76\x54\x32\x10", 16), 0);
    EXPECT_EQ(header[16], 32);
    EXPECT_EQ(header[20], 4);
    // Rows are padded to whole 32-bit words: a width of 33 gives (33 + 31) / 32 = 2 words, hence 8
    // bytes.
    EXPECT_EQ(tvx::le::u16(header.data() + 22), ((width + 31) / 32) * 4);
    EXPECT_EQ(header[24], 1); // 0 is black
    EXPECT_EQ(header[25], 1); // uncompressed

    const uint32_t dib = tvx::le::u32(header.data() + 26);
    const auto* bmp = static_cast<const uint8_t*>(KVLockHandle(dib));
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(tvx::le::u32(bmp + 4), width);
    EXPECT_EQ(tvx::le::u32(bmp + 8), length);
    EXPECT_EQ(tvx::le::u16(bmp + 14), 1);
    const uint32_t stride = ((width + 31) / 32) * 4;
    // 40 bytes of bitmap header and two 4-byte palette entries come before the rows, which is why
    // the pixels start at offset 48.
    EXPECT_EQ(KVHandleSize(dib), 40 + 8 + stride * length);
    // The test device's default picture is solid black: every pixel 0.
    EXPECT_EQ(bmp[48], 0);
    EXPECT_EQ(Peek(bmp + 48), 0);
    EXPECT_EQ(KVFreeHandle(dib), 1);
    // After the first free the handle is dead and bmp dangles, so every pixel check has to come
    // before it.
    EXPECT_EQ(KVFreeHandle(dib), -3);
    EXPECT_EQ(KVLockHandle(dib), nullptr);

    // A flatbed gives one page; then the batch ends, and stays ended.
    EXPECT_EQ(scanUntilDone(), -3);
    EXPECT_EQ(TWAIN_Scan(0), -3);
}

TEST_F(TwainTest, FeederRunsEmptyAfterTenPagesAndTransferCountLimits) {
    enterSmall();
    ASSERT_EQ(TWAIN_SetCap(cap::FeederEnabled, 1), 1);
    ASSERT_EQ(TWAIN_SetCap(cap::PixelType, 2), 2);
    int pages = 0;
    for (;;) {
        int16_t r = scanUntilDone();
        if (r != 1) {
            EXPECT_EQ(r, -3);
            break;
        }
        std::array<uint8_t, 42> window{};
        TWAIN_GetWindow(window.data());
        // The window's type code is not the capability value: pixel type 2 shows up as 5 here, and
        // the depth is 8 although a pixel has three colours.
        EXPECT_EQ(tvx::le::u16(window.data() + 40), 5); // RGB
        EXPECT_EQ(tvx::le::u16(window.data() + 38), 8);
        EXPECT_EQ(KVFreeHandle(takePage()), 1);
        ASSERT_LE(++pages, 12);
    }
    EXPECT_EQ(pages, 10);

    TWAIN_Leave(0);
    enterSmall();
    ASSERT_EQ(TWAIN_SetCap(cap::FeederEnabled, 1), 1);
    ASSERT_EQ(TWAIN_SetCap(cap::XferCount, 3), 3);
    pages = 0;
    // The first page is read and freed, the second is dropped by the stop. The next poll then
    // answers -3, and the loop leaves with pages at 2.
    while (scanUntilDone() == 1) {
        // A page left unread is freed when the next one starts.
        if (pages % 2 == 0) {
            EXPECT_EQ(KVFreeHandle(takePage()), 1);
        } else {
            TWAIN_Stop(); // ends the batch, dropping the page
        }
        ++pages;
        ASSERT_LE(pages, 5);
    }
    EXPECT_EQ(pages, 2);
}

TEST_F(TwainTest, CallsDuringAPendingStepAreBusy) {
    enterSmall();
    ASSERT_EQ(TWAIN_Scan(0), 4); // the enable step is pending
    EXPECT_EQ(TWAIN_GetCap(cap::XResolution), kBusyStep);
    EXPECT_EQ(TWAIN_SetCap(cap::XResolution, 50), kBusyStep);
    // The null buffer is harmless only because the busy check answers before anything is written.
    EXPECT_EQ(TWAIN_Read_ImageData(32, nullptr), kBusyStep);
    EXPECT_EQ(TWAIN_SelectSource(), kBusyStep);
    EXPECT_EQ(TWAIN_SelectSourceSense(), kBusyStep);
    EXPECT_EQ(TWAIN_Enter(1), kBusyStep);
    EXPECT_EQ(queryCapability(cap::XResolution, 4).code, kBusyStep);
    std::array<uint8_t, 42> window{};
    // Unlike the calls above, the window query and the stop are still accepted while a step is
    // pending.
    EXPECT_EQ(TWAIN_GetWindow(window.data()), 1);
    TWAIN_GetDatasize();
    EXPECT_EQ(TWAIN_Stop(), 1);
    // Stopped: polling ends at once instead of answering 4 for ever.
    EXPECT_EQ(TWAIN_Scan(0), -3);
    // The resolution is still 25, so the busy refusal of 50 above changed nothing.
    EXPECT_EQ(TWAIN_GetCap(cap::XResolution), 25);
    // The stopped state lasts until the connection is closed; a new one can scan again.
    TWAIN_Leave(0);
    enterSmall();
    EXPECT_EQ(scanUntilDone(), 1);
    EXPECT_EQ(KVFreeHandle(takePage()), 1);
}

TEST_F(TwainTest, CapabilitiesRefusedReadOnlyAndLists) {
    enterSmall();
    // The cases run in order on one connection, so the last one leaves the feeder off. A
    // successful set answers the value now in force: 0x10000 + 50 is cut to its low 16 bits and
    // answers 50.
    struct Case {
        uint32_t cap;
        uint32_t value;
        int32_t want;
    } cases[] = {
        {cap::PhysicalWidth, 5, kCapNotSettable}, // read-only
        {0x1000, 1, kCapNotSettable},             // listed as unsupported
        {0x7777, 1, kCapNotSettable},             // unknown
        {cap::Compression, 5, 0},                 // sets nothing, answers the current
        {cap::XferMech, 2, kCapRefused},          // only native transfers
        {cap::XResolution, 0x10000 + 50, 50},     // fixed: low 16 bits are the whole part
        {cap::FeederEnabled, 77, 1},              // booleans send 1
        {cap::FeederEnabled, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TWAIN_SetCap(c.cap, c.value), c.want) << std::hex << c.cap;
    }
    EXPECT_GT(TWAIN_GetCap(cap::PhysicalWidth), 0);
    EXPECT_GT(TWAIN_GetCap(cap::XNativeResolution), 300);
    // An unknown capability reads as 0, the same answer as a genuine value of 0.
    EXPECT_EQ(TWAIN_GetCap(0x7777), 0);
    CapabilityAnswer list = queryCapability(cap::XResolution, 4);
    ASSERT_TRUE(list.values.has_value());
    EXPECT_EQ(list.values->front(), 1);
    EXPECT_GT(list.values->size(), 300u);
    CapabilityAnswer types = queryCapability(cap::PixelType, 4);
    ASSERT_TRUE(types.values.has_value());
    EXPECT_EQ(*types.values, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(queryCapability(cap::XResolution, 7).code, -3);
}

TEST_F(TwainTest, SourceSelectionAndFallbackToTheFirstSource) {
    EXPECT_EQ(TWAIN_SelectSource(), -1); // no connection
    EXPECT_EQ(TWAIN_SelectSourceSense(), -1);
    SourceManager::setDefaultSource("test:no-such-device");
    ASSERT_EQ(TWAIN_Enter(1), 1); // the first source is tried once
    EXPECT_EQ(TWAIN_SelectSourceSense(), 0);
    // Declared outside the chooser because the lambda fills it by reference, possibly in a later
    // call than the one that starts the selection.
    std::string offered;
    SourceManager::setChooser([&](const std::vector<SourceInfo>& list, const std::string&) {
        offered = list.front().name;
        return std::optional<std::string>(list.back().name);
    });
    ASSERT_EQ(TWAIN_SelectSource(), 1);
    // Until the selection is sensed, other calls answer busy. The first sense answers -1, the
    // second 0, and from then on capabilities and scans work again.
    EXPECT_EQ(TWAIN_Scan(0), kBusySelecting);
    EXPECT_EQ(TWAIN_GetCap(cap::XResolution), kBusySelecting);
    EXPECT_EQ(TWAIN_SelectSourceSense(), -1);
    EXPECT_EQ(TWAIN_SelectSourceSense(), 0);
    EXPECT_FALSE(offered.empty());
    EXPECT_EQ(TWAIN_SetCap(cap::XResolution, 25), 25);
    EXPECT_EQ(scanUntilDone(), 1);
    EXPECT_EQ(KVFreeHandle(takePage()), 1);
}

} // namespace
