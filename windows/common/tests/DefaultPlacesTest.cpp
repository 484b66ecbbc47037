// The default places of an open archive's windows: the image window gets at
// least half the frame and reaches the bottom edge from under the archive
// window; nothing lies over the archive window's field rows; where the frame
// is wide enough, no window covers another.

#include "windows/common/DefaultPlaces.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace tvx::windows {
namespace {

// The windows' own frame sizes: archive (without and with keyword cells, and
// with German captions), search (without and with them), hit list, image,
// thumbnails; the least frame sizes of the search window.
const QSize kArchive(568, 213);
const QSize kArchiveWithCells(679, 431);
const QSize kArchiveWithCellsGerman(702, 431);
const QSize kRowsWithCells(568, 209);
const QSize kRowsWithCellsGerman(591, 209);
const QSize kSearch(383, 304);
const QSize kSearchLeast(298, 275);
const QSize kSearchWithCells(507, 468);
const QSize kSearchWithCellsLeast(413, 428);
const QSize kSearchWithCellsLeastGerman(393, 428);
const QSize kHitlist(648, 328);
const QSize kImage(648, 700);
const QSize kThumbnails(308, 628);
const int kThumbnailsTitle = 227;
const int kTitleBar = 24;

// The main window's frame on the screens of a desk, maximised.
const QSize kScreen1600(1509, 950);
const QSize kScreen1280(1189, 750);
const QSize kScreen1024(933, 718);

std::string text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

OwnSizes ownSizes(QSize archive, QSize rows, QSize search, QSize searchLeast) {
    OwnSizes own;
    own.archive = archive;
    own.archiveRows = rows;
    own.search = search;
    own.hitlist = kHitlist;
    own.image = kImage;
    own.thumbnails = kThumbnails;
    own.thumbnailsTitleWidth = kThumbnailsTitle;
    own.searchLeastWidth = searchLeast.width();
    own.searchLeastHeight = searchLeast.height();
    own.titleBarHeight = kTitleBar;
    return own;
}

TEST(DefaultPlacesTest, ThePageGetsHalfTheFrameAndNothingCoversTheArchiveRows) {
    struct Case {
        const char* frame;
        QSize area;
        QSize archive;
        QSize rows;
        QSize search;
        QSize searchLeast;
        bool sideBySide;   // no window covers another, the thumbnails included
        bool searchBeside; // the search window covers no other window
    };
    const Case cases[] = {
        {"1600 x 1000", kScreen1600, kArchive, kArchive, kSearch, kSearchLeast, true, true},
        {"1600 x 1000, keyword cells", kScreen1600, kArchiveWithCells, kRowsWithCells,
         kSearchWithCells, kSearchWithCellsLeast, false, true},
        {"1600 x 1000, keyword cells, German", kScreen1600, kArchiveWithCellsGerman,
         kRowsWithCellsGerman, kSearchWithCells, kSearchWithCellsLeastGerman, false, true},
        {"1280 x 800", kScreen1280, kArchive, kArchive, kSearch, kSearchLeast, true, true},
        {"1280 x 800, keyword cells", kScreen1280, kArchiveWithCells, kRowsWithCells,
         kSearchWithCells, kSearchWithCellsLeast, false, false},
        {"1024 x 768", kScreen1024, kArchive, kArchive, kSearch, kSearchLeast, false, false},
        {"1024 x 768, keyword cells", kScreen1024, kArchiveWithCells, kRowsWithCells,
         kSearchWithCells, kSearchWithCellsLeast, false, false},
        {"the former main window's size",
         {1109, 700},
         kArchive,
         kArchive,
         kSearch,
         kSearchLeast,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        const DefaultPlaces p =
            defaultPlaces(c.area, ownSizes(c.archive, c.rows, c.search, c.searchLeast));
        const QRect area(QPoint(0, 0), c.area);
        const std::array<QRect, 5> all{p.archive, p.search, p.hitlist, p.image, p.thumbnails};
        const std::array<const char*, 5> names{"archive", "search", "hit list", "image",
                                               "thumbnails"};
        for (std::size_t i = 0; i < all.size(); ++i) {
            EXPECT_TRUE(area.contains(all[i])) << names[i] << " " << text(all[i]);
        }
        // The archive window at its own size at the top left, its rows and
        // its title covered by no other window.
        EXPECT_EQ(p.archive, QRect(QPoint(0, 0), c.archive));
        const QRect rows(QPoint(0, 0), c.rows);
        const QRect title(0, 0, c.archive.width(), kTitleBar);
        for (std::size_t i = 1; i < all.size(); ++i) {
            EXPECT_FALSE(rows.intersects(all[i]) || title.intersects(all[i]))
                << names[i] << " " << text(all[i]);
        }
        // The image window: at least half the frame, down to the bottom
        // edge from no lower than the archive window's bottom edge.
        EXPECT_GE(2 * p.image.width() * p.image.height(), c.area.width() * c.area.height())
            << text(p.image);
        EXPECT_LE(p.image.top(), c.archive.height());
        EXPECT_EQ(p.image.bottom(), area.bottom());
        // The hit list: room for its rows and status line, beside the image
        // and the archive window's rows.
        EXPECT_GE(p.hitlist.height(), kLeastHitlistHeight);
        EXPECT_FALSE(p.hitlist.intersects(p.image)) << text(p.hitlist) << " " << text(p.image);
        // The search window at least at its least size, whole.
        EXPECT_GE(p.search.width(), c.searchLeast.width());
        EXPECT_GE(p.search.height(), c.searchLeast.height());
        EXPECT_GE(p.thumbnails.width(), kLeastThumbnailsWidth);
        // What stands over the image window leaves its title showing.
        for (const QRect& over : {p.search, p.thumbnails}) {
            if (over.intersects(p.image)) {
                EXPECT_GE(over.top(), p.image.top() + kTitleBar) << text(over);
            }
        }
        if (c.searchBeside) {
            for (std::size_t i = 0; i < all.size(); ++i) {
                if (i != 1 && i != 4) {
                    EXPECT_FALSE(p.search.intersects(all[i]))
                        << "search " << text(p.search) << " covers " << names[i];
                }
            }
        } else {
            // Over the image window's right part, which the page leaves
            // free, and beside the thumbnails.
            EXPECT_EQ(p.search.right(), area.right());
            EXPECT_FALSE(p.search.intersects(p.thumbnails));
            EXPECT_FALSE(p.search.intersects(p.hitlist));
        }
        for (std::size_t i = 0; i < all.size() && c.sideBySide; ++i) {
            for (std::size_t j = i + 1; j < all.size(); ++j) {
                EXPECT_FALSE(all[i].intersects(all[j]))
                    << names[i] << " " << text(all[i]) << " covers " << names[j] << " "
                    << text(all[j]);
            }
        }
    }
}

// Where the frame is wide enough, the image window stands beside the column
// at full height; the search window and the thumbnails share the column at
// their own widths where it has room for both, else at their least.
TEST(DefaultPlacesTest, WideFramesKeepTheColumnBesideTheImage) {
    DefaultPlaces p =
        defaultPlaces(kScreen1600, ownSizes(kArchive, kArchive, kSearch, kSearchLeast));
    EXPECT_EQ(p.image, QRect(691, 0, 818, 950));
    EXPECT_EQ(p.search, QRect(QPoint(0, 213), kSearch));
    EXPECT_EQ(p.thumbnails, QRect(383, 213, 308, 304));
    EXPECT_EQ(p.hitlist, QRect(0, 517, 691, 433));

    p = defaultPlaces(kScreen1280, ownSizes(kArchive, kArchive, kSearch, kSearchLeast));
    EXPECT_EQ(p.image, QRect(568, 0, 621, 750));
    EXPECT_EQ(p.search, QRect(0, 213, 298, 304));
    EXPECT_EQ(p.thumbnails, QRect(298, 213, 270, 304));
}

// Where the column would leave the page less than half the frame, the
// archive window heads a band: the search window and the hit list beside it
// where both fit, else the hit list alone, down to over the keyword cells
// beside the rows where the frame is narrower than both.
TEST(DefaultPlacesTest, NarrowFramesPutTheArchiveWindowInABandOverThePage) {
    DefaultPlaces p = defaultPlaces(kScreen1600, ownSizes(kArchiveWithCells, kRowsWithCells,
                                                          kSearchWithCells, kSearchWithCellsLeast));
    EXPECT_EQ(p.search, QRect(679, 0, 430, 431));
    EXPECT_EQ(p.hitlist, QRect(1109, 0, 400, 431));
    EXPECT_EQ(p.image, QRect(0, 431, 1509, 519));

    p = defaultPlaces(kScreen1280, ownSizes(kArchiveWithCells, kRowsWithCells, kSearchWithCells,
                                            kSearchWithCellsLeast));
    EXPECT_EQ(p.hitlist, QRect(679, 0, 510, 209));
    EXPECT_EQ(p.image, QRect(0, 209, 1189, 541));
    EXPECT_EQ(p.search, QRect(QPoint(682, 233), kSearchWithCells));

    p = defaultPlaces(kScreen1024, ownSizes(kArchiveWithCells, kRowsWithCells, kSearchWithCells,
                                            kSearchWithCellsLeast));
    EXPECT_EQ(p.hitlist, QRect(568, kTitleBar, 365, 209 - kTitleBar));
}

} // namespace
} // namespace tvx::windows
