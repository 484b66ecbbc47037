// The archive window's field-row layout from the field definitions.

#include "archive/config/ArchiveConfig.h"

#include <gtest/gtest.h>

namespace tvx::test {
namespace {

TEST(FieldRowLayoutTest, FieldRowLayoutFollowsTheLongestField) {
    std::array<archive::FieldDefinition, 5> fields;
    archive::FieldRowMetrics m;
    // A fixed 150 per letter replaces real font measuring, so the expected widths can be worked
    // out by hand.
    m.textWidth = [](std::int32_t letters) { return letters * 150; };
    m.buttonHeight = 400;
    m.boxTop = {100, 500, 900, 1300, 1700};
    // No field: compact layout from the top.
    archive::FieldRowLayout l = archive::computeFieldRowLayout(fields, m);
    EXPECT_EQ(l.panelWidth, 2000);
    EXPECT_EQ(l.lastTop, 0);
    EXPECT_EQ(l.buttonTop[0], 360);
    EXPECT_EQ(l.buttonTop[3], 820);
    fields[0] = {"A", 0, 0, "", "", 20, 0};
    fields[2] = {"B", 0, 0, "", "", 60, 0};
    l = archive::computeFieldRowLayout(fields, m);
    // Room for one letter more than the field's length of 20.
    EXPECT_EQ(l.boxWidth[0], 21 * 150);
    EXPECT_EQ(l.boxWidth[2], 6615); // 61 letters are wider than 6975 - 240
    EXPECT_EQ(l.panelWidth, 6975);
    // The last row in use is index 2, whose boxTop is 900; the empty rows after it do not count.
    EXPECT_EQ(l.lastTop, 900);
    fields[2].length = 30;
    l = archive::computeFieldRowLayout(fields, m);
    // Now 31 letters are the longest: 4650 + 360 = 5010, below the 6975 reached before.
    EXPECT_EQ(l.panelWidth, 31 * 150 + 360);
    EXPECT_EQ(l.rowWidth, l.panelWidth - 360);
    m.cellsShown = true;
    l = archive::computeFieldRowLayout(fields, m);
    EXPECT_EQ(l.panelHeight, 6045);
    EXPECT_EQ(l.containerHeight, 4665);
}

} // namespace
} // namespace tvx::test
