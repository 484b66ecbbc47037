// Damaged code and hostile arguments: the coder keeps every position inside
// the row, writes nothing past its lists or rows, and always finishes.

#include "imaging/core/g4/G4Coder.h"
#include "imaging/core/g4/tests/support/SamplePages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace tvx::g4;

namespace {

constexpr std::int16_t kGuard = 0x7A7A;
constexpr std::uint8_t kRowGuard = 0xA5;
constexpr std::size_t kSlack = 8;

// A list of `entries` with guard entries on both sides.
struct GuardedList {
    explicit GuardedList(std::size_t entries)
        : storage(entries + 2 * kSlack, kGuard), size(entries) {}
    ChangeList span() { return {storage.data() + kSlack, size}; }
    bool guardsIntact() const {
        for (std::size_t i = 0; i < kSlack; ++i) {
            if (storage[i] != kGuard || storage[storage.size() - 1 - i] != kGuard) {
                return false;
            }
        }
        return true;
    }
    std::vector<std::int16_t> storage;
    std::size_t size;
};

// One way through a strip: the checked row decoder with the plain painter,
// or the decoder and painter that trust the lists they made themselves (as
// whole strips are decoded), searching a dense or a sparse reference list
// or the bits of the row above.
struct Path {
    explicit Path(std::size_t entries, std::size_t rowBytes)
        : a(entries), b(entries), current(a.span()), reference(b.span()),
          row(rowBytes + 2 * kSlack, kRowGuard) {}
    GuardedList a, b;
    ChangeList current, reference;
    std::vector<std::uint8_t> row;
    CodeReader reader;
};

// The way whole strips go: against a reference whose steps could be worked
// out (its changes rise) the row is decoded by steps, else as after an own
// row; lists have room for the steps' padding.
struct StepsPath {
    StepsPath(std::size_t entries, std::size_t rowBytes)
        : a(entries + ReferenceSteps::kPadding), b(entries + ReferenceSteps::kPadding),
          entries(entries), row(rowBytes + 2 * kSlack, kRowGuard) {}
    GuardedList a, b;
    std::size_t entries;
    GuardedList* current = &a;
    GuardedList* reference = &b;
    ReferenceSteps steps;
    bool prepared = false;
    int changes = 0;
    std::vector<std::uint8_t> row;
    std::vector<std::uint8_t> flips;
    CodeReader reader;

    ChangeList currentList() { return current->span().first(entries); }
    ChangeList referenceList() { return reference->span().first(entries); }
    void decode(int width) {
        changes = prepared
                      ? decodeRowWithSteps(reader, currentList(), steps, width)
                      : decodeRowAfterOwn(reader, currentList(), referenceList(), width, false);
    }
    // Paints the row just decoded and makes it the reference.
    void paintAndSwap(int width, std::size_t rowBytes) {
        std::swap(current, reference);
        prepared = changes >= 0 && steps.prepare(reference->span(), changes, width);
        if (prepared) {
            paintRisingChanges(referenceList().data() + 2, changes, width, row.data() + kSlack,
                               rowBytes, flips);
        } else {
            paintOwnChangeList(referenceList(), row.data() + kSlack, rowBytes);
        }
    }
};

// Decodes `rows` rows of `code` and checks every row's list and pixels; the
// decoders that trust their own lists must give the very lists and pixels
// the checked one gives.
void decodeHostile(const std::vector<std::uint8_t>& code, int width, int rows,
                   std::size_t entries) {
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
    Path checked(entries, rowBytes), own(entries, rowBytes), dense(entries, rowBytes),
        masked(entries, rowBytes);
    StepsPath stepped(entries, rowBytes);
    presetDecoderReference(stepped.referenceList(), width);
    stepped.reader.start(code.data(), code.size());
    // The masks path reads the row above as bits, built from its pixels.
    ReferenceMasks masks;
    const std::vector<std::uint8_t> white(rowBytes, 0);
    masks.build(white.data(), rowBytes, width);
    for (Path* p : {&checked, &own, &dense, &masked}) {
        presetDecoderReference(p->reference, width);
        p->reader.start(code.data(), code.size());
    }
    for (int y = 0; y < rows; ++y) {
        ASSERT_EQ(DecodeG4Row(checked.reader, checked.current, checked.reference, width), 1);
        ASSERT_GE(decodeRowAfterOwn(own.reader, own.current, own.reference, width, false), 0);
        ASSERT_GE(decodeRowAfterOwn(dense.reader, dense.current, dense.reference, width, true), 0);
        ASSERT_GE(decodeRowAgainstMasks(masked.reader, masked.current, masks, width), 0);
        stepped.decode(width);
        ASSERT_GE(stepped.changes, 0);
        // A rising list inside the row, closed by the width.
        for (const Path* p : {&checked, &masked}) {
            int last = 0;
            std::size_t i = 2;
            for (; i < p->current.size() && p->current[i] != width; ++i) {
                ASSERT_GE(p->current[i], last) << "row " << y << " entry " << i;
                ASSERT_LE(p->current[i], width);
                last = p->current[i];
            }
            ASSERT_LT(i, p->current.size());
        }
        const ChangeList current = checked.current;
        const auto i = static_cast<std::size_t>(
            std::find(current.begin() + 2, current.end(), width) - current.begin());
        for (const Path* p : {&own, &dense}) {
            ASSERT_TRUE(std::equal(current.begin(), current.begin() + static_cast<long>(i) + 1,
                                   p->current.begin()))
                << "row " << y;
            ASSERT_EQ(p->reader.bitOffset, checked.reader.bitOffset) << "row " << y;
        }
        ASSERT_TRUE(std::equal(current.begin(), current.begin() + static_cast<long>(i) + 1,
                               stepped.currentList().begin()))
            << "row " << y << (stepped.prepared ? " by steps" : "");
        ASSERT_EQ(stepped.reader.bitOffset, checked.reader.bitOffset) << "row " << y;
        ASSERT_EQ(stepped.reader.damaged, checked.reader.damaged) << "row " << y;
        PaintChangeList(current, checked.row.data() + kSlack, rowBytes);
        for (Path* p : {&own, &dense}) {
            paintOwnChangeList(p->current, p->row.data() + kSlack, rowBytes);
            ASSERT_EQ(p->row, checked.row) << "row " << y;
        }
        stepped.paintAndSwap(width, rowBytes);
        ASSERT_EQ(stepped.row, checked.row) << "row " << y;
        // Against the pixels of the row above, a damaged row may come out
        // otherwise than against its list (a run of no pixels is in the
        // list but not in the pixels); it stays inside the row all the same.
        paintOwnChangeList(masked.current, masked.row.data() + kSlack, rowBytes);
        masks.build(masked.row.data() + kSlack, rowBytes, width);
        for (Path* p : {&checked, &own, &dense, &masked}) {
            std::swap(p->current, p->reference);
        }
    }
    EXPECT_TRUE(stepped.a.guardsIntact());
    EXPECT_TRUE(stepped.b.guardsIntact());
    for (std::size_t i = 0; i < kSlack; ++i) {
        EXPECT_EQ(stepped.row[i], kRowGuard);
        EXPECT_EQ(stepped.row[stepped.row.size() - 1 - i], kRowGuard);
    }
    for (const Path* p : {&checked, &own, &dense, &masked}) {
        EXPECT_TRUE(p->a.guardsIntact());
        EXPECT_TRUE(p->b.guardsIntact());
        for (std::size_t i = 0; i < kSlack; ++i) {
            EXPECT_EQ(p->row[i], kRowGuard);
            EXPECT_EQ(p->row[p->row.size() - 1 - i], kRowGuard);
        }
    }
}

} // namespace

TEST(G4Damage, RandomCodeStaysInsideRowsAndLists) {
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        const int width = 1 + static_cast<int>(rng() % 3000);
        std::vector<std::uint8_t> code(rng() % 2000);
        for (auto& b : code) {
            // Mostly zero bits: many long and invalid codes, end-of-line codes.
            b = static_cast<std::uint8_t>(rng() & rng() & rng());
        }
        decodeHostile(code, width, 20, changeListEntriesFor(width));
    }
}

TEST(G4Damage, FlippedBitsInValidCode) {
    const auto page = sample::textPage(800, 120);
    const auto good =
        encodePage(page.bits.data(), static_cast<std::ptrdiff_t>(page.stride), 800, 120);
    std::mt19937 rng(11);
    for (int round = 0; round < 100; ++round) {
        auto code = good;
        for (int flips = 0; flips < 5; ++flips) {
            code[rng() % code.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
        }
        decodeHostile(code, 800, 120, changeListEntriesFor(800));
    }
}

TEST(G4Damage, FlippedBitsInPicturesOfManyChanges) {
    // Rows decoded by steps and painted from their flips, with damage
    // anywhere: at the start, amid the codes, in horizontal runs.
    struct Case {
        sample::Bitmap page;
        std::uint32_t seed;
    };
    const Case cases[] = {{sample::ditheredPage(700, 40), 21},
                          {sample::halftonePage(640, 40), 22},
                          {sample::noisePage(129, 40), 23}};
    for (const Case& c : cases) {
        const auto good = encodePage(c.page.bits.data(), static_cast<std::ptrdiff_t>(c.page.stride),
                                     c.page.width, c.page.height);
        std::mt19937 rng(c.seed);
        for (int round = 0; round < 60; ++round) {
            auto code = good;
            for (int flips = 0; flips < 1 + round % 4; ++flips) {
                code[rng() % code.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
            }
            decodeHostile(code, c.page.width, c.page.height, changeListEntriesFor(c.page.width));
        }
    }
}

TEST(G4Damage, ListsSmallerThanARowNeedAreNotOverrun) {
    // Damaged code that writes more changes than the lists hold ends the row
    // early instead of writing past them.
    const auto page = sample::alternatingPage(2000, 6);
    const auto code =
        encodePage(page.bits.data(), static_cast<std::ptrdiff_t>(page.stride), 2000, 6);
    decodeHostile(code, 2000, 6, 300);
    decodeHostile(code, 2000, 6, 6);
}

TEST(G4Damage, ZeroBitsEndEveryRow) {
    // Seven zero bits are an end-of-line or extension code: each row takes
    // ten bits and stays white.
    const std::vector<std::uint8_t> zeros(64, 0);
    sample::Bitmap out(100, 5);
    ASSERT_TRUE(
        decodeStrip(zeros, 100, 5, out.bits.data(), static_cast<std::ptrdiff_t>(out.stride)));
    EXPECT_EQ(out, sample::Bitmap(100, 5));
}

TEST(G4Damage, HostileArgumentsAreRefused) {
    std::vector<std::int16_t> small(10), big(changeListEntriesFor(100));
    std::vector<std::uint8_t> row(13, 0);
    EXPECT_FALSE(RowToChangeList(small, row.data(), 100));
    EXPECT_FALSE(RowToChangeList(big, row.data(), 0));
    EXPECT_FALSE(RowToChangeList(big, row.data(), kMaxWidth + 1));

    CodeReader reader;
    reader.start(row.data(), row.size());
    std::vector<std::int16_t> tiny(5);
    EXPECT_EQ(DecodeG4Row(reader, tiny, big, 100), 0);
    EXPECT_EQ(DecodeG4Row(reader, big, big, 0), 0);
    EXPECT_EQ(reader.bitOffset, 0u);

    // A writer without room for a row writes nothing and says so.
    std::vector<std::uint8_t> out(maxCodedRowBytes(100) - 1, 0xEE);
    CodeWriter writer;
    writer.start(out.data(), out.size());
    presetEncoderReference(big, 100);
    std::vector<std::int16_t> current(changeListEntriesFor(100));
    ASSERT_TRUE(RowToChangeList(current, row.data(), 100));
    EXPECT_EQ(EncodeG4Row(writer, current, big, 100), 0u);
    EXPECT_TRUE(writer.overflow);
    EXPECT_EQ(out[1], 0xEE);

    EXPECT_TRUE(encodePage(row.data(), 13, 0, 1).empty());
    EXPECT_FALSE(decodeStrip(row, kMaxWidth + 1, 1, row.data(), 0));
}

TEST(G4Damage, PainterIgnoresPositionsOutsideTheRow) {
    const std::vector<std::int16_t> hostile = {-1, -1, -50, 3, 9, 4, 30, 10000, 100, 200, 5, 5};
    std::vector<std::uint8_t> row(4 + 2 * kSlack, kRowGuard);
    PaintChangeList(hostile, row.data() + kSlack, 4);
    for (std::size_t i = 0; i < kSlack; ++i) {
        EXPECT_EQ(row[i], kRowGuard);
        EXPECT_EQ(row[row.size() - 1 - i], kRowGuard);
    }
    // 0-2 black (from the clipped -50), 9..4 skipped, 30-31 black.
    EXPECT_EQ(row[kSlack + 0], 0xE0);
    EXPECT_EQ(row[kSlack + 1], 0x00);
    EXPECT_EQ(row[kSlack + 3], 0x03);
    // The painter of rising lists keeps to the bytes it is given too.
    const std::vector<std::int16_t> rising = {-1, -1, 3, 6, 30, 90, 100, 100, 100};
    std::vector<std::uint8_t> flips;
    std::fill(row.begin(), row.end(), kRowGuard);
    paintRisingChanges(rising.data() + 2, 5, 100, row.data() + kSlack, 4, flips);
    for (std::size_t i = 0; i < kSlack; ++i) {
        EXPECT_EQ(row[i], kRowGuard);
        EXPECT_EQ(row[row.size() - 1 - i], kRowGuard);
    }
    EXPECT_EQ(row[kSlack + 0], 0x1C); // 3-5
    EXPECT_EQ(row[kSlack + 1], 0x00);
    EXPECT_EQ(row[kSlack + 3], 0x03); // 30 onwards
    // A list without a closing pair ends at the list's end.
    const std::vector<std::int16_t> open = {-1, -1, 2, 4, 6};
    PaintChangeList(open, row.data() + kSlack, 1);
    EXPECT_EQ(row[kSlack], 0x30);
}

TEST(G4Damage, ReferenceWithoutClosingEntriesIsNotReadPast) {
    // A reference list cut short (no closing widths) must not send the b1
    // search past its end.
    GuardedList ref(6), cur(changeListEntriesFor(50));
    ChangeList r = ref.span();
    const std::int16_t values[] = {-1, -1, 3, 4, 5, 6};
    std::copy(std::begin(values), std::end(values), r.begin());
    const std::vector<std::uint8_t> ones(16, 0xFF); // V0 codes
    CodeReader reader;
    reader.start(ones.data(), ones.size());
    ASSERT_EQ(DecodeG4Row(reader, cur.span(), r, 50), 1);
    EXPECT_TRUE(ref.guardsIntact());
    EXPECT_TRUE(cur.guardsIntact());
}
