// Rows through the coder: the codes that particular rows must give, the
// round trip of awkward widths, the end of a page, a short strip, and a
// writer resumed from a saved position.

#include "imaging/core/g4/G4Coder.h"
#include "imaging/core/g4/G4Tables.h"
#include "imaging/core/g4/tests/support/SamplePages.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace tvx::g4;
using tvx::g4::sample::Bitmap;

namespace {

// The code as a string of '0' and '1', for comparing short codes.
std::string bitString(const std::vector<std::uint8_t>& bytes, std::size_t bits) {
    // Reads each byte from its highest bit down, the order in which codes are packed. The count
    // must not exceed the bits held in bytes; 0x80 with a count of 1 gives "1".
    std::string s;
    for (std::size_t i = 0; i < bits; ++i) {
        s += ((bytes[i / 8] >> (7 - i % 8)) & 1) ? '1' : '0';
    }
    return s;
}

std::string codeString(std::initializer_list<std::uint16_t> entries) {
    // An entry packs a code's length and its bits together. Counting down from the length keeps
    // the leading zeros, which are part of the code.
    std::string s;
    for (auto e : entries) {
        for (int i = static_cast<int>(codeLength(e)) - 1; i >= 0; --i) {
            s += ((codeBits(e) >> i) & 1) ? '1' : '0';
        }
    }
    return s;
}

// Codes the rows of a page without the end-of-facsimile block; answers the
// bytes and the number of bits written.
struct RowCode {
    std::vector<std::uint8_t> bytes;
    std::size_t bits = 0;
};
RowCode encodeRows(const Bitmap& page) {
    RowCode code;
    // Room for the worst case of each row plus one row more, zeroed before the writer starts.
    code.bytes.assign(maxCodedRowBytes(page.width) * (page.height + 1), 0);
    CodeWriter writer;
    writer.start(code.bytes.data(), code.bytes.size());
    std::vector<std::int16_t> current(changeListEntriesFor(page.width));
    std::vector<std::int16_t> reference(changeListEntriesFor(page.width));
    // The first row has no row above it, so it is coded against a preset list that stands for a
    // white row.
    presetEncoderReference(reference, page.width);
    for (int y = 0; y < page.height; ++y) {
        EXPECT_TRUE(RowToChangeList(current, page.row(y), page.width));
        EncodeG4Row(writer, current, reference, page.width);
        // The row just coded becomes the reference of the next one, and the older list is
        // overwritten by the next RowToChangeList.
        std::swap(current, reference);
    }
    EXPECT_FALSE(writer.overflow);
    // bitPos is the next free bit of the current byte, 7 being the highest. After a single bit
    // offset is 0 and bitPos is 6, which gives 0 * 8 + (7 - 6) = 1.
    code.bits = writer.offset * 8 + (7 - writer.bitPos);
    // Keeps the byte still being filled. When the code ends exactly on a byte boundary this leaves
    // one extra byte, so bits is the exact length, not the size of bytes.
    code.bytes.resize(writer.offset + 1);
    return code;
}

// The code may lack the end-of-facsimile block, as that of encodeRows does; the height tells the
// decoder how many rows to produce.
Bitmap decodePage(const std::vector<std::uint8_t>& code, int width, int height) {
    Bitmap page(width, height);
    EXPECT_TRUE(decodeStrip(code, width, height, page.bits.data(),
                            static_cast<std::ptrdiff_t>(page.stride)));
    return page;
}

// Each run is half open, so {0, 3} blackens pixels 0, 1 and 2. The same runs are drawn in every
// row.
Bitmap rowsOf(int width, std::initializer_list<std::pair<int, int>> blackRuns, int height = 1) {
    Bitmap page(width, height);
    for (int y = 0; y < height; ++y) {
        for (auto [from, to] : blackRuns) {
            for (int x = from; x < to; ++x) {
                page.set(x, y, true);
            }
        }
    }
    return page;
}

} // namespace

TEST(G4Row, WhiteRowUnderWhiteRowIsOneBit) {
    const Bitmap page(100, 1);
    const RowCode code = encodeRows(page);
    // The first change of both rows is the width, so the distance between them is 0 and the
    // one-bit code V0 finishes the row.
    EXPECT_EQ(code.bits, 1u);
    EXPECT_EQ(bitString(code.bytes, 1), "1");
}

TEST(G4Row, ChangeListsOfARow) {
    const Bitmap page = rowsOf(20, {{0, 3}, {10, 11}, {19, 20}});
    // The fill value 99 cannot be a position in a row of 20 pixels, so it shows where writing
    // stopped.
    std::vector<std::int16_t> list(changeListEntriesFor(20), 99);
    ASSERT_TRUE(RowToChangeList(list, page.row(0), 20));
    // The encoder form has one leading 0, then the changes from index 1, and ends with the width
    // repeated. The last run ends at 20, so that change equals the closing entries, and the tenth
    // entry is untouched.
    EXPECT_EQ(std::vector<std::int16_t>(list.begin(), list.begin() + 10),
              (std::vector<std::int16_t>{0, 0, 3, 10, 11, 19, 20, 20, 20, 99}));

    // The decoder form of the same row, and its pixels.
    const RowCode code = encodeRows(page);
    CodeReader reader;
    reader.start(code.bytes.data(), code.bytes.size());
    std::vector<std::int16_t> decoded(changeListEntriesFor(20), 99);
    std::vector<std::int16_t> reference(changeListEntriesFor(20));
    presetDecoderReference(reference, 20);
    ASSERT_EQ(DecodeG4Row(reader, decoded, reference, 20), 1);
    // The decoder form has two leading entries of -1 where the encoder form has a single 0, so the
    // same changes start at index 2.
    EXPECT_EQ(std::vector<std::int16_t>(decoded.begin(), decoded.begin() + 10),
              (std::vector<std::int16_t>{-1, -1, 0, 3, 10, 11, 19, 20, 20, 20}));
    // A pattern of mixed bits shows that painting writes the white pixels too, not just the black
    // ones.
    std::uint8_t row[3] = {0xAA, 0xAA, 0xAA};
    PaintChangeList(decoded, row, 3);
    // Pixels 0 to 2 are the top three bits of the first byte, pixel 10 is bit 5 of the second and
    // pixel 19 is bit 4 of the third. The four bits behind pixel 19 come out as 0.
    EXPECT_EQ(row[0], 0xE0);
    EXPECT_EQ(row[1], 0x20);
    EXPECT_EQ(row[2], 0x10);
}

TEST(G4Row, FirstPixelBlackCodesAgainstTheImaginaryElement) {
    // Under a white row, a row starting black needs horizontal mode with a
    // white run of 0.
    const Bitmap page = rowsOf(100, {{0, 10}}, 2);
    const RowCode code = encodeRows(page);
    // VerticalCodes[3] is V0. It closes the row here because, after the black run, the next change
    // of both rows is the width.
    const std::string first = codeString(
        {HorizontalCode, WhiteTerminatingCodes[0], BlackTerminatingCodes[10], VerticalCodes[3]});
    // Under a row that starts black too, a1 = b1 = 0: V0, V0 at 10, V0 at the end.
    const std::string second = codeString({VerticalCodes[3], VerticalCodes[3], VerticalCodes[3]});
    EXPECT_EQ(bitString(code.bytes, code.bits), first + second);
    EXPECT_EQ(decodePage(code.bytes, 100, 2), page);
}

TEST(G4Row, LongBlackRunUsesTwoMakeUpCodes) {
    const Bitmap page = rowsOf(6000, {{100, 5100}});
    const RowCode code = encodeRows(page);
    // Make-up tables are indexed by length / 64. White 100 is 64 + 36. Black 5000 exceeds the
    // longest make-up code of 2560, so it is split into 2560 (index 40), 2432 (index 38) and 8.
    const std::string expected = codeString(
        {HorizontalCode, WhiteMakeUpCodes[1], WhiteTerminatingCodes[36], BlackMakeUpCodes[40],
         BlackMakeUpCodes[38], BlackTerminatingCodes[8], VerticalCodes[3]});
    EXPECT_EQ(bitString(code.bytes, code.bits), expected);

    CodeReader reader;
    reader.start(code.bytes.data(), code.bytes.size());
    // The run decoders expect to stand on a run code, so the mode code in front is skipped by
    // hand. The white run must be read before the black one, as each call moves the reader on.
    reader.bitOffset = codeLength(HorizontalCode);
    EXPECT_EQ(DecodeWhiteRun(reader), 100);
    EXPECT_EQ(DecodeBlackRun(reader), 5000);
    EXPECT_EQ(decodePage(code.bytes, 6000, 1), page);
}

TEST(G4Row, ThirteenBitBlackRunsRoundTrip) {
    // All these lengths are multiples of 64, so the make-up code is followed by the terminating
    // code for 0, which belongs to the run and has to be read with it.
    for (int run : {512, 576, 640, 704, 1664, 1728, 1792}) {
        const Bitmap page = rowsOf(3000, {{7, 7 + run}});
        const RowCode code = encodeRows(page);
        CodeReader reader;
        reader.start(code.bytes.data(), code.bytes.size());
        reader.bitOffset = codeLength(HorizontalCode);
        EXPECT_EQ(DecodeWhiteRun(reader), 7);
        EXPECT_EQ(DecodeBlackRun(reader), run);
        EXPECT_EQ(decodePage(code.bytes, 3000, 1), page) << run;
    }
}

TEST(G4Row, HorizontalRunPastTheRowEndStopsAtTheWidth) {
    // H, white 50, black 100 on a row of 80 pixels.
    std::vector<std::uint8_t> code(16, 0);
    CodeWriter writer;
    writer.start(code.data(), code.size());
    // The black run is 64 + 36 = 100 pixels, so together with the white 50 it would end at 150,
    // which is 70 past the row.
    for (auto e : {HorizontalCode, WhiteTerminatingCodes[50], BlackMakeUpCodes[1],
                   BlackTerminatingCodes[36]}) {
        PutCodeBits(writer, e);
    }
    CodeReader reader;
    // The codes end inside a byte, and offset counts only the full ones, so one more is handed to
    // the reader.
    reader.start(code.data(), writer.offset + 1);
    std::vector<std::int16_t> current(changeListEntriesFor(80));
    std::vector<std::int16_t> reference(changeListEntriesFor(80));
    presetDecoderReference(reference, 80);
    DecodeG4Row(reader, current, reference, 80);
    // The end of the black run is stored as 80 instead of 150. Painting relies on this, since a
    // change past the width would lie outside the row.
    EXPECT_EQ(std::vector<std::int16_t>(current.begin(), current.begin() + 6),
              (std::vector<std::int16_t>{-1, -1, 50, 80, 80, 80}));
    std::vector<std::uint8_t> row(10);
    PaintChangeList(current, row.data(), row.size());
    // Byte 6 holds pixels 48 to 55. The first two are white and the rest black, which gives 0x3F.
    EXPECT_EQ(row, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0x3F, 0xFF, 0xFF, 0xFF}));
}

TEST(G4Row, PageEndsWithTheEndOfFacsimileBlock) {
    // One white row: the bit 1, two end-of-line codes, 0 bits to the byte.
    const Bitmap one(100, 1);
    // The block is two codes of 12 bits, so the page takes 1 + 24 = 25 bits and is filled up to 4
    // bytes. The 13 is the stride of a row of 100 pixels.
    EXPECT_EQ(encodePage(one.bits.data(), 13, 100, 1),
              (std::vector<std::uint8_t>{0x80, 0x08, 0x00, 0x80}));
    // Eight white rows end on a byte boundary: no fill byte follows.
    const Bitmap eight(100, 8);
    // Eight rows of one bit and the 24 bits of the block make 32 bits, exactly 4 bytes.
    EXPECT_EQ(encodePage(eight.bits.data(), 13, 100, 8),
              (std::vector<std::uint8_t>{0xFF, 0x00, 0x10, 0x01}));
}

TEST(G4Row, NarrowestAndWidestRowsRoundTrip) {
    // The widths lie on and next to the borders of a byte and of a 64-pixel word, where a partly
    // used last unit begins or ends. The width also seeds the noise, so a failure can be repeated.
    for (int width : {1, 2, 7, 8, 9, 63, 64, 65, kMaxWidth}) {
        const Bitmap page = tvx::g4::sample::noisePage(width, 6, static_cast<std::uint32_t>(width));
        const auto code = encodePage(page.bits.data(), static_cast<std::ptrdiff_t>(page.stride),
                                     width, page.height);
        EXPECT_EQ(decodePage(code, width, page.height), page) << width;
    }
}

TEST(G4Row, FullWidthAlternatingRowsFitTheirLists) {
    // Every position is a change: the lists need width + 4 entries plus the
    // closing ones. Guard entries around exact-size lists must survive.
    const int width = kMaxWidth;
    const Bitmap page = tvx::g4::sample::alternatingPage(width, 4);
    constexpr std::int16_t kGuard = 0x5A5A;
    const std::size_t entries = changeListEntriesFor(width);
    // Eight guard entries lie on each side of the part that the coder is given.
    std::vector<std::int16_t> encA(entries + 16, kGuard), encB(entries + 16, kGuard);
    // The lists refer to the middle of the vectors. Swapping them later exchanges only these
    // references, so the guards stay where they are.
    ChangeList current(encA.data() + 8, entries), reference(encB.data() + 8, entries);
    presetEncoderReference(reference, width);
    // Four rows in the worst case, and the space of a fifth for the end-of-facsimile block.
    std::vector<std::uint8_t> code(maxCodedRowBytes(width) * 5, 0);
    CodeWriter writer;
    writer.start(code.data(), code.size());
    for (int y = 0; y < page.height; ++y) {
        ASSERT_TRUE(RowToChangeList(current, page.row(y), width));
        // Index 0 is the leading entry, so with a change at every position the list reaches the
        // width at index width + 1.
        EXPECT_EQ(current[width + 1], width); // a change at every position
        EncodeG4Row(writer, current, reference, width);
        std::swap(current, reference);
    }
    PutEndOfFacsimileBlock(writer);
    ASSERT_FALSE(writer.overflow);
    // The closing block has been filled up to a whole byte, so offset is the full length here and
    // no partial byte needs to be added, unlike in encodeRows.
    code.resize(writer.offset);

    std::vector<std::int16_t> decA(entries + 16, kGuard), decB(entries + 16, kGuard);
    ChangeList dcur(decA.data() + 8, entries), dref(decB.data() + 8, entries);
    presetDecoderReference(dref, width);
    CodeReader reader;
    reader.start(code.data(), code.size());
    Bitmap decoded(width, page.height);
    for (int y = 0; y < page.height; ++y) {
        DecodeG4Row(reader, dcur, dref, width);
        // Painting comes before the swap, while dcur still names the row just decoded. After the
        // swap that row serves as the reference for the next.
        PaintChangeList(dcur, decoded.row(y), decoded.stride);
        std::swap(dcur, dref);
    }
    EXPECT_EQ(decoded, page);
    // Checks the vectors themselves, so it does not matter which list each swap left in which
    // variable.
    for (auto* v : {&encA, &encB, &decA, &decB}) {
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ((*v)[i], kGuard);
            EXPECT_EQ((*v)[v->size() - 1 - i], kGuard);
        }
    }
}

TEST(G4Row, ShortStripRepeatsItsLastRow) {
    const Bitmap page = tvx::g4::sample::textPage(400, 40);
    // Code the first 10 rows only; the unused bits of the last byte are set,
    // as the 0xFF fill behind it is.
    Bitmap firstRows(400, 10);
    // Both bitmaps have the same width and so the same stride, which lets the first 10 rows be
    // copied as one block.
    std::copy_n(page.bits.begin(), firstRows.bits.size(), firstRows.bits.begin());
    RowCode code = encodeRows(firstRows);
    const unsigned used = code.bits % 8;
    if (used) {
        // Sets the bits behind the code and leaves the code alone: with 3 bits used, 0xFF >> 3 is
        // 0x1F. With none used there is no partial byte to fill. A 1 bit is the code V0, so ones
        // read as rows equal to the row above.
        code.bytes[code.bits / 8] |= static_cast<std::uint8_t>(0xFFu >> used);
    }
    // Drops the extra byte that encodeRows leaves when the code ends on a byte boundary: 16 bits
    // give 3 bytes there and 2 here.
    code.bytes.resize((code.bits + 7) / 8);

    const Bitmap decoded = decodePage(code.bytes, 400, 40);
    for (int y = 0; y < 40; ++y) {
        // Row 9 is the last one coded, so rows 10 to 39 must all look like it.
        const int source = std::min(y, 9);
        EXPECT_TRUE(std::equal(decoded.row(y), decoded.row(y) + decoded.stride, page.row(source)))
            << "row " << y;
    }
}

TEST(G4Row, WriterResumesFromASavedPosition) {
    const Bitmap page = tvx::g4::sample::ditheredPage(333, 30);
    const auto whole = encodePage(page.bits.data(), static_cast<std::ptrdiff_t>(page.stride),
                                  page.width, page.height);

    std::vector<std::uint8_t> buffer(maxCodedRowBytes(333) * 32, 0);
    std::vector<std::int16_t> current(changeListEntriesFor(333)),
        reference(changeListEntriesFor(333));
    // The lists live outside the block below because a saved position covers the writer only. Row
    // 15 still needs the changes of row 14 as its reference.
    presetEncoderReference(reference, 333);
    CodeWriterPosition saved;
    {
        CodeWriter writer;
        writer.start(buffer.data(), buffer.size());
        for (int y = 0; y < 15; ++y) {
            RowToChangeList(current, page.row(y), 333);
            EncodeG4Row(writer, current, reference, 333);
            std::swap(current, reference);
        }
        saved = savePosition(writer);
    }
    CodeWriter resumed;
    // The second writer gets the same buffer and capacity directly instead of through start, and
    // restorePosition then supplies the place to go on from. The code of the first 15 rows stays
    // in the buffer.
    resumed.out = buffer.data();
    resumed.capacity = buffer.size();
    restorePosition(resumed, saved);
    for (int y = 15; y < 30; ++y) {
        RowToChangeList(current, page.row(y), 333);
        EncodeG4Row(resumed, current, reference, 333);
        std::swap(current, reference);
    }
    PutEndOfFacsimileBlock(resumed);
    buffer.resize(resumed.offset);
    // Equality with the page coded in one go shows that the join leaves no gap and no changed bit,
    // even where it falls inside a byte.
    EXPECT_EQ(buffer, whole);
}

TEST(G4Row, PageEncoderHandsOutCodeInPieces) {
    const Bitmap page = tvx::g4::sample::textPage(1000, 200);
    const auto whole = encodePage(page.bits.data(), static_cast<std::ptrdiff_t>(page.stride),
                                  page.width, page.height);
    PageEncoder encoder(1000);
    std::vector<std::uint8_t> pieces;
    for (int y = 0; y < page.height; ++y) {
        encoder.encodeRow(page.row(y));
        // Code is collected after rows 0, 7, 14 and so on, so most pieces hold several rows. The
        // bytes are copied out before takePending gives them up.
        if (y % 7 == 0) {
            const auto p = encoder.pending();
            pieces.insert(pieces.end(), p.begin(), p.end());
            encoder.takePending();
        }
    }
    // finish adds the end of the page, so pending has to be read once more afterwards or the last
    // piece would be missing.
    encoder.finish();
    const auto p = encoder.pending();
    pieces.insert(pieces.end(), p.begin(), p.end());
    EXPECT_EQ(pieces, whole);
    // The total also counts the bytes already taken, not just those still pending.
    EXPECT_EQ(encoder.totalBytes(), whole.size());
}

TEST(G4Row, BottomUpMemoryCodesWithANegativeStride) {
    const Bitmap page = tvx::g4::sample::textPage(500, 50);
    Bitmap flipped(500, 50);
    for (int y = 0; y < 50; ++y) {
        // The top row of the page goes to the last row in memory, as in a bitmap stored bottom up.
        std::copy_n(page.row(y), page.stride, flipped.row(49 - y));
    }
    const auto expected =
        encodePage(page.bits.data(), static_cast<std::ptrdiff_t>(page.stride), 500, 50);
    const auto code =
        encodePage(flipped.row(49), -static_cast<std::ptrdiff_t>(page.stride), 500, 50);
    EXPECT_EQ(code, expected);
    Bitmap back(500, 50);
    // Decoding with the same start and negative stride writes the top row last in memory, so the
    // result matches flipped and not page.
    decodeStrip(code, 500, 50, back.row(49), -static_cast<std::ptrdiff_t>(back.stride));
    EXPECT_EQ(back, flipped);
}
