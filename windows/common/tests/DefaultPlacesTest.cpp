// The default places of an open archive's windows: side by side inside the
// frame, for the main window's default size, a maximised one, a search
// window with keyword cells, and a frame too small for it all.

#include "windows/common/DefaultPlaces.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace tvx::windows {
namespace {

// The windows' own frame sizes: archive, search (without and with keyword
// cells), hit list, image, thumbnails.
const QSize kArchive(568, 213);
const QSize kSearch(383, 304);
const QSize kSearchWithCells(509, 465);
const QSize kHitlist(648, 328);
const QSize kImage(648, 700);
const QSize kThumbnails(308, 628);

std::string text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

TEST(DefaultPlacesTest, TheWindowsStandSideBySideInsideTheFrame) {
    struct Case {
        const char* frame;
        QSize area;
        QSize search;
        bool thumbnailsBeside; // the thumbnails find room of their own, else the right edge
    };
    for (const Case& c : {Case{"default main window", {1109, 700}, kSearch, true},
                          Case{"maximised on 1600 x 1000", {1510, 920}, kSearch, true},
                          Case{"search with keyword cells", {1109, 700}, kSearchWithCells, false},
                          Case{"cells, maximised", {1510, 920}, kSearchWithCells, true}}) {
        SCOPED_TRACE(c.frame);
        const DefaultPlaces p =
            defaultPlaces(c.area, {kArchive, c.search, kHitlist, kImage, kThumbnails});
        const QRect area(QPoint(0, 0), c.area);
        const std::array<QRect, 5> all{p.archive, p.search, p.hitlist, p.image, p.thumbnails};
        const std::array<const char*, 5> names{"archive", "search", "hit list", "image",
                                               "thumbnails"};
        const std::size_t count = c.thumbnailsBeside ? 5 : 4;
        for (std::size_t i = 0; i < count; ++i) {
            EXPECT_TRUE(area.contains(all[i])) << names[i] << " " << text(all[i]);
            for (std::size_t j = i + 1; j < count; ++j) {
                EXPECT_FALSE(all[i].intersects(all[j]))
                    << names[i] << " " << text(all[i]) << " covers " << names[j] << " "
                    << text(all[j]);
            }
        }
        // Their own sizes for the archive and search windows, room to work for
        // the others.
        EXPECT_EQ(p.archive.size(), kArchive);
        EXPECT_EQ(p.search.size(), c.search);
        EXPECT_GE(p.hitlist.height(), kLeastHitlistHeight);
        EXPECT_GE(p.hitlist.width(), kArchive.width());
        EXPECT_GE(p.image.width(), kLeastImageWidth);
        if (c.thumbnailsBeside) {
            EXPECT_GE(p.thumbnails.width(), kLeastThumbnailsWidth);
        } else {
            EXPECT_EQ(p.thumbnails, QRect(QPoint(c.area.width() - kThumbnails.width(), 0),
                                          QSize(kThumbnails.width(), c.area.height())));
        }
    }
}

TEST(DefaultPlacesTest, TheImageKeepsItsSizeWhereTheFrameHasNoRoomBesideTheColumn) {
    const DefaultPlaces p =
        defaultPlaces({800, 600}, {kArchive, kSearch, kHitlist, kImage, kThumbnails});
    EXPECT_EQ(p.image.size(), kImage);
    EXPECT_EQ(p.image.right(), 799);
}

} // namespace
} // namespace tvx::windows
