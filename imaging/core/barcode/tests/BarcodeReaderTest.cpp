#include "imaging/core/barcode/BarcodeReader.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/tests/BarcodeSymbols.h"
#include "imaging/core/tests/CoreTestSupport.h"
#include "imaging/core/tests/ZintCode128Set.h"
#include "platform/bytes/LittleEndian.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace tvx::kvscan;
using namespace tvx::kvscan::test;
using barcode::Symbology;

namespace {

struct Answer {
    int16_t result = 0;
    std::vector<std::string> texts;
};

class BarcodeTest : public SlotTest {
  protected:
    static int16_t slotOf(const TestPage& page, int xdpi = 300, int ydpi = 300) {
        const int16_t slot = makeBilevel(page.width, page.height, xdpi, ydpi);
        const ImageSlot& s = *usedSlot(slot);
        const int doubled = s.Height / page.height;
        for (int y = 0; y < s.Height; ++y) {
            std::memcpy(slotRowFromTop(s, y),
                        page.bits.data() + static_cast<std::size_t>(y / doubled) * page.stride,
                        static_cast<std::size_t>(page.stride));
        }
        return slot;
    }
    static Answer read(int16_t slot, uint16_t flags, int16_t count = 1) {
        std::array<uint8_t, barcode::kRequestBytes> req{};
        tvx::le::put16(req.data(), flags);
        tvx::le::put16(req.data() + 2, static_cast<uint16_t>(count));
        Answer a;
        a.result = KVImage2Barcode(slot, req.data());
        for (int i = 0; i < std::abs(a.result) && i < barcode::kMaxResults; ++i) {
            const uint8_t* r = req.data() + 4 + i * barcode::kResultBytes;
            a.texts.emplace_back(reinterpret_cast<const char*>(r), tvx::le::u16(r + 80));
            EXPECT_EQ(r[tvx::le::u16(r + 80)], 0); // NUL-terminated
        }
        return a;
    }
};

TEST_F(BarcodeTest, EachSymbologyAtTwoResolutionsAndModuleSizes) {
    struct Case {
        Symbology sym;
        std::string text;
    } cases[] = {
        {Symbology::Code39, "KV-2000 $/+%"},    {Symbology::Interleaved2of5, "0123456789"},
        {Symbology::Codabar, "31117013206375"}, {Symbology::Code128, "Archive 42!"},
        {Symbology::Code128, "00123456789012"}, // set C
    };
    for (const Case& c : cases) {
        for (int dpi : {200, 300}) {
            for (int px : {2, 3}) {
                TestPage page(1200, 300);
                drawBarcode(page, barcodeModules(c.sym, c.text, px == 2 ? 3 : 2), 100, 80, px, 60);
                const int16_t slot = slotOf(page, dpi, dpi);
                // A Code 128 check symbol never shows in the text, asked
                // to be verified or not.
                for (uint16_t verify : {uint16_t{0}, barcode::kVerifyCheck}) {
                    if (verify != 0 && c.sym != Symbology::Code128) {
                        continue;
                    }
                    Answer a = read(slot, static_cast<uint16_t>(static_cast<int>(c.sym) | verify));
                    ASSERT_EQ(a.result, 1) << c.text << " " << dpi << " dpi " << px << " px";
                    EXPECT_EQ(a.texts[0], c.text);
                }
                KVUnloadImage(slot);
            }
        }
    }
}

TEST_F(BarcodeTest, TwoCodesOnOneLineComeLeftToRight) {
    TestPage page(1600, 300);
    drawBarcode(page, barcodeModules(Symbology::Code39, "LEFT"), 60, 100, 2, 60);
    drawBarcode(page, barcodeModules(Symbology::Code39, "RIGHT"), 800, 80, 2, 60); // found first
    Answer a = read(slotOf(page), 1, 2);
    ASSERT_EQ(a.result, 2);
    EXPECT_EQ(a.texts, (std::vector<std::string>{"LEFT", "RIGHT"}));
}

TEST_F(BarcodeTest, RotatedPassAddsTheVerticalCode) {
    TestPage page(900, 900);
    drawBarcode(page, barcodeModules(Symbology::Code128, "FLAT"), 60, 40, 2, 60);
    drawBarcode(page, barcodeModules(Symbology::Code128, "UPRIGHT"), 500, 200, 2, 60, true);
    const int16_t slot = slotOf(page);
    const uint16_t code128 = 4 | barcode::kVerifyCheck;
    Answer one = read(slot, code128, 2);
    EXPECT_EQ(one.result, 1);
    Answer both = read(slot, code128 | barcode::kRotatedPass, 2);
    ASSERT_EQ(both.result, 2);
    EXPECT_EQ(both.texts, (std::vector<std::string>{"FLAT", "UPRIGHT"}));
}

TEST_F(BarcodeTest, CheckCharacters) {
    struct Case {
        Symbology sym;
        std::vector<int> modules;
        int16_t want;
        std::string text;
        uint16_t verify = barcode::kVerifyCheck;
    } cases[] = {
        // Code 128: good check removed; a wrong one reads as "?". Its check
        // symbol is part of every Code 128 code, so this holds also when
        // the check is not asked for.
        {Symbology::Code128, barcodeModules(Symbology::Code128, "ABC"), 1, "ABC"},
        {Symbology::Code128, withBadCode128Check(barcodeModules(Symbology::Code128, "ABC")), -1,
         "ABC?"},
        {Symbology::Code128, barcodeModules(Symbology::Code128, "ABC"), 1, "ABC", 0},
        {Symbology::Code128, barcodeModules(Symbology::Code128, "1234"), 1, "1234", 0},
        {Symbology::Code128, withBadCode128Check(barcodeModules(Symbology::Code128, "ABC")), -1,
         "ABC?", 0},
        // The others carry a check character only when the code's owner
        // says so: without verification it is data.
        {Symbology::Code39, barcodeModules(Symbology::Code39, "ABL"), 1, "ABL", 0},
        // Code 39 modulo 43: A(10) + B(11) = 21 = "L".
        {Symbology::Code39, barcodeModules(Symbology::Code39, "ABL"), 1, "AB"},
        {Symbology::Code39, barcodeModules(Symbology::Code39, "ABM"), -1, "ABM"},
        // Interleaved 2 of 5: 1234567 weighted 3,1,3,... = 60, check 0.
        {Symbology::Interleaved2of5, barcodeModules(Symbology::Interleaved2of5, "12345670"), 1,
         "1234567"},
        {Symbology::Interleaved2of5, barcodeModules(Symbology::Interleaved2of5, "12345671"), -1,
         "12345671"},
        // Codabar, standard rule: A(16) 1 2 3 4 B(17) add up to 43; check 5
        // makes 48, a multiple of 16. "$" (11) only meets the rule that the
        // check equals the others' sum modulo 16 and fails.
        {Symbology::Codabar, barcodeModules(Symbology::Codabar, "A12345B"), 1, "1234"},
        {Symbology::Codabar, barcodeModules(Symbology::Codabar, "A1234$B"), -1, "1234$"},
    };
    for (const Case& c : cases) {
        TestPage page(900, 200);
        drawBarcode(page, c.modules, 80, 50, 2, 60);
        const int16_t slot = slotOf(page);
        Answer a = read(slot, static_cast<uint16_t>(static_cast<int>(c.sym) | c.verify));
        EXPECT_EQ(a.result, c.want) << c.text;
        ASSERT_EQ(a.texts.size(), 1u) << c.text;
        EXPECT_EQ(a.texts[0], c.text);
        KVUnloadImage(slot);
    }
}

TEST_F(BarcodeTest, MinimumLengthAndSingleReads) {
    TestPage page(900, 300);
    drawBarcode(page, barcodeModules(Symbology::Code39, "ABC"), 80, 40, 2, 60);
    const int16_t slot = slotOf(page);
    EXPECT_EQ(read(slot, 1 | (4 << 8)).result, 0);
    EXPECT_EQ(read(slot, 1 | (3 << 8)).result, 1);
    // A code so low that one scan line crosses it is only read once.
    TestPage flat(900, 100);
    drawBarcode(flat, barcodeModules(Symbology::Code39, "ONCE"), 80, 29, 2, 3);
    Answer once = read(slotOf(flat), 1);
    EXPECT_EQ(once.result, -1);
    EXPECT_EQ(once.texts, (std::vector<std::string>{"ONCE"}));
}

TEST_F(BarcodeTest, ColourPagesDoubledRowsUpsideDownAndScans) {
    // A colour page is read through a bilevel copy and left as it was.
    const int16_t colour = makeColour(700, 120);
    const ImageSlot& cs = *usedSlot(colour);
    for (int y = 0; y < cs.Height; ++y) {
        std::memset(slotRowFromTop(cs, y), 0xFF, static_cast<std::size_t>(cs.Width) * 3);
    }
    TestPage mask(700, 120);
    drawBarcode(mask, barcodeModules(Symbology::Code128, "RGB"), 60, 30, 2, 60);
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            if (mask.get(x, y)) {
                std::memset(colourPixel(colour, x, y), 0x20, 3);
            }
        }
    }
    const int slotsBefore = usedSlotCount();
    Answer a = read(colour, 4 | barcode::kVerifyCheck);
    EXPECT_EQ(a.result, 1);
    EXPECT_EQ(a.texts, (std::vector<std::string>{"RGB"}));
    EXPECT_EQ(usedSlotCount(), slotsBefore);
    EXPECT_EQ(colourPixel(colour, 0, 0)[0], 0xFF);

    // 200 x 100 dpi holds each row twice; the code is found all the same.
    TestPage fax(900, 150);
    drawBarcode(fax, barcodeModules(Symbology::Interleaved2of5, "4711"), 80, 40, 2, 50);
    EXPECT_EQ(read(slotOf(fax, 200, 100), 2).result, 1);

    // Printed upside down: read from the other side.
    TestPage turned(900, 150);
    std::vector<int> m = barcodeModules(Symbology::Code39, "TURN");
    std::reverse(m.begin(), m.end());
    drawBarcode(turned, m, 80, 40, 2, 60);
    EXPECT_EQ(read(slotOf(turned), 1).texts, (std::vector<std::string>{"TURN"}));

    // A scan: 2 degrees of skew, blur, noise.
    TestPage scan(1200, 400);
    ScanDefects d;
    d.angleDegrees = 2;
    d.blur = 1;
    d.noise = 30;
    drawScannedBarcode(scan, barcodeModules(Symbology::Code128, "Skewed 2"), 100, 120, 3, 90, d);
    Answer s = read(slotOf(scan), 4 | barcode::kVerifyCheck);
    EXPECT_EQ(s.result, 1);
    EXPECT_EQ(s.texts, (std::vector<std::string>{"Skewed 2"}));

    EXPECT_EQ(read(0, 1).result, rc::BadSlot);
    EXPECT_EQ(read(31, 1).result, rc::BadSlot);
}

} // namespace

namespace {

// Element widths of a symbol made by the zint command line (empty when
// zint refuses the data).
std::vector<int> zintModules(int zintType, const std::string& data,
                             std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"--barcode=" + std::to_string(zintType), "--data=" + data};
    args.insert(args.end(), extra.begin(), extra.end());
    return modulesOfDump(runZintDump(args));
}

TEST_F(BarcodeTest, CodesOfAnOutsideEncoderWithAndWithoutSetChanges) {
    if (!haveZintCommand()) {
        GTEST_SKIP() << "the zint command line (Debian package zint) makes these codes";
    }
    struct Case {
        Symbology sym;
        int zintType;
        std::string data; // as zint takes it
        std::string text; // as the reader gives it
    } cases[] = {
        {Symbology::Code39, 8, "AB-12 X", "AB-12 X"},
        {Symbology::Interleaved2of5, 3, "00998877", "00998877"},
        {Symbology::Codabar, 18, "A40156B", "40156"},
        // Code 128 in one set, and with changes between sets B and C (a
        // run of digits) as encoders make them: at the start, in the
        // middle, at the end, odd and even, and a change close to the end.
        // Their check symbols fall in set C (two digits) or set B (a
        // letter) and must not show.
        {Symbology::Code128, 20, "Hello-b", "Hello-b"},
        {Symbology::Code128, 20, "AB12345678", "AB12345678"},
        {Symbology::Code128, 20, "12345678", "12345678"},
        {Symbology::Code128, 20, "1234ABcd", "1234ABcd"},
        {Symbology::Code128, 20, "X123456Y7890", "X123456Y7890"},
        {Symbology::Code128, 20, "x408", "x408"},
        {Symbology::Code128, 20, "Rf6", "Rf6"},
        {Symbology::Code128, 20, "c116903", "c116903"},
        {Symbology::Code128, 20, "U01266207", "U01266207"},
        {Symbology::Code128, 20, "ab123456c7", "ab123456c7"},
    };
    for (const Case& c : cases) {
        const std::vector<int> modules = zintModules(c.zintType, c.data);
        ASSERT_FALSE(modules.empty()) << c.data;
        for (int dpi : {200, 300}) {
            for (int px : {2, 3}) {
                for (bool scanned : {false, true}) {
                    SCOPED_TRACE(c.data + " at " + std::to_string(dpi) + " dpi, " +
                                 std::to_string(px) + " px" + (scanned ? ", scanned" : ", clean"));
                    TestPage page(1000, 260);
                    if (scanned) {
                        ScanDefects d;
                        d.angleDegrees = 0.8;
                        d.blur = 1;
                        d.noise = 20;
                        d.threshold = 120;
                        d.seed = static_cast<uint32_t>(px * 7 + c.zintType);
                        drawScannedBarcode(page, modules, 60, 60, px, 120, d);
                    } else {
                        drawBarcode(page, modules, 60, 60, px, 120);
                    }
                    const int16_t slot = slotOf(page, dpi, dpi);
                    // Code 128 is read with its check asked for and without.
                    std::vector<uint16_t> verify{0};
                    if (c.sym == Symbology::Code128) {
                        verify.push_back(barcode::kVerifyCheck);
                    }
                    for (uint16_t v : verify) {
                        const Answer a =
                            read(slot, static_cast<uint16_t>(static_cast<int>(c.sym) | v));
                        // A scanned code may be read on one line only (a
                        // negative count); its text is right all the same.
                        EXPECT_EQ(scanned ? std::abs(a.result) : a.result, 1) << "flags " << v;
                        ASSERT_EQ(a.texts.size(), 1u);
                        EXPECT_EQ(a.texts[0], c.text) << "flags " << v;
                    }
                    KVUnloadImage(slot);
                }
            }
        }
    }
}

// Code 128's characters beyond letters and digits, as an outside encoder
// codes them: control characters (set A, reached by a shift from set B or
// the other way round), DEL, FNC1 (GS1-128: the first marks the data, the
// later ones end a field of open length and read as GS), FNC3 (meant for
// the reader, no data) and FNC4 (Latin-1: one adds 128 to the next
// character, two in a row to all that follow until the next two).
TEST_F(BarcodeTest, Code128ControlCharactersAndFunctionCharacters) {
    if (!haveZintCommand()) {
        GTEST_SKIP() << "the zint command line (Debian package zint) makes these codes";
    }
    struct Case {
        std::vector<std::string> args;
        std::string text;
    } cases[] = {
        {{"--esc", "--data=ab\\tcd"}, "ab\tcd"},
        {{"--esc", "--data=\\x01\\x02a\\x03"},
         "\x01\x02"
         "a\x03"},
        {{"--esc", "--data=RS\\x1EGS\\x1D42"},
         "RS\x1EGS\x1D"
         "42"},
        {{"--esc", "--data=abc\\x00d"}, std::string("abc\0d", 5)},
        {{"--esc", "--data=a\\x7Fb"},
         "a\x7F"
         "b"},
        {{"--barcode=16", "--data=[01]12345678901231[10]AB12[21]XY"},
         "0112345678901231"
         "10AB12\x1D"
         "21XY"},
        {{"--init", "--data=AB12"}, "AB12"},
        {{"--data=Caf\xC3\xA9"}, "Caf\xE9"},
        {{"--data=\xC3\xA9"
          "12345678"},
         "\xE9"
         "12345678"},
        {{"--data=ab\xC3\x84\xC3\x96\xC3\x9C\xC3\x9Fxyz"},
         "ab\xC4\xD6\xDC\xDF"
         "xyz"},
        {{"--data=\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F\xC3\xA9\xC3\xA8\xC3\xA0\xC3\xA7"},
         "\xC4\xD6\xDC\xDF\xE9\xE8\xE0\xE7"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        if (args.front().rfind("--barcode=", 0) != 0) {
            args.insert(args.begin(), "--barcode=20");
        }
        const std::vector<int> modules = modulesOfDump(runZintDump(args));
        ASSERT_FALSE(modules.empty()) << args.back();
        TestPage page(1400, 200);
        drawBarcode(page, modules, 60, 40, 2, 100);
        const int16_t slot = slotOf(page);
        const Answer a = read(slot, 4);
        EXPECT_EQ(a.result, 1) << args.back();
        ASSERT_EQ(a.texts.size(), 1u) << args.back();
        EXPECT_EQ(a.texts[0], c.text) << args.back();
        KVUnloadImage(slot);
    }
}

// Lines that misread a tall code above a stretch where nothing reads (a
// fold, a scratch across the bars) fail its check; the lines below that
// pass it give the code.
TEST_F(BarcodeTest, Code128LinesThatFailTheCheckLoseToLinesThatPass) {
    const std::vector<int> good = barcodeModules(Symbology::Code128, "ARCHIVE-7");
    // The same code with its fourth symbol ("C") drawn as "D": the check
    // no longer fits.
    std::vector<int> misread = good;
    const std::vector<int> other = barcodeModules(Symbology::Code128, "ARDHIVE-7");
    std::copy(other.begin() + 18, other.begin() + 24, misread.begin() + 18);
    TestPage page(900, 300);
    drawBarcode(page, misread, 60, 20, 2, 50);
    drawBarcode(page, good, 60, 150, 2, 80); // 80 blank rows above it
    const int16_t slot = slotOf(page);
    for (uint16_t v : {uint16_t{0}, barcode::kVerifyCheck}) {
        const Answer a = read(slot, static_cast<uint16_t>(4 | v));
        EXPECT_EQ(a.result, 1);
        EXPECT_EQ(a.texts, (std::vector<std::string>{"ARCHIVE-7"}));
    }
    KVUnloadImage(slot);
}

// A code whose every scanned line misreads a symbol (speckled bars of one
// pixel a module do that on whole rows) while the rows between read right:
// a line whose reads all fail the check is read again as the majority of
// itself and its neighbours, which gives the code.
TEST_F(BarcodeTest, Code128LineThatFailsTheCheckIsReadAgainWithItsNeighbours) {
    const std::vector<int> good = barcodeModules(Symbology::Code128, "ARCHIVE-7");
    std::vector<int> misread = good; // its fourth symbol ("C") drawn as "D"
    const std::vector<int> other = barcodeModules(Symbology::Code128, "ARDHIVE-7");
    std::copy(other.begin() + 18, other.begin() + 24, misread.begin() + 18);
    TestPage page(900, 200);
    drawBarcode(page, good, 60, 40, 2, 100);
    // At 300 dpi every fifth row is scanned.
    for (int y = 40; y < 140; y += 5) {
        for (int x = 0; x < page.width; ++x) {
            page.clear(x, y);
        }
        drawBarcode(page, misread, 60, y, 2, 1);
    }
    const int16_t slot = slotOf(page);
    for (uint16_t v : {uint16_t{0}, barcode::kVerifyCheck}) {
        const Answer a = read(slot, static_cast<uint16_t>(4 | v));
        EXPECT_EQ(a.result, 1);
        EXPECT_EQ(a.texts, (std::vector<std::string>{"ARCHIVE-7"}));
    }
    KVUnloadImage(slot);
}

// A fixed share of the zint test set (the whole set runs in the barcode
// benchmark beside zbar): every symbol is read, none wrong.
TEST_F(BarcodeTest, Code128SetOfAnOutsideEncoder) {
    if (!haveZintCommand()) {
        GTEST_SKIP() << "the zint command line (Debian package zint) makes these codes";
    }
    const std::vector<ZintSample> set = zintCode128Set(kZintSetSeed, 64);
    for (const ZintSample& s : set) {
        ASSERT_FALSE(s.modules.empty()) << s.args.back();
        const TestPage page = drawZintSample(s);
        const int16_t slot = slotOf(page, s.dpi, s.dpi);
        const Answer a = read(slot, 4);
        KVUnloadImage(slot);
        EXPECT_EQ(a.texts, (std::vector<std::string>{s.text}))
            << s.kind << ": " << s.args.back() << ", " << s.px << " px, "
            << (s.scanned ? "scanned" : "crisp");
    }
}

} // namespace
