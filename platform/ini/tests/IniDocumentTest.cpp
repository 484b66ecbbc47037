/*
 * Checks how INI text is parsed, queried, edited and written back, working on strings in memory
 * without touching the disk. The edit tests parse a text, call setValue and compare the whole of
 * serialize() with the expected bytes, so a disturbed comment, blank or line ending fails as
 * surely as a wrong value. Lookups go through value(), whose result can be empty, which keeps a
 * missing key apart from a key with an empty value. The tests share only the constant sample text;
 * each builds its own documents.
 */
#include "platform/ini/IniDocument.h"

#include <gtest/gtest.h>

using tvx::ini::IniDocument;
using tvx::ini::InvalidEntry;

namespace {

// The ReDirect line carries blanks before the key, before the equals sign and on both sides of the
// value. Several tests compare against this text byte for byte, so changing it means changing
// their expected strings too.
const char* const kSample = "; program settings\r\n"
                            "[Diverses]\r\n"
                            "Language=2\r\n"
                            "  ReDirect =  /srv/cfg  \r\n"
                            "\r\n"
                            "; window places\r\n"
                            "[Main Window]\r\n"
                            "Pos=0000000000120000900000\r\n";

} // namespace

TEST(IniDocument, RoundTripsEveryByte) {
    // The inputs cover CRLF, LF and lone CR endings, a missing final newline, a byte order mark,
    // empty text and lines that are neither header, key nor comment. Parsing must keep even what
    // it cannot interpret.
    for (const char* text : {kSample, "", "no newline at end", "[A]\nk=v\n\n# hash comment\n",
                             "\xEF\xBB\xBF[A]\r\nk=v", "[A]\rk=v\r", "garbage line\n=\n[\n"}) {
        EXPECT_EQ(IniDocument::parse(text).serialize(), text);
    }
}

TEST(IniDocument, NamesMatchWithoutRegardToCaseOrSurroundingBlanks) {
    IniDocument doc = IniDocument::parse(kSample);
    EXPECT_EQ(doc.value("DIVERSES", "language"), "2");
    EXPECT_EQ(doc.value("diverses", "REDIRECT"), "/srv/cfg"); // blanks round the value dropped
    EXPECT_EQ(doc.value(" Main Window ", "pos"), "0000000000120000900000");
    EXPECT_FALSE(doc.value("Diverses", "Missing"));
    EXPECT_FALSE(doc.value("Missing", "Language"));
    EXPECT_FALSE(doc.value("Main Window", "Language")); // keys belong to their own section

    // Code page 1252 letters fold too: "Ä" (C4) matches "ä" (E4), "Š" (8A) "š" (9A).
    IniDocument cp = IniDocument::parse("[Gr\xC4"
                                        "n\x8A]\nSCH\xC4"
                                        "N=\xFF\x80\n");
    EXPECT_EQ(cp.value("gr\xE4n\x9A", "sch\xE4n"), "\xFF\x80"); // value bytes untouched
}

TEST(IniDocument, FirstSectionAndKeyOfANameCount) {
    IniDocument doc = IniDocument::parse("[S]\nk=first\nK=second\n[s]\nk=third\nx=y\n");
    EXPECT_EQ(doc.value("S", "k"), "first");
    EXPECT_FALSE(doc.value("S", "x")); // only the first [S] is searched
    // The write must hit the same entry that value() finds: the first k in the first [S]. The
    // later duplicates stay as they were, and the key keeps its lower-case spelling although "K"
    // was passed.
    doc.setValue("s", "K", "new");
    EXPECT_EQ(doc.serialize(), "[S]\nk=new\nK=second\n[s]\nk=third\nx=y\n");
}

TEST(IniDocument, WritingAValueKeepsCommentsOrderAndSpelling) {
    IniDocument doc = IniDocument::parse(kSample);
    // Only the value is replaced: the blanks before the key and after the equals sign stay, while
    // the blanks that trailed the old value go.
    doc.setValue("diverses", "redirect", "/other");
    doc.setValue("Diverses", "Language", "1");
    EXPECT_EQ(doc.serialize(), "; program settings\r\n"
                               "[Diverses]\r\n"
                               "Language=1\r\n"
                               "  ReDirect =  /other\r\n"
                               "\r\n"
                               "; window places\r\n"
                               "[Main Window]\r\n"
                               "Pos=0000000000120000900000\r\n");
}

TEST(IniDocument, MissingKeyGoesAfterTheSectionsLastKey) {
    IniDocument doc = IniDocument::parse(kSample);
    // The new line goes directly below ReDirect, before the blank line and the comment that lead
    // into the next section.
    doc.setValue("Diverses", "New Key", "x");
    EXPECT_EQ(doc.serialize(), "; program settings\r\n"
                               "[Diverses]\r\n"
                               "Language=2\r\n"
                               "  ReDirect =  /srv/cfg  \r\n"
                               "New Key=x\r\n"
                               "\r\n"
                               "; window places\r\n"
                               "[Main Window]\r\n"
                               "Pos=0000000000120000900000\r\n");
}

TEST(IniDocument, MissingSectionIsAppendedWithTheFilesLineEndings) {
    IniDocument doc = IniDocument::parse("[A]\nk=v"); // no newline at the end
    // The unfinished last line must first get its newline, or the new header would be glued to
    // "k=v". A blank line then separates the sections, and LF is taken from the existing text.
    doc.setValue("Guest/Settings", "Displaymode", "1");
    EXPECT_EQ(doc.serialize(), "[A]\nk=v\n\n[Guest/Settings]\nDisplaymode=1\n");

    // With no text to copy a line ending from, CRLF is used, and no blank line precedes the first
    // section.
    IniDocument empty;
    empty.setValue("Diverses", "Language", "2");
    EXPECT_EQ(empty.serialize(), "[Diverses]\r\nLanguage=2\r\n");
    EXPECT_EQ(empty.value("diverses", "language"), "2");
}

TEST(IniDocument, EntriesThatWouldChangeTheFilesMeaningAreRefused) {
    struct Case {
        // The fields are std::string so that the value with a NUL byte inside keeps its full
        // length of three.
        std::string section, key, value;
    } refused[] = {
        {"A\r\n[Diverses]", "k", "v"},
        {"A", "k\nReDirect", "v"},
        {"A", "k", "v\r\nReDirect=/evil"},
        {"A", "k", "v\rx"},
        {"A", "k", std::string("v\0x", 3)},
        {"", "k", "v"},
        {"A]B", "k", "v"},
        {"A", "", "v"},
        {"A", "a=b", "v"},
        {"A", "[B]", "v"},
        {"A", ";k", "v"},
    };
    for (const auto& c : refused) {
        IniDocument doc = IniDocument::parse(kSample);
        EXPECT_THROW(doc.setValue(c.section, c.key, c.value), InvalidEntry)
            << c.section << "|" << c.key;
        // A refused entry must leave the document exactly as parsed, not half edited.
        EXPECT_EQ(doc.serialize(), kSample);
    }
    IniDocument doc;
    // Equals signs, semicolons and brackets are harmless inside a value, so they must be accepted
    // and read back unchanged.
    EXPECT_NO_THROW(doc.setValue("ImageWindow C:\\ARCH/1", "Pos", "-9999 = ; [x]"));
    EXPECT_EQ(doc.value("ImageWindow C:\\ARCH/1", "Pos"), "-9999 = ; [x]");
}

TEST(IniDocument, ListsSectionsAndKeys) {
    IniDocument doc = IniDocument::parse("[A]\nk1=1\n;c\nk2=\n[B]\n[a]\nk3=3\n");
    // [a] repeats [A], so it is not listed again and its k3 does not appear among the keys.
    EXPECT_EQ(doc.sections(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(doc.keys("a"), (std::vector<std::string>{"k1", "k2"}));
    EXPECT_EQ(doc.value("A", "k2"), "");
    EXPECT_TRUE(doc.hasSection("b"));
}
