// The code and decode tables: every run code reads back as its run, the mode
// table knows every mode code, and the special entries are where the
// decoder expects them.

#include "imaging/core/g4/G4Tables.h"
#include "imaging/core/g4/G4Coder.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace tvx::g4;

namespace {

struct Written {
    std::vector<std::uint8_t> bytes;
    std::size_t bits = 0;
};

Written writeCodes(std::initializer_list<std::uint16_t> entries) {
    Written w;
    w.bytes.assign(64, 0);
    CodeWriter writer;
    writer.start(w.bytes.data(), w.bytes.size());
    for (std::uint16_t e : entries) {
        PutCodeBits(writer, e);
        w.bits += codeLength(e);
    }
    // Behind the codes the reader sees 0xFF: make the bytes say so too.
    w.bytes.resize(writer.offset + 1);
    return w;
}

std::int32_t readRun(const Written& w, bool black, std::uint64_t* bitsRead = nullptr) {
    CodeReader reader;
    reader.start(w.bytes.data(), w.bytes.size());
    const std::int32_t run = black ? DecodeBlackRun(reader) : DecodeWhiteRun(reader);
    if (bitsRead) {
        *bitsRead = reader.bitOffset;
    }
    return run;
}

} // namespace

TEST(G4Tables, SpecialEntriesOfTheRunTables) {
    EXPECT_EQ(WhiteRunTable[0], 0x0081);
    EXPECT_EQ(WhiteRunTable[1], 0x00CC);
    EXPECT_EQ(BlackRunTable[0], 0x0081);
    EXPECT_EQ(BlackRunTable[1], 0x00CC);
    BuildRunTables(); // kept for the start-up sequence; changes nothing
    EXPECT_EQ(WhiteRunTable[1], 0x00CC);
}

TEST(G4Tables, CodesLongerThanEightBitsStartWithZeros) {
    auto check = [](std::uint16_t e) {
        const unsigned length = codeLength(e);
        ASSERT_GE(length, 1u);
        ASSERT_LE(length, 13u);
        // The high byte is the whole code: it fits in `length` bits.
        EXPECT_LT(codeBits(e), 1u << std::min(length, 8u)) << std::hex << e;
    };
    for (auto e : WhiteTerminatingCodes)
        check(e);
    for (auto e : BlackTerminatingCodes)
        check(e);
    for (unsigned i = 1; i <= 40; ++i) {
        check(WhiteMakeUpCodes[i]);
        check(BlackMakeUpCodes[i]);
    }
}

TEST(G4Tables, EveryTerminatingCodeReadsBackAsItsRun) {
    for (unsigned run = 0; run < 64; ++run) {
        for (bool black : {false, true}) {
            const auto code = black ? BlackTerminatingCodes[run] : WhiteTerminatingCodes[run];
            std::uint64_t bits = 0;
            EXPECT_EQ(readRun(writeCodes({code}), black, &bits), static_cast<int>(run))
                << (black ? "black " : "white ") << run;
            EXPECT_EQ(bits, codeLength(code));
        }
    }
}

TEST(G4Tables, EveryMakeUpCodeReadsBackWithItsTerminatingCode) {
    for (unsigned i = 1; i <= 40; ++i) {
        for (bool black : {false, true}) {
            const auto makeUp = black ? BlackMakeUpCodes[i] : WhiteMakeUpCodes[i];
            const auto term = black ? BlackTerminatingCodes[5] : WhiteTerminatingCodes[5];
            std::uint64_t bits = 0;
            EXPECT_EQ(readRun(writeCodes({makeUp, term}), black, &bits),
                      static_cast<int>(i * 64 + 5))
                << (black ? "black " : "white ") << i * 64;
            EXPECT_EQ(bits, codeLength(makeUp) + codeLength(term));
        }
    }
}

TEST(G4Tables, ThirteenBitBlackMakeUpCodesShareAnEntry) {
    // 512 and 576 share their first 12 bits; the entry keeps 512 and the
    // 13th bit adds 64.
    const std::uint16_t entry = BlackRunTable[codeBits(BlackMakeUpCodes[8]) >> 1];
    EXPECT_EQ(entry, (8u << 8) | 0xAD);
    EXPECT_EQ(readRun(writeCodes({BlackMakeUpCodes[8], BlackTerminatingCodes[0]}), true), 512);
    EXPECT_EQ(readRun(writeCodes({BlackMakeUpCodes[9], BlackTerminatingCodes[0]}), true), 576);
}

TEST(G4Tables, EndOfLineAndInvalidCodesInsideARun) {
    EXPECT_EQ(readRun(writeCodes({EndOfLineCode}), false), -2);
    EXPECT_EQ(readRun(writeCodes({EndOfLineCode}), true), -2);
    // A make-up code read before an end-of-line code is dropped.
    EXPECT_EQ(readRun(writeCodes({WhiteMakeUpCodes[3], EndOfLineCode}), false), -2);
    // Twelve zero bits are no code: one bit is taken.
    std::vector<std::uint8_t> zeros(8, 0);
    CodeReader reader;
    reader.start(zeros.data(), zeros.size());
    EXPECT_EQ(DecodeWhiteRun(reader), -1);
    EXPECT_EQ(reader.bitOffset, 1u);
}

TEST(G4Tables, ModeTableKnowsEveryModeCode) {
    struct Case {
        std::uint16_t code;
        Mode mode;
    };
    const Case cases[] = {
        {VerticalCodes[3], ModeV0},  {VerticalCodes[4], ModeVR1},      {VerticalCodes[5], ModeVR2},
        {VerticalCodes[6], ModeVR3}, {VerticalCodes[2], ModeVL1},      {VerticalCodes[1], ModeVL2},
        {VerticalCodes[0], ModeVL3}, {HorizontalCode, ModeHorizontal}, {PassCode, ModePass},
    };
    for (const Case& c : cases) {
        // The code in the top bits of 7, the rest 0.
        const unsigned length = codeLength(c.code);
        const unsigned index = codeBits(c.code) << (7 - length);
        EXPECT_EQ(ModeTable[index] >> 4, c.mode) << std::hex << c.code;
        EXPECT_EQ(ModeTable[index] & 0x0F, length);
        // And with 1 bits behind it.
        const unsigned filled = index | ((1u << (7 - length)) - 1);
        EXPECT_EQ(ModeTable[filled] >> 4, c.mode);
    }
    EXPECT_EQ(ModeTable[0] >> 4, ModeEndOfRow);
    EXPECT_EQ(ModeTable[1] >> 4, ModeEndOfRow);
}
