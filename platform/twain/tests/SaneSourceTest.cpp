/*
 * Runs the SANE wrapper against SANE's virtual test devices. The fixture opens a fresh manager for
 * each test, and the tests cover listing, options, reading a feeder until it is empty, and
 * choosing a default source.
 */
#include "platform/twain/SaneSource.h"
#include "platform/twain/tests/SaneTestDevice.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tvx::twain;

namespace {

class SaneSourceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Must come before open(), because SANE reads its configuration directory during
        // initialisation. The default name and chooser are static and would otherwise carry over
        // from an earlier test.
        test::useSaneTestDevice();
        SourceManager::setDefaultSource("");
        SourceManager::setChooser(nullptr);
        manager = SourceManager::open();
        ASSERT_NE(manager, nullptr);
    }
    std::unique_ptr<SourceManager> manager;
};

// Returns the byte count of the page, or -1 on an error. Good with 0 bytes just means polling
// again.
int readPage(Source& src) {
    std::vector<uint8_t> buf(65536);
    int total = 0;
    for (;;) {
        int n = 0;
        Status s = src.read(buf.data(), static_cast<int>(buf.size()), n);
        total += n;
        if (s == Status::Eof) {
            return total;
        }
        if (s != Status::Good) {
            return -1;
        }
    }
}

TEST_F(SaneSourceTest, OnlyOneManagerAtATimeAndSourcesAreListed) {
    EXPECT_EQ(SourceManager::open(), nullptr);
    auto list = manager->sources();
    ASSERT_GE(list.size(), 1u);
    // rfind with position 0 tests for a prefix.
    EXPECT_EQ(list.front().name.rfind("test", 0), 0u);
}

TEST_F(SaneSourceTest, OptionsAndAFeederThatRunsEmpty) {
    Status status = Status::Good;
    auto src = manager->openSource("", &status);
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(src->setNumber("resolution", 25), Status::Good);
    EXPECT_EQ(src->number("resolution").value_or(0), 25);
    OptionLimits res = src->limits("resolution");
    EXPECT_EQ(res.kind, OptionLimits::Kind::Range);
    EXPECT_GT(res.max, 300);
    EXPECT_EQ(src->setText("source", "Automatic Document Feeder"), Status::Good);
    EXPECT_EQ(src->setText("mode", std::string(200, 'x')), Status::Invalid);
    EXPECT_EQ(src->number("no-such-option"), std::nullopt);
    int pages = 0;
    // Each start() feeds the next sheet; the loop ends on NoDocuments or any other status, so the
    // page count below tells whether it ended early.
    while (src->start() == Status::Good) {
        Frame f;
        ASSERT_TRUE(src->frame(f));
        EXPECT_EQ(readPage(*src), f.bytesPerLine * f.lines);
        ++pages;
        // Stops the test if the feeder never reports empty.
        ASSERT_LE(pages, 20);
    }
    EXPECT_EQ(pages, 10);
    EXPECT_EQ(manager->openSource("no-such-device", &status), nullptr);
}

TEST_F(SaneSourceTest, SelectionGoesThroughTheChooser) {
    EXPECT_FALSE(manager->userSelect()); // no dialog: cancelled
    SourceManager::setChooser([](const std::vector<SourceInfo>& list, const std::string&) {
        // Takes the last device, which differs from the first-listed fallback when several exist.
        return std::optional<std::string>(list.back().name);
    });
    EXPECT_TRUE(manager->userSelect());
    EXPECT_EQ(SourceManager::defaultSource(), manager->sources().back().name);
    SourceManager::setChooser(nullptr);
    SourceManager::setDefaultSource("");
}

} // namespace
