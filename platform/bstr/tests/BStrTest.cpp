/*
 * Checks that byte strings take their length from the prefix and not from a NUL, and that null and
 * empty strings are told apart.
 */
#include "platform/bstr/BStr.h"

#include <gtest/gtest.h>

// The NUL in the middle would cut the text to "a" if the length were found by scanning.
TEST(BStr, KeepsBytesLengthAndTrailingNul) {
    const char raw[] = {'a', '\0', 'b'};
    tvx::BStrPtr s(tvx_bstr_alloc(raw, 3));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(tvx_bstr_len(s.get()), 3u);
    EXPECT_EQ(tvx::bstrBytes(s.get()), std::string(raw, 3));
    EXPECT_EQ(s.get()[3], '\0');
}

TEST(BStr, NullAndEmpty) {
    EXPECT_EQ(tvx_bstr_len(nullptr), 0u);
    tvx_bstr_free(nullptr);
    auto empty = tvx::makeBStr("");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(tvx_bstr_len(empty.get()), 0u);
    EXPECT_STREQ(empty.get(), "");
    tvx::BStrPtr zeros(tvx_bstr_alloc(nullptr, 4));
    EXPECT_EQ(tvx::bstrBytes(zeros.get()), std::string(4, '\0'));
}
