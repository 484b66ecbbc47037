// The default places of an open archive's windows: side by side inside the
// frame, for the main window's default size, a maximised one, a search
// window with keyword cells, and a frame too small for it all.

#include "windows/common/DefaultPlaces.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace tvx::windows {
namespace {

// The windows' own frame sizes: archive (without and with keyword cells),
// search (without and with them), hit list, image, thumbnails; the least
// frame width of the search window with keyword cells.
const QSize kArchive(568, 213);
const QSize kArchiveWithCells(679, 431);
const QSize kSearch(383, 304);
const QSize kSearchWithCells(507, 468);
const int kSearchWithCellsLeast = 430;
const QSize kHitlist(648, 328);
const QSize kImage(648, 700);
const QSize kThumbnails(308, 628);
const int kThumbnailsTitle = 210;

std::string text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

TEST(DefaultPlacesTest, TheWindowsStandSideBySideInsideTheFrame) {
    struct Case {
        const char* frame;
        QSize area;
        QSize archive;
        QSize search;
        int searchWidth;       // the width it takes
        bool thumbnailsBeside; // the thumbnails find room of their own, else the right edge
    };
    const QSize defaultArea(1109, 700); // the main window's own size
    const QSize maximised(1510, 920);   // on 1600 x 1000
    const int narrowed = defaultArea.width() - kArchiveWithCells.width();
    for (const Case& c :
         {Case{"default main window", defaultArea, kArchive, kSearch, kSearch.width(), true},
          Case{"maximised on 1600 x 1000", maximised, kArchive, kSearch, kSearch.width(), true},
          Case{"search with keyword cells", defaultArea, kArchive, kSearchWithCells,
               kSearchWithCells.width(), false},
          Case{"cells in both", defaultArea, kArchiveWithCells, kSearchWithCells, narrowed, true},
          Case{"cells in both, maximised", maximised, kArchiveWithCells, kSearchWithCells,
               kSearchWithCells.width(), true},
          Case{"cells, maximised", maximised, kArchive, kSearchWithCells, kSearchWithCells.width(),
               true},
          Case{"cells in both, too narrow for the search window's content",
               {1080, 700},
               kArchiveWithCells,
               kSearchWithCells,
               kSearchWithCells.width(),
               true}}) {
        SCOPED_TRACE(c.frame);
        OwnSizes own{c.archive, c.search, kHitlist, kImage, kThumbnails, kThumbnailsTitle};
        if (c.search == kSearchWithCells) {
            own.searchLeastWidth = kSearchWithCellsLeast;
        }
        const DefaultPlaces p = defaultPlaces(c.area, own);
        const QRect area(QPoint(0, 0), c.area);
        const std::array<QRect, 5> all{p.archive, p.search, p.hitlist, p.image, p.thumbnails};
        const std::array<const char*, 5> names{"archive", "search", "hit list", "image",
                                               "thumbnails"};
        const bool sideBySide = c.searchWidth < kSearchWithCells.width() ||
                                c.area.width() - c.archive.width() >= c.search.width() ||
                                c.area.height() - c.archive.height() >= c.search.height();
        const std::size_t count = c.thumbnailsBeside ? 5 : 4;
        for (std::size_t i = 0; i < count; ++i) {
            EXPECT_TRUE(area.contains(all[i]) || !sideBySide) << names[i] << " " << text(all[i]);
            for (std::size_t j = i + 1; j < count && sideBySide; ++j) {
                EXPECT_FALSE(all[i].intersects(all[j]))
                    << names[i] << " " << text(all[i]) << " covers " << names[j] << " "
                    << text(all[j]);
            }
        }
        // Their own sizes for the archive and search windows (the search
        // window's width where the frame has less room beside the archive
        // window), room to work for the others.
        EXPECT_EQ(p.archive.size(), c.archive);
        EXPECT_EQ(p.search.size(), QSize(c.searchWidth, c.search.height()));
        EXPECT_GE(p.hitlist.height(), kLeastHitlistHeight);
        EXPECT_GE(p.hitlist.width(), kLeastHitlistWidth);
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
