#include "imaging/core/barcode/BarcodeReader.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/tests/BarcodeSymbols.h"
#include "imaging/core/tests/CoreTestSupport.h"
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
                // Without verification a Code 128 text keeps its check symbol.
                const uint16_t verify = c.sym == Symbology::Code128 ? barcode::kVerifyCheck : 0;
                Answer a = read(slot, static_cast<uint16_t>(static_cast<int>(c.sym) | verify));
                ASSERT_EQ(a.result, 1) << c.text << " " << dpi << " dpi " << px << " px";
                EXPECT_EQ(a.texts[0], c.text);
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
    } cases[] = {
        // Code 128: good check removed; a wrong one reads as "?".
        {Symbology::Code128, barcodeModules(Symbology::Code128, "ABC"), 1, "ABC"},
        {Symbology::Code128, withBadCode128Check(barcodeModules(Symbology::Code128, "ABC")), -1,
         "ABC?"},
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
        Answer a =
            read(slot, static_cast<uint16_t>(static_cast<int>(c.sym) | barcode::kVerifyCheck));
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

// A symbol made by an outside encoder: the zint command line's dump of its
// modules (hex digits, 1 = bar, the last digit's bits to the left) turned
// into element widths. Empty when zint is missing or refuses the data.
std::vector<int> zintModules(int zintType, const std::string& data) {
    const std::string command =
        "zint --barcode=" + std::to_string(zintType) + " --dump --data='" + data + "' 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) {
        return {};
    }
    std::string dump;
    for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out)) {
        dump.push_back(static_cast<char>(c));
    }
    if (pclose(out) != 0) {
        return {};
    }
    std::vector<bool> bits;
    for (char c : dump) {
        if (std::isxdigit(static_cast<unsigned char>(c)) == 0) {
            continue;
        }
        const int v = std::stoi(std::string(1, c), nullptr, 16);
        for (int k = 3; k >= 0; --k) {
            bits.push_back(((v >> k) & 1) != 0);
        }
    }
    while (!bits.empty() && !bits.back()) {
        bits.pop_back(); // the last digit's padding: every symbol ends in a bar
    }
    std::vector<int> widths;
    for (std::size_t i = 0; i < bits.size(); ++i) {
        if (i == 0 || bits[i] != bits[i - 1]) {
            widths.push_back(0);
        }
        ++widths.back();
    }
    return widths;
}

bool haveZint() {
    return std::system("command -v zint >/dev/null 2>&1") == 0;
}

TEST_F(BarcodeTest, CodesOfAnOutsideEncoderWithAndWithoutSetChanges) {
    if (!haveZint()) {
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
        // run of digits) as encoders make them.
        {Symbology::Code128, 20, "Hello-b", "Hello-b"},
        {Symbology::Code128, 20, "AB12345678", "AB12345678"},
        {Symbology::Code128, 20, "12345678", "12345678"},
        {Symbology::Code128, 20, "1234ABcd", "1234ABcd"},
        {Symbology::Code128, 20, "X123456Y7890", "X123456Y7890"},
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
                    const bool verify = c.sym == Symbology::Code128;
                    const Answer a =
                        read(slot, static_cast<uint16_t>(static_cast<int>(c.sym) |
                                                         (verify ? barcode::kVerifyCheck : 0)));
                    // A scanned code may be read on one line only (a
                    // negative count); its text is right all the same,
                    // without its check symbol.
                    EXPECT_EQ(scanned ? std::abs(a.result) : a.result, 1);
                    ASSERT_EQ(a.texts.size(), 1u);
                    EXPECT_EQ(a.texts[0], c.text);
                    KVUnloadImage(slot);
                }
            }
        }
    }
}

} // namespace
