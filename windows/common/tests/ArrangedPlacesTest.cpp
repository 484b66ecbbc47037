// Cascade and tiles: no window smaller than its least, every window inside
// the frame, tiles side by side where they fit and in shelves where they do
// not, every title of a cascade showing.

#include "windows/common/ArrangedPlaces.h"

#include <gtest/gtest.h>

#include <string>

namespace tvx::windows {
namespace {

// The least frames of the archive, search, hit-list, image and thumbnail
// windows.
const std::vector<QSize> kLeast{{568, 213}, {298, 275}, {400, 150}, {200, 150}, {227, 220}};

std::string text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

TEST(ArrangedPlacesTest, TilesNeverSqueezeAWindowBelowItsLeastNorLayOneOverAnother) {
    struct Case {
        const char* frame;
        QSize area;
        TileDirection direction;
        bool fits; // every window inside the frame
    };
    for (const Case& c :
         {Case{"rows on 1600 x 1000", {1509, 950}, TileDirection::Horizontal, true},
          Case{"rows on 1024 x 768", {933, 718}, TileDirection::Horizontal, true},
          Case{"columns on 1600 x 1000", {1509, 950}, TileDirection::Vertical, true},
          Case{"columns on 1024 x 768", {933, 718}, TileDirection::Vertical, false},
          Case{"rows in a tiny frame", {500, 300}, TileDirection::Horizontal, false}}) {
        SCOPED_TRACE(c.frame);
        const std::vector<QRect> places = tiledPlaces(c.area, kLeast, c.direction);
        ASSERT_EQ(places.size(), kLeast.size());
        const QRect area(QPoint(0, 0), c.area);
        QRect all;
        for (std::size_t i = 0; i < places.size(); ++i) {
            if (c.fits) {
                EXPECT_TRUE(area.contains(places[i])) << i << " " << text(places[i]);
            }
            EXPECT_GE(places[i].width(), kLeast[i].width()) << i;
            EXPECT_GE(places[i].height(), kLeast[i].height()) << i;
            EXPECT_GE(places[i].left(), 0);
            EXPECT_GE(places[i].top(), 0);
            for (std::size_t j = i + 1; j < places.size(); ++j) {
                EXPECT_FALSE(places[i].intersects(places[j]))
                    << text(places[i]) << " " << text(places[j]);
            }
            all |= places[i];
        }
        // Where they fit, they fill the frame; else they run past its
        // edge, where the scroll bars reach them.
        if (c.fits) {
            EXPECT_EQ(all, area) << text(all);
        } else {
            EXPECT_FALSE(area.contains(all));
        }
    }
}

TEST(ArrangedPlacesTest, TilesShareTheFrameOutAndShelveWhatDoesNotFit) {
    // On a desk's screen the two smallest result windows share the last
    // row; every row across the whole frame, the rows evenly deep where
    // their windows' least allow, down to the bottom edge.
    std::vector<QRect> p = tiledPlaces({1509, 950}, kLeast, TileDirection::Horizontal);
    EXPECT_EQ(p[0], QRect(0, 0, 1509, 225)) << text(p[0]);
    EXPECT_EQ(p[1], QRect(0, 225, 1509, 275)) << text(p[1]);
    EXPECT_EQ(p[2], QRect(0, 500, 1509, 225)) << text(p[2]);
    EXPECT_EQ(p[3].top(), p[4].top());
    EXPECT_EQ(p[3].right() + 1, p[4].left());
    EXPECT_EQ(p[4].bottom(), 949);
    // On 1024 x 768 all three result windows share it.
    p = tiledPlaces({933, 718}, kLeast, TileDirection::Horizontal);
    EXPECT_EQ(p[0].topLeft(), QPoint(0, 0));
    EXPECT_EQ(p[1].top(), p[0].bottom() + 1);
    EXPECT_EQ(p[2].top(), p[1].bottom() + 1);
    EXPECT_EQ(p[2].top(), p[3].top());
    EXPECT_EQ(p[3].top(), p[4].top());
    EXPECT_EQ(p[4].right(), 932);
    EXPECT_EQ(p[4].bottom(), 717);
    // Two windows side by side share the width evenly.
    p = tiledPlaces({1000, 600}, {{200, 100}, {200, 100}}, TileDirection::Vertical);
    EXPECT_EQ(p[0], QRect(0, 0, 500, 600));
    EXPECT_EQ(p[1], QRect(500, 0, 500, 600));
}

TEST(ArrangedPlacesTest, ACascadeKeepsTheSizesAndShowsEveryTitle) {
    const std::vector<CascadeWindow> windows{{{568, 213}, {568, 213}},
                                             {{383, 304}, {298, 275}},
                                             {{120, 22}, {400, 150}},
                                             {{933, 505}, {200, 150}},
                                             {{120, 22}, {227, 220}}};
    const std::vector<QRect> p = cascadedPlaces({933, 718}, windows, 24);
    for (std::size_t i = 0; i < p.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p[i].topLeft(), QPoint(static_cast<int>(i) * 24, static_cast<int>(i) * 24));
        EXPECT_GE(p[i].width(), windows[i].least.width());
        EXPECT_GE(p[i].height(), windows[i].least.height());
        EXPECT_LE(p[i].right(), 932);
        EXPECT_LE(p[i].bottom(), 717);
    }
    // Sizes kept where they fit, collapsed windows back at their least, the
    // large one as large as the frame holds from its step.
    EXPECT_EQ(p[1].size(), QSize(383, 304));
    EXPECT_EQ(p[2].size(), QSize(400, 150));
    EXPECT_EQ(p[3].size(), QSize(933 - 72, 505));
}

} // namespace
} // namespace tvx::windows
