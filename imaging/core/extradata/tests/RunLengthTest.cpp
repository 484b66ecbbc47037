/*
 * Checks the run-length coder against fixed codes, refused codes and random text, and the byte
 * scrambler against itself. The two helpers wrap the raw-pointer calls in strings: encode keeps
 * just the bytes produced, and decode turns a count other than the expected length into "<fail>",
 * so the tests compare plain strings.
 */
#include "imaging/core/extradata/RunLength.h"
#include "imaging/core/extradata/Scramble.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace tvx::kvscan;

namespace {

std::string encode(const std::string& in) {
    std::vector<uint8_t> out(rleBound(in.size()));
    std::size_t n = RleEncode(reinterpret_cast<const uint8_t*>(in.data()), in.size(), out.data());
    return std::string(reinterpret_cast<const char*>(out.data()), n);
}

std::string decode(const std::string& code, std::size_t length) {
    std::string out(length, '\x77');
    std::size_t n = RleDecode(reinterpret_cast<const uint8_t*>(code.data()), code.size(),
                              reinterpret_cast<uint8_t*>(out.data()), length);
    return n == length ? out : std::string("<fail>");
}

TEST(RunLength, CodesOfTheDocumentedExamples) {
    // The low half of a run code is its length: F3 41 is three times 0x41, D4 four spaces. A low
    // half of 0 moves the length to the next byte, so D0 14 is 20 spaces and 300 x become 255 (FF)
    // plus 45 (2D). C5 alone would read as a run, hence F1 C5.
    struct Case {
        std::string in;
        std::string code;
    } cases[] = {
        {std::string("\x41\x41\x41\x20\x20\x20\x20\x00", 8), std::string("\xF3\x41\xD4\x00", 4)},
        {"\xC5", "\xF1\xC5"},
        {std::string(20, ' '), "\xD0\x14"},
        {std::string(3, '\0'), "\xC3"},
        {"000", "\xE3"},
        {std::string(300, 'x'), std::string("\xF0\xFFx\xF0\x2Dx", 6)},
        {"ab", "ab"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encode(c.in), c.code);
        EXPECT_EQ(decode(c.code, c.in.size()), c.in);
    }
    EXPECT_EQ(encode(""), "");
    EXPECT_EQ(encode(std::string(32760, 'a')), "");
}

TEST(RunLength, DecoderRefusesCodeOfTheWrongLength) {
    EXPECT_EQ(decode("\xD4", 3), "<fail>"); // run passes the length
    EXPECT_EQ(decode("\xD4", 5), "<fail>"); // code ends early
    EXPECT_EQ(decode("\xF0", 1), "<fail>"); // length byte missing
    EXPECT_EQ(decode("\xF3", 3), "<fail>"); // value byte missing
    // The literal is split because a is a hex digit and would be drawn into the \x00 escape; the
    // length 3 keeps the zero byte.
    EXPECT_EQ(decode(std::string("\xD0\x00"
                                 "a",
                                 3),
                     1),
              "a"); // an empty run
}

TEST(RunLength, RoundTripsMixedText) {
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        std::string in;
        std::size_t n = 1 + random() % 3000;
        while (in.size() < n) {
            char c = static_cast<char>(random() % 6 == 0 ? random() : " 0\0A\xC8"[random() % 5]);
            // Runs of 1 to 40 bytes fall on both sides of 15, the longest length that fits in the
            // code byte itself.
            in.append(1 + random() % 40, c);
        }
        in.resize(n);
        ASSERT_EQ(decode(encode(in), in.size()), in) << round;
    }
}

TEST(Scramble, IsItsOwnInverseAndHidesText) {
    std::string text = "COLD text of an archived statement";
    std::string s = text;
    scrambleBytes(reinterpret_cast<uint8_t*>(s.data()), s.size(), kScrambleStartValue);
    EXPECT_EQ(s.find("COLD"), std::string::npos);
    scrambleBytes(reinterpret_cast<uint8_t*>(s.data()), s.size(), kScrambleStartValue);
    EXPECT_EQ(s, text);
}

} // namespace
