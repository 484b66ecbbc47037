/*
 * Checks the exported handle, string and peek calls from the caller's side. Text goes out as a
 * handle and comes back as a byte string, after which the number must be dead. The peek tests
 * follow one address through its life: readable while the block or the pixel lock exists, refused
 * afterwards.
 */
#include "imaging/core/memory/SharedHandles.h"
#include "imaging/include/kvscan.h"
#include "platform/bstr/BStr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StringHandles, RoundTripAndEveryHandleIsFreedOnce) {
    uint32_t h = String2Handle("ab\0cd", 5);
    ASSERT_NE(h, 0u);
    tvx::BStrPtr s(Handle2String(h));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(tvx::bstrBytes(s.get()), "ab"); // up to the first NUL
    EXPECT_EQ(KVGetStringLen(s.get()), 2u);
    // The handle is gone: a second use is refused, not read.
    EXPECT_EQ(Handle2String(h), nullptr);
    EXPECT_EQ(String2Handle("x", -1), 0u);
    // Zero length with null bytes is valid and gives an empty string, not a null one.
    uint32_t empty = String2Handle(nullptr, 0);
    tvx::BStrPtr e(Handle2String(empty));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(KVGetStringLen(e.get()), 0u);
}

TEST(StringHandles, NumbersThatWereNeverHandedOutAreRefused) {
    for (uint32_t forged : {0u, 1u, 0xDEADBEEFu, 0x00A10000u + 1000000u}) {
        EXPECT_EQ(Handle2String(forged), nullptr) << forged;
    }
}

TEST(Peek, ReadsOnlyMemoryTheLibraryLentOut) {
    uint32_t h = String2Handle("Q", 1);
    // The address is kept beyond the block's life on purpose; later it is only passed to Peek, not
    // read here.
    const uint8_t* inside = tvx::kvscan::globalLock(tvx::kvscan::registeredBlock(h));
    EXPECT_EQ(Peek(inside), 'Q');
    EXPECT_EQ(Peek(inside + 1), 0);     // the NUL
    EXPECT_EQ(Peek(inside + 2), 65535); // past the block
    // The process can read this variable, but the library did not hand it out.
    int local = 5;
    EXPECT_EQ(Peek(&local), 65535);
    EXPECT_EQ(Peek(nullptr), 65535);
    // Called for its side effect of freeing the block.
    tvx::BStrPtr s(Handle2String(h));
    EXPECT_EQ(Peek(inside), 65535); // freed
}

TEST(Peek, LockedPixelRowsAreReadableUntilUnlocked) {
    int16_t slot = KVCreateImage(nullptr, 16, 4, 200, 200, nullptr, 0);
    ASSERT_GT(slot, 0);
    void* pixels = nullptr;
    const void* info = nullptr;
    ASSERT_EQ(KVRecLockImgPtr(slot, &pixels, &info), 1);
    static_cast<uint8_t*>(pixels)[0] = 0x5A;
    EXPECT_EQ(Peek(pixels), 0x5A);
    EXPECT_EQ(Peek(static_cast<const uint8_t*>(info) + 20), 1); // bits per pixel
    ASSERT_EQ(KVRecUnlockImgPtr(slot), 1);
    EXPECT_EQ(Peek(pixels), 65535);
    EXPECT_EQ(KVUnloadImage(slot), 1);
}

} // namespace
