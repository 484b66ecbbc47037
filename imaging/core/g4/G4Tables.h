#pragma once
// The code tables of the Group 4 coder: the run-length codes of ITU-T T.4
// that T.6 uses inside horizontal mode, the mode codes of T.6, and the
// decode tables built from them.
//
// A code-table entry is 16 bits: the code length (1-13) in the low byte and
// the last 8 bits of the code in the high byte. Every code longer than 8 bits
// starts with at least (length - 8) zero bits, so the high byte read as a
// number is the whole code.

#include <array>
#include <cstdint>

namespace tvx::g4 {

constexpr std::uint16_t codeEntry(unsigned bits, unsigned length) {
    return static_cast<std::uint16_t>((bits << 8) | length);
}
constexpr unsigned codeLength(std::uint16_t entry) {
    return entry & 0xFFu;
}
constexpr unsigned codeBits(std::uint16_t entry) {
    return entry >> 8;
}

// Terminating codes, indexed by run length 0-63.
inline constexpr std::array<std::uint16_t, 64> WhiteTerminatingCodes = {
    codeEntry(0x35, 8), codeEntry(0x07, 6), codeEntry(0x07, 4), codeEntry(0x08, 4),
    codeEntry(0x0B, 4), codeEntry(0x0C, 4), codeEntry(0x0E, 4), codeEntry(0x0F, 4),
    codeEntry(0x13, 5), codeEntry(0x14, 5), codeEntry(0x07, 5), codeEntry(0x08, 5),
    codeEntry(0x08, 6), codeEntry(0x03, 6), codeEntry(0x34, 6), codeEntry(0x35, 6),
    codeEntry(0x2A, 6), codeEntry(0x2B, 6), codeEntry(0x27, 7), codeEntry(0x0C, 7),
    codeEntry(0x08, 7), codeEntry(0x17, 7), codeEntry(0x03, 7), codeEntry(0x04, 7),
    codeEntry(0x28, 7), codeEntry(0x2B, 7), codeEntry(0x13, 7), codeEntry(0x24, 7),
    codeEntry(0x18, 7), codeEntry(0x02, 8), codeEntry(0x03, 8), codeEntry(0x1A, 8),
    codeEntry(0x1B, 8), codeEntry(0x12, 8), codeEntry(0x13, 8), codeEntry(0x14, 8),
    codeEntry(0x15, 8), codeEntry(0x16, 8), codeEntry(0x17, 8), codeEntry(0x28, 8),
    codeEntry(0x29, 8), codeEntry(0x2A, 8), codeEntry(0x2B, 8), codeEntry(0x2C, 8),
    codeEntry(0x2D, 8), codeEntry(0x04, 8), codeEntry(0x05, 8), codeEntry(0x0A, 8),
    codeEntry(0x0B, 8), codeEntry(0x52, 8), codeEntry(0x53, 8), codeEntry(0x54, 8),
    codeEntry(0x55, 8), codeEntry(0x24, 8), codeEntry(0x25, 8), codeEntry(0x58, 8),
    codeEntry(0x59, 8), codeEntry(0x5A, 8), codeEntry(0x5B, 8), codeEntry(0x4A, 8),
    codeEntry(0x4B, 8), codeEntry(0x32, 8), codeEntry(0x33, 8), codeEntry(0x34, 8),
};

inline constexpr std::array<std::uint16_t, 64> BlackTerminatingCodes = {
    codeEntry(0x37, 10), codeEntry(0x02, 3),  codeEntry(0x03, 2),  codeEntry(0x02, 2),
    codeEntry(0x03, 3),  codeEntry(0x03, 4),  codeEntry(0x02, 4),  codeEntry(0x03, 5),
    codeEntry(0x05, 6),  codeEntry(0x04, 6),  codeEntry(0x04, 7),  codeEntry(0x05, 7),
    codeEntry(0x07, 7),  codeEntry(0x04, 8),  codeEntry(0x07, 8),  codeEntry(0x18, 9),
    codeEntry(0x17, 10), codeEntry(0x18, 10), codeEntry(0x08, 10), codeEntry(0x67, 11),
    codeEntry(0x68, 11), codeEntry(0x6C, 11), codeEntry(0x37, 11), codeEntry(0x28, 11),
    codeEntry(0x17, 11), codeEntry(0x18, 11), codeEntry(0xCA, 12), codeEntry(0xCB, 12),
    codeEntry(0xCC, 12), codeEntry(0xCD, 12), codeEntry(0x68, 12), codeEntry(0x69, 12),
    codeEntry(0x6A, 12), codeEntry(0x6B, 12), codeEntry(0xD2, 12), codeEntry(0xD3, 12),
    codeEntry(0xD4, 12), codeEntry(0xD5, 12), codeEntry(0xD6, 12), codeEntry(0xD7, 12),
    codeEntry(0x6C, 12), codeEntry(0x6D, 12), codeEntry(0xDA, 12), codeEntry(0xDB, 12),
    codeEntry(0x54, 12), codeEntry(0x55, 12), codeEntry(0x56, 12), codeEntry(0x57, 12),
    codeEntry(0x64, 12), codeEntry(0x65, 12), codeEntry(0x52, 12), codeEntry(0x53, 12),
    codeEntry(0x24, 12), codeEntry(0x37, 12), codeEntry(0x38, 12), codeEntry(0x27, 12),
    codeEntry(0x28, 12), codeEntry(0x58, 12), codeEntry(0x59, 12), codeEntry(0x2B, 12),
    codeEntry(0x2C, 12), codeEntry(0x5A, 12), codeEntry(0x66, 12), codeEntry(0x67, 12),
};

// Make-up codes, indexed by run length / 64: 1-27 for 64-1,728 of each
// colour, 28-40 for the extended codes 1,792-2,560 that both colours share.
// Entry 0 is unused.
inline constexpr std::array<std::uint16_t, 41> WhiteMakeUpCodes = {
    0,
    codeEntry(0x1B, 5),
    codeEntry(0x12, 5),
    codeEntry(0x17, 6),
    codeEntry(0x37, 7),
    codeEntry(0x36, 8),
    codeEntry(0x37, 8),
    codeEntry(0x64, 8),
    codeEntry(0x65, 8),
    codeEntry(0x68, 8),
    codeEntry(0x67, 8),
    codeEntry(0xCC, 9),
    codeEntry(0xCD, 9),
    codeEntry(0xD2, 9),
    codeEntry(0xD3, 9),
    codeEntry(0xD4, 9),
    codeEntry(0xD5, 9),
    codeEntry(0xD6, 9),
    codeEntry(0xD7, 9),
    codeEntry(0xD8, 9),
    codeEntry(0xD9, 9),
    codeEntry(0xDA, 9),
    codeEntry(0xDB, 9),
    codeEntry(0x98, 9),
    codeEntry(0x99, 9),
    codeEntry(0x9A, 9),
    codeEntry(0x18, 6),
    codeEntry(0x9B, 9),
    codeEntry(0x08, 11),
    codeEntry(0x0C, 11),
    codeEntry(0x0D, 11),
    codeEntry(0x12, 12),
    codeEntry(0x13, 12),
    codeEntry(0x14, 12),
    codeEntry(0x15, 12),
    codeEntry(0x16, 12),
    codeEntry(0x17, 12),
    codeEntry(0x1C, 12),
    codeEntry(0x1D, 12),
    codeEntry(0x1E, 12),
    codeEntry(0x1F, 12),
};

inline constexpr std::array<std::uint16_t, 41> BlackMakeUpCodes = {
    0,
    codeEntry(0x0F, 10),
    codeEntry(0xC8, 12),
    codeEntry(0xC9, 12),
    codeEntry(0x5B, 12),
    codeEntry(0x33, 12),
    codeEntry(0x34, 12),
    codeEntry(0x35, 12),
    codeEntry(0x6C, 13),
    codeEntry(0x6D, 13),
    codeEntry(0x4A, 13),
    codeEntry(0x4B, 13),
    codeEntry(0x4C, 13),
    codeEntry(0x4D, 13),
    codeEntry(0x72, 13),
    codeEntry(0x73, 13),
    codeEntry(0x74, 13),
    codeEntry(0x75, 13),
    codeEntry(0x76, 13),
    codeEntry(0x77, 13),
    codeEntry(0x52, 13),
    codeEntry(0x53, 13),
    codeEntry(0x54, 13),
    codeEntry(0x55, 13),
    codeEntry(0x5A, 13),
    codeEntry(0x5B, 13),
    codeEntry(0x64, 13),
    codeEntry(0x65, 13),
    codeEntry(0x08, 11),
    codeEntry(0x0C, 11),
    codeEntry(0x0D, 11),
    codeEntry(0x12, 12),
    codeEntry(0x13, 12),
    codeEntry(0x14, 12),
    codeEntry(0x15, 12),
    codeEntry(0x16, 12),
    codeEntry(0x17, 12),
    codeEntry(0x1C, 12),
    codeEntry(0x1D, 12),
    codeEntry(0x1E, 12),
    codeEntry(0x1F, 12),
};

inline constexpr std::uint16_t EndOfLineCode = codeEntry(0x01, 12);
inline constexpr std::uint16_t PassCode = codeEntry(0x1, 4);
inline constexpr std::uint16_t HorizontalCode = codeEntry(0x1, 3);
// Vertical codes indexed by a1 - b1 + 3 (VL3, VL2, VL1, V0, VR1, VR2, VR3).
inline constexpr std::array<std::uint16_t, 7> VerticalCodes = {
    codeEntry(0x02, 7), codeEntry(0x02, 6), codeEntry(0x02, 3), codeEntry(0x01, 1),
    codeEntry(0x03, 3), codeEntry(0x03, 6), codeEntry(0x03, 7),
};

// ---------------------------------------------------------------------------
// Mode table: indexed by the next 7 bits of the code; the high nibble is the
// mode, the low nibble the bits it takes.
enum Mode : std::uint8_t {
    ModeV0 = 0,
    ModeVR1,
    ModeVR2,
    ModeVR3,
    ModeVL1,
    ModeVL2,
    ModeVL3,
    ModePass,
    ModeHorizontal,
    ModeEndOfRow,
    // Not a code: twelve V0 codes or more (only the pair table gives it).
    ModeV0Run,
};

constexpr std::array<std::uint8_t, 128> buildModeTable() {
    std::array<std::uint8_t, 128> table{};
    for (unsigned bits = 0; bits < 128; ++bits) {
        auto set = [&](Mode mode, unsigned length) {
            table[bits] = static_cast<std::uint8_t>((mode << 4) | length);
        };
        if (bits & 0x40) {
            set(ModeV0, 1);
        } else if ((bits >> 4) == 0x3) {
            set(ModeVR1, 3);
        } else if ((bits >> 4) == 0x2) {
            set(ModeVL1, 3);
        } else if ((bits >> 4) == 0x1) {
            set(ModeHorizontal, 3);
        } else if ((bits >> 3) == 0x1) {
            set(ModePass, 4);
        } else if ((bits >> 1) == 0x3) {
            set(ModeVR2, 6);
        } else if ((bits >> 1) == 0x2) {
            set(ModeVL2, 6);
        } else if (bits == 0x3) {
            set(ModeVR3, 7);
        } else if (bits == 0x2) {
            set(ModeVL3, 7);
        } else {
            // 0000001 and 0000000: an extension code, an end-of-line code or
            // damaged data. The length field is too narrow for its 10 bits;
            // the decoder knows them.
            set(ModeEndOfRow, 0);
        }
    }
    return table;
}
inline constexpr std::array<std::uint8_t, 128> ModeTable = buildModeTable();
inline constexpr unsigned kEndOfRowBits = 10;

// Two vertical or pass codes at once: indexed by the next 12 bits, which on
// pictures mostly hold two such codes. The first code is always given (its
// kind may be any Mode; the end of a row takes no bits here); the second
// only where it is a vertical or pass code within the twelve bits; twelve
// V0 codes are given as ModeV0Run instead. An
// entry is packed into 32 bits, so that the table stays small:
//   bits 0-2    the first code's length
//   bit 3       1 when the first code is pass
//   bits 4-7    the length of both codes, 0 when there is no second
//   bits 8-11   the Mode of the first code
//   bits 12-14  the Mode of the second
//   bit 15      1 when the second code is pass
//   bits 16-23  a1 - b1 of the first code (signed; 0 for pass)
//   bits 24-31  a1 - b1 of the second
inline constexpr unsigned kModePairBits = 12;
using ModePairTableType = std::array<std::uint32_t, (1u << kModePairBits)>;

constexpr ModePairTableType buildModePairTable() {
    constexpr std::int8_t kOffsets[] = {0, 1, 2, 3, -1, -2, -3, 0};
    constexpr unsigned kMask = (1u << kModePairBits) - 1;
    ModePairTableType table{};
    for (unsigned p = 0; p < table.size(); ++p) {
        const std::uint8_t m1 = ModeTable[p >> (kModePairBits - 7)];
        const unsigned k1 = m1 >> 4, l1 = m1 & 0x0F;
        std::uint32_t entry = l1 | (k1 << 8);
        if (k1 <= ModePass) {
            entry |= (k1 == ModePass ? 1u : 0u) << 3;
            entry |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(kOffsets[k1])) << 16;
            // The bits after the first code, zero beyond the twelve: a code
            // found within them is the code there whatever follows.
            const unsigned rest = (p << l1) & kMask;
            const std::uint8_t m2 = ModeTable[rest >> (kModePairBits - 7)];
            const unsigned k2 = m2 >> 4, l2 = m2 & 0x0F;
            if (k2 <= ModePass && l1 + l2 <= kModePairBits) {
                entry |= (l1 + l2) << 4;
                entry |= k2 << 12;
                entry |= (k2 == ModePass ? 1u : 0u) << 15;
                entry |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(kOffsets[k2])) << 24;
            }
        }
        table[p] = entry;
    }
    // Twelve 1 bits: a run of V0 codes, which a decoder copies from the row
    // above as far as it goes; no bits are taken here.
    table[kMask] = ModeV0Run << 8;
    return table;
}
inline constexpr ModePairTableType ModePairTable = buildModePairTable();

// ---------------------------------------------------------------------------
// Run decode tables: 4,096 entries indexed by the next 12 bits.
//   bits 0-4  code length (1-13)
//   bit 5     with bit 7: a 13-bit black make-up code (the decoder adds 64
//             when the 13th bit is 1)
//   bit 6     without bit 7: terminating code; with bit 7: end of line
//   bit 7     special: end of line, 13-bit make-up, or no valid code
//   bits 8-15 terminating code: the run; make-up code: the run / 64
inline constexpr std::uint16_t kRunLengthMask = 0x1F;
inline constexpr std::uint16_t kRunMakeUp13 = 0x20;
inline constexpr std::uint16_t kRunTerminating = 0x40;
inline constexpr std::uint16_t kRunSpecial = 0x80;

using RunTable = std::array<std::uint16_t, 4096>;

namespace detail {

struct RunCode {
    unsigned bits;
    unsigned length;
    unsigned run;
    bool terminating;
};

// Every run code of one colour, in one list.
constexpr std::array<RunCode, 104> runCodes(const std::array<std::uint16_t, 64>& terminating,
                                            const std::array<std::uint16_t, 41>& makeUp) {
    std::array<RunCode, 104> codes{};
    for (unsigned r = 0; r < 64; ++r) {
        codes[r] = {codeBits(terminating[r]), codeLength(terminating[r]), r, true};
    }
    for (unsigned i = 1; i <= 40; ++i) {
        codes[63 + i] = {codeBits(makeUp[i]), codeLength(makeUp[i]), i * 64, false};
    }
    return codes;
}

// Decodes every pattern of `patternBits` bits (12 or 13) as the code tree of
// one colour reads it: the code found at its start, or, where the tree has
// no branch for the pattern, "no valid code" after the bits read up to and
// including the one that left the tree.
template <unsigned PatternBits>
constexpr std::array<std::uint16_t, (1u << PatternBits)>
decodePatterns(const std::array<RunCode, 104>& codes) {
    constexpr unsigned kPatterns = 1u << PatternBits;
    std::array<std::uint16_t, kPatterns> entries{};
    // prefixes[(1 << length) + p]: p is a proper prefix of some code.
    std::array<bool, 2 * kPatterns> prefixes{};
    auto markPrefixes = [&](unsigned bits, unsigned length) {
        for (unsigned l = 1; l < length; ++l) {
            prefixes[(1u << l) + (bits >> (length - l))] = true;
        }
    };
    for (const RunCode& c : codes) {
        markPrefixes(c.bits, c.length);
        const std::uint16_t entry =
            c.terminating ? static_cast<std::uint16_t>((c.run << 8) | kRunTerminating | c.length)
                          : static_cast<std::uint16_t>(((c.run / 64) << 8) | c.length);
        const unsigned first = c.bits << (PatternBits - c.length);
        const unsigned last = (c.bits + 1) << (PatternBits - c.length);
        for (unsigned p = first; p < last; ++p) {
            entries[p] = entry;
        }
    }
    // The end-of-line code 000000000001 is a branch of the tree too.
    markPrefixes(0x001, 12);
    for (unsigned p = 0; p < kPatterns; ++p) {
        if (entries[p] != 0) {
            continue;
        }
        unsigned length = 1;
        while (length < PatternBits && prefixes[(1u << length) + (p >> (PatternBits - length))]) {
            ++length;
        }
        entries[p] = static_cast<std::uint16_t>(kRunSpecial | length);
    }
    return entries;
}

inline constexpr std::uint16_t kNoCodeEntry = 0x0081;
inline constexpr std::uint16_t kEndOfLineEntry = 0x00CC;

constexpr RunTable buildWhiteRunTable() {
    // White codes are at most 12 bits long: one pattern per entry.
    RunTable table = decodePatterns<12>(runCodes(WhiteTerminatingCodes, WhiteMakeUpCodes));
    table[0] = kNoCodeEntry;
    table[1] = kEndOfLineEntry;
    return table;
}

constexpr RunTable buildBlackRunTable() {
    // Black make-up codes reach 13 bits. Entry p takes the code read from the
    // 13-bit pattern 2p: the two 13-bit make-up codes that share their first
    // 12 bits differ by 64, and the entry keeps the shorter (ending in 0).
    const auto patterns = decodePatterns<13>(runCodes(BlackTerminatingCodes, BlackMakeUpCodes));
    RunTable table{};
    for (unsigned p = 2; p < 4096; ++p) {
        std::uint16_t entry = patterns[2 * p];
        if ((entry & (kRunSpecial | kRunTerminating)) == 0 && (entry & kRunLengthMask) == 13) {
            entry = static_cast<std::uint16_t>((entry & 0xFF00) | kRunSpecial | kRunMakeUp13 | 13);
        }
        table[p] = entry;
    }
    table[0] = kNoCodeEntry;
    table[1] = kEndOfLineEntry;
    return table;
}

} // namespace detail

inline constexpr RunTable WhiteRunTable = detail::buildWhiteRunTable();
inline constexpr RunTable BlackRunTable = detail::buildBlackRunTable();

// ---------------------------------------------------------------------------
// Run pair tables: horizontal mode codes two runs one after the other, and
// on pages of short runs (dithered and halftoned pictures) both codes
// mostly fit into the next 12 bits together. Indexed by those 12 bits, an
// entry gives both runs at once:
//   bits 0-5   the first run (0-63)
//   bits 6-11  the second run
//   bits 12-15 the bits both codes take (2-12)
// 0 where the two codes are not both terminating codes within the 12 bits.
using RunPairTable = std::array<std::uint16_t, 4096>;

namespace detail {

constexpr RunPairTable buildRunPairTable(const RunTable& first, const RunTable& second) {
    RunPairTable table{};
    auto terminating = [](std::uint16_t entry) {
        return (entry & (kRunSpecial | kRunTerminating)) == kRunTerminating;
    };
    for (unsigned p = 0; p < 4096; ++p) {
        const std::uint16_t e1 = first[p];
        const unsigned l1 = e1 & kRunLengthMask;
        if (!terminating(e1) || l1 >= 12) {
            continue;
        }
        // The bits after the first code, known as far as the 12 go: a code
        // found within them is the code there whatever follows.
        const std::uint16_t e2 = second[(p << l1) & 0xFFFu];
        const unsigned l2 = e2 & kRunLengthMask;
        if (!terminating(e2) || l1 + l2 > 12) {
            continue;
        }
        table[p] = static_cast<std::uint16_t>((e1 >> 8) | ((e2 >> 8) << 6) | ((l1 + l2) << 12));
    }
    return table;
}

} // namespace detail

// A white run then a black one (a0 white), and the other way round.
inline constexpr RunPairTable WhiteBlackPairTable =
    detail::buildRunPairTable(WhiteRunTable, BlackRunTable);
inline constexpr RunPairTable BlackWhitePairTable =
    detail::buildRunPairTable(BlackRunTable, WhiteRunTable);

} // namespace tvx::g4
